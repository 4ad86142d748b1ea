/*
 * Tests the helpers that turn an instrument code and a data kind into a path, and those that
 * inspect, empty and write data files. The fixture gives each TEST_F case its own program folder,
 * and expected paths are spelled out below GetDataRoot() or a given folder. SaveAfterCloseData
 * joins both halves: it takes period, kind and code from a request body and stores the bars under
 * the matching path. Refusals show up as an empty path, a false or null result, or a line in the
 * run log.
 */
#include "qdata/local_files.h"

#include <base/app_profile.h>
#include <base/file.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/run_log.h"
#include "local_files_fixture.h"

namespace {

CodeInfo Code(uint16_t market, const char* text) { return CodeInfo(market, text); }

// A missing path fails in GetStatus, and a plain file of that name does not count either.
bool FolderExists(const std::string& path) {
    base::FileStatus status;
    return base::File::GetStatus(path, &status) && status.isFolder;
}

// Lays out a 20-byte request: period at 0, kind at 10 and eight bytes of the code at 12, which end
// exactly at 20.
std::string BarBody(uint16_t period, uint16_t kind, const CodeInfo& code) {
    std::string body(20, '\0');
    std::memcpy(body.data(), &period, 2);
    std::memcpy(body.data() + 10, &kind, 2);
    std::memcpy(body.data() + 12, &code, 8);
    return body;
}

}  // namespace

using LocalFilesTest = DataFolderTest;

TEST_F(LocalFilesTest, RootsTakeDefaultsAndProfileValues) {
    // SetUp called FixDataRoots without a profile, so these are the defaults.
    EXPECT_EQ(GetDataRoot(), win_ + "data\\");
    EXPECT_EQ(GetIntradayFolder(), win_ + "LOND\\dat\\");
    EXPECT_TRUE(FolderExists(GetDataRoot() + "qsinfo\\"));
    EXPECT_TRUE(FolderExists(GetDataRoot() + "OTHER\\"));

    auto profile = base::MakeIniProfile("ZephyStar.ini");
    // The value has no closing backslash; the root is expected to gain one.
    profile->WriteProfileString("数据读取路径", "盘后数据", (win_ + "mine").c_str());
    FixDataRoots(profile.get());
    EXPECT_EQ(GetDataRoot(), win_ + "mine\\");
    EXPECT_EQ(GetIntradayFolder(), win_ + "LOND\\dat\\");
    // The empty key was written back, the default was not.
    EXPECT_EQ(profile->GetProfileString("数据读取路径", "盘中数据", "missing"), "");
    EXPECT_TRUE(FolderExists(win_ + "mine\\OTHER\\"));
}

TEST_F(LocalFilesTest, BuildDataFilePathByKindModeAndFolder) {
    const CodeInfo code = Code(0x1100, "600000");
    const std::string market = GetDataRoot() + "国内股票-上证证券\\";
    const uint16_t month = 30, three = 3;
    // The period picks subfolder and extension: 30 with this day kind means months, while a null
    // period further down means plain days.
    EXPECT_EQ(BuildDataFilePath(&code, 0x0010, 0, "", &month), market + "month\\600000.month");
    EXPECT_TRUE(FolderExists(market + "month\\"));
    // In mode 0 a given folder replaces the market folder, and for this kind the subfolder and the
    // extension go as well.
    EXPECT_EQ(BuildDataFilePath(&code, 0x0010, 0, "C:\\x\\", &month), "C:\\x\\600000");
    EXPECT_EQ(BuildDataFilePath(&code, 0x0010, 0, "", nullptr), market + "day\\600000.day");
    // Kind 0x0030 counts in five-minute bars, so a period of 3 names the 15-minute file.
    EXPECT_EQ(BuildDataFilePath(&code, 0x0030, 0, "", &three), market + "min15\\600000.15");
    EXPECT_EQ(BuildDataFilePath(&code, 0x0030, 0, "", nullptr), market + "min\\600000.nmn");
    EXPECT_EQ(BuildDataFilePath(&code, 0x00C0, 0, "", nullptr), market + "min1\\600000.1");
    EXPECT_EQ(BuildDataFilePath(&code, 0x0305, 0, win_, nullptr), win_ + "600000.tik");
    EXPECT_EQ(BuildDataFilePath(&code, 0x0602, 0, "", nullptr), market + "tend\\600000.bso");
    // This kind yields a folder instead of a file, hence the closing backslash.
    EXPECT_EQ(BuildDataFilePath(&code, 0x0205, 0, "", nullptr), market + "OTHER\\");
    EXPECT_EQ(BuildDataFilePath(&code, 0x0B02, 0, "", nullptr), GetDataRoot() + "szNew.txt");
    // The notice path contains nothing of the instrument, so a null code is accepted.
    EXPECT_EQ(BuildDataFilePath(nullptr, 0x0505, 0, "", nullptr), GetDataRoot() + "notice.txt");
    // A kind without a rule of its own falls back to the bare code in the market folder.
    EXPECT_EQ(BuildDataFilePath(&code, 0x7777, 0, "", nullptr), market + "600000");
    const CodeInfo shortCode = Code(0x5210, "AU  ");
    // The blanks that pad the code must not reach the file name.
    EXPECT_EQ(BuildDataFilePath(&shortCode, 0x7777, 0, "", nullptr),
              GetDataRoot() + "外盘-伦敦金属\\AU");

    const std::string folder = native_ + "/f";
    const std::string winFolder = win_ + "f\\";
    // Unlike mode 0, mode 2 keeps the month subfolder and the extension below the given folder,
    // and creates the subfolder.
    EXPECT_EQ(BuildDataFilePath(&code, 0x0010, 2, winFolder, &month),
              winFolder + "month\\600000.month");
    EXPECT_TRUE(FolderExists(winFolder + "month\\"));
}

// The code becomes part of a file name, so one with a separator, a colon or a parent reference
// gives an empty path, which callers have to check for.
TEST_F(LocalFilesTest, CodesThatLeaveTheirFolderGiveNoPath) {
    for (const char* text : {"..\\a", "../b", "a:b", "..", "a/b"}) {
        const CodeInfo code = Code(0x1100, text);
        EXPECT_EQ(BuildDataFilePath(&code, 0x0010, 0, "", nullptr), "") << text;
    }
}

// In the accepted rows the last two digits stay and digits before them are dropped: CU0605 gives
// CU05 and AB1234 gives AB34. Some results also gain a closing A, as for A0605 and WS605 but not
// for A0705 and SR705. Codes that start with a digit, the single letter and the markets 0x1100 and
// 0x4700 are refused.
TEST(FuturesFileCode, RebuildsTheCodeByExchange) {
    struct Case {
        uint16_t market;
        const char* code;
        bool ok;
        const char* file;
    } const cases[] = {
        {0x4101, "A0605", true, "A05A"},  {0x4101, "A0705", true, "A05"},
        {0x4101, "A06", true, "A06A"},    {0x4101, "M0605", true, "M05"},
        {0x4101, "10605", false, ""},     {0x4201, "CU0605", true, "CU05"},
        {0x4201, "CU06", true, "CU06"},   {0x4201, "060500", false, ""},
        {0x4301, "WS605", true, "WS05A"}, {0x4301, "SR705", true, "SR05"},
        {0x4501, "IF0606", true, "IF06"}, {0x4601, "AB1234", true, "AB34"},
        {0x4601, "A", false, ""},         {0x1100, "600000", false, ""},
        {0x4700, "AB0605", false, ""},
    };
    for (const Case& c : cases) {
        CodeInfo out;
        EXPECT_EQ(FuturesFileCode(Code(c.market, c.code), &out), c.ok) << c.code;
        if (c.ok) {
            EXPECT_EQ(out.GetCode(), c.file) << c.code;
            EXPECT_EQ(out.marketType, c.market);
        }
    }
    CodeInfo out;
    // For this market the same code passes or fails by the third argument alone.
    EXPECT_TRUE(FuturesFileCode(Code(0x4401, "AU0606"), &out, 0));
    EXPECT_EQ(out.GetCode(), "AU06");
    EXPECT_FALSE(FuturesFileCode(Code(0x4401, "AU0606"), &out, 1));
}

TEST_F(LocalFilesTest, FileHelpers) {
    const std::string zip = win_ + "a.zip";
    // The bytes PK 03 04 are the signature at the start of a ZIP archive.
    WriteAll(zip, std::string("PK\x03\x04rest", 8));
    EXPECT_TRUE(IsZipFile(zip));
    // Two bytes are too few for the four-byte signature, though they match its beginning.
    WriteAll(zip, "PK");
    EXPECT_FALSE(IsZipFile(zip));
    EXPECT_FALSE(IsZipFile(win_ + "missing"));
    EXPECT_EQ(GetFileLength(zip), 2);
    // A missing file gives 0 just as an empty one does, so the length cannot tell them apart.
    EXPECT_EQ(GetFileLength(win_ + "missing"), 0);
    EXPECT_EQ(OpenDataFile("", false), nullptr);
    // The flag decides about a missing file: true gives null, false creates it empty.
    EXPECT_EQ(OpenDataFile(win_ + "missing", true), nullptr);
    EXPECT_NE(OpenDataFile(win_ + "new", false), nullptr);
    EXPECT_EQ(GetFileLength(win_ + "new"), 0);
}

TEST_F(LocalFilesTest, OversizedBarFilesAreEmptiedOthersLeftAlone) {
    const std::string big = win_ + "big";
    // A stored bar takes 40 bytes, so this makes 10001 bars.
    WriteAll(big, std::string(400040, 'x'));
    EXPECT_TRUE(TruncateOversizedBarFile(big, GetFileLength(big)));
    EXPECT_EQ(GetFileLength(big), 0);
    const std::string odd = win_ + "odd";
    // This length is below 400000 and also leaves 39 bytes over after 9999 whole bars.
    WriteAll(odd, std::string(399999, 'x'));
    EXPECT_FALSE(TruncateOversizedBarFile(odd, GetFileLength(odd)));
    EXPECT_EQ(GetFileLength(odd), 399999);
}

TEST_F(LocalFilesTest, SaveAfterCloseDataWritesTheRecordsAsTheWholeFile) {
    const CodeInfo code = Code(0x6101, "AU9999");
    std::vector<StoredStockDay> bars(3);
    for (size_t i = 0; i < bars.size(); ++i) {
        // Minute dates read YYMMDDHHMM, here 10:30 on 5 March 2022. The number passes INT32_MAX,
        // hence the unsigned literal.
        bars[i] = StoredStockDay{2203051030u + static_cast<uint32_t>(i), 1, 2, 3, 4, 5, 6, 7, 8, 9};
    }
    const std::string path = GetDataRoot() + "黄金-上海现货\\min1\\AU9999.1";
    WriteAll(path, std::string(1000, 'z'));  // an older, longer file
    const std::string body = BarBody(1, 0x00C0, code);
    ASSERT_TRUE(SaveAfterCloseData(body.data(), body.size(), bars.data(), 3, 0));
    // Three bars of 40 bytes in their memory form, with no head before them and nothing after.
    EXPECT_EQ(ReadAll(path), std::string(reinterpret_cast<const char*>(bars.data()), 120));
}

TEST_F(LocalFilesTest, SaveAfterCloseDataRefusesWithARunLogLine) {
    const CodeInfo code = Code(0x6101, "AU9999");
    StoredStockDay bar{20240102, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The rows cover, in order, a count of zero, a body of ten bytes, an unsupported kind,
    // five-day bars with flag 0x4000, and a code that points out of its folder.
    struct Case {
        std::string body;
        int count;
        uint32_t flags;
        const char* log;
    } const cases[] = {
        {BarBody(1, 0x0010, code), 0, 0, "盘后数据保存:数据为空"},
        {std::string(10, '\0'), 1, 0, "盘后数据保存:数据为空"},
        {BarBody(1, 0x0020, code), 1, 0, "盘后数据保存:类型错误"},
        {BarBody(5, 0x0010, code), 1, 0x4000, "盘后数据保存:类型错误"},
        {BarBody(1, 0x0010, Code(0x6101, "..\\x")), 1, 0,
         "盘后数据保存:行情数据没有初始化或代码不存在"},
    };
    for (const Case& c : cases) {
        // The log is removed first, so a text found afterwards must come from this case.
        base::File::Remove(GetRunLogPath());
        EXPECT_FALSE(SaveAfterCloseData(c.body.data(), c.body.size(), &bar, c.count, c.flags));
        EXPECT_NE(ReadAll(GetRunLogPath()).find(c.log), std::string::npos) << c.log;
    }
    // One-minute bars of another multiplier are dropped silently.
    const std::string body = BarBody(5, 0x00C0, code);
    EXPECT_FALSE(SaveAfterCloseData(body.data(), body.size(), &bar, 1, 0));
    EXPECT_EQ(GetFileLength(GetDataRoot() + "黄金-上海现货\\min1\\AU9999.1"), 0);
}

TEST(HisDataIndex, StoredFormAndValidity) {
    unsigned char bytes[16] = {0xAA, 0xAA, 0xAA, 0xAA};
    const uint32_t date = 20240102;
    const int32_t offset = 100;
    const uint16_t count = 3, capacity = 5;
    std::memcpy(bytes + 4, &date, 4);
    std::memcpy(bytes + 8, &offset, 4);
    std::memcpy(bytes + 12, &count, 2);
    std::memcpy(bytes + 14, &capacity, 2);
    CHisDataIndex entry;
    entry.Load(bytes);
    EXPECT_TRUE(entry.IsValid());
    unsigned char saved[16];
    entry.Save(saved);
    EXPECT_EQ(std::memcmp(saved + 4, bytes + 4, 12), 0);
    // saved was not initialised, so these zeros were written by Save; the 0xAA filler of the
    // source is not carried over.
    EXPECT_EQ(saved[0] | saved[1] | saved[2] | saved[3], 0);
    // A count of 3 no longer fits into a capacity of 2.
    entry.capacity = 2;
    EXPECT_FALSE(entry.IsValid());

    CHisTrendDataIndex trend;
    EXPECT_FALSE(trend.IsValid());
    // A trend entry takes 192 bytes: the plain 16-byte entry, the date once more at 16 and the
    // number of points in the last word at 188.
    unsigned char big[192] = {};
    std::memcpy(big, bytes, 16);
    trend.Load(big);
    EXPECT_FALSE(trend.IsValid());  // no repeated date, no points
    std::memcpy(big + 16, &date, 4);
    const int32_t points = 241;
    std::memcpy(big + 188, &points, 4);
    trend.Load(big);
    EXPECT_TRUE(trend.IsValid());
    const CHisDataIndex& base = trend;
    EXPECT_TRUE(base.IsValid());
}
