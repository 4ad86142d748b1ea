// The colour palette: its layout and picture, the result messages of mouse, keys and loss of
// activation, and the placement of the pop-up form.
#include "common/ui/colour_palette.h"

#include "ui/keys.h"
#include "ui/system.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

class ColourPaletteTest : public UiTest {
  protected:
    // A palette child of the host, 300 x 200 at (10, 10).
    void MakeDrop(CFODropColorPaletteWnd& w, COLORREF colour) {
        ASSERT_TRUE(w.Create(WS_CHILD | WS_VISIBLE, Rect(10, 10, 310, 210), &host, colour, false));
        Pump();
    }
    // The results the owner received, in order: (message, colour).
    std::vector<std::pair<UINT, COLORREF>> Results() const {
        // Keeps only messages whose ids lie from WM_PALETTE_PICK to WM_PALETTE_LINESTYLE, so
        // whatever else the host logs does not disturb the comparisons. Cancel and more-colours
        // must stay numbered between those two to be seen. The colour travels in wParam.
        std::vector<std::pair<UINT, COLORREF>> out;
        for (const Got& g : host.log)
            if (g.message >= WM_PALETTE_PICK && g.message <= WM_PALETTE_LINESTYLE)
                out.push_back({g.message, COLORREF(g.wParam)});
        return out;
    }
    static Point Centre(const Rect& r) { return r.CenterPoint(); }
};

TEST_F(ColourPaletteTest, CellsFollowTheTableAndTheCurrentColourIsFramed) {
    CFODropColorPaletteWnd w;
    MakeDrop(w, RGB(255, 0, 0));
    CFODropColorPaletteControl* c = w.GetControl();
    ASSERT_NE(c, nullptr);
    // Grid from (2, 4) to (298, 174): 8 columns of 37 px, 6 rows of 28 or 29 px.
    EXPECT_EQ(c->GetCellRect(0), Rect(2, 4, 39, 32));
    // Cell 47 is the last of 8 * 6. The width 296 divides evenly into 37, but 170 / 6 does not, so
    // rows differ by a pixel and the last one must still end exactly at 174.
    EXPECT_EQ(c->GetCellRect(47).right, 298);
    EXPECT_EQ(c->GetCellRect(47).bottom, 174);
    // The button row starts 6 pixels below the grid and ends 2 above the bottom of the 200-pixel
    // window.
    EXPECT_EQ(c->GetButtonRowRect(), Rect(2, 180, 298, 198));
    // Cells are numbered row by row: 17 is row 17 / 8 = 2, column 17 % 8 = 1, both counted from 0.
    EXPECT_EQ(c->FindCell(RGB(255, 0, 0)), 17);

    auto img = test::RenderWindow(w.m_hWnd);
    test::SavePng(img, PicturePath("colour_palette"));
    for (int i = 0; i < 48; ++i) {
        const Rect r = c->GetCellRect(i);
        // The centre is sampled because the selection frame touches only a cell's edges.
        EXPECT_EQ(img.Pixel(r.CenterPoint().x, r.CenterPoint().y), PaletteColors[i / 8][i % 8]) << i;
    }
    const Rect sel = c->GetCellRect(17);
    // The selection is a double line: white one pixel inside the cell and black one pixel outside
    // it, so it stands out on light and dark colours alike.
    EXPECT_EQ(img.Pixel(sel.left + 1, sel.CenterPoint().y), RGB(255, 255, 255));
    EXPECT_EQ(img.Pixel(sel.left - 1, sel.CenterPoint().y), RGB(0, 0, 0));
    const Rect other = c->GetCellRect(18);
    EXPECT_NE(img.Pixel(other.left + 1, other.CenterPoint().y), RGB(255, 255, 255));
    // Both texts of the button row are drawn.
    ExpectTextIn(img, c->GetLineStyleRect(), RGB(0, 0, 0));
    ExpectTextIn(img, c->GetMoreColorsRect(), RGB(0, 0, 0));
}

TEST_F(ColourPaletteTest, AColourOfNoCellShowsASwatchAndNoSelectedCell) {
    CFODropColorPaletteWnd w;
    const COLORREF odd = RGB(12, 34, 56);
    MakeDrop(w, odd);
    CFODropColorPaletteControl* c = w.GetControl();
    auto img = test::RenderWindow(w.m_hWnd);
    test::SavePng(img, PicturePath("colour_palette_swatch"));
    const Rect more = c->GetMoreColorsRect();
    // The swatch is looked for in the last 21 columns of the more-colours half.
    EXPECT_GT(CountColour(img, Rect(more.right - 21, more.top, more.right, more.bottom), odd), 20);
    for (int i = 0; i < 48; ++i) {
        const Rect r = c->GetCellRect(i);
        // This is the pixel that turns white in a selected cell, so no cell may show it here.
        EXPECT_NE(img.Pixel(r.left + 1, r.CenterPoint().y), RGB(255, 255, 255)) << i;
    }
}

TEST_F(ColourPaletteTest, MouseReleaseOnACellOrTheButtonsPostsItsResult) {
    // Cell 9 is row 1, column 1, and its pick reports the cell's own colour. The button row
    // reports the current colour, still the blue set at creation. With line style disabled, even a
    // click in the left half means more colours.
    struct Case {
        const char* name;
        bool lineStyle;
        int cell;     // -1: the button row
        bool leftHalf;
        UINT message;
        COLORREF colour;
    } cases[] = {
        {"cell", true, 9, false, WM_PALETTE_PICK, RGB(255, 128, 128)},
        {"line style half", true, -1, true, WM_PALETTE_LINESTYLE, RGB(0, 0, 255)},
        {"more colours half", true, -1, false, WM_PALETTE_MORECOLORS, RGB(0, 0, 255)},
        {"whole row is more colours", false, -1, true, WM_PALETTE_MORECOLORS, RGB(0, 0, 255)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The host outlives the single cases, so results of the previous one must go first.
        host.log.clear();
        CFODropColorPaletteWnd w;
        MakeDrop(w, RGB(0, 0, 255));
        w.GetControl()->SetLineStyleEnabled(k.lineStyle, true);
        Point at;
        if (k.cell >= 0) {
            at = Centre(w.GetControl()->GetCellRect(k.cell));
        } else {
            const Rect row = w.GetControl()->GetButtonRowRect();
            // For the row from 2 to 298 this is x = 22 or x = 278, well inside either half.
            at = Point(k.leftHalf ? row.left + 20 : row.right - 20, row.CenterPoint().y);
        }
        test::MouseDown(w.m_hWnd, at);
        Pump();
        test::MouseUp(w.m_hWnd, at);
        Pump();
        // The results are posted, so they can be read only after pumping. Comparing the whole list
        // also shows that press and release together report just once.
        EXPECT_EQ(Results(), (std::vector<std::pair<UINT, COLORREF>>{{k.message, k.colour}}));
        if (!k.lineStyle) {
            auto img = test::RenderWindow(w.m_hWnd);
            test::SavePng(img, PicturePath("colour_palette_no_line_style"));
            const Rect row = w.GetControl()->GetButtonRowRect();
            // One centred text only: nothing drawn in the row's left quarter.
            EXPECT_EQ(CountColour(img, Rect(row.left + 3, row.top + 3, row.left + 60, row.bottom - 3),
                                  RGB(0, 0, 0)),
                      0);
        }
        w.DestroyWindow();
    }
}

TEST_F(ColourPaletteTest, ArrowKeysMoveTheCurrentColourAndEnterEscapeOnlyActInAPopup) {
    CFODropColorPaletteWnd w;
    MakeDrop(w, PaletteColors[0][0]);
    CFODropColorPaletteControl* c = w.GetControl();
    // Each step starts from the cell the previous one reached. Left stops at cell 0 but goes from
    // 8 back to 7 in the row above; right wraps from 47 to 0. Up and down keep the column: up from
    // 7 gives 7 - 8 + 48 = 47, and down from 40 gives 0.
    struct Step {
        UINT vk;
        int cell;
    } steps[] = {{VK_LEFT, 0},   {VK_RIGHT, 1}, {VK_DOWN, 9},   {VK_LEFT, 8}, {VK_LEFT, 7},
                 {VK_UP, 47},    {VK_RIGHT, 0}, {VK_UP, 40},    {VK_DOWN, 0}};
    for (const Step& s : steps) {
        c->OnKeyDown(s.vk);
        EXPECT_EQ(c->FindCell(c->GetCurrentColor()), s.cell) << s.vk;
    }
    host.log.clear();
    // This palette is a child window with nothing to close, so neither key may report a result.
    c->OnKeyDown(VK_RETURN);
    c->OnKeyDown(VK_ESCAPE);
    Pump();
    EXPECT_TRUE(Results().empty());
    // Tab asks for more colours and carries the current colour, that of cell 0 where the steps
    // ended.
    c->OnKeyDown(VK_TAB);
    Pump();
    EXPECT_EQ(Results(), (std::vector<std::pair<UINT, COLORREF>>{
                             {WM_PALETTE_MORECOLORS, PaletteColors[0][0]}}));
}

TEST_F(ColourPaletteTest, PopupPlacesItselfAtTheAnchorAndReportsOnceWhateverEndsIt) {
    Rect work;
    ASSERT_TRUE(GetWorkArea(&work));
    {
        CFOPopupColorPaletteWnd p;
        const Rect anchor(100, 100, 160, 118);
        ASSERT_TRUE(p.Create(WS_POPUP | WS_VISIBLE | CFOPopupColorPaletteWnd::kPlaceUnderAnchor,
                             anchor, &host, RGB(255, 0, 0), 300, 200));
        Pump();
        Rect r;
        p.GetWindowRect(&r);
        // Below the anchor means the pop-up's top left corner is the anchor's bottom left, (100,
        // 118).
        EXPECT_EQ(r.left, 100);
        EXPECT_EQ(r.top, 118);
        auto img = test::RenderWindow(p.m_hWnd);
        test::SavePng(img, PicturePath("colour_palette_popup"));
        // In the child palette the grid starts at 4; the groove takes another 10 pixels here.
        EXPECT_EQ(p.GetControl()->GetCellRect(0).top, 14);  // under the groove

        // Escape cancels; the hiding that follows does not turn it into a pick.
        host.log.clear();
        // Right moves the current colour from cell 17 to 18, so the cancel message below carries
        // that new colour and not the red given at creation.
        p.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
        p.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        Pump();
        // Activating the host takes activation from the pop-up, which would commit a colour if
        // Escape had not already reported.
        test::Activate(host.m_hWnd);
        Pump();
        EXPECT_EQ(Results(), (std::vector<std::pair<UINT, COLORREF>>{
                                 {WM_PALETTE_CANCEL, RGB(255, 192, 0)}}));
        EXPECT_FALSE(p.IsWindowVisible());
    }
    {
        // Near the work area's bottom right: above the anchor and right-aligned to it.
        CFOPopupColorPaletteWnd p;
        // Neither default direction fits: 200 pixels below the anchor would end 188 under the work
        // area, and 300 from its left edge would end 250 beyond the right side.
        const Rect anchor(work.right - 50, work.bottom - 30, work.right - 10, work.bottom - 12);
        ASSERT_TRUE(p.Create(WS_POPUP | WS_VISIBLE | CFOPopupColorPaletteWnd::kPlaceUnderAnchor,
                             anchor, &host, RGB(255, 0, 0), 300, 200));
        Rect r;
        p.GetWindowRect(&r);
        EXPECT_EQ(r.bottom, anchor.top);
        EXPECT_EQ(r.right, anchor.right);

        // Losing activation commits the current colour, once.
        host.log.clear();
        // The pop-up has to hold the activation before it can lose it to the host.
        test::Activate(p.m_hWnd);
        Pump();
        test::Activate(host.m_hWnd);
        Pump();
        EXPECT_EQ(Results(),
                  (std::vector<std::pair<UINT, COLORREF>>{{WM_PALETTE_PICK, RGB(255, 0, 0)}}));
        EXPECT_FALSE(p.IsWindowVisible());
    }
    {
        // The line-style half never reports a pick, not even when the pop-up then goes.
        CFOPopupColorPaletteWnd p;
        ASSERT_TRUE(p.Create(WS_POPUP | WS_VISIBLE | CFOPopupColorPaletteWnd::kPlaceUnderAnchor,
                             Rect(100, 100, 160, 118), &host, RGB(255, 0, 0), 300, 200));
        test::Activate(p.m_hWnd);
        Pump();
        host.log.clear();
        // The row is asked from the control because the groove shifts the layout, so the child
        // palette's coordinates would not do.
        const Rect row = p.GetControl()->GetButtonRowRect();
        test::MouseDown(p.m_hWnd, Point(row.left + 20, row.CenterPoint().y));
        test::MouseUp(p.m_hWnd, Point(row.left + 20, row.CenterPoint().y));
        Pump();
        // Losing activation normally commits a pick; after the line-style result it must add
        // nothing.
        test::Activate(host.m_hWnd);
        Pump();
        EXPECT_EQ(Results(), (std::vector<std::pair<UINT, COLORREF>>{
                                 {WM_PALETTE_LINESTYLE, RGB(255, 0, 0)}}));
    }
}

}  // namespace
}  // namespace uitest
