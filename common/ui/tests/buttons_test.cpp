// Shaded and image buttons, the tab control base and the menu object: faces by state, image
// places, frames by style, presses, missing bitmaps, command ids of menus.
#include <ui/commctrl.h>
#include <ui/dc.h>
#include <ui/gdi.h>
#include <ui/input.h>
#include <ui/system.h>

#include "common/gdi_helpers.h"
#include "common/ui/image_button.h"
#include "common/ui/menu_base.h"
#include "common/ui/shade_button.h"
#include "common/ui/tab_ctrl_base.h"
#include "dialog_test_fixture.h"

namespace dlgbase {
namespace {

using namespace ui;

// A memory picture that a button draws its item into.
struct Canvas {
    // The fill RGB(1, 2, 3) is neither pure black nor pure red, so a pixel the button leaves
    // unpainted cannot pass for its frame or for the red test image.
    Canvas(int w, int h) : width(w), height(h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(bitmap);
        dc.FillSolidRect(Rect(0, 0, w, h), RGB(1, 2, 3));
    }
    ~Canvas() {
        // GDI does not delete a bitmap properly while a DC still holds it, so the old object is
        // selected back first.
        dc.SelectObject(old);
        DeleteObject(bitmap);
    }
    // Builds the owner-draw request that a parent would normally pass on. It points at this
    // canvas's own DC, so it must not outlive the canvas. Hover has no bit here; tests set it on
    // the button itself.
    DRAWITEMSTRUCT Item(HWND hwnd, UINT state) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = hwnd;
        dis.hDC = &dc;
        dis.rcItem = Rect(0, 0, width, height);
        return dis;
    }
    // Counts over the full height and the half-open column range from left up to, but not
    // including, right: Count(c, 13, 27) looks at the 14 columns 13 to 26.
    int Count(COLORREF c, int left, int right) const {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x)
                if (dc.GetPixel(x, y) == c) ++n;
        return n;
    }
    int width, height;
    DC dc;
    HBITMAP bitmap = 0;
    HGDIOBJ old = 0;
};

class ButtonsTest : public DialogBaseTest {
  protected:
    void SetUp() override {
        DialogBaseTest::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, 0, 0));
    }
    void TearDown() override {
        parent.DestroyWindow();
        DialogBaseTest::TearDown();
    }
    HWND PushButton(int id) {
        return CreateWindowEx(0, WC_BUTTON, "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                              60, 20, parent.m_hWnd, UINT(id));
    }
    // Gives an opaque red square whose pixels can be counted exactly: size 14 yields 14 * 14 = 196
    // of them.
    static HBITMAP RedSquare(int size) {
        std::vector<std::uint32_t> px(std::size_t(size) * size, 0xFF0000FFu);  // B G R A: red
        for (auto& p : px) p = 0xFFFF0000u;
        std::string bytes(px.size() * 4, '\0');
        for (std::size_t i = 0; i < px.size(); ++i) {
            // The bytes of a pixel are blue, green, red, alpha, so only the last two are set.
            bytes[i * 4 + 0] = 0;
            bytes[i * 4 + 1] = 0;
            bytes[i * 4 + 2] = char(0xFF);
            bytes[i * 4 + 3] = char(0xFF);
        }
        return CreateBitmapFromPixels(size, size, bytes.data(), false, false);
    }
    CommandRecorder parent;
};

TEST_F(ButtonsTest, ShadedFaceFollowsFocusAndHover) {
    CTavShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(PushButton(1)));
    // The low four style bits hold the button type. Subclassing alone must have turned
    // BS_PUSHBUTTON into BS_OWNERDRAW, or DrawItem would not be asked for.
    EXPECT_EQ(button.GetStyle() & 0x0F, BS_OWNERDRAW);
    // The table fixes the precedence of the states: focus wins over hover, and a disabled button
    // keeps the plain face even while hovered.
    struct Case {
        UINT state;
        bool hover;
        COLORREF face;
    } cases[] = {
        {0, false, GetSysColor(COLOR_BTNFACE)},
        {0, true, GetSysColor(COLOR_WINDOW)},
        {ODS_FOCUS, false, GetSysColor(COLOR_INFOBK)},
        {ODS_FOCUS, true, GetSysColor(COLOR_INFOBK)},
        {ODS_DISABLED, true, GetSysColor(COLOR_BTNFACE)},
    };
    for (const Case& c : cases) {
        Canvas canvas(60, 20);
        // Hover is set by hand and DrawItem called directly, so the result does not depend on
        // where the mouse is.
        button.m_bHover = c.hover;
        DRAWITEMSTRUCT dis = canvas.Item(button.m_hWnd, c.state);
        button.DrawItem(&dis);
        EXPECT_EQ(canvas.dc.GetPixel(3, 3), c.face) << c.state << c.hover;
        EXPECT_EQ(canvas.dc.GetPixel(0, 10), RGB(0, 0, 0));  // the black frame
        // Column 59 is the last of the 60, so both vertical sides of the frame are checked.
        EXPECT_EQ(canvas.dc.GetPixel(59, 10), RGB(0, 0, 0));
        // The caption in the text colour (grey when disabled).
        const COLORREF ink = (c.state & ODS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT)
                                                      : GetSysColor(COLOR_BTNTEXT);
        EXPECT_GT(canvas.Count(ink, 2, 58), 10);
    }
    // The window lives on until TearDown destroys the parent, but the button object ends here, so
    // the two must be separated first.
    button.UnsubclassWindow();
}

TEST_F(ButtonsTest, ShadedButtonPressesByCodeAndByDoubleClick) {
    CTavShadeButton button;
    ASSERT_TRUE(button.SubclassWindow(PushButton(7)));
    parent.commands.clear();
    // The key state is 0, without MK_LBUTTON. Command 7 has to arrive before any button-up, while
    // the pressed flag stays set until the release below.
    SendMessage(button.m_hWnd, WM_LBUTTONDOWN, 0, 0);  // a press made by code clicks at once
    EXPECT_EQ(parent.commands, (std::vector<UINT>{7}));
    EXPECT_TRUE(button.m_bPressed);
    SendMessage(button.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_FALSE(button.m_bPressed);
    // Windows sends the second press of a quick pair as a double click instead of a button-down,
    // so a button that ignored it would miss every other fast click.
    SendMessage(button.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_TRUE(button.m_bPressed);  // a second press
    SendMessage(button.m_hWnd, WM_KILLFOCUS, 0, 0);
    button.UnsubclassWindow();
}

// The same 14-pixel image is drawn without a caption, then right and left of one; exact counts
// show that it is neither clipped nor overdrawn.
TEST_F(ButtonsTest, ImagePlaceFollowsTheCaption) {
    CTavButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, Rect(10, 40, 50, 60), &parent, 2));
    button.SetImage(RedSquare(14), true);
    EXPECT_EQ(button.m_cxImage, 14);
    const COLORREF red = RGB(255, 0, 0);
    {
        Canvas canvas(40, 20);
        DRAWITEMSTRUCT dis = canvas.Item(button.m_hWnd, 0);
        button.DrawItem(&dis);
        EXPECT_EQ(canvas.Count(red, 0, 13), 0);
        // (40 - 14) / 2 = 13, so the image fills columns 13 to 26, and all its 14 rows fit into
        // the height of 20.
        EXPECT_EQ(canvas.Count(red, 13, 27), 14 * 14);  // centred
    }
    button.SetWindowText("买入");
    button.m_bImageRight = true;
    {
        // The canvas is 80 wide although the window is 40, so the expected places follow from
        // rcItem and not from the window's size.
        Canvas canvas(80, 20);
        DRAWITEMSTRUCT dis = canvas.Item(button.m_hWnd, 0);
        button.DrawItem(&dis);
        // The range runs from 61 up to 75: 14 columns of image, then 5 pixels free at the right
        // edge.
        EXPECT_EQ(canvas.Count(red, 80 - 19, 80 - 5), 14 * 14);  // the strip right of the text
        EXPECT_EQ(canvas.Count(red, 0, 80 - 19), 0);
    }
    button.m_bImageRight = false;
    {
        Canvas canvas(80, 20);
        DRAWITEMSTRUCT dis = canvas.Item(button.m_hWnd, 0);
        button.DrawItem(&dis);
        EXPECT_EQ(canvas.Count(red, 5, 19), 14 * 14);  // 5 pixels from the left edge
    }
}

TEST_F(ButtonsTest, FlatButtonShowsItsFrameOnlyWhileHovered) {
    CTavButton button;
    button.m_nFrameStyle = CTavButton::kFrameFlat;
    ASSERT_TRUE(button.Create("平", WS_CHILD | WS_VISIBLE, Rect(10, 40, 50, 60), &parent, 3));
    // Expected colours come from the shared drawing data, so the test holds under whatever colours
    // that data contains.
    const GlobalGdiData& g = GetGlobalGdiData();
    {
        Canvas canvas(40, 20);
        DRAWITEMSTRUCT dis = canvas.Item(button.m_hWnd, 0);
        button.DrawItem(&dis);
        // Without hover the corner has the plain face colour, so no edge is visible.
        EXPECT_EQ(canvas.dc.GetPixel(0, 0), g.faceColor);
    }
    button.m_bHover = true;
    {
        Canvas canvas(40, 20);
        DRAWITEMSTRUCT dis = canvas.Item(button.m_hWnd, 0);
        button.DrawItem(&dis);
        EXPECT_EQ(canvas.dc.GetPixel(0, 0), g.highlightColor);
        // (39, 19) is the bottom right corner. Light at the top left and dark here is what makes
        // the edge look raised.
        EXPECT_EQ(canvas.dc.GetPixel(39, 19), g.darkShadowColor);
    }
    // A raised button always has its frame, and its inner one.
    CTavButton raised;
    ASSERT_TRUE(raised.Create("凸", WS_CHILD | WS_VISIBLE, Rect(60, 40, 100, 60), &parent, 4));
    Canvas canvas(40, 20);
    DRAWITEMSTRUCT dis = canvas.Item(raised.m_hWnd, 0);
    raised.DrawItem(&dis);
    EXPECT_EQ(canvas.dc.GetPixel(0, 0), g.highlightColor);
    EXPECT_EQ(canvas.dc.GetPixel(1, 1), g.lightColor);
}

TEST_F(ButtonsTest, MissingBitmapHidesTheButton) {
    CTavButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE, Rect(10, 40, 50, 60), &parent, 5));
    // The button was created visible, so a failed load must itself hide it.
    EXPECT_FALSE(button.SetBitmaps(31999));
    EXPECT_FALSE(button.IsWindowVisible());
    EXPECT_TRUE(button.SetBitmaps(140));  // the data tip's close picture
    EXPECT_EQ(button.m_cxImage, 14);
    button.SetTooltipText("关闭提示");
    EXPECT_EQ(button.GetTooltipText(), "关闭提示");
    // Without a caption the size is the image plus 5 pixels on each side, 14 + 10 = 24, the same
    // margin that the image placement test finds.
    EXPECT_EQ(button.SizeToContent(true), Size(14 + 10, 14 + 10));  // no caption
}

TEST_F(ButtonsTest, TabControlFillsItsBackgroundWithTheSecondFaceColour) {
    CTavTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, Rect(10, 80, 210, 180), &parent, 6));
    Canvas canvas(200, 100);
    // The message carries its DC in wParam, so the background can be painted into the canvas
    // without showing the control.
    SendMessage(tab.m_hWnd, WM_ERASEBKGND, WPARAM(&canvas.dc), 0);
    EXPECT_EQ(canvas.dc.GetPixel(100, 90), GetGlobalGdiData().faceColor2);
}

TEST_F(ButtonsTest, MenuTakesMinusOneAsZeroAndReplacesTextsByCommand) {
    CTavMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, -1, "无命令"));
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 32771, "日线"));
    EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, -1, "首项"));
    // The insertion at position 0 moved the other items down: positions 0 and 1 now hold the two
    // items given -1, and command 32771 is at position 2.
    EXPECT_EQ(menu.GetMenuItemID(0), 0u);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    EXPECT_TRUE(menu.ModifyMenu("周线", 32771));
    std::string text;
    menu.GetMenuString(32771, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "周线");
    // No item has command 40000, so the replacement must report failure instead of adding an item.
    EXPECT_FALSE(menu.ModifyMenu("无", 40000));
    EXPECT_TRUE(menu.SetItemTexts(32771, "a", "b", "c"));
    CTavMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 5, "子项");
    // The base class's AppendMenu takes the submenu handle. Detach gives that handle up, so the
    // end of sub does not destroy a menu that now belongs to its parent.
    ASSERT_TRUE(menu.Menu::AppendMenu(MF_POPUP, sub.Detach(), "更多"));
    CTavMenu* wrapper = menu.GetSubMenu(3);
    ASSERT_NE(wrapper, nullptr);
    // A repeated request must return the same wrapper object, not a new one for each call.
    EXPECT_EQ(wrapper, menu.GetSubMenu(3));
    EXPECT_EQ(wrapper->GetMenuItemID(0), 5u);
    // Position 0 is a plain command item and has no submenu to wrap.
    EXPECT_EQ(menu.GetSubMenu(0), nullptr);
    EXPECT_EQ(CTavMenu::GetTrackingWindow(), 0u);
}

TEST_F(ButtonsTest, LooksRight) {
    CTavShadeButton shade;
    ASSERT_TRUE(shade.SubclassWindow(PushButton(11)));
    CTavButton image;
    ASSERT_TRUE(image.Create("锁定", WS_CHILD | WS_VISIBLE, Rect(80, 10, 160, 34), &parent, 12));
    image.SetBitmaps(28594);
    ui::test::PumpUntilIdle(200);
    const ui::test::Image picture = ui::test::RenderWindow(parent.m_hWnd);
    SavePicture(picture, "buttons");
    // The button starts at (10, 10) and is 20 high, so (10, 20) is halfway down its left edge.
    EXPECT_EQ(picture.Pixel(10, 20), RGB(0, 0, 0));  // the shaded button's frame
    EXPECT_GT(ColourCount(picture), 5u);
    shade.UnsubclassWindow();
}

}  // namespace
}  // namespace dlgbase
