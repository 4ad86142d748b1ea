// The sample data set as the client reads it off line: the code tables from the initialisation
// files, the trend file's positions and minutes, and the bar files through the local store's bar
// reader, each agreeing with the simulator's market; and the generator writes the same bytes
// every time.
#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/init_file.h"
#include "common/stock_manager.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"
#include "qdata/trend_file.h"
#include "quote_server/exchange_model.h"
#include "sample_data/sample_data.h"

namespace {

namespace fs = std::filesystem;

// mkdtemp fills in the X's in place, so the pattern is a writable array and not a pointer to a
// literal. An empty result means the folder could not be made.
std::string TempFolder() {
    char pattern[] = "/tmp/sample_data_test_XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

// Keys are paths relative to the root, so two trees in different places can be compared name by
// name. Only regular files are taken: an empty directory leaves no trace in the map.
std::map<std::string, std::string> FilesOf(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        files[fs::relative(e.path(), root).string()] = {std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>()};
    }
    return files;
}

// Gives each test a temporary folder and restores the process-wide program folder afterwards. The
// tests themselves point the program folder at it, through OpenBuiltSet or WriteSampleData.
class SampleDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        folder_ = TempFolder();
        ASSERT_FALSE(folder_.empty());
    }
    void TearDown() override {
        // Comes before the folder is removed, because the loaded bourses hold trend files open in
        // it.
        FreeAllBourses();
        base::SetProgramFolder(saved_);
        fs::remove_all(folder_);
    }
    // The built set in a program folder of its own, opened as the client opens it at start.
    void OpenBuiltSet() {
        ASSERT_TRUE(fs::exists(SAMPLE_DATA_FOLDER));
        // Works on a copy, so nothing the client's code writes on opening can alter the built set.
        fs::copy(SAMPLE_DATA_FOLDER, folder_, fs::copy_options::recursive);
        base::SetProgramFolder(folder_);
        FixDataRoots(nullptr);
        // Bourses left from earlier work go first, so that what is found later comes from the
        // files. The code tables are read before the trend files are opened, which are kept per
        // bourse.
        FreeAllBourses();
        ReadInitDataFile("");
        CQXDisk::OpenAllMarketTrendFiles();
    }

    std::string saved_;
    std::string folder_;
};

TEST_F(SampleDataTest, TheBuiltSetReadsBackAsTheSimulatorsMarket) {
    OpenBuiltSet();
    const quote_server::SimOptions options = sample_data::SampleOptions();
    const quote_server::ExchangeModel model(options);
    // The same options give the same clock as in the generator, so quotes and bars are compared
    // for the moment they were written for.
    const int end = model.NowSecond();
    CQXDisk disk;
    for (const quote_server::SimInstrument& s : model.instruments()) {
        const CodeInfo code(s.market, s.code.c_str());
        SCOPED_TRACE(s.code);
        const StockUserInfo* record = FindStock(&code, false);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetName(), s.name);
        EXPECT_EQ(record->prevClose, s.prevClose);
        // Keeps the high byte, which names the bourse: a market of 0x1203 would give 0x1200.
        const uint16_t bourse = s.market & 0xFF00;
        ASSERT_NE(GetBourseInfo(bourse), nullptr);
        EXPECT_EQ(int32_t{GetBourseInfo(bourse)->image.tradeDate}, options.date);

        // The position: the closing quote.
        int32_t other[6];
        unsigned char realTime[164];
        ASSERT_TRUE(ReadInstrumentPosition(code, other, realTime));
        int32_t last;
        // The last price is the four bytes at 12 of the real-time block.
        std::memcpy(&last, realTime + 12, 4);
        EXPECT_EQ(last, model.QuoteAt(s, end).last);

        // The minutes of the whole trading date.
        const std::vector<quote_server::SimMinute> day = model.Day(s, options.date);
        std::string trend;
        ASSERT_EQ(GetReadyTrendFile(s.market)->ReadTrendRecord(code, &trend, nullptr, 0), 1);
        // The record may be longer than the day's minutes but not shorter, which keeps the reads
        // below inside it.
        ASSERT_GE(trend.size(), kTrendTickHeadSize + 36 * day.size());
        for (size_t i = 0; i < day.size(); ++i) {
            int32_t price;
            uint32_t volume;
            // Minutes are 36 bytes apart after the head, price first and volume 4 bytes on: minute
            // 2 has its price at head + 72 and its volume at head + 76.
            std::memcpy(&price, trend.data() + kTrendTickHeadSize + 36 * i, 4);
            std::memcpy(&volume, trend.data() + kTrendTickHeadSize + 36 * i + 4, 4);
            ASSERT_EQ(price, day[i].price) << i;
            // The stored volume is the running total of the day, not that of the single minute.
            ASSERT_EQ(volume, day[i].cumulative) << i;
        }

        // Day bars through the local store's reader, and five-minute bars through its bar file
        // reader.
        char request[28] = {};
        // The reader gets the code at 20, the place the generator's requests also use.
        std::memcpy(request + 20, &code, 8);
        const std::vector<StoredStockDay> bars = disk.ReadDayBars(request, sizeof request);
        const std::vector<quote_server::SimBar> expected = model.Bars(s, kKindDayBars, end);
        ASSERT_EQ(bars.size(), expected.size());
        // The days of history plus the trading date itself: 30 days of history make 31 bars.
        ASSERT_EQ(bars.size(), static_cast<size_t>(options.historyDays) + 1);
        for (size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].date, expected[i].date);
            EXPECT_EQ(bars[i].close, expected[i].close);
            EXPECT_GE(bars[i].high, std::max(bars[i].open, bars[i].close));
            EXPECT_LE(bars[i].low, std::min(bars[i].open, bars[i].close));
        }
        // Bars run from oldest to newest, so the trading date comes last.
        EXPECT_EQ(bars.back().date, static_cast<uint32_t>(options.date));

        char minutes[44] = {};
        // The part passed on separately starts at 20 and is 24 bytes long, ending with the buffer
        // at 44. Seen from its start, the kind lies at 10 and the code at 12, as in the body that
        // SaveBars writes.
        const uint16_t one = 1, count = 3, kind = kKindFiveMinuteBars, wanted = 10000;
        std::memcpy(minutes + 16, &count, 2);
        std::memcpy(minutes + 20, &one, 2);
        std::memcpy(minutes + 28, &wanted, 2);
        std::memcpy(minutes + 30, &kind, 2);
        std::memcpy(minutes + 32, &code, 8);
        const std::vector<StoredStockDay> five =
            disk.ReadBarFile(minutes, sizeof minutes, minutes + 20, 24, 1, 0);
        EXPECT_EQ(five.size(), model.Bars(s, kKindFiveMinuteBars, end).size());
    }
}

// Generates twice in one process with equal options, into two folders, and compares the trees byte
// for byte. The second run also shows that nothing left loaded by the first one leaks into the
// files.
TEST_F(SampleDataTest, TheGeneratorWritesTheSameBytesEveryTime) {
    const std::string second = TempFolder();
    quote_server::SimOptions options = sample_data::SampleOptions();
    options.historyDays = 30;
    std::string error;
    ASSERT_TRUE(sample_data::WriteSampleData(folder_, options, &error)) << error;
    ASSERT_TRUE(sample_data::WriteSampleData(second, options, &error)) << error;
    const std::map<std::string, std::string> a = FilesOf(folder_), b = FilesOf(second);
    // Both trees are in memory by now; TearDown removes only folder_, so this one has to go here.
    fs::remove_all(second);
    // Code tables, trend files and the three bar files of each instrument.
    size_t barFiles = 0;
    for (const auto& [name, bytes] : a) {
        // Adds 1 when the name has one of the three bar endings and 0 otherwise.
        barFiles += name.ends_with(".day") || name.ends_with(".nmn") || name.ends_with(".1");
        EXPECT_FALSE(name.ends_with("runlog.dat")) << name << ": " << bytes;
    }
    EXPECT_EQ(barFiles, 3 * quote_server::ExchangeModel(options).instruments().size());
    // Equal sizes, together with each name of the first tree being found in the second, mean that
    // neither has a file the other lacks.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not two whole
        // binary files.
        EXPECT_TRUE(b.at(name) == bytes) << name;
    }
}

}  // namespace
