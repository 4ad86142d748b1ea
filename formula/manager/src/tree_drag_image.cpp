// The drag image of a tree item.
#include "formula_manager/tree_drag_image.h"

#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/image_list.h"
#include "ui/messages.h"
#include "ui/styles.h"
#include "ui/system.h"

using namespace ui;

namespace {
constexpr int kImageSize = 16;
constexpr int kGap = 3;
}  // namespace

CTreeDragImage::~CTreeDragImage() { End(); }

// A new drag first destroys the window of the last one, so one object serves drag after drag. A
// null tree or item, or an item without a rectangle, answers false before a window is made. The
// window is created without WS_VISIBLE and stays unseen until MoveTo passes SWP_SHOWWINDOW.
bool CTreeDragImage::Begin(TreeCtrl* tree, HTREEITEM item, Point press) {
    End();
    if (tree == nullptr || item == nullptr) return false;
    Rect text;
    if (!tree->GetItemRect(item, &text, true)) return false;
    images_ = tree->GetImageList(TVSIL_NORMAL);
    int selected = -1;
    tree->GetItemImage(item, image_, selected);
    text_ = tree->GetItemText(item);
    font_ = HFONT(tree->SendMessage(WM_GETFONT));
    const int imageWidth = images_ != nullptr ? kImageSize + kGap : 0;
    int width = 0;
    {
        ClientDC dc(tree->GetSafeHwnd());
        // The width must be measured in the tree's own font, since Paint draws with that font into
        // a window of this size.
        HGDIOBJ old = font_ != 0 ? dc.SelectObject(font_) : 0;
        width = dc.GetTextExtent(text_).cx;
        if (old != 0) dc.SelectObject(old);
    }
    const int height = std::max(text.Height(), kImageSize + 2);
    // The text rectangle leaves the image out, so its width is added. With an image, a press 10
    // pixels into the text gives 10 + 16 + 3 = 29, and MoveTo puts the window's left edge 29
    // pixels left of the cursor.
    hotspot_ = Point(press.x - text.left + imageWidth, press.y - text.top);
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, nullptr, "", WS_POPUP, 0, 0,
                    imageWidth + width + 2 * kGap, height, tree->GetSafeHwnd(), 0);
}

void CTreeDragImage::MoveTo(Point screen) {
    if (!active()) return;
    SetWindowPos(nullptr, screen.x - hotspot_.x, screen.y - hotspot_.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CTreeDragImage::End() {
    if (active()) DestroyWindow();
}

void CTreeDragImage::Paint() {
    PaintDC dc(m_hWnd);
    Rect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, GetSysColor(COLOR_WINDOW));
    int x = kGap;
    if (images_ != nullptr && image_ >= 0) {
        images_->Draw(&dc, image_, Point(x, (client.Height() - kImageSize) / 2), ILD_TRANSPARENT);
        x += kImageSize + kGap;
    }
    HGDIOBJ old = font_ != 0 ? dc.SelectObject(font_) : 0;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    Rect text(x, 0, client.right, client.bottom);
    dc.DrawText(text_, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old != 0) dc.SelectObject(old);
}

LRESULT CTreeDragImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: Paint(); return 0;
        // Paint fills the whole client area itself; erasing first would only add flicker.
        case WM_ERASEBKGND: return 1;
        case WM_NCHITTEST: return HTTRANSPARENT;  // the drop target is what lies below
        case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
        default: return Window::WindowProc(message, wParam, lParam);
    }
}
