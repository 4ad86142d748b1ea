// The information connection's data reaching the regions: the index answers the page hands to
// OnCommDataEx are read by the bound decoder and become the K-line's and the trend's marks.
#include "regions/info_connection.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/data_requests.h"
#include "regions/stock_trend.h"
#include "regions/tech_analysis.h"
#include "tech_region_fixture.h"
#include "trend_region_fixture.h"

namespace {

using regions_test::SimulatedExchange;
using regions_test::WindowView;

// A decoder that stands in for the information plug-in: it reads nothing of the bytes and
// answers the items it was given.
struct DecoderDouble {
    // The decoder is bound as a plain function pointer and can carry no state of its own, so its
    // calls and answers live in statics. They last from test to test and have to be reset or
    // assigned before use.
    static inline int calls = 0;
    static inline int kind = 0;
    static inline std::vector<InfoIndex> entries;
    // Either output may be null and is then skipped. The answer is always true, so refusals seen
    // in the tests come from the region's side.
    static bool Decode(int k, int, const void*, size_t, std::vector<InfoIndex>* out,
                       std::vector<InfoDateGroup>* groups) {
        ++calls;
        kind = k;
        if (out) *out = entries;
        if (groups) {
            groups->clear();
            for (const InfoIndex& e : entries) {
                // Only the last group is compared, so entries must come ordered by date: dates 5,
                // 5, 6 make two groups, but 5, 6, 5 would make three.
                if (groups->empty() || groups->back().date != e.date) groups->push_back({e.date, {}});
                groups->back().entries.push_back(e);
            }
        }
        return true;
    }
    static InfoIndex Item(int32_t date, int32_t second, const char* title) {
        InfoIndex e{};
        e.date = date;
        e.second = second;
        // Copying one byte less than the field holds leaves the zero from the initialisation as
        // terminator, however long the title is.
        std::strncpy(e.title, title, sizeof e.title - 1);
        return e;
    }
};

// The head of an index answer under the code: the items are the decoder's.
std::vector<uint8_t> IndexAnswerHead(const CodeInfo& code, uint16_t type = kInfoIndexAnswerType,
                                     bool current = true) {
    // Fills the type at 0, the sequence at 2 and the code at 8. All other head bytes stay zero,
    // which is enough for the double because it reads none of them.
    std::vector<uint8_t> a(kInfoAnswerDataOffset, 0);
    std::memcpy(a.data(), &type, sizeof type);
    // A current answer carries the value NextRequestSequence(0) gives. Adding 1 makes it differ
    // even at the byte's end, where 255 + 1 wraps to 0.
    a[2] = uint8_t(NextRequestSequence(0) + (current ? 0 : 1));
    std::memcpy(a.data() + 8, &code, sizeof code);
    return a;
}

// Holds a pointer into the vector, not a copy, so the vector must outlive the result and must not
// grow afterwards. The callers therefore keep the bytes in named variables.
CommData Data(const std::vector<uint8_t>& bytes) {
    CommData d;
    d.data = bytes.data();
    d.length = int32_t(bytes.size());
    return d;
}

class InfoConnectionTest : public tech_test::TechRegionTest {
  protected:
    void SetUp() override {
        tech_test::TechRegionTest::SetUp();
        DecoderDouble::calls = 0;
        DecoderDouble::entries.clear();
        // Bound after the counters are cleared, so that calls counts this test's answers alone.
        BindInfoIndexDecoder(&DecoderDouble::Decode);
    }
    void TearDown() override {
        // Null brings back the region code's own parser. Left bound, the double would go on
        // answering in later tests.
        BindInfoIndexDecoder(nullptr);
        tech_test::TechRegionTest::TearDown();
    }
};

TEST_F(InfoConnectionTest, TheBoundDecoderGivesTheKLineItsMarksOnlyForCurrentIndexAnswers) {
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    // Guards the fixed index 5 used below.
    ASSERT_GT(main->working.size(), 8u);
    const int32_t d5 = int32_t(main->working[5].date);
    DecoderDouble::entries = {DecoderDouble::Item(d5, 0, "年报披露")};
    const CodeInfo code = main->code;
    std::vector<uint8_t> cut = IndexAnswerHead(code);
    // Twelve bytes end in the middle of the code that starts at 8, so the instrument can't be read
    // in full.
    cut.resize(12);

    // Not the information connection's data, or not of the current request: never decoded.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"a quote answer", IndexAnswerHead(code, 0x0402)},
        {"an earlier request", IndexAnswerHead(code, kInfoIndexAnswerType, false)},
        {"a cut head", cut},
    };
    for (const auto& c : refused) {
        const CommData d = Data(c.bytes);
        region->OnCommDataEx(&d, &view_);
        EXPECT_EQ(DecoderDouble::calls, 0) << c.what;
    }
    EXPECT_FALSE(region->HaveMarksArrived());

    // Both index answer types must reach the decoder, which gives the two calls expected below.
    for (const uint16_t type : {kInfoIndexAnswerType, kInfoIndexNextAnswerType}) {
        const auto bytes = IndexAnswerHead(code, type);
        const CommData d = Data(bytes);
        region->OnCommDataEx(&d, &view_);
    }
    EXPECT_EQ(DecoderDouble::calls, 2);
    EXPECT_EQ(DecoderDouble::kind, kInfoKindAfterHours);
    ASSERT_TRUE(region->HaveMarksArrived());
    main = region->GetRecord(0);
    // Goes over the whole series, so a mark on a neighbouring bar fails the test just as a missing
    // one does.
    for (size_t i = 0; i < main->working.size(); ++i)
        EXPECT_EQ((main->working[i].flags & kMarkInformation) != 0, i == 5) << i;
    // The answer of another instrument is not the region's, however it decodes.
    region->ChangeStock(exchange.Instrument(tech_test::kSpot, "AG9999"));
    // Built after the change of instrument, so its sequence is current and the old AU9999 code is
    // the one thing that doesn't fit the region.
    const auto other = IndexAnswerHead(code);
    const CommData d = Data(other);
    region->OnCommDataEx(&d, &view_);
    EXPECT_FALSE(region->HaveMarksArrived());
}

TEST_F(InfoConnectionTest, OwnDecoderReadsTheBytesWhenNoneIsBound) {
    // Undoes the binding made in SetUp, so the bytes below have to be real enough for
    // ParseInfoIndexAnswer.
    BindInfoIndexDecoder(nullptr);
    EXPECT_EQ(GetInfoIndexDecoder(), &ParseInfoIndexAnswer);
    SimulatedExchange exchange;
    auto region = OpenRegion(exchange, "AU9999");
    AnalisysObjData* main = region->GetRecord(0);
    ASSERT_GT(main->working.size(), 8u);
    // Unlike the other answers, this one is filled for parsing: the joined key at 32, the byte
    // length of the items at 416, and one item right behind the head.
    std::vector<uint8_t> bytes = IndexAnswerHead(main->code);
    const std::string key = JoinInfoKey({kInfoAfterHoursKey, "P", "K", kInfoPathFile});
    // At most 127 bytes are copied into the zeroed head, so a zero still follows the key.
    std::memcpy(bytes.data() + 32, key.data(), std::min<size_t>(key.size(), 127));
    const InfoIndex entry = DecoderDouble::Item(int32_t(main->working[2].date), 0, "停牌");
    const int32_t length = int32_t(sizeof entry);
    std::memcpy(bytes.data() + 416, &length, sizeof length);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&entry),
                 reinterpret_cast<const uint8_t*>(&entry) + sizeof entry);
    // Taken after the insert, which may move the vector's storage and would leave an earlier
    // pointer dangling.
    const CommData d = Data(bytes);
    region->OnCommDataEx(&d, &view_);
    // The double was never called, so the mark on bar 2 can only come from the bytes.
    EXPECT_EQ(DecoderDouble::calls, 0);
    ASSERT_TRUE(region->HaveMarksArrived());
    EXPECT_TRUE(region->GetRecord(0)->working[2].flags & kMarkInformation);
}

class TrendInfoConnectionTest : public trend_test::TrendRegionFixture<WindowView> {
  protected:
    void SetUp() override {
        trend_test::TrendRegionFixture<WindowView>::SetUp();
        DecoderDouble::calls = 0;
        BindInfoIndexDecoder(&DecoderDouble::Decode);
    }
    void TearDown() override {
        BindInfoIndexDecoder(nullptr);
        trend_test::TrendRegionFixture<WindowView>::TearDown();
    }
};

TEST_F(TrendInfoConnectionTest, TheBoundDecoderMarksTheTrendsMinutes) {
    // 10:15 as seconds of the day, 36900, late enough for the trend to have the more than 30
    // points asserted below.
    SimulatedExchange exchange(10 * 3600 + 15 * 60);
    auto region = Open(exchange, "AU9999");
    ASSERT_GT(region->GetPointCount(), 30);
    int date = 0, hhmm = 0;
    region->PointMoment(12, &date, &hhmm);
    // PointMoment gives hours and minutes, while an item's time also has seconds: 942 becomes
    // 94200.
    DecoderDouble::entries = {DecoderDouble::Item(date, hhmm * 100, "交易提示")};
    // The right instrument with an outdated sequence: it must be dropped before decoding, so the
    // count stays 0.
    const auto stale = IndexAnswerHead(region->GetStock()->codeInfo, kInfoIndexAnswerType, false);
    CommData d = Data(stale);
    region->OnCommDataEx(&d, &view_);
    EXPECT_EQ(DecoderDouble::calls, 0);

    const auto bytes = IndexAnswerHead(region->GetStock()->codeInfo);
    d = Data(bytes);
    region->OnCommDataEx(&d, &view_);
    EXPECT_EQ(DecoderDouble::calls, 1);
    EXPECT_EQ(DecoderDouble::kind, kInfoKindTrend);
    // Point 11 is checked as well, to show that the item lands on its exact minute and does not
    // spread to the one before.
    EXPECT_TRUE(region->Points()[12].flags & kPointHasMarks);
    EXPECT_FALSE(region->Points()[11].flags & kPointHasMarks);
    // The list is numbered from 1 even when it has a single title.
    EXPECT_EQ(region->MarkListText(12), "1、交易提示");
}

}  // namespace
