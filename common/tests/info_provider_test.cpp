/*
 * Tests the way from a security code to an information request and back from the answer to
 * entries. The provider name, kept in a process-wide cache and in the profile, selects a section
 * of the INI file; the market word completes the key there, and the setting found gives the server
 * path and the local folder. Requests combine these with download records kept beside the item
 * files, so an interrupted transfer can continue. Answers are raw bytes whose lengths and texts
 * come from a server, and they are checked against what arrived. The fixture resets the cached
 * name around each of its tests, since a name left over would decide later lookups.
 */
#include "common/info_provider.h"

#include <base/app_profile.h>
#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <gtest/gtest.h>
#include <testing/gbk_print.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/app_directory.h"
#include "common/config_store.h"
#include "temp_program_folder.h"

namespace {

// Gives each test its own program folder and profile. The application profile is a plain pointer
// to an object owned here, so TearDown detaches it before the object is destroyed.
class InfoProviderTest : public TempProgramFolderTest {
  protected:
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        ASSERT_TRUE(base::MakeFolder(win_ + "Setting\\"));
        profilePath_ = win_ + "Setting\\ZephyStar.ini";
        profile_ = base::MakeIniProfile(profilePath_);
        SetApplicationProfile(profile_.get());
        // An empty name clears the cache, and false keeps the change out of the profile. Without
        // this a provider found by an earlier test would still be returned.
        SetInfoProviderName("", false);
        // The current quote server is "主站".
        WriteConfigString(kQuoteSiteSection, "Socket/Http/Https_Cur_Server", "主站",
                          win_ + "Setting\\Communication.ini");
    }
    void TearDown() override {
        SetInfoProviderName("", false);
        SetApplicationProfile(nullptr);
        TempProgramFolderTest::TearDown();
    }

    void WriteInfoPath(const std::string& text) {
        ASSERT_TRUE(base::AtomicReplaceFile(win_ + "Setting\\infopath.ini", text));
    }
    // The provider is stored per quote server: the key in this section is the name of the current
    // server, which SetUp sets.
    std::string StoredProvider() const {
        return base::ReadProfileText("资讯商配置", "主站", "", profilePath_);
    }
    // Fills an entry with fixed values that later checks rely on: content from 100 with length 50
    // makes a request range ending at 150, and second 7 is part of an item's identity. Titles and
    // file names must fit their fields, as strcpy does not check.
    static InfoIndex Entry(int32_t date, const char* title, const char* fileName) {
        InfoIndex e{};
        e.date = date;
        e.second = 7;
        std::strcpy(e.title, title);
        std::strcpy(e.fileName, fileName);
        e.contentStart = 100;
        e.contentLength = 50;
        return e;
    }
    // Copies the leading bytes into a struct, so the vector's alignment does not matter. A short
    // vector is reported but does not stop the test; the fields then read as zero.
    static InfoRequest AsRequest(const std::vector<uint8_t>& bytes) {
        InfoRequest r{};
        EXPECT_GE(bytes.size(), sizeof r);
        if (bytes.size() >= sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
        return r;
    }

    std::string profilePath_;
    std::unique_ptr<base::AppProfile> profile_;
};

// --- provider -------------------------------------------------------------------------------

TEST_F(InfoProviderTest, ProviderComesFromTheProfileOrTheFirstSection) {
    // Nothing configured at all: no provider, nothing cached.
    EXPECT_EQ(GetInfoProviderName(), "");

    // With nothing stored, the first section of the file becomes the provider and is written to
    // the profile as well.
    WriteInfoPath("[巨潮资讯]\r\n[其他]\r\n");
    EXPECT_GBK_EQ(GetInfoProviderName(), "巨潮资讯");
    EXPECT_GBK_EQ(StoredProvider(), "巨潮资讯");

    // Cached once found.
    WriteInfoPath("[其他]\r\n");
    // The name is no longer a section, but the cached one is returned without looking at the file
    // again.
    EXPECT_GBK_EQ(GetInfoProviderName(), "巨潮资讯");
}

TEST_F(InfoProviderTest, ProviderThatTheFileNoLongerHasIsReplaced) {
    WriteInfoPath("[甲]\r\n[乙]\r\n");
    // The stored name matches no section, so the first one, 甲, takes its place in the profile too.
    profile_->WriteProfileString("资讯商配置", "主站", "旧的");
    EXPECT_GBK_EQ(GetInfoProviderName(), "甲");
    EXPECT_GBK_EQ(StoredProvider(), "甲");

    // The cache has to be emptied before the new profile value can be seen.
    SetInfoProviderName("", false);
    profile_->WriteProfileString("资讯商配置", "主站", "乙");
    // 乙 is kept although it is the second section: a stored name that the file still has wins over
    // the order of sections.
    EXPECT_GBK_EQ(GetInfoProviderName(), "乙");

    // Without an infopath.ini the stored name stands.
    SetInfoProviderName("", false);
    base::File::Remove(win_ + "Setting\\infopath.ini");
    profile_->WriteProfileString("资讯商配置", "主站", "旧的");
    EXPECT_GBK_EQ(GetInfoProviderName(), "旧的");

    // With true the name goes into the profile as well as the cache, and no INI file is needed to
    // confirm it.
    SetInfoProviderName("新的", true);
    EXPECT_GBK_EQ(StoredProvider(), "新的");
    EXPECT_GBK_EQ(GetInfoProviderName(), "新的");
}

// The high byte selects the market and, for one provider, the low byte adds the kind of security.
// So 0x1103 is 上证 in the first column and 上证债券 in the second, while 0x1101 gives 上证 in both. A
// market that is not known gets 未知 instead of an empty word, so a key can still be formed.
TEST(InfoMarketWordTest, WordsByMarketAndProvider) {
    struct Case {
        uint16_t market;
        const char* plain;
        const char* cninfo;
    } cases[] = {
        {0x2001, "港股", "港股"},     {0x1103, "上证", "上证债券"}, {0x110A, "上证", "上证权证"},
        {0x1104, "上证", "上证基金"}, {0x1101, "上证", "上证"},     {0x1203, "深证", "深证债券"},
        {0x120A, "深证", "深证权证"}, {0x1204, "深证", "深证基金"}, {0x1200, "深证", "深证"},
        {0x1301, "股票", "股票"},     {0x4001, "期货", "期货"},     {0x8001, "外汇", "外汇"},
        {0x5001, "外盘", "外盘"},     {0x6101, "黄金", "黄金"},     {0x7000, "未知", "未知"},
        {0x0000, "未知", "未知"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.market);
        EXPECT_GBK_EQ(GetInfoMarketWord(c.market, "其他"), c.plain);
        EXPECT_GBK_EQ(GetInfoMarketWord(c.market, "巨潮资讯"), c.cninfo);
    }
}

TEST(InfoPathTest, ExpandsVariables) {
    const CodeInfo sh(0x1101, "600000");
    const CodeInfo sz(0x1200, "1");
    const CodeInfo fut(0x4001, "IF2401");
    const CodeInfo fx(0x8001, "USD");
    const CodeInfo hk(0x2001, "00700");
    // $jys and $code are replaced, while %s stays as it is, to be filled by a later step.
    EXPECT_EQ(ExpandInfoPath("a/$jys/$code/%s", &sh), "a/shase/600000/%s");
    EXPECT_EQ(ExpandInfoPath("$jys$code", &sz), "sznse1");
    EXPECT_EQ(ExpandInfoPath("$jys", &fut), "future");
    EXPECT_EQ(ExpandInfoPath("$jys", &fx), "exchange");
    // Markets without a word for $jys leave nothing in its place, and the text around the variable
    // is kept.
    EXPECT_EQ(ExpandInfoPath("[$jys][$code]", &hk), "[][00700]");
    // Without a code both variables vanish, but the slashes stay, so x/$jys/$code ends up as x//.
    EXPECT_EQ(ExpandInfoPath("x/$jys/$code", nullptr), "x//");
}

TEST(InfoKeyTest, JoinAndSplit) {
    // An empty field is written as a single space, so all four fields keep their places. Splitting
    // trims each field and turns that space back into an empty text.
    EXPECT_EQ(JoinInfoKey({"%sF10资讯路径", "", "k", "a.ini"}), "%sF10资讯路径; ;k;a.ini");
    const InfoKeyFields fields = SplitInfoKey(" %s分时资讯路径 ; 乙 ;key ; b.ini");
    EXPECT_GBK_EQ(fields.keyFormat, "%s分时资讯路径");
    EXPECT_GBK_EQ(fields.provider, "乙");
    EXPECT_EQ(fields.key, "key");
    EXPECT_EQ(fields.iniFile, "b.ini");
    // A key with three fields gets infopath.ini as its file, while the blank provider stays empty.
    const InfoKeyFields shortKey = SplitInfoKey("f; ;k");
    EXPECT_EQ(shortKey.provider, "");
    EXPECT_EQ(shortKey.iniFile, "infopath.ini");
}

// --- paths ----------------------------------------------------------------------------------

TEST_F(InfoProviderTest, IndexPathOfAShenzhenBondDependsOnTheProvider) {
    // A setting holds up to three parts separated by semicolons: the index path, the content path
    // and an extra text. The two sections use different keys because only the first provider has a
    // word of its own for bonds.
    WriteInfoPath(
        "[巨潮资讯]\r\n深证债券F10资讯路径=f10/$jys/%s.txt;content/%s;pdf\r\n"
        "[其他]\r\n深证F10资讯路径=other/$code\r\n");
    const CodeInfo bond(0x1203, "112233");
    // The extra text starts as x, so a call that leaves it untouched cannot pass for one that
    // clears it.
    std::string path, dir, extra = "x";
    // The word 深证债券 completes the key, and the index part f10/$jys/%s.txt becomes
    // f10/sznse/112233.txt, with %s taking the code. The local folder is named after the provider
    // and the completed key.
    ASSERT_TRUE(ResolveInfoIndexPath(&bond, kInfoF10Key, &path, &dir, "巨潮资讯", "",
                                     "infopath.ini", &extra));
    EXPECT_EQ(path, "f10/sznse/112233.txt");
    EXPECT_EQ(extra, "pdf");
    EXPECT_GBK_EQ(dir, win_ + "InfoData\\巨潮资讯\\深证债券F10资讯路径\\");
    EXPECT_TRUE(base::IsFolder(dir));

    // Here the bond falls back to the word 深证 and its key. The setting has one part, so the extra
    // text must come back empty, and a null folder argument is simply left out.
    ASSERT_TRUE(ResolveInfoIndexPath(&bond, kInfoF10Key, &path, nullptr, "其他", "", "infopath.ini",
                                     &extra));
    EXPECT_EQ(path, "other/112233");
    EXPECT_EQ(extra, "");

    // The current provider when none is given.
    SetInfoProviderName("巨潮资讯", false);
    ASSERT_TRUE(
        ResolveInfoIndexPath(&bond, kInfoF10Key, &path, nullptr, "", "", "infopath.ini", nullptr));
    EXPECT_EQ(path, "f10/sznse/112233.txt");
}

TEST_F(InfoProviderTest, MissingKeyIsAddedEmptyAndFails) {
    WriteInfoPath("[其他]\r\n");
    const CodeInfo sh(0x1101, "600000");
    std::string path;
    // The lookup writes the missing key with an empty value, which gives the user a line to fill
    // in, and still reports failure.
    EXPECT_FALSE(ResolveInfoIndexPath(&sh, kInfoReportKey, &path, nullptr, "其他", "",
                                      "infopath.ini", nullptr));
    const base::ProfileFile file(win_ + "Setting\\infopath.ini");
    ASSERT_TRUE(file.Find("其他", "上证报表资讯路径").has_value());
    EXPECT_EQ(*file.Find("其他", "上证报表资讯路径"), "");
    // Still empty: still false.
    EXPECT_FALSE(ResolveInfoIndexPath(&sh, kInfoReportKey, &path, nullptr, "其他", "",
                                      "infopath.ini", nullptr));

    // Without a provider, or without an INI file for a server path.
    EXPECT_FALSE(
        ResolveInfoIndexPath(&sh, kInfoReportKey, &path, nullptr, "", "", "infopath.ini", nullptr));
    EXPECT_FALSE(
        ResolveInfoIndexPath(&sh, kInfoReportKey, &path, nullptr, "其他", "", "", nullptr));
    std::string dir;
    // With a null path only the local folder is wanted, so an empty INI name is no obstacle.
    EXPECT_TRUE(ResolveInfoIndexPath(&sh, kInfoReportKey, nullptr, &dir, "其他", "k", "", nullptr));
    // An INI name must stay inside the Setting folder.
    EXPECT_FALSE(ResolveInfoIndexPath(&sh, kInfoReportKey, &path, nullptr, "其他", "k",
                                      "..\\evil.ini", nullptr));
    // A missing key is added to the file, so following the .. would have created a file next to
    // the Setting folder.
    EXPECT_FALSE(base::File::Exists(win_ + "evil.ini"));
}

TEST_F(InfoProviderTest, ContentPath) {
    // The content path is the second part of the setting. A setting with one part, such as short,
    // has no content path and makes the call fail.
    WriteInfoPath("[乙]\r\nk=idx;docs/$jys/%s;htm\r\nshort=idx\r\n");
    const CodeInfo sh(0x1101, "600000");
    const InfoIndex entry = Entry(20240105, "标题", "2024/01/z.htm");
    std::string path, extra;
    ASSERT_TRUE(
        ResolveInfoContentPath(&sh, &entry, kInfoF10Key, &path, nullptr, "乙", "k", "", &extra));
    EXPECT_EQ(path, "2024/01/z.htm");  // the whole stored name without an INI file
    EXPECT_EQ(extra, "html");
    // With an INI file the template docs/$jys/%s is used, and %s takes the part of the stored name
    // after its last slash: 2024/01/z.htm gives docs/shase/z.htm.
    ASSERT_TRUE(ResolveInfoContentPath(&sh, &entry, kInfoF10Key, &path, nullptr, "乙", "k",
                                       "infopath.ini", &extra));
    EXPECT_EQ(path, "docs/shase/z.htm");
    EXPECT_EQ(extra, "htm");
    EXPECT_FALSE(ResolveInfoContentPath(&sh, &entry, kInfoF10Key, &path, nullptr, "乙", "short",
                                        "infopath.ini", &extra));
}

// --- requests -------------------------------------------------------------------------------

TEST_F(InfoProviderTest, IndexRequest) {
    WriteInfoPath("[乙]\r\n上证报表资讯路径=r/$code\r\n");
    const CodeInfo sh(0x1101, "600000");
    // The empty key argument means that the setting's name is formed from the market word, here
    // 上证报表资讯路径, and its value r/$code becomes r/600000.
    const std::vector<uint8_t> bytes = MakeInfoRequest(&sh, 9, 0x0501, kInfoReportKey, 0x12345678,
                                                       nullptr, "乙", "", "infopath.ini");
    ASSERT_EQ(bytes.size(), 420u);
    const InfoRequest r = AsRequest(bytes);
    // The unary plus makes a temporary copy of the field, because EXPECT_EQ takes its arguments by
    // reference and would otherwise bind to the struct member itself.
    EXPECT_EQ(+r.type, 0x0501);
    EXPECT_EQ(+r.value, 9);
    // The server type is stored two bits up: type 1 gives 4 here, and the other tree file below
    // gives type 3, which is 12.
    EXPECT_EQ(+r.serverType, 1 << 2);
    EXPECT_EQ(+r.tag, 0x12345678);
    EXPECT_TRUE(r.code == sh);
    EXPECT_EQ(+r.entryCount, 50);
    EXPECT_EQ(std::string(r.path), "r/600000");
    // The request carries its own lookup key, so the answer can be matched later. The key argument
    // was empty and therefore appears as one space.
    EXPECT_GBK_EQ(std::string(r.key), "%s报表资讯路径;乙; ;infopath.ini");

    WriteConfigString("乙", "k", "tree", win_ + "Setting\\SecretTree.ini");
    const InfoRequest secret = AsRequest(
        MakeInfoRequest(&sh, 0, 0x0502, kInfoReportKey, 0, nullptr, "乙", "k", "SecretTree.ini"));
    EXPECT_EQ(+secret.serverType, 3 << 2);

    // No request is made when the type is not one for an index or content, when it belongs to file
    // requests (0x0505), or when no path can be resolved, as with the F10 key that the INI file
    // lacks.
    EXPECT_TRUE(
        MakeInfoRequest(&sh, 0, 0x0601, kInfoReportKey, 0, nullptr, "乙", "", "infopath.ini")
            .empty());
    EXPECT_TRUE(
        MakeInfoRequest(&sh, 0, 0x0505, kInfoReportKey, 0, nullptr, "乙", "", "infopath.ini")
            .empty());
    EXPECT_TRUE(
        MakeInfoRequest(&sh, 0, 0x0501, kInfoF10Key, 0, nullptr, "乙", "", "infopath.ini").empty());
}

TEST_F(InfoProviderTest, ContentRequestContinuesADownload) {
    const CodeInfo sh(0x1101, "600000");
    const InfoIndex entry = Entry(20240105, "公告", "a/600000.txt");
    std::string dir;
    // A null path asks for the folder alone, which is also where the item and its download record
    // must lie.
    ASSERT_TRUE(ResolveInfoContentPath(&sh, &entry, "", nullptr, &dir, "乙", "k", "", nullptr));
    // The local name joins the entry's title and the last part of its server path, so this file is
    // the one the request looks for.
    const std::string item = dir + "公告-600000.txt";
    ASSERT_TRUE(base::AtomicReplaceFile(item, "part"));
    // The record is filed under the full path of the item. Its first number returns as bodyValue,
    // while the range still comes from the entry: 100 to 100 + 50 = 150.
    const int32_t record[4] = {11, 22, 33, 1};
    ASSERT_EQ(WritePrivateProfileBinary(item, "1", record, sizeof record, dir + "DownLoadCfg.cfg"),
              1);

    InfoRequest r = AsRequest(MakeInfoRequest(&sh, 0, 0x0503, "", 0, &entry, "乙", "k", ""));
    EXPECT_EQ(+r.type, 0x0503);
    EXPECT_GBK_EQ(std::string(r.title), "公告");
    EXPECT_EQ(std::string(r.path), "a/600000.txt");
    EXPECT_EQ(+r.bodyValue, 11);
    EXPECT_EQ(+r.flag, 1);
    EXPECT_EQ(+r.start, 100);
    EXPECT_EQ(+r.end, 150);

    // Without the item file the record is dropped.
    base::File::Remove(item);
    // A record without its item would continue a file that is gone, so it is removed and the
    // request starts over with zero values.
    r = AsRequest(MakeInfoRequest(&sh, 0, 0x0507, "", 0, &entry, "乙", "k", ""));
    EXPECT_EQ(+r.bodyValue, 0);
    EXPECT_EQ(+r.flag, 0);
    EXPECT_EQ(+r.end, 150);
    std::vector<std::string> sections;
    // Passing no section asks for the names of the sections, so an empty list shows that the whole
    // record was deleted.
    ReadConfigKeys(nullptr, &sections, dir + "DownLoadCfg.cfg");
    EXPECT_TRUE(sections.empty());

    // Live commentary takes the server type of the entry's server code.
    InfoIndex live = entry;
    // For this provider the server code of the entry decides the server type, and 264 gives type
    // 2, stored as 2 << 2 = 8.
    live.serverCode = 264;
    r = AsRequest(MakeInfoRequest(&sh, 0, 0x0503, "", 0, &live, "实时解盘", "k", ""));
    EXPECT_EQ(+r.serverType, 2 << 2);
    // A content request needs an entry, as title, path and range all come from it.
    EXPECT_TRUE(MakeInfoRequest(&sh, 0, 0x0503, "", 0, nullptr, "乙", "k", "").empty());
}

TEST_F(InfoProviderTest, UserFileAndFileRequests) {
    const InfoIndex entry = Entry(1, "我的", "");
    // For type 0x0504 the key argument is the server path itself and is sent unchanged, so neither
    // code, provider nor INI file is needed.
    InfoRequest r =
        AsRequest(MakeInfoRequest(nullptr, 0, 0x0504, "user/path.txt", 0, &entry, "", "", ""));
    EXPECT_EQ(std::string(r.path), "user/path.txt");
    EXPECT_GBK_EQ(std::string(r.title), "我的");
    EXPECT_TRUE(base::IsFolder(win_ + "InfoData\\UsrDefInfo\\"));

    EXPECT_TRUE(MakeInfoFileRequest("", 0, false, 0).empty());
    const std::string folder = GetInfoDataSubDirectory("Files\\");
    const std::string path = folder + "报表.dat";
    const int32_t record[4] = {5, 6, 7, 0};
    ASSERT_EQ(
        WritePrivateProfileBinary(path, "1", record, sizeof record, folder + "DownLoadCfg.cfg"), 1);
    // A file request is 16 bytes longer than the 420 of an index request; AsRequest reads just its
    // leading part.
    std::vector<uint8_t> bytes = MakeInfoFileRequest(path, 3, false, 0);
    ASSERT_EQ(bytes.size(), 436u);
    r = AsRequest(bytes);
    EXPECT_EQ(+r.type, 0x0505);
    EXPECT_EQ(+r.value, 3);
    EXPECT_EQ(+r.entryCount, 51);
    // The server gets the bare file name, and the local folder stays out of the request.
    EXPECT_GBK_EQ(std::string(r.path), "报表.dat");
    // The first two record numbers become bodyValue and start. The flag is 1 although the last
    // number is 0, so it tells that a record was found and is not copied from it.
    EXPECT_EQ(+r.bodyValue, 5);
    EXPECT_EQ(+r.start, 6);
    EXPECT_EQ(+r.flag, 1);
    // With true the stored record is passed over: the last argument, 99, becomes bodyValue and the
    // transfer begins at 0.
    r = AsRequest(MakeInfoFileRequest(path, 0, true, 99));
    EXPECT_EQ(+r.bodyValue, 99);
    EXPECT_EQ(+r.start, 0);
    EXPECT_EQ(+r.flag, 0);
}

// --- answers --------------------------------------------------------------------------------

std::vector<uint8_t> Answer(uint16_t type, const std::string& key, const std::string& data,
                            int32_t stated) {
    // Builds an answer as received: type at byte 0, key at 32, stated data length at 416 and data
    // from 420. The zero fill ends the key, and the stated length is free to differ from the real
    // one.
    std::vector<uint8_t> bytes(420 + data.size(), 0);
    std::memcpy(bytes.data(), &type, 2);
    std::memcpy(bytes.data() + 32, key.data(), key.size());
    std::memcpy(bytes.data() + 416, &stated, 4);
    std::memcpy(bytes.data() + 420, data.data(), data.size());
    return bytes;
}

std::string Entries(const std::vector<InfoIndex>& entries) {
    return std::string(reinterpret_cast<const char*>(entries.data()),
                       entries.size() * sizeof(InfoIndex));
}

// strncpy writes no terminator when the title fills the field, which imitates a server that sends
// unterminated text.
InfoIndex MakeEntry(int32_t date, const char* title) {
    InfoIndex e{};
    e.date = date;
    std::strncpy(e.title, title, sizeof e.title);
    return e;
}

// Entries are 256 bytes each. Three of them after a 16-byte header make 784, and the remainder of
// 16 reveals the header even without a tag. A tag at the start of 768 bytes claims a header too,
// which leaves 752, no whole number of entries, so nothing is accepted. The same goes for 700
// bytes.
TEST(InfoAnswerTest, EntriesAfterAHeaderOrFromTheStart) {
    const std::string three = Entries({MakeEntry(1, "a"), MakeEntry(1, "b"), MakeEntry(2, "c")});
    struct Case {
        const char* what;
        std::string data;
        size_t count;
    } cases[] = {
        {"tagged header", std::string("NewsSend") + std::string(8, '\0') + three, 3},
        {"untagged header", std::string(16, 'h') + three, 3},
        {"no header", three, 3},
        {"tag without header", "qxinfo" + three.substr(6), 0},
        {"odd length", three.substr(0, 700), 0},
        {"header only", std::string("RUVUZERA") + std::string(8, '\0'), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count starts at 99, so a failed search has to set it to zero, not just return null.
        size_t count = 99;
        const InfoIndex* first = FindInfoIndexEntries(c.data.data(), c.data.size(), &count);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(first != nullptr, c.count > 0);
    }
}

TEST(InfoAnswerTest, ParsesIndexAnswersOfItsKind) {
    std::string longTitle(63, 'T');
    const std::string data = std::string("NewsSend") + std::string(8, '\0') +
                             Entries({MakeEntry(20240101, "a"), MakeEntry(20240101, "b"),
                                      MakeEntry(20240102, longTitle.c_str())});
    const std::vector<uint8_t> answer = Answer(0x0501, "%sF10资讯路径;巨潮资讯;k;infopath.ini",
                                               data, static_cast<int32_t>(data.size()));
    std::vector<InfoIndex> entries;
    std::vector<InfoDateGroup> groups;
    ASSERT_TRUE(ParseInfoIndexAnswer(80, 4, answer.data(), answer.size(), &entries, &groups));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_STREQ(entries[1].title, "b");
    // The 63 characters come back as 62, because the copied title is cut to make room for its
    // terminator.
    EXPECT_EQ(std::string(entries[2].title), longTitle.substr(0, 62));
    // Entries of the same date share a group: the first two form one and the third starts another.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(+groups[0].date, 20240101);
    EXPECT_EQ(groups[0].entries.size(), 2u);
    EXPECT_EQ(groups[1].entries.size(), 1u);

    // Other kinds, statuses and types are not this answer.
    EXPECT_FALSE(ParseInfoIndexAnswer(96, 4, answer.data(), answer.size(), &entries, &groups));
    EXPECT_FALSE(ParseInfoIndexAnswer(81, 4, answer.data(), answer.size(), &entries, &groups));
    EXPECT_FALSE(ParseInfoIndexAnswer(80, 2, answer.data(), answer.size(), &entries, &groups));
    // With neither entries nor groups to fill, the call reports failure although the answer itself
    // fits.
    EXPECT_FALSE(ParseInfoIndexAnswer(80, 4, answer.data(), answer.size(), nullptr, nullptr));
    const std::vector<uint8_t> other = Answer(0x0503, "%sF10资讯路径", data, 0);
    EXPECT_FALSE(ParseInfoIndexAnswer(80, 4, other.data(), other.size(), &entries, &groups));
    // One byte less than the 420 of the header, so the stated length may not even be read.
    EXPECT_FALSE(ParseInfoIndexAnswer(80, 4, answer.data(), 419, &entries, &groups));

    // An answer without a key is a report index.
    const std::vector<uint8_t> plain = Answer(0x0502, "", data, static_cast<int32_t>(data.size()));
    // Without a key the kind alone decides: 130 accepts the answer and 80, which expects a
    // matching key, refuses it. The groups are optional.
    EXPECT_TRUE(ParseInfoIndexAnswer(130, 4, plain.data(), plain.size(), &entries, nullptr));
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_FALSE(ParseInfoIndexAnswer(80, 4, plain.data(), plain.size(), &entries, nullptr));
}

TEST(InfoAnswerTest, StatedLengthNeverPassesWhatArrived) {
    const std::string data = Entries({MakeEntry(1, "a"), MakeEntry(2, "b")});
    // The data used is the smaller of the stated and the received length, divided by 256. A stated
    // 1 << 30 with 512 bytes received gives 2 entries; 256 stated with 512 received gives 1.
    struct Case {
        int32_t stated;
        size_t received;  // of the data
        size_t count;
    } cases[] = {
        {512, 512, 2},      // as stated
        {1 << 30, 512, 2},  // a huge length: only what arrived
        {512, 256, 1},      // cut short in transit
        {-5, 512, 0},       // nonsense
        {256, 512, 1},      // the stated length rules when shorter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stated);
        std::vector<uint8_t> answer = Answer(0x0501, "", data, c.stated);
        answer.resize(420 + c.received);
        std::vector<InfoIndex> entries;
        // A bad length still makes an accepted answer, just one without entries, so callers must
        // look at the list as well as the result.
        ASSERT_TRUE(ParseInfoIndexAnswer(130, 4, answer.data(), answer.size(), &entries, nullptr));
        EXPECT_EQ(entries.size(), c.count);
    }
}

// --- item files -----------------------------------------------------------------------------

TEST_F(InfoProviderTest, ItemFiles) {
    const std::string path = GetInfoDataSubDirectory() + "items.dat";
    EXPECT_EQ(GetInfoDataSubDirectory(), win_ + "InfoData\\Favorites\\");
    EXPECT_TRUE(LoadInfoItemFile(path).empty());

    InfoItemRecord records[2]{};
    records[0].entry = Entry(20240101, "Title", "f");
    records[1].entry = Entry(20240102, "其他", "g");
    ASSERT_TRUE(base::AtomicReplaceFile(
        path, std::string(reinterpret_cast<const char*>(records), sizeof records)));
    ASSERT_EQ(LoadInfoItemFile(path).size(), 2u);
    // Date, second and title identify an item. The title is compared without regard to case, and
    // the file name, x against f, plays no part.
    EXPECT_TRUE(FindInfoItemInFile(Entry(20240101, "TITLE", "x"), path));
    EXPECT_FALSE(FindInfoItemInFile(Entry(20240103, "Title", "f"), path));
    InfoIndex otherSecond = Entry(20240101, "Title", "f");
    otherSecond.second = 8;
    EXPECT_FALSE(FindInfoItemInFile(otherSecond, path));

    // One byte is missing from the second record. The size is then no multiple of a record, so not
    // even the intact first one is loaded, but the file is kept.
    ASSERT_TRUE(base::AtomicReplaceFile(
        path, std::string(reinterpret_cast<const char*>(records), sizeof records - 1)));
    EXPECT_TRUE(LoadInfoItemFile(path).empty());
    EXPECT_TRUE(base::File::Exists(path));
    ASSERT_TRUE(base::AtomicReplaceFile(path, ""));
    EXPECT_TRUE(LoadInfoItemFile(path).empty());
    EXPECT_FALSE(base::File::Exists(path));  // an empty item file is removed
}

// The local name is the title, a dash and the part of the path after its last slash or backslash.
// Cases with a null expectation leave the exact name open; what counts there is that no separator,
// colon or double dot remains, since those could lead to another folder or drive.
TEST(InfoItemNameTest, ServerTextCannotLeaveTheFolder) {
    struct Case {
        const char* title;
        const char* path;
        const char* expected;
    } cases[] = {
        {"公告", "f10/600000.txt", "公告-600000.txt"},
        {"年报", "a\\b\\c.htm", "年报-c.htm"},
        {"..\\..\\evil", "x/..", nullptr},
        {"a/b:c", "d:e.txt", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        InfoRequest r{};
        std::strcpy(r.title, c.title);
        std::strcpy(r.path, c.path);
        const std::string name = GetInfoItemFileName(r);
        if (c.expected != nullptr) {
            EXPECT_GBK_EQ(name, c.expected);
        }
        // These two checks run for every case, including those with an exact name.
        EXPECT_EQ(name.find_first_of("\\/:"), std::string::npos) << name;
        EXPECT_EQ(name.find(".."), std::string::npos) << name;
    }
}

// A binding without a plugin answers 0 instead of calling through an empty pointer. A failed Load
// leaves it in that state, and Free must accept a binding that holds nothing.
TEST(InfoPluginTest, UnboundGivesZero) {
    InfoPluginBinding binding;
    EXPECT_FALSE(binding.IsBound());
    EXPECT_EQ(binding.GetOutData(1, 2, 3), 0);
    EXPECT_FALSE(binding.Load("ExternDll\\NoSuchPlugin.dll"));
    EXPECT_EQ(binding.GetOutData(1, 2, 3), 0);
    binding.Free();
}

}  // namespace
