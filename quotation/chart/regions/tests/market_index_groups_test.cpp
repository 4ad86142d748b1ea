/*
 * Exercises two regions that show groups of market indices, and a table created by class name,
 * against a simulated exchange and a hand-made second index bourse. AddIndexBourse must run before
 * a region that needs its indices is built, because the regions already have their instruments
 * when the constructor returns. Quotes then arrive by two routes: bytes from IndexAnswer passed
 * straight to TakeAnswer, or the simulator's replies delivered through the view. Layout comes
 * before the pictures and rectangle checks.
 */
#include "regions/market_index_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "base/archive.h"
#include "base/runtime_class.h"
#include "figure_fixtures.h"
#include "figures/index_figures.h"
#include "quote_server_host.h"
#include "regions/market_index_trend.h"
#include "regions_test_env.h"
#include "ui/keys.h"

namespace {

using regions_test::RegionsTest;
using regions_test::SimulatedExchange;
using regions_test::WindowView;

constexpr uint16_t kShenzhen = 0x1200;

// Grows the buffer with zeros when the value would end past it, so fields can be written beyond
// the present end and bytes skipped over read as 0. memcpy is used because the offset need not
// suit T's alignment.
template <typename T>
void Put(std::vector<uint8_t>* b, size_t at, T v) {
    if (b->size() < at + sizeof v) b->resize(at + sizeof v, 0);
    std::memcpy(b->data() + at, &v, sizeof v);
}

// A second index bourse: its composite index, then the classified candidates, among them an
// unnamed record and "2d01", which are passed over.
void AddIndexBourse() {
    // The order is what the tests rely on. Counting from 2A01 at position 0, three further on is
    // 2B01 at 3; 4 and 6 are passed over, so the six slots take positions 3, 5, 7, 8, 9 and 10,
    // and 2B07 is left without a slot.
    const char* codes[] = {"2A01", "2A02", "2A03", "2B01", "2d01", "2B02", "", "2B03",
                           "2B04", "2B05", "2B06", "2B07"};
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(kShenzhen));
    const int n = int(std::size(codes));
    StockArray* array = bourse->PrepareInstruments(n);
    for (int i = 0; i < n; ++i) {
        StockUserInfo* s = (*array)[size_t(i)].get();
        s->codeInfo = CodeInfo(kShenzhen, codes[i]);
        if (codes[i][0]) std::snprintf(s->name, sizeof s->name, "指数%s", codes[i]);
        s->prevClose = 1000000 + 1000 * i;
        bourse->AddToMaps(codes[i], s->GetName(), "", i);
    }
    bourse->SetStockCount(n);
    bourse->image.typeCount = 1;
    bourse->image.tradeDate = 20260316;
    MarketTypeInfo& type = bourse->image.types[0];
    type.marketType = kShenzhen;
    type.stockCount = int16_t(n);
    type.firstPos = 0;
    type.priceUnit = 1000;
    type.decimals = 2;
    type.totalMinutes = 240;
    // Session times are minutes of the day: 570 to 690 is 9:30 to 11:30 and 780 to 900 is 13:00 to
    // 15:00. Together they make the 240 of totalMinutes; the remaining entries stay at -1.
    for (auto& s : type.sessions) s = {-1, -1};
    type.sessions[0] = {570, 690};
    type.sessions[1] = {780, 900};
    RegisterBourseInfo(bourse);
}

// Builds an index trend answer: the type at 0, the code at 8, the count, then 8-byte records of a
// price and a running total of volume. The vector starts as the bare header and Put extends it
// record by record, so the count and the size agree.
std::vector<uint8_t> IndexAnswer(const CodeInfo& code, std::vector<std::pair<int32_t, uint32_t>> points) {
    std::vector<uint8_t> a(kIndexTrendAnswerPoints, 0);
    Put<uint16_t>(&a, 0, kIndexTrendType);
    std::memcpy(a.data() + 8, &code, sizeof code);
    Put<int16_t>(&a, kIndexTrendAnswerCount, int16_t(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        Put<int32_t>(&a, kIndexTrendAnswerPoints + 8 * i, points[i].first);
        Put<uint32_t>(&a, kIndexTrendAnswerPoints + 8 * i + 4, points[i].second);
    }
    return a;
}

class IndexGroupsTest : public RegionsTest {
  protected:
    static void SetUpTestSuite() {
        RegionsTest::SetUpTestSuite();
        figures_test::InitFigureServices();
    }
    // Figures are drawn first and the region over them. The ASSERT leaves this helper alone: a
    // failed save marks the test as failed, but the caller carries on.
    void SavePicture(CCutRegion* region, const char* name) {
        figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
        for (const auto& f : region->Figures()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
        region->Draw(canvas.dc(), page_);
        const char* dir = std::getenv("CHART_PNG_DIR");
        const auto path = std::filesystem::path(dir ? dir : ::testing::TempDir()) / name;
        ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), path.string()));
    }
    ui::Rect page_{0, 0, 900, 560};
    WindowView view_;
};

TEST_F(IndexGroupsTest, ClassifiedIndicesAreChosenLaidOutAndFilled) {
    SimulatedExchange exchange;
    AddIndexBourse();
    const CodeInfo first(kShenzhen, "2A01");
    CCutMulIndex region(&view_, first.FindStock());
    // From three after the first position, without the unnamed record and "2d01".
    const char* expected[] = {"2B01", "2B02", "2B03", "2B04", "2B05", "2B06"};
    for (int i = 0; i < kClassifiedIndexCount; ++i)
        EXPECT_EQ(region.Slots()[size_t(i)].instrument.GetCode(), expected[i]) << i;
    // One more than the 240 trading minutes set up in AddIndexBourse.
    EXPECT_EQ(region.Slots()[0].capacity, 241);
    region.AttachView(&view_, 1);
    region.RecalcLayout(page_, &view_, 0);
    // Three columns a third wide, two rows; the splitters take their few pixels between them.
    auto near = [](int a, int b) { return std::abs(a - b) <= 6; };
    // Slots run row by row: slot 2 is column 2 of the top row, from about 600, and slot 4 is
    // column 4 % 3 = 1 of row 4 / 3 = 1, from about (300, 280).
    const ui::Rect r0 = region.Slots()[0].trend->GetRect(), r2 = region.Slots()[2].trend->GetRect(),
                   r4 = region.Slots()[4].trend->GetRect();
    EXPECT_TRUE(near(r0.right, 300) && near(r0.bottom, 280)) << r0.right << " " << r0.bottom;
    EXPECT_TRUE(near(r2.left, 600) && r2.right == 898) << r2.left << " " << r2.right;
    EXPECT_TRUE(near(r4.left, 300) && near(r4.top, 280) && r4.bottom == 560);

    // A first minute without a price shows the previous close; titles take their colours.
    const StockUserInfo& s0 = region.Slots()[0].instrument;
    // The title colour compares the latest price with the previous close: 500 above gives 9, an
    // equal price gives 11 for the next slot.
    auto a = IndexAnswer(s0.codeInfo, {{0, 0}, {s0.prevClose + 500, 10}});
    ASSERT_TRUE(region.TakeAnswer(a.data(), a.size()));
    EXPECT_EQ(region.Slots()[0].entries[0].price, s0.prevClose);
    EXPECT_EQ(region.GetSlotTitleColour(0), 9);
    const StockUserInfo& s1 = region.Slots()[1].instrument;
    auto level = IndexAnswer(s1.codeInfo, {{s1.prevClose, 10}});
    ASSERT_TRUE(region.TakeAnswer(level.data(), level.size()));
    EXPECT_EQ(region.GetSlotTitleColour(1), 11);
    EXPECT_EQ(region.GetSlotTitleColour(2), 6);  // no data yet
    auto foreign = IndexAnswer(CodeInfo(kShenzhen, "2A02"), {{1, 1}});
    EXPECT_FALSE(region.TakeAnswer(foreign.data(), foreign.size()));
    // Two minutes are filled, so a push for minute 4 raises the count to 5, and minutes 2 and 3
    // repeat the price of minute 1.
    region.ApplyPush(region.Slots()[0], 4, s0.prevClose + 900, 0);
    EXPECT_EQ(region.Slots()[0].count, 5);
    EXPECT_EQ(region.Slots()[0].entries[3].price, s0.prevClose + 500);
    SavePicture(&region, "regions_classified_indices.png");

    // The page file brings back the six instruments.
    std::string bytes;
    {
        // The writing archive is closed before bytes is read back. The reading archive gets a view
        // of the string, so bytes has to outlive it.
        base::Archive ar(&bytes);
        region.Serialize(ar);
        ar.Close();
    }
    CCutMulIndex loaded;
    base::Archive ar{std::string_view(bytes)};
    loaded.Serialize(ar);
    ASSERT_EQ(loaded.Slots().size(), size_t(kClassifiedIndexCount));
    EXPECT_EQ(loaded.Slots()[5].instrument.GetCode(), "2B06");
    EXPECT_TRUE(loaded.IsLoaded());
}

TEST_F(IndexGroupsTest, CompositeIndicesNeedBothIndicesAndCountVolumes) {
    SimulatedExchange exchange;
    {
        // Without the second composite index the region asks for nothing.
        CCutSHSZIndex alone(&view_);
        // Has to be checked before AddIndexBourse below, which supplies the missing index.
        EXPECT_FALSE(alone.IsLoaded());
    }
    AddIndexBourse();
    CCutSHSZIndex region(&view_);
    if (!region.IsLoaded()) GTEST_SKIP() << "the composite index codes are not listed";
    region.AttachView(&view_, 1);
    region.RecalcLayout(page_, &view_, 0);
    exchange.page = &view_;
    // The count is taken before the request, so the wait is for a new one and not for something
    // sent earlier.
    const int before = exchange.sent;
    region.RequestData();
    ASSERT_TRUE(exchange.WaitForRequests(before + 1));
    exchange.DeliverAnswers(&view_);
    IndexGroupSlot& shanghai = region.Slots()[0];
    EXPECT_GT(shanghai.count, 0);  // the simulator's index answered
    // Integer division comes first: 560 / 6 is 93, so the height is 186 and not 560 / 3.
    EXPECT_EQ(shanghai.trend->GetRect().Height(), 2 * (page_.Height() / 6));
    IndexGroupSlot& shenzhen = region.Slots()[1];
    // The second numbers are running totals, and a minute's volume is the rise since the one
    // before: 50, then 80 - 50 = 30, then 70 - 80, which is held at 0.
    auto a = IndexAnswer(shenzhen.instrument.codeInfo, {{1001000, 50}, {1002000, 80}, {1003000, 70}});
    ASSERT_TRUE(region.TakeAnswer(a.data(), a.size()));
    EXPECT_EQ(shenzhen.volumes[0], 50);
    EXPECT_EQ(shenzhen.volumes[1], 30);
    EXPECT_EQ(shenzhen.volumes[2], 0);  // a total that went back
    SavePicture(&region, "regions_composite_indices.png");
}

}  // namespace

namespace {

TEST_F(IndexGroupsTest, TheBasicInformationTableIsMadeByNameAndEntersTheView) {
    std::unique_ptr<base::Object> made = base::CreateObject("CDrawRBasicInfo");
    auto* table = dynamic_cast<CDrawRBasicInfo*>(made.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->AttachView(nullptr, 1), 0);
    EXPECT_EQ(table->AttachView(&view_, 0), 1);
    EXPECT_EQ(table->GetView(), &view_);
    const auto& objects = view_.GetObjectList();
    EXPECT_NE(std::find(objects.begin(), objects.end(), table), objects.end());
    // The view is a fixture member and outlives the local that owns the table, so its list is
    // emptied while the table still exists.
    view_.RemoveAllObjects();
}

}  // namespace
