// Received answers that are kept as files: information files, delivered files with the installs
// they start, and commentary items with their list.
#include <base/clock.h>
#include <base/file.h>
#include <base/path.h>
#include <base/text.h>
#include <gtest/gtest.h>
#include <ui/test_driver.h>
#include <ui/window.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/finance_data.h"
#include "common/info_provider.h"
#include "common/run_log.h"
#include "common/text_helpers.h"
#include "qx_disk_fixture.h"

namespace qx_disk_test {
namespace {

// Hand-built byte images of server answers go through Store into the disk store under test, and
// each test then checks the result code, the files on disk, the run log and, for information
// files, the reply that Ask gets back. FileAnswer lays out information and delivered files, while
// Commentary and Item lay out commentary lists. The opener hook, the finance and ex-rights maps
// and the main window outlive a single test, so the fixture resets the first three around each
// test and the window tests put back the main window themselves. This vector is filled by
// RecordOpen and read by the test that delivers a help file.
std::vector<std::string> g_opened;
// Stands in for the real document opener: it notes the path and reports success, so that a
// delivered help file opens no viewer during the run.
bool RecordOpen(const std::string& path) {
    g_opened.push_back(path);
    return true;
}

// A main window that records one registered message.
class MessageWindow : public ui::Window {
  public:
    // The message number comes from registering the name, so the window compares with the
    // registered value and not with a fixed constant.
    explicit MessageWindow(const char* name) : message(ui::RegisterWindowMessage(name)) {}
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        // Everything else goes to the base class, because the window still needs its default
        // handling while it is created and destroyed.
        if (m != message) return ui::Window::WindowProc(m, w, l);
        got.emplace_back(w, l);
        return 0;
    }
    const ui::UINT message;
    // Holds the two parameters of each recorded message in order of arrival, so a test can check
    // the count as well as the values.
    std::vector<std::pair<ui::WPARAM, ui::LPARAM>> got;
};

class StoreFilesTest : public QxDiskTest {
  protected:
    // The base fixture is set up first and torn down last. The maps are released on both sides, so
    // figures loaded by one test cannot be found by the next.
    void SetUp() override {
        QxDiskTest::SetUp();
        FreeFinanceDataMap(true);
        FreeExRightsMap(true);
        g_opened.clear();
        CQXDisk::SetDocumentOpener(RecordOpen);
    }
    void TearDown() override {
        // The opener is set on the class and not on disk_, so it would stay in force after this
        // fixture if it were not taken back here.
        CQXDisk::SetDocumentOpener(nullptr);
        FreeFinanceDataMap(true);
        FreeExRightsMap(true);
        QxDiskTest::TearDown();
    }
    // Returns 1 when something was kept and 0 when nothing was. The length passed is the exact
    // size of the string, which is what the counts and lengths inside the answer are measured
    // against.
    int Store(const std::string& a) {
        return disk_->WriteAnswer(a.data(), static_cast<int>(a.size()), 0);
    }
    static std::string RunLog() { return ReadAll(GetRunLogPath()); }
    static std::string Setting() { return GetAppSubDirectory(kSubDirSetting); }
    static bool Exists(const std::string& path) { return base::File::Exists(path); }

    // An information or delivered-file answer: download record at 16, path text at 32, title at
    // 160, file path at 224, length at 416, the data from 420.
    static std::string FileAnswer(uint16_t type, const CodeInfo& code, const std::string& path,
                                  const std::string& data, const std::string& title = "") {
        // The head starts as 420 zero bytes, so a shorter text written into a field is followed by
        // zeros and fields left alone read as empty.
        std::string a(420, '\0');
        Set<uint16_t>(a, 0, type);
        Set<CodeInfo>(a, 8, code);
        // The sixteen stamp bytes run from 0x30 to 0x3F and all differ, so a shifted or truncated
        // copy of the download record shows up in a comparison.
        for (int i = 0; i < 16; ++i) a[16 + i] = static_cast<char>(0x30 + i);
        // Each replace swaps as many bytes as it writes, which keeps the head at 420 bytes and the
        // later offsets in place. A title has room for 64 bytes and a path for 192 before they
        // reach the next field.
        a.replace(160, title.size(), title);
        a.replace(224, path.size(), path);
        Set<int32_t>(a, 416, static_cast<int32_t>(data.size()));
        return a + data;
    }
};

// Type 0x0504 keeps only the last part of the sent path: docs\note.txt becomes note.txt directly
// in the user information folder.
TEST_F(StoreFilesTest, UserInformationFileIsStoredAndRecorded) {
    const std::string a = FileAnswer(0x0504, sh600000_, "docs\\note.txt", "note text");
    ASSERT_EQ(Store(a), 1);
    const std::string folder = GetInfoUserDirectory();
    EXPECT_EQ(ReadAll(folder + "note.txt"), "note text");
    uint8_t stamp[16] = {};
    // The 16 bytes from offset 16 of the answer are kept in DownLoadCfg.cfg beside the file and
    // are looked up by the stored name.
    ASSERT_TRUE(ReadFileStamp(stamp, folder, "note.txt", "DownLoadCfg.cfg"));
    EXPECT_EQ(std::memcmp(stamp, a.data() + 16, 16), 0);

    // The local store answers the file as it was received.
    std::string body(400, '\0');
    // Positions in the request body are those of the answer less 16, so the path at 224 in the
    // answer is at 208 here.
    body.replace(208, 13, "docs\\note.txt");
    const auto answers = Ask(Request(0x0504, sh600000_, 50, body));
    ASSERT_EQ(answers.size(), 1u);
    // Four length bytes and the nine bytes of the text are compared; whatever the reply carries
    // behind them is left out.
    EXPECT_EQ(answers[0].substr(416, 4 + 9), a.substr(416));

    // A length beyond the answer stores nothing.
    std::string cut = FileAnswer(0x0504, sh600000_, "cut.txt", "0123456789");
    // The length field claims 100 bytes while 10 follow the head.
    Set<int32_t>(cut, 416, 100);
    EXPECT_EQ(Store(cut), 0);
    EXPECT_FALSE(Exists(folder + "cut.txt"));
    EXPECT_NE(RunLog().find("数据长度错误"), std::string::npos);
}

TEST_F(StoreFilesTest, ProviderFilesGoToTheFolderOfTheirKeyAndAreAnsweredBack) {
    const std::string infoData = GetAppSubDirectory(kSubDirInfoData);
    // Without a key the key format takes the market word, as the requests make it.
    const std::string marketKey =
        base::ReplaceAll("%s分时资讯路径", "%s", GetInfoMarketWord(sh600000_.marketType, "资讯商"));
    // The path text has four parts split by semicolons: key format, provider, key and an ini name.
    // The folder is provider\key, and a key of one space is replaced by the key format with the
    // market word filled in. For 0x0503 the title is put before the file name, so 概况 and a.txt
    // give 概况-a.txt.
    struct Case {
        uint16_t type;
        const char* pathText;
        std::string folder;  // under InfoData
        const char* title;
        std::string name;  // as stored
    } cases[] = {
        {0x0501, "%s分时资讯路径;资讯商;上证分时;infopath.ini", "资讯商\\上证分时\\", "", "a.txt"},
        {0x0502, "%s分时资讯路径;资讯商; ;infopath.ini", "资讯商\\" + marketKey + "\\", "",
         "a.txt"},
        {0x0503, "%sF10资讯路径;资讯商;公司;infopath.ini", "资讯商\\公司\\", "概况", "概况-a.txt"},
    };
    for (const Case& c : cases) {
        std::string a = FileAnswer(c.type, sh600000_, "news\\a.txt", "item text", c.title);
        // The text is measured in bytes, not characters, and must end before the title at 160.
        a.replace(32, std::strlen(c.pathText), c.pathText);
        ASSERT_EQ(Store(a), 1) << c.type;
        const std::string folder = infoData + c.folder;
        EXPECT_EQ(ReadAll(folder + c.name), "item text") << c.type;
        uint8_t stamp[16] = {};
        EXPECT_TRUE(ReadFileStamp(stamp, folder, c.name, "DownLoadCfg.cfg")) << c.type;

        // The local store answers the same request from the stored file.
        std::string body(400, '\0');
        body.replace(16, std::strlen(c.pathText), c.pathText);
        body.replace(144, std::strlen(c.title), c.title);
        body.replace(208, 10, "news\\a.txt");
        const auto answers = Ask(Request(c.type, sh600000_, 50, body));
        ASSERT_EQ(answers.size(), 1u) << c.type;
        // The reply repeats the length field unchanged and adds one zero byte behind the data,
        // which the length does not count.
        EXPECT_EQ(answers[0].substr(416), a.substr(416) + '\0') << c.type;
    }

    // Provider and key from a server become folders only as plain names.
    for (const char* pathText :
         {"%s分时资讯路径;..\\..;k;infopath.ini", "%s分时资讯路径;p;..\\..\\Setting;infopath.ini",
          "..\\..\\%s;p; ;infopath.ini", "%s分时资讯路径;p;a/b;infopath.ini",
          "%s分时资讯路径;p;C:x;infopath.ini"}) {
        // The file name itself is plain here, so the refusal can only come from the path text:
        // parent steps, separators or a colon in the provider, the key or the key format.
        std::string a = FileAnswer(0x0501, sh600000_, "evil.txt", "x");
        a.replace(32, std::strlen(pathText), pathText);
        EXPECT_EQ(Store(a), 0) << pathText;
    }
    // These are places the file would reach if the parts were joined to the InfoData folder as
    // they came.
    EXPECT_FALSE(Exists(GetAppSubDirectory(kSubDirSetting) + "evil.txt"));
    EXPECT_FALSE(Exists(infoData + "..\\evil.txt"));
    EXPECT_FALSE(Exists(infoData + "p\\a\\b\\evil.txt"));
    EXPECT_NE(RunLog().find("文件名不合法:%s分时资讯路径;..\\..;k"), std::string::npos);
}

// A parent step is refused wherever it stands, even in a\..\evil.ini, which would resolve to the
// target folder itself. This differs from docs\note.txt, whose leading folder is merely dropped.
TEST_F(StoreFilesTest, HostileFileNamesAreRefused) {
    const std::string folder = GetInfoUserDirectory();
    for (const char* path : {"..\\..\\Setting\\evil.ini", "../evil.ini", "..", "a\\..\\evil.ini"}) {
        EXPECT_EQ(Store(FileAnswer(0x0504, sh600000_, path, "x")), 0) << path;
        // The delivered-file type must apply the same rule as the information type, although it
        // stores into other folders.
        EXPECT_EQ(Store(FileAnswer(0x0505, sh600000_, path, "x")), 0) << path;
    }
    EXPECT_FALSE(Exists(Setting() + "evil.ini"));
    EXPECT_FALSE(Exists(folder + "evil.ini"));
    EXPECT_FALSE(Exists(GetAppSubDirectory(kSubDirDownloadDataTemp) + "evil.ini"));
    EXPECT_NE(RunLog().find("文件名不合法:..\\..\\Setting\\evil.ini"), std::string::npos);
    // A cached item of an instrument the tables do not list is not kept.
    EXPECT_EQ(Store(FileAnswer(0x0503, CodeInfo(0x1101, "699999"), "a.txt", "x", "t")), 0);
}

// The folder is chosen from the name: the ini, htm and chm files here and hkstatic.dat go to
// Setting, data.bin goes to the download folder. The upper-case extension of Page.HTM counts as
// htm, and welcome.htm is turned away despite its extension.
TEST_F(StoreFilesTest, DeliveredFilesGoToSettingOrDownloadFolder) {
    struct Case {
        const char* path;
        int folder;  // -1: not stored
    };
    const Case cases[] = {{"abc.ini", kSubDirSetting},      {"x\\Page.HTM", kSubDirSetting},
                          {"hkstatic.dat", kSubDirSetting}, {"data.bin", kSubDirDownloadDataTemp},
                          {"guide.chm", kSubDirSetting},    {"welcome.htm", -1}};
    for (const Case& c : cases) {
        // The content includes the path, so each file can be told from the others when it is read
        // back.
        const std::string a = FileAnswer(0x0505, CodeInfo(), c.path, std::string("d:") + c.path);
        EXPECT_EQ(Store(a), c.folder < 0 ? 0 : 1) << c.path;
        std::string name = c.path;
        // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name
        // is kept.
        name = name.substr(name.find_last_of('\\') + 1);
        const std::string setting = Setting() + name;
        const std::string download = GetAppSubDirectory(kSubDirDownloadDataTemp) + name;
        // Both folders are checked for each case, which shows that a file lands in one of them and
        // not in both, or in neither for -1.
        EXPECT_EQ(Exists(setting), c.folder == kSubDirSetting) << c.path;
        EXPECT_EQ(Exists(download), c.folder == kSubDirDownloadDataTemp) << c.path;
        if (c.folder >= 0) {
            EXPECT_EQ(ReadAll(GetAppSubDirectory(c.folder) + name), std::string("d:") + c.path);
        }
    }
    // Of all the cases only the chm file is opened, once, and by its full path in Setting.
    EXPECT_EQ(g_opened, std::vector<std::string>{Setting() + "guide.chm"});
}

TEST_F(StoreFilesTest, ClientVersionFileIsAnnouncedToTheMainWindow) {
    MessageWindow main("TAV_DOWNLOADDATA_MSG");
    ASSERT_TRUE(main.CreateMessageOnly());
    // The main window is shared by the whole process, so the earlier one is kept and put back
    // before the test window is destroyed.
    const ui::HWND saved = ui::GetMainWindow();
    ui::SetMainWindow(main.GetSafeHwnd());
    EXPECT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "clientversion.ini", "[v]\r\n")), 1);
    // An ordinary ini file is stored as well but must add no message, so the single entry expected
    // below belongs to clientversion.ini.
    EXPECT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "other.ini", "[v]\r\n")), 1);
    // Messages still waiting in the queue are delivered before the window is given up; otherwise
    // got could be read too early.
    ui::test::PumpUntilIdle();
    ui::SetMainWindow(saved);
    main.DestroyWindow();
    EXPECT_EQ(main.got, (std::vector<std::pair<ui::WPARAM, ui::LPARAM>>{{9, 0}}));
    EXPECT_TRUE(Exists(Setting() + "clientversion.ini"));
}

TEST_F(StoreFilesTest, SysblockPairStartsTheBlockConversionEachTime) {
    MessageWindow main("DOWNLOAD_QX_MESSAGE");
    ASSERT_TRUE(main.CreateMessageOnly());
    const ui::HWND saved = ui::GetMainWindow();
    ui::SetMainWindow(main.GetSafeHwnd());
    const std::string block = GetAppSubDirectory(kSubDirBlock);
    // Two records of 12 bytes, each with the 8-byte code in front and four zero bytes behind it,
    // hence the codes at 0 and 12.
    std::string data(24, '\0');
    std::memcpy(data.data(), &sh600000_, 8);
    std::memcpy(data.data() + 12, &sh600004_, 8);
    const std::string ini = "[行业]\r\n银行=0,2\r\n";
    // Data part first: nothing yet; the definition completes the pair.
    ASSERT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "sysblock.dat", data)), 1);
    // The conversion reports back later by message, so the absence of its output is checked only
    // after giving a wrongly started one time to write.
    base::Sleep(100);
    EXPECT_FALSE(Exists(block + "block.def"));
    ASSERT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "sysblock.ini", ini)), 1);
    // The message marks the end of the conversion, so block.def is read only once it has arrived.
    // The wait gives up after 10000 milliseconds.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return main.got.size() == 1; }, 10000));
    EXPECT_EQ(ReadAll(block + "block.def"), ini);

    // The next pair, in the other order, converts again.
    ASSERT_TRUE(base::File::Remove(block + "block.def"));
    ASSERT_TRUE(base::File::Remove(block + "银行.blk"));
    ASSERT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "sysblock.ini", ini)), 1);
    base::Sleep(100);
    EXPECT_FALSE(Exists(block + "block.def"));
    ASSERT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "sysblock.dat", data)), 1);
    ASSERT_TRUE(ui::test::PumpUntil([&] { return main.got.size() == 2; }, 10000));
    // The definition 银行=0,2 takes in both records: four leading bytes and two codes of 8 bytes
    // make 20.
    EXPECT_EQ(ReadAll(block + "银行.blk").size(), 4u + 16);
    EXPECT_EQ(main.got[1], (std::pair<ui::WPARAM, ui::LPARAM>{2, 0}));
    ui::SetMainWindow(saved);
    main.DestroyWindow();
}

TEST_F(StoreFilesTest, DeliveredFinanceFileBecomesTheCurrentFigures) {
    std::string data(20, '\0');
    // A finance record has 168 bytes, the code in the first 8 and one fill letter in the rest. The
    // records follow a head of 20 bytes.
    auto record = [&](const CodeInfo& code, char fill) {
        std::string r(168, fill);
        std::memcpy(r.data(), &code, 8);
        data += r;
    };
    record(sh600000_, 'a');
    record(sh600000_, 'b');  // a second record of a code is dropped
    record(sh600004_, 'c');
    ASSERT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "CurFinance.fin", data)), 1);
    const HisFinanceData* f = FindFinanceData(&sh600000_);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flag, 1);
    // The 156 bytes from offset 4 must all be 'a', which shows that the first record of the code
    // won over the one filled with 'b'.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(f) + 4, std::string(156, 'a').data(), 156),
              0);
    ASSERT_NE(FindFinanceData(&sh600004_), nullptr);
    EXPECT_TRUE(Exists(GetStandardFinancePath()));
    int date = 0;
    // The trading date is noted under the lower-case file name, although the file was delivered as
    // CurFinance.fin.
    EXPECT_TRUE(ReadConfigInt("LastUpdated", "curfinance.fin", &date, Setting() + "ZephyStar.ini"));
    EXPECT_EQ(date, kTradeDate);

    // A delivery without records keeps the figures there are.
    EXPECT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "curfinance.fin", std::string(20, '\0'))), 0);
    // A bare 20-byte head is refused before the figures in memory are given up, so the earlier
    // ones can still be found.
    EXPECT_NE(FindFinanceData(&sh600000_), nullptr);
}

TEST_F(StoreFilesTest, DeliveredExRightsBecomeTheEventsOfEachInstrument) {
    std::string data;
    // An instrument's block is a 16-byte head with the code in front, then entries of 20 bytes,
    // then the word 0xFFFFFFFF where the next date would be. One more such word ends the data.
    auto head = [&](const CodeInfo& code) {
        std::string h(16, '\0');
        std::memcpy(h.data(), &code, 8);
        data += h;
    };
    auto entry = [&](int y, int m, int d, float f1, float f2, float f3, float f4) {
        // The date is packed as year from bit 20, month from bit 16 and day from bit 11, so 2023,
        // 6 and 1 must come back as 20230601.
        Put32(data, (static_cast<uint32_t>(y) << 20) | (m << 16) | (d << 11));
        for (float f : {f1, f2, f3, f4}) data.append(reinterpret_cast<const char*>(&f), 4);
    };
    head(sh600000_);
    entry(2023, 6, 1, 0.5f, 0.0f, 0.0f, 0.2f);
    entry(2024, 3, 5, 0.1f, 0.2f, 5.0f, 0.3f);
    Put32(data, 0xFFFFFFFF);
    head(sh600000_);  // a second block of the instrument is dropped
    entry(2022, 1, 4, 1.0f, 0.0f, 0.0f, 0.0f);
    Put32(data, 0xFFFFFFFF);
    Put32(data, 0xFFFFFFFF);
    ASSERT_EQ(Store(FileAnswer(0x0505, CodeInfo(), "exright.dat", data)), 1);

    ExRightsArray events;
    // Two events, not three: the 2022 entry belongs to the second block of the same code.
    ASSERT_EQ(GetExRightsData(&sh600000_, &events), 2);
    EXPECT_EQ(events[0]->date, 20230601);
    // The factor is 1 plus bonus ratio plus rights ratio, here 1 + 0.5 + 0. The cash term is
    // rights ratio times rights price less dividend, here 0 - 0.2. For the second event the
    // results are 1.3 and 0.7.
    EXPECT_FLOAT_EQ(events[0]->factor, 1.5f);
    EXPECT_FLOAT_EQ(events[0]->cashTerm, -0.2f);
    EXPECT_EQ(events[1]->date, 20240305);
    EXPECT_FLOAT_EQ(events[1]->factor, 1.3f);
    EXPECT_FLOAT_EQ(events[1]->cashTerm, 0.2f * 5.0f - 0.3f);
    EXPECT_FLOAT_EQ(events[1]->bonusRatio, 0.1f);
    EXPECT_FLOAT_EQ(events[1]->rightsRatio, 0.2f);
    EXPECT_FLOAT_EQ(events[1]->rightsPrice, 5.0f);
    EXPECT_FLOAT_EQ(events[1]->dividend, 0.3f);
    EXPECT_EQ(events[0]->flag, 1);
}

// A commentary answer: source at 16, item count at 18, the items from 20.
std::string Commentary(uint16_t source, const std::vector<std::string>& items) {
    std::string a(20, '\0');
    Set<uint16_t>(a, 0, 0x0A08);
    Set<uint16_t>(a, 16, source);
    // The count follows the vector, so an answer shortened afterwards still announces all its
    // items.
    Set<uint16_t>(a, 18, static_cast<uint16_t>(items.size()));
    for (const std::string& item : items) a += item;
    return a;
}
// An item is 4 + 4 + 64 + 2 + 2 = 76 bytes of head followed by the text. The length field holds
// the text's own size.
std::string Item(int32_t id1, int32_t id2, const std::string& title, uint16_t kind,
                 const std::string& text) {
    std::string item;
    Put32(item, static_cast<uint32_t>(id1));
    Put32(item, static_cast<uint32_t>(id2));
    PutField(item, title, 64);
    Put16(item, kind);
    Put16(item, static_cast<uint16_t>(text.size()));
    // An empty text is still followed by one zero byte, although its length field says 0.
    return item + text + (text.empty() ? std::string(1, '\0') : std::string());
}

TEST_F(StoreFilesTest, CommentaryItemsFillTheListAndTheirContentFiles) {
    ASSERT_TRUE(
        WriteConfigString("实时解盘-264", "7", "名家;其他", Setting() + "serversetting.ini"));
    const std::string base = GetInfoDataSubDirectory("实时解盘\\");
    const std::string list = base + "名家.fav";

    // Ids (1, 23) and (12, 3) keep two content files.
    ASSERT_EQ(Store(Commentary(7, {Item(1, 23, "", 0, "AAA"), Item(12, 3, "", 0, "BBB")})), 1);
    EXPECT_EQ(ReadAll(base + "名家\\1_23.cnt"), "AAA");
    EXPECT_EQ(ReadAll(base + "名家\\12_3.cnt"), "BBB");
    // The second item's identifier 1 differs from the list's first record: the list restarts.
    std::string bytes = ReadAll(list);
    ASSERT_EQ(bytes.size(), 520u);
    // A list record has 520 bytes: the identifiers at 3 and 7, the title at 11, the content file
    // name or link at 75, the kind at 254 and the information path at 264. With no title sent, the
    // text BBB serves as title.
    EXPECT_EQ(At<int32_t>(bytes, 3), 12);
    EXPECT_EQ(At<int32_t>(bytes, 7), 3);
    EXPECT_EQ(bytes.substr(11, 4), std::string("BBB\0", 4));
    EXPECT_EQ(bytes.substr(75, 9), std::string("12_3.cnt\0", 9));
    EXPECT_EQ(At<uint16_t>(bytes, 254), 264);
    const std::string infoPath = "%sF10资讯路径;实时解盘;名家; ";
    EXPECT_EQ(bytes.substr(264, infoPath.size() + 1), infoPath + '\0');

    // A link item joins the list once.
    const std::string link = Item(12, 5, "标题", 1, "http://example.com/a");
    // The first identifier, 12, matches the list's first record, so this item is appended instead
    // of restarting the list. The repeat has the same pair of identifiers and gives 0.
    ASSERT_EQ(Store(Commentary(7, {link})), 1);
    EXPECT_EQ(Store(Commentary(7, {link})), 0);
    bytes = ReadAll(list);
    ASSERT_EQ(bytes.size(), 1040u);
    // Byte 1 of the record is 1 for a link, and the field at 75 then holds the link itself where a
    // text item has its content file name.
    EXPECT_EQ(bytes[520 + 1], 1);
    EXPECT_EQ(bytes.substr(520 + 11, 5), std::string("标题\0", 5));
    EXPECT_EQ(bytes.substr(520 + 75, 21), std::string("http://example.com/a\0", 21));

    // An item whose text runs past the answer ends the walk.
    std::string cut = Commentary(7, {Item(12, 6, "", 0, "CCCC")});
    // The length field still says 4 while only two bytes of the text are left.
    cut.resize(cut.size() - 2);
    EXPECT_EQ(Store(cut), 0);
    EXPECT_FALSE(Exists(base + "名家\\12_6.cnt"));
    EXPECT_EQ(ReadAll(list).size(), 1040u);
}

TEST_F(StoreFilesTest, CommentarySourcesAreLookedUpByKindAndKeptPlain) {
    const std::string ini = Setting() + "serversetting.ini";
    ASSERT_TRUE(WriteConfigString("实时解盘-265", "9", "甲", ini));
    ASSERT_TRUE(WriteConfigString("实时解盘-264", "9", ";x", ini));
    ASSERT_TRUE(WriteConfigString("实时解盘-263", "4", "..\\evil", ini));
    // Starts at a value the lookup does not use, so the 0 expected for an unknown source is seen
    // to be written.
    int kind = -1;
    // The value ;x has an empty name before its semicolon, which gives none. The search still
    // stops at 264 and does not go on to the usable name under 265.
    EXPECT_EQ(CQXDisk::FindCommentarySource(9, nullptr, &kind), "none");  // 264 comes first
    EXPECT_EQ(kind, 264);
    const std::vector<int> only265 = {265};
    EXPECT_EQ(CQXDisk::FindCommentarySource(9, &only265, &kind), "甲");
    EXPECT_EQ(kind, 265);
    // Source 5 is in no section. The answer is none again, but kind 0 tells this case from a
    // section whose name is empty.
    EXPECT_EQ(CQXDisk::FindCommentarySource(5, nullptr, &kind), "none");
    EXPECT_EQ(kind, 0);

    // Source 4 is listed under kind 263 with a name that climbs one folder, so the item is
    // refused, and the last check looks where its list would have landed.
    EXPECT_EQ(Store(Commentary(4, {Item(1, 2, "", 0, "x")})), 0);
    EXPECT_NE(RunLog().find("文件名不合法:..\\evil"), std::string::npos);
    EXPECT_FALSE(Exists(GetInfoDataSubDirectory("") + "evil.fav"));
}

}  // namespace
}  // namespace qx_disk_test
