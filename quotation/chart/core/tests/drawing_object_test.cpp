/*
 * Checks how a rectangular drawing object answers to handles, hits, hiding and a change of
 * instrument, and how a text list maps items to grid cells, follows keys and clicks, and paints
 * itself. Repaints are observed through a view that logs areas; where they do not matter, null
 * stands for the view. A list gets its items first, and its cursor and selection then carry over
 * from one call to the next, so the steps within a test depend on their order. The painting test
 * also needs the headless driver and a bitmap selected into its context before Draw.
 */
#include "chart/drawing_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chart/base_dc.h"
#include "chart/chart_view.h"
#include "chart/text_list.h"
#include "ui/dc.h"
#include "ui/keys.h"
#include "ui/test_driver.h"

namespace {

class RepaintView : public CQXView {
  public:
    void InvalidateObject(CQXBase* object) override {
        // The area is read at the moment of the call, so a repaint asked for before a move logs
        // the old place and one after it the new.
        if (object) repaints.push_back(object->GetInvalidRect());
    }
    std::vector<ui::Rect> repaints;
};

TEST(DrawObj, HandlesAndCursors) {
    CQXDrawObj o(ui::Rect(10, 20, 30, 60));
    // Handles run clockwise from the top left corner, which is 1: 4 is the right side, 5 the
    // bottom right corner, 6 the bottom centre and 8 the left side.
    EXPECT_EQ(o.GetHandle(5), ui::Point(30, 60));
    EXPECT_EQ(o.GetHandle(6), ui::Point(20, 60));
    EXPECT_EQ(o.GetHandle(8), ui::Point(10, 40));
    EXPECT_EQ(o.GetHandleCursor(9), 0);
    EXPECT_EQ(o.GetHandleCursor(1), 32642);
    EXPECT_EQ(o.GetHandleCursor(4), 32644);
    // The handle's area reaches 3 pixels to each side of its point (30, 60).
    EXPECT_EQ(o.GetHandleRect(5, nullptr), ui::Rect(27, 57, 33, 63));
    EXPECT_EQ(o.HitTest(29, 59, nullptr, 0), 5);
    // The centre lies inside the object but on no handle, so the answer is 0.
    EXPECT_EQ(o.HitTest(20, 40, nullptr, 0), 0);
}

TEST(DrawObj, MovingAHandleRepaintsTheOldAndTheNewArea) {
    RepaintView view;
    CQXDrawObj o(ui::Rect(10, 20, 30, 60));
    // A side handle moves one edge only: the right one goes to 50 and the y of 0 is ignored.
    o.MoveHandleTo(4, 50, 0, &view);
    EXPECT_EQ(o.GetRect(), ui::Rect(10, 20, 50, 60));
    ASSERT_EQ(view.repaints.size(), 2u);
    EXPECT_EQ(view.repaints[0], ui::Rect(10, 20, 30, 60));
    EXPECT_EQ(view.repaints[1], ui::Rect(10, 20, 50, 60));
    o.MoveHandleTo(42, 0, 0, nullptr);  // unknown handle: like handle 1
    EXPECT_EQ(o.GetRect(), ui::Rect(0, 0, 50, 60));
}

TEST(DrawObj, IntersectionShowingAndTheInstrumentCopy) {
    CQXDrawObj o(ui::Rect(0, 0, 10, 10));
    // Left 20 and right 5 are swapped to 5..20, which overlaps 0..10.
    EXPECT_TRUE(o.Intersects(ui::Rect(20, 20, 5, 5)));  // normalised
    o.AddStyle(kStyleNoIntersect);
    EXPECT_FALSE(o.Intersects(ui::Rect(0, 0, 5, 5)));
    o.RemoveStyle(kStyleNoIntersect);
    CQXDrawObj child;
    o.Children() = {&child};
    RepaintView view;
    o.ShowObject(false, &view);
    // The style is gone again, so it is being hidden that now prevents the intersection.
    EXPECT_FALSE(o.Intersects(ui::Rect(0, 0, 5, 5)));
    EXPECT_EQ(child.IsVisible(), 0);
    EXPECT_EQ(view.repaints.size(), 2u);  // the child, then the object

    StockUserInfo a;
    a.codeInfo = CodeInfo(0x6101, "AUTD");
    a.prevClose = 100;
    EXPECT_EQ(o.IsSameStock(&a), 0);  // no copy yet
    o.SetStock(&a);
    a.prevClose = 120;
    // The changed price does not matter for the comparison. After the match GetStock shows the new
    // 120.
    EXPECT_EQ(o.IsSameStock(&a), 1);
    EXPECT_EQ(o.GetStock()->prevClose, 120);
    StockUserInfo b;
    b.codeInfo = CodeInfo(0x6101, "AGTD");
    EXPECT_EQ(o.IsSameStock(&b), 0);
    o.DeleteContents();
    EXPECT_EQ(o.GetStock(), nullptr);
}

std::vector<std::string> Texts(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("Item" + std::to_string(i));
    return out;
}

TEST(TextList, GridGeometry) {
    CDrawList list(ui::Rect(0, 0, 300, 200), 3, 0, 0, nullptr, 0);
    list.SetItems(Texts(10), nullptr);
    // A cell is column, then row. Across three columns, item 7 is column 7 % 3 = 1, row 7 / 3 = 2.
    EXPECT_EQ(list.IndexToCell(7), (ListCell{1, 2}));
    EXPECT_EQ(list.CellToIndex(1, 2), 7);
    // The grid has room for index 11, but there are only ten items.
    EXPECT_EQ(list.IndexToCell(11), (ListCell{-1, -1}));
    EXPECT_EQ(list.CellToIndex(-1, 0), -1);
    CDrawList down(ui::Rect(0, 0, 300, 200), 3, 0, 0, nullptr, kListColumnMajor);
    down.SetItems(Texts(10), nullptr);
    // Filled downwards, ten items in three columns need four rows: column 7 / 4 = 1, row 7 % 4 =
    // 3.
    EXPECT_EQ(down.IndexToCell(7), (ListCell{1, 3}));
    EXPECT_EQ(down.CellToIndex(1, 3), 7);
    const ui::Rect cell = list.GetCellRect(1, 2);
    EXPECT_EQ(cell.top, 10 + 2 * list.CellSize().cy);  // the 10-pixel top margin
    EXPECT_EQ(cell.left, list.CellSize().cx);
}

TEST(TextList, KeysWrapAndMultipleSelectionToggles) {
    CDrawList list(ui::Rect(0, 0, 300, 200), 3, 0, 0, nullptr, kListMultiSelect);
    list.SetItems(Texts(8), nullptr);  // last row holds items 6 and 7
    for (unsigned key : {ui::VK_DOWN, ui::VK_DOWN, ui::VK_RIGHT}) list.OnViewKeyDown(key, 0, 0, nullptr);
    EXPECT_EQ(list.Cursor(), (ListCell{1, 2}));  // item 7, the last
    EXPECT_EQ(list.OnViewKeyDown(ui::VK_RIGHT, 0, 0, nullptr), 1);
    // Right from the last item wraps to the start of the same row.
    EXPECT_EQ(list.Cursor(), (ListCell{0, 2}));
    // Column 2 of this row would be item 8, which does not exist, so the cursor stops at item 7.
    list.OnViewKeyDown(ui::VK_LEFT, 0, 0, nullptr);  // wraps, but not past the last item
    EXPECT_EQ(list.Cursor(), (ListCell{1, 2}));
    list.OnViewKeyDown(ui::VK_RETURN, 0, 0, nullptr);
    // 0 means selected and -1 not selected, so the result cannot be used as a truth value.
    EXPECT_EQ(list.IsSelected(7), 0);
    list.OnViewKeyDown(ui::VK_RETURN, 0, 0, nullptr);
    EXPECT_EQ(list.IsSelected(7), -1);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    // A key the list does not use gives 0, as does an arrow key on an empty list.
    EXPECT_EQ(list.OnViewKeyDown('X', 0, 0, nullptr), 0);
    CDrawList empty(ui::Rect(0, 0, 10, 10), 1, 0, 0, nullptr, 0);
    EXPECT_EQ(empty.OnViewKeyDown(ui::VK_DOWN, 0, 0, nullptr), 0);
    EXPECT_EQ(empty.ToggleSelection(0, nullptr), -1);
}

TEST(TextList, ClicksMoveTheCursorAndAnswerTheItemPlusOne) {
    CDrawList list(ui::Rect(0, 0, 300, 200), 3, 0, 0, nullptr, 0);
    list.SetItems(Texts(6), nullptr);
    ui::DC dc;
    dc.CreateCompatibleDC(nullptr);
    // The text's area is measured with the context's font, so a context is needed even though
    // nothing is drawn.
    const ui::Rect text = list.GetTextRect(list.GetItemRect(4), 4, &dc);
    // A hit gives the index plus one, which keeps 0 free for a miss. It also makes item 4 the
    // current one.
    EXPECT_EQ(list.HitTest(text.left + 1, text.top + 1, nullptr, 0), 5);
    EXPECT_EQ(list.GetCurrentIndex(), 4);
    EXPECT_EQ(list.HitTest(299, 199, nullptr, 0), 0);
}

TEST(TextList, DrawsItsGridWithTheCursorFrame) {
    // Has to run before the font is created and the context is used.
    ui::test::InitHeadless();
    const ui::COLORREF text = 0xE0E0E0;
    ui::HFONT font = ui::CreatePointFont(100, "DejaVu Sans", nullptr);
    CDrawList list(ui::Rect(0, 0, 240, 100), 3, 0, font, &text, kListCheckered | kListMultiSelect);
    list.SetItems({"AU9999", "AG9999", "AUTD", "AGTD", "PT9995", "AU100"}, nullptr);
    list.ToggleSelection(4, nullptr);
    list.ToggleSelection(1, nullptr);  // the cursor ends on item 1
    CQXBaseDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    ui::Bitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 240, 100);
    dc.SelectObject(bitmap);
    dc.FillSolidRect(ui::Rect(0, 0, 240, 100), 0x202020);
    list.Draw(&dc, ui::Rect(0, 0, 240, 100));
    ui::test::Image image{240, 100, {}};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 240; ++x) image.pixels.push_back(dc.GetPixel(x, y));
    // The picture goes to the directory named by this variable, or to the test's temporary one
    // when it is not set.
    const char* dir = std::getenv("CHART_PNG_DIR");
    ui::test::SavePng(image, (std::filesystem::path(dir ? dir : ::testing::TempDir()) /
                              "text_list.png").string());
    // The red cursor frame around item 1's text.
    const ui::Rect t = list.GetTextRect(list.GetItemRect(1), 1, &dc);
    // One pixel left of the text and halfway down lies on the frame. Red is the low byte of a
    // colour, hence 0x0000FF.
    EXPECT_EQ(dc.GetPixel(t.left - 1, (t.top + t.bottom) / 2), 0x0000FFu);
    ui::DeleteObject(font);
}

}  // namespace
