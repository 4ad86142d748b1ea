// The data box of a region title (its items by flags, its width, the external data window) and
// the magnifier's stretched snapshot.
#include "figures/data_box.h"

#include <gtest/gtest.h>

#include "chart/public_data.h"
#include "figures_test_env.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace figures_test {
namespace {

class DataBoxTest : public FiguresTest {
  protected:
    TestView view_;
};

TEST_F(DataBoxTest, ItemsByFlags) {
    struct Case {
        uint32_t flags;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {4, {"日期", "开盘", "最高", "最低", "收盘", "手数", "涨幅", "振幅", "数值"}},
        {4 | 2 | 0x100, {"日期", "开盘", "最高", "最低", "收盘", "成交量", "总持", "总持", "涨幅", "换手", "振幅", "数值"}},
        {1, {"日期", "时间", "指数", "涨跌", "成交"}},
        {0x42, {"日期", "时间", "最新", "涨跌    ", "均价", "跳动量"}},
        {0x80, {"日期", "时间", "市值", "净值", "成本", "利率"}},
        {4 | 0x40, {"日期", "开盘", "最高", "最低", "收盘", "涨幅", "振幅", "数值"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CDrawBox box(ui::Rect(0, 0, 80, 400));
        box.BuildLayout(&view_, c.flags);
        EXPECT_EQ(box.GetItemNames(), c.names);
        ASSERT_EQ(box.RowLines().GetSize(), int(2 * c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(box.RowLines().At(int(2 * i)).text, c.names[i]);
            EXPECT_TRUE(box.RowLines().At(int(2 * i + 1)).flags & kLineValue);
        }
        // The day box's high carries no lead marker; every other box's second value does.
        const int change = (c.flags & 4) ? 5 : 7;  // the value row of the second value item
        EXPECT_EQ((box.RowLines().At(change).flags & kLineLeadMarker) != 0, c.flags != 4);
        EXPECT_TRUE(box.TestStyle(kTableRowLabels | kTableRowsGiven | kTableBackground));
        EXPECT_FALSE(box.IsVisible());
    }
}

// A window that keeps the texts the box hands it.
class DataWindow : public ui::Window {
  public:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override {
        if (message == ui::RegisterWindowMessage("Compile Data"))
            texts.emplace_back(ui::UnpackPtr<const char>(lParam), size_t(wParam));
        return ui::Window::WindowProc(message, wParam, lParam);
    }
    std::vector<std::string> texts;
};

TEST_F(DataBoxTest, ValuesWidenTheBoxOrGoToTheDataWindow) {
    CDrawBox box(ui::Rect(300, 0, 310, 10));
    box.BuildLayout(&view_, 1);
    const std::vector<std::string> values = {" 20240315", " 10:31", "+452.30", "+1.20", " 1234"};
    MemoryCanvas canvas(500, 300);
    box.ShowObject(true, &view_);
    box.SetValues(values, &view_, canvas.dc());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("data_box.png")));
    std::string text;
    box.GetCellTextAt(0, 5, &text);
    EXPECT_EQ(text, "+452.30");
    const ui::Rect placed = box.GetRect();
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.left, 300);
    int widest = 0;
    {
        ui::DC dc;
        dc.CreateCompatibleDC(nullptr);
        ScopedSelect font(&dc, FontHandleOf(*GetPublicData()->GetFontItem(2026)));
        for (const std::string& v : values) widest = std::max(widest, dc.GetTextExtent(v).cx);
    }
    EXPECT_EQ(placed.Width(), widest + 8);
    // Drawn where it stands.
    EXPECT_GT(canvas.Count(placed, GetPublicData()->GetColor(kColorBackground)), 0);
    EXPECT_LT(canvas.Count(placed, 0xFFFFFF), placed.Width() * placed.Height());

    // With the data window open the box hands its pairs over and stays as it is.
    DataWindow window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, "data", ui::WS_POPUP, 0, 0, 100, 100, 0, 0));
    SetExternalDataWindow(window.m_hWnd);
    box.SetValues({" 20240318", " 10:32", "+455.10", "+3.50", " 99999999"}, &view_, nullptr);
    SetExternalDataWindow(0);
    EXPECT_EQ(box.GetRect(), placed);
    ASSERT_EQ(window.texts.size(), 1u);
    EXPECT_EQ(window.texts[0], "|日期= 20240318|时间= 10:32|指数=+455.10|涨跌=+3.50|成交= 99999999");
    window.DestroyWindow();

    // A hidden box draws nothing.
    box.ShowObject(false, &view_);
    MemoryCanvas hidden(500, 300);
    const ui::COLORREF bg = GetPublicData()->GetColor(kColorBackground);
    hidden.dc()->FillSolidRect(ui::Rect(0, 0, 500, 300), 0x123456);
    box.Draw(hidden.dc(), ui::Rect(0, 0, 500, 300));
    EXPECT_EQ(hidden.Count(placed, bg), 0);
}

TEST_F(DataBoxTest, TheMagnifierStretchesItsSnapshot) {
    CAmpliferBox magnifier(ui::Rect(20, 20, 120, 80));
    EXPECT_FALSE(magnifier.IsVisible());
    EXPECT_EQ(magnifier.GetSnapshotMode(), 2048u);
    ui::Bitmap* snapshot = magnifier.CreateSnapshot(&view_, 1);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(magnifier.GetSnapshotMode(), 2049u);
    EXPECT_EQ(ui::GetBitmapDimension(snapshot->handle()), ui::Size(100, 60));
    {
        // The region renders its figures into the snapshot: here a red field.
        ui::DC dc;
        dc.CreateCompatibleDC(nullptr);
        ScopedSelect picture(&dc, snapshot->handle());
        dc.FillSolidRect(ui::Rect(0, 0, 100, 60), 0x0000FF);
    }
    MemoryCanvas canvas(200, 150);
    magnifier.Draw(canvas.dc(), ui::Rect(0, 0, 200, 150));
    EXPECT_EQ(canvas.Count(ui::Rect(0, 0, 200, 150), 0x0000FF), 0);  // hidden
    magnifier.ShowObject(true, &view_);
    magnifier.Refresh(&view_, canvas.dc());
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), OutPath("magnifier.png")));
    // Stretched over the box grown by 4 pixels, inside the white border.
    EXPECT_EQ(canvas.dc()->GetPixel(60, 50), 0x0000FFu);
    EXPECT_EQ(canvas.dc()->GetPixel(121, 81), 0x0000FFu);
    EXPECT_EQ(canvas.dc()->GetPixel(20, 50), 0xFFFFFFu);   // left line
    EXPECT_EQ(canvas.dc()->GetPixel(20, 81), 0xFFFFFFu);   // runs 2 below the bottom
    EXPECT_EQ(canvas.dc()->GetPixel(121, 20), 0xFFFFFFu);  // top line 2 beyond the right
    EXPECT_EQ(canvas.dc()->GetPixel(19, 82), 0xFFFFFFu);   // bottom line from 1 before the left
    EXPECT_NE(canvas.dc()->GetPixel(125, 50), 0x0000FFu);
    // Without a context the whole view repaints.
    const int repaints = view_.repaints;
    magnifier.Refresh(&view_, nullptr);
    EXPECT_EQ(view_.repaints, repaints + 1);
}

}  // namespace
}  // namespace figures_test
