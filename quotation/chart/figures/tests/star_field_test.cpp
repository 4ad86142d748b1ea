// The star field: its ranges, the stars near a point and the one a double click opens.
#include "figures/star_field.h"

#include <gtest/gtest.h>

#include "chart/chart_pictures.h"
#include "chart/draw_helpers.h"
#include "chart/public_data.h"
#include "common/stock_user_info.h"
#include "ui/image_list.h"
#include "ui/resources.h"
#include "figures_test_env.h"

namespace figures_test {
namespace {

// Supplies a star field with stars and axis columns and records which star it opens, so the tests
// can check ranges, hits, tips and drawn pixels without a real region. Prepare connects the field
// to this region and a view, then gives it its size. Stars set before Prepare need no further call
// in these tests, while stars changed afterwards are followed by RecalAxisScalePos.
class TestStarRegion : public StarFieldRegionServices {
  public:
    // The pointer leads into the vector itself, so it holds only until stars is reassigned; an
    // empty vector gives null and a count of 0.
    StarFieldItem* GetStars(int* count) override {
        *count = int(stars.size());
        return stars.empty() ? nullptr : stars.data();
    }
    std::pair<int16_t, int16_t> GetAxisColumns() const override { return {xColumn, yColumn}; }
    void OpenStarStock(StockUserInfo*, StarFieldItem* star) override { opened = star; }
    std::string GetColumnName(int column) const override { return column == 10057 ? "涨幅" : "量比"; }
    std::vector<StarFieldItem> stars;
    int16_t xColumn = 10058, yColumn = 10057;
    StarFieldItem* opened = nullptr;
};

class StarFieldTest : public FiguresTest {
  protected:
    void Prepare(CDrawTStarField* f) {
        f->SetStarRegion(&region_);
        f->SetView(&view_);
        // The region's choices: a title band, no x label cut at the right edge.
        f->Scale()->AddStyle(kScaleNoLastXLabel);
        Margins m = f->Scale()->GetMargins();
        m.top = 20;
        f->Scale()->SetMargins(m);
        // Comes last, so that the field is laid out with the style and margins already set.
        f->MoveRect(ui::Rect(0, 0, 600, 400), nullptr);
    }
    TestStarRegion region_;
    TestView view_;
};

TEST_F(StarFieldTest, RangesClampTheChangeColumn) {
    CDrawTStarField field{ui::Rect(), ui::Rect()};
    Prepare(&field);
    EXPECT_EQ(field.GetLargestX(), 0);  // no stars
    region_.stars = {{0.5, 0, -20, 0, 1, nullptr}, {1.5, 0, 3, 0, 1, nullptr}, {2.5, 0, 30, 0, 1, nullptr}};
    field.RecalAxisScalePos();
    EXPECT_EQ(field.GetSmallestX(), 0.5);
    EXPECT_EQ(field.GetLargestX(), 2.5);
    // The changes of -20 and 30 lie outside the limits and are cut to -11.1 and 11.1; the x values
    // keep their own range.
    EXPECT_EQ(field.GetLargestY(), 11.1);
    EXPECT_EQ(field.GetSmallestY(), -11.1);
    // All stars on one x: a range of one.
    for (auto& s : region_.stars) s.x = 2;
    field.RecalAxisScalePos();
    // With every x at 2 the upper end becomes 2 + 1, which keeps the divisor in placing a star
    // from being zero.
    EXPECT_EQ(field.GetLargestX(), 3);
    // Three stars are present, so this count does not follow their number.
    EXPECT_EQ(field.GetDataCount(), 1);
}

TEST_F(StarFieldTest, DoubleClickOpensTheNearerStar) {
    CDrawTStarField field{ui::Rect(), ui::Rect()};
    // Takes y off column 10057, whose range is clamped in the test above.
    region_.yColumn = 10058;
    region_.stars = {{1.0, 0, 1.0, 0, 0, nullptr}, {1.02, 0, 1.0, 0, 0, nullptr}, {9.0, 0, 9.0, 0, 0, nullptr}};
    Prepare(&field);
    // The first two stars are 0.02 apart on a range of 8, under two pixels here, so both are
    // within reach. The point is 0.002 from the second and 0.018 from the first, so taking the
    // first match would fail.
    const ui::Point near = field.StarValueToPoint(1.018, 1.0);
    EXPECT_EQ(field.OnLButtonDblClk(0, near.x, near.y, &view_), 1);
    EXPECT_EQ(region_.opened, &region_.stars[1]);
    // An empty spot: texts of the values, no instruments.
    PointInfoText tip;
    const ui::Point empty = field.StarValueToPoint(5, 5);
    EXPECT_EQ(field.GetStarTip(&tip, empty), 1);
    EXPECT_FALSE(tip.title.empty());
    EXPECT_TRUE(tip.body.empty());
    MemoryCanvas canvas(600, 400);
    field.Draw(canvas.dc(), ui::Rect());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("star_field.png")));
}

// The stars are the chart pictures' star icon, each centred at its place.
TEST_F(StarFieldTest, StarsAreDrawnFromTheChartPictures) {
    figures_test::ScopedChartPictures pictures("StarFieldPictures");
    ASSERT_TRUE(pictures.Loaded());

    MemoryCanvas icon(16, 17);
    DrawIconItem(*GetPublicData(), GetPublicData()->imageList.get(), icon.dc(), 2, 0, 0, 1, ui::Rect());
    // The colour and its pixel count come from an icon drawn alone, so the test follows the
    // picture in use.
    const ui::COLORREF starColour = icon.dc()->GetPixel(7, 8);
    const int iconPixels = icon.Count(ui::Rect(0, 0, 16, 17), starColour);
    ASSERT_GT(iconPixels, 50);

    CDrawTStarField field{ui::Rect(), ui::Rect()};
    region_.yColumn = 10058;
    region_.stars = {{1.0, 0, 2.0, 0, 0, nullptr}, {4.0, 0, 8.0, 0, 0, nullptr}, {9.0, 0, 3.0, 0, 0, nullptr}};
    Prepare(&field);
    MemoryCanvas canvas(600, 400);
    field.Draw(canvas.dc(), ui::Rect());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("star_field_icons.png")));
    const CQXLinear* scale = field.Scale();
    const ui::Rect plot = scale->GetScaleRect();
    for (const StarFieldItem& star : region_.stars) {
        SCOPED_TRACE(star.x);
        const double yRange = scale->GetTopValue() - scale->GetBottomValue();
        // Centres keep 8 pixels from the plot's edges, hence the span shortened by 16. For x = 4
        // in the range 1 to 9, a plot 500 wide gives int(484 * 3 / 8) + 8 = 189 from its left.
        const int y = plot.bottom - int((plot.Height() - 16) * (star.y - scale->GetBottomValue()) / yRange) - 8;
        const int x = int((plot.Width() - 16) * (star.x - field.GetSmallestX()) /
                          (field.GetLargestX() - field.GetSmallestX())) + plot.left + 8;
        // The whole icon, where its cell lands.
        EXPECT_EQ(canvas.Count(ui::Rect(x - 8, y - 8, x + 8, y + 9), starColour), iconPixels);
    }
    // Also shows that the icons do not overlap and that nothing else in the plot has their colour.
    EXPECT_EQ(canvas.Count(plot, starColour), 3 * iconPixels);

}

}  // namespace
}  // namespace figures_test
