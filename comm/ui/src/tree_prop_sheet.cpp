// The tree property sheet and its page frame.
#include "comm/ui/tree_prop_sheet.h"

#include <ui/commctrl.h>
#include <ui/ctl_tab.h>
#include <ui/gdi.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/message_map.h>
#include <ui/resources.h>
#include <ui/styles.h>
#include <ui/system.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/ui/tab_ctrl_base.h"

namespace TreePropSheet {

using namespace ui;

namespace {

// Shows a property sheet's pages as a tree on the left in place of the tab row, with a frame
// behind the pages that paints a caption bar and a message. OnInitDialog lets the base sheet lay
// itself out, hides the tab control, then shifts and resizes the windows and fills the tree from
// the page captions, where "::" separates levels. Selecting a node reaches OnNotify, which
// activates the page; a page change made elsewhere reaches DefWindowProc, which selects the node.
// inSelChange_ keeps these two directions from triggering each other. Tree mode and pane width
// have to be set before the window exists.
constexpr const char* kFrameClass = "TreePropSheet::PageFrame";
// The tree's item data of a node that stands for no page.
constexpr std::uintptr_t kNoPage = std::uintptr_t(-1);

// The text split into levels at every "::" not escaped by an odd number of backslashes.
std::vector<std::string> CaptionLevels(const std::string& caption) {
    std::vector<std::string> levels;
    std::string cur;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == ':' && i + 1 < caption.size() && caption[i + 1] == ':') {
            // A::B\::C gives the levels "A" and "B\::C": the single backslash prevents the split
            // and stays in the text. Two backslashes before the colons would not prevent it.
            std::size_t slashes = 0;
            for (std::size_t j = i; j > 0 && caption[j - 1] == '\\'; --j) ++slashes;
            if (slashes % 2 == 0) {
                levels.push_back(cur);
                cur.clear();
                // Skips the second colon of the separator.
                ++i;
                continue;
            }
        }
        cur += caption[i];
    }
    // Added even when empty, so the result has at least one level, and "A::" gives "A" and "".
    levels.push_back(cur);
    return levels;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CPropPageFrame

void CPropPageFrame::ShowCaptionBar(bool show) {
    showCaption_ = show;
    SafeInvalidate(CaptionArea());
}

void CPropPageFrame::SetCaptionBarHeight(int height) {
    captionHeight_ = height;
    SafeInvalidate(CaptionArea());
}

void CPropPageFrame::SetCaptionText(const std::string& text, HICON icon) {
    captionText_ = text;
    captionIcon_ = icon;
    SafeInvalidate(CaptionArea());
}

void CPropPageFrame::SetMessageText(const std::string& text) {
    messageText_ = text;
    SafeInvalidate(MessageArea());
}

void CPropPageFrame::SetMessageFormat(UINT format) {
    messageFormat_ = format;
    SafeInvalidate(MessageArea());
}

void CPropPageFrame::PaintFrame(DC* dc) {
    if (IsCaptionBarShown()) PaintCaption(dc, CaptionArea(), captionText_, captionIcon_);
    PaintMessage(dc, MessageArea(), messageText_, messageFormat_);
}

Rect CPropPageFrame::ClientArea() {
    Rect r;
    // Without a window the rectangle stays empty, so the areas can be asked for before creation.
    if (Window* w = FrameWindow(); w && w->m_hWnd) w->GetClientRect(&r);
    return r;
}

Rect CPropPageFrame::MessageArea() {
    Rect r = ClientArea();
    if (IsCaptionBarShown()) r.top += captionHeight_;
    return r;
}

void CPropPageFrame::PaintMessage(DC* dc, const Rect& rect, const std::string& text, UINT format) {
    HGDIOBJ old = dc->SelectStockObject(DEFAULT_GUI_FONT);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // DrawText takes a rectangle it may change, so it gets a copy.
    Rect r = rect;
    dc->DrawText(text, &r, format);
    dc->SetBkMode(oldMode);
    dc->SelectObject(old);
}

Rect CPropPageFrame::CaptionArea() {
    Rect r = ClientArea();
    // A hidden bar has an empty area at the top left corner, which PaintCaption in the derived
    // class checks for.
    if (!IsCaptionBarShown()) return Rect(r.left, r.top, r.left, r.top);
    r.bottom = r.top + captionHeight_;
    return r;
}

// The base frame draws no caption; derived frames supply the look.
void CPropPageFrame::PaintCaption(DC*, const Rect&, const std::string&, HICON) {}

void CPropPageFrame::SafeInvalidate(const Rect& rect) {
    Window* w = FrameWindow();
    // The setters may run before the frame window exists. The values are stored and show up at the
    // first paint.
    if (w && w->m_hWnd) w->InvalidateRect(&rect, true);
}

// ---------------------------------------------------------------------------------------------
// CPropPageFrameDefault

BEGIN_MESSAGE_MAP(CPropPageFrameDefault, Window)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPropPageFrameDefault::CPropPageFrameDefault() = default;
CPropPageFrameDefault::~CPropPageFrameDefault() = default;

bool CPropPageFrameDefault::CreateFrameWindow(std::uint32_t style, const Rect& rect,
                                              Window* parent, UINT id) {
    // Registration runs once per process and its result is kept, so after a failure later calls
    // return false too.
    static const bool registered = [] {
        WindowClass wc;
        wc.name = kFrameClass;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        // A system colour used as a class brush is given as its index plus one, so that colour 0
        // differs from "no brush".
        wc.brushIndex = COLOR_BTNFACE + 1;
        wc.cursor = LoadCursor(nullptr, IDC_ARROW);
        return RegisterClass(wc);
    }();
    if (!registered) return false;
    return Create(kFrameClass, "Page Frame", style, rect, parent, id);
}

void CPropPageFrameDefault::SetCaptionText(const std::string& text, HICON icon) {
    CPropPageFrame::SetCaptionText(text, icon);
    // Dropped first, so that a caption without an icon does not keep the previous one.
    images_.DeleteImageList();
    if (!icon) return;
    // A list of the icon's size that holds it; the caption bar draws from there.
    ImageList probe;
    if (!probe.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 0) || probe.Add(icon) < 0) return;
    Size size = probe.GetIconSize();
    if (images_.Create(size.cx, size.cy, ILC_COLOR32 | ILC_MASK, 1, 0) && images_.Add(icon) < 0) {
        // With no list, PaintCaption draws the text alone.
        images_.DeleteImageList();
    }
}

// No visual styles on this platform: the classic areas.
Rect CPropPageFrameDefault::MessageArea() {
    Rect r = ClientArea();
    // One pixel more than the base class leaves, matching the gap OnInitDialog puts between
    // caption bar and page.
    if (IsCaptionBarShown()) r.top += captionHeight_ + 1;
    return r;
}

Rect CPropPageFrameDefault::CaptionArea() { return CPropPageFrame::CaptionArea(); }

// The icon parameter is ignored: RefreshCaption destroys its icon right after SetCaptionText, so
// painting relies on the copy in images_.
void CPropPageFrameDefault::PaintCaption(DC* dc, const Rect& rect, const std::string& text,
                                         HICON) {
    if (rect.IsRectEmpty()) return;
    // A horizontal gradient from the inactive caption colour to the colour at the right end.
    const COLORREF from = GetSysColor(COLOR_INACTIVECAPTION);
    // Sampled before the gradient is painted over it. GetPixel reports CLR_INVALID for a point
    // outside the clipping region, for instance when only part of the bar is repainted.
    COLORREF to = dc->GetPixel(rect.right - 1, rect.top);
    if (to == CLR_INVALID) to = GetSysColor(COLOR_BTNFACE);
    // At least 1, because mix divides by it.
    const int span = std::max(1, rect.right - rect.left);
    // Linear between both ends in whole numbers: from 100 to 200 over a span of 50, column 25
    // gives 150.
    auto mix = [&](int a, int b, int x) { return a + (b - a) * x / span; };
    for (int x = rect.left; x <= rect.right; ++x) {
        const int i = x - rect.left;
        const COLORREF c = RGB(mix(GetRValue(from), GetRValue(to), i),
                               mix(GetGValue(from), GetGValue(to), i),
                               mix(GetBValue(from), GetBValue(to), i));
        dc->FillSolidRect(Rect(x, rect.top, x + 1, rect.bottom), c);
    }
    Rect textRect = rect;
    if (images_.IsCreated() && images_.GetImageCount() == 1) {
        const Size s = images_.GetIconSize();
        // Centred vertically: a 16 pixel icon in a 20 pixel bar starts 2 pixels down. The text
        // then starts at 16 + 3 + 2 = 21 pixels.
        images_.Draw(dc, 0, Point(3, rect.top + (rect.Height() - s.cy) / 2), ILD_TRANSPARENT);
        textRect.left += s.cx + 3;
    }
    textRect.left += 2;
    const COLORREF oldColour = dc->SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    HGDIOBJ oldFont = dc->SelectStockObject(SYSTEM_FIXED_FONT);
    dc->DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
}

void CPropPageFrameDefault::OnPaint() {
    PaintDC dc(m_hWnd);
    PaintFrame(&dc);
}

bool CPropPageFrameDefault::OnEraseBkgnd(DC* dc) { return Window::OnEraseBkgnd(dc); }

// ---------------------------------------------------------------------------------------------
// CTreePropSheet

BEGIN_MESSAGE_MAP(CTreePropSheet, PropertySheet)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTreePropSheet::CTreePropSheet(const std::string& caption, Window* parent, UINT selectPage)
    : PropertySheet(caption, parent, selectPage) {}

CTreePropSheet::~CTreePropSheet() = default;

bool CTreePropSheet::SetTreeMode(bool treeMode, bool showCaptions, bool treeImages) {
    // Refused once the window exists, because OnInitDialog has already built the layout from these
    // flags.
    if (m_hWnd) return false;
    treeMode_ = treeMode;
    // Outside tree mode the other two settings keep their earlier values.
    if (treeMode_) {
        showCaptions_ = showCaptions;
        treeImages_ = treeImages;
    }
    return true;
}

bool CTreePropSheet::SetTreePaneWidth(int width) {
    if (m_hWnd) return false;
    treeWidth_ = width;
    return true;
}

void CTreePropSheet::SetPageImages(const ImageList& images) {
    pageImages_.DeleteImageList();
    // The sheet keeps its own list; passing one that was not created just removes the images.
    if (images.IsCreated()) pageImages_.Create(images);
}

std::string CTreePropSheet::MakeEmptyPageText(const std::string& format,
                                              const std::string& caption) {
    // The format names at most one %s for the caption; anything else is shown as it is.
    const std::size_t at = format.find("%s");
    if (at == std::string::npos) return format;
    // The caption is inserted as plain text, so percent signs in it have no effect.
    return format.substr(0, at) + caption + format.substr(at + 2);
}

// OnInitDialog takes ownership of the returned control and treats null as out of memory.
std::unique_ptr<TreeCtrl> CTreePropSheet::NewPageTree() { return std::make_unique<TreeCtrl>(); }

std::unique_ptr<CPropPageFrame> CTreePropSheet::NewPageFrame() {
    return std::make_unique<CPropPageFrameDefault>();
}

bool CTreePropSheet::OnInitDialog() {
    if (treeMode_) {
        int cx = 16, cy = 16;
        // Caption icons take the size of the spare images if there are any, otherwise 16 by 16.
        // The list is filled in RebuildPageTree.
        if (spareImages_.IsCreated()) spareImages_.GetIconSize(&cx, &cy);
        captionImages_.Create(cx, cy, ILC_COLOR32 | ILC_MASK, 0, 1);
    }
    const bool focus = PropertySheet::OnInitDialog();
    if (!treeMode_) return focus;
    Window* tab = GetTabControl();
    if (!tab) return focus;
    tab->SendMessage(TCM_SETIMAGELIST, 0, PackPtr(pageImages_.IsCreated() ? &pageImages_ : nullptr));
    // The tab control is hidden and disabled but not destroyed, as the base sheet still works with
    // it.
    tab->ShowWindow(SW_HIDE);
    tab->EnableWindow(false);
    Rect frameRect;
    tab->GetWindowRect(&frameRect);
    ScreenToClient(&frameRect);

    // Created at the tab control's old place before the children are shifted, so the shift below
    // moves it along with the pages.
    frame_ = NewPageFrame();
    if (!frame_) throw std::bad_alloc();
    frame_->CreateFrameWindow(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, frameRect, this,
                              kPageFrameId);
    frame_->ShowCaptionBar(showCaptions_);

    // The tree pane goes to the left of everything the sheet laid out.
    Rect w;
    GetWindowRect(&w);
    SetWindowPos(nullptr, 0, 0, w.Width() + treeWidth_, w.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow();
    // Moves the sheet's child windows by an offset without resizing them.
    auto moveChildren = [&](int dx, int dy) {
        for (HWND child : GetChildWindows(m_hWnd)) {
            Rect r;
            ui::GetWindowRect(child, &r);
            ScreenToClient(&r);
            r.OffsetRect(dx, dy);
            ui::SetWindowPos(child, 0, r.left, r.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    };
    moveChildren(treeWidth_, 0);

    // Uses the tab's position from before the shift. With the tab at 7 and a pane width of 150,
    // the tree spans 7 to 152 and the frame starts at 157, which leaves a 5 pixel gap.
    Rect treeRect = frameRect;
    treeRect.right = treeRect.left + treeWidth_ - 5;

    // The caption bar is as high as a tab.
    int captionHeight = 0;
    {
        // A temporary tab control with one empty item, used to measure the row height and
        // destroyed again before the children are moved further.
        CTavTabCtrl probe;
        if (probe.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, frameRect, this, 0x1234)) {
            probe.InsertItem(0, "");
            Rect item;
            if (probe.GetItemRect(0, &item)) captionHeight = item.Height();
            if (captionHeight <= 0) {
                // Not laid out yet: the row height the tab control keeps above its pages.
                Rect display(0, 0, 100, 100);
                // Turns a window rectangle into the page area inside it, so its top tells how much
                // the tab row takes: a top of 22 gives a height of 20.
                probe.SendMessage(TCM_ADJUSTRECT, 0, PackPtr(&display));
                captionHeight = display.top - 2;
            }
            probe.DestroyWindow();
        }
    }
    frame_->SetCaptionBarHeight(captionHeight);
    if (showCaptions_) {
        // The caption bar takes the place of the tab row: the pages go below it.
        Rect page = GetPageRect();
        // The active page's real position is preferred; the sheet's page rectangle serves when no
        // page window exists.
        if (PropertyPage* active = GetActivePage(); active && active->m_hWnd) {
            active->GetWindowRect(&page);
            ScreenToClient(&page);
        }
        // How far the pages must drop to start one pixel below the bar. Frame top 7, bar 20 and
        // page top 25 give 7 + 20 + 1 - 25 = 3. The earlier shift was horizontal, so frameRect.top
        // still holds.
        const int delta = frameRect.top + captionHeight + 1 - page.top;
        if (delta > 0) {
            Window* fw = frame_->FrameWindow();
            for (HWND child : GetChildWindows(m_hWnd)) {
                // The frame keeps its top edge and grows at the bottom instead, so that it still
                // encloses the lowered pages.
                if (fw && child == fw->m_hWnd) continue;
                Rect r;
                ui::GetWindowRect(child, &r);
                ScreenToClient(&r);
                r.OffsetRect(0, delta);
                ui::SetWindowPos(child, 0, r.left, r.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            if (fw && fw->m_hWnd) {
                Rect fr;
                fw->GetWindowRect(&fr);
                ScreenToClient(&fr);
                fr.bottom += delta;
                fw->MoveWindow(fr, false);
            }
            frameRect.bottom += delta;
            treeRect.bottom += delta;
            GetWindowRect(&w);
            // The sheet grows by the same amount, otherwise the lowered buttons could fall outside
            // it.
            SetWindowPos(nullptr, 0, 0, w.Width(), w.Height() + delta,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    if (!showCaptions_) {
        if (Window* fw = frame_->FrameWindow(); fw && fw->m_hWnd) {
            Rect fr;
            fw->GetWindowRect(&fr);
            ScreenToClient(&fr);
            // Lowering the top here and then moving all children up leaves the frame where it was,
            // only shorter: 7 to 207 with a height of 20 becomes 27 to 207, then 7 to 187.
            fr.top += captionHeight;
            fw->MoveWindow(fr, false);
        }
        moveChildren(0, -captionHeight);
        treeRect.bottom -= captionHeight;
        GetWindowRect(&w);
        if (Window* parent = GetParent()) parent->ScreenToClient(&w);
        // The window loses captionHeight in total, split between top and bottom so that it stays
        // centred: 21 takes 10 from the top and 11 from the bottom.
        const int half = captionHeight / 2;
        w.top += half;
        w.bottom -= captionHeight - half;
        SetWindowPos(nullptr, w.left, w.top, w.Width(), w.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Made after all the shifting, since moveChildren would otherwise have moved the tree as well.
    pageTree_ = NewPageTree();
    if (!pageTree_) throw std::bad_alloc();
    treeRect.bottom += 28;
    pageTree_->CreateEx(WS_EX_NOPARENTNOTIFY, WC_TREEVIEW, "",
                        WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_TRACKSELECT |
                            TVS_SHOWSELALWAYS,
                        treeRect, this, kPageTreeId);
    // Frame and tree lie under the pages.
    if (Window* fw = frame_->FrameWindow(); fw && fw->m_hWnd) {
        ui::SetWindowPos(fw->m_hWnd, HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (treeImages_ && pageImages_.IsCreated()) {
        pageTree_->SetImageList(&pageImages_, TVSIL_NORMAL);
        pageTree_->SetImageList(&pageImages_, TVSIL_STATE);
    }
    // The items must exist before the active page's node can be selected.
    RebuildPageTree();
    SelectCurrentPageItem();
    if (Window* ok = GetDlgItem(IDOK)) ok->SetWindowText("确定");
    if (Window* cancel = GetDlgItem(IDCANCEL)) cancel->SetWindowText("取消");
    return focus;
}

// Finds the node for a caption and creates the missing levels on the way, so "A::B" and "A::C"
// share one node "A". The result is not null as long as insertion succeeds, because CaptionLevels
// returns at least one level.
HTREEITEM CTreePropSheet::ItemOfCaption(const std::string& caption) {
    HTREEITEM parent = TVI_ROOT;
    HTREEITEM item = nullptr;
    for (const std::string& level : CaptionLevels(caption)) {
        item = nullptr;
        for (HTREEITEM i = parent == TVI_ROOT ? pageTree_->GetRootItem()
                                              : pageTree_->GetChildItem(parent);
             i; i = pageTree_->GetNextSiblingItem(i)) {
            if (pageTree_->GetItemText(i) == level) {
                item = i;
                break;
            }
        }
        if (!item) {
            item = pageTree_->InsertItem(level.c_str(), parent, TVI_LAST);
            // A new node counts as a mere group until RebuildPageTree gives the last level of a
            // caption its page index.
            pageTree_->SetItemData(item, kNoPage);
        }
        parent = item;
    }
    return item;
}

void CTreePropSheet::RebuildPageTree() {
    if (!pageTree_ || !pageTree_->m_hWnd) return;
    // Saved and restored instead of being set to false, because the call may come while an outer
    // selection change still holds the guard.
    const bool guard = inSelChange_;
    inSelChange_ = true;
    pageTree_->DeleteAllItems();
    if (treeImages_) {
        // An index of -1 removes all images, so a rebuild does not append to the old ones.
        captionImages_.Remove(-1);
        if (pageImages_.IsCreated()) {
            // The page images go first, so that image i belongs to page i; the spare images follow
            // behind them.
            for (int i = 0; i < pageImages_.GetImageCount(); ++i) {
                HICON icon = pageImages_.ExtractIcon(i);
                captionImages_.Add(icon);
                // ExtractIcon creates a new icon and Add copies it, so each one is freed at once.
                DestroyIcon(icon);
            }
        }
        if (spareImages_.IsCreated()) {
            for (int i = 0; i < spareImages_.GetImageCount(); ++i) {
                HICON icon = spareImages_.ExtractIcon(i);
                captionImages_.Add(icon);
                DestroyIcon(icon);
            }
        }
    }
    for (int i = 0; i < GetPageCount(); ++i) {
        std::string caption = GetPage(i)->TabText();
        if (caption.size() > 259) caption.resize(259);
        HTREEITEM item = ItemOfCaption(caption);
        // Pages with the same caption share a node, and the later index overwrites the earlier
        // one.
        pageTree_->SetItemData(item, std::uintptr_t(i));
        if (treeImages_) pageTree_->SetItemImage(item, i, i);
    }
    inSelChange_ = guard;
}

void CTreePropSheet::SelectCurrentPageItem() {
    if (!pageTree_ || !pageTree_->m_hWnd) return;
    const int current = GetActiveIndex();
    if (current < 0) return;
    // The item of the page: a page whose caption another page repeats has the later one's item.
    std::vector<HTREEITEM> stack;
    for (HTREEITEM i = pageTree_->GetRootItem(); i; i = pageTree_->GetNextSiblingItem(i))
        stack.push_back(i);
    // Searches the tree with an explicit stack. The visiting order does not matter, since a page
    // index is stored in at most one node.
    while (!stack.empty()) {
        HTREEITEM i = stack.back();
        stack.pop_back();
        if (pageTree_->GetItemData(i) == std::uintptr_t(current)) {
            const bool guard = inSelChange_;
            // Keeps OnNotify from activating the page again for a selection that merely follows
            // it.
            inSelChange_ = true;
            pageTree_->SelectItem(i);
            inSelChange_ = guard;
            break;
        }
        for (HTREEITEM c = pageTree_->GetChildItem(i); c; c = pageTree_->GetNextSiblingItem(c))
            stack.push_back(c);
    }
    // Called directly too, because selecting an already selected node sends no change notice.
    RefreshCaption();
}

void CTreePropSheet::RefreshCaption() {
    if (!pageTree_ || !frame_) return;
    HTREEITEM item = pageTree_->GetSelectedItem();
    if (!item) return;
    const std::string text = pageTree_->GetItemText(item);
    if (!showCaptions_) return;
    if (treeImages_) {
        int image = -1, selected = -1;
        pageTree_->GetItemImage(item, image, selected);
        // An image index outside the list gives a caption without an icon.
        HICON icon = (image >= 0 && image < captionImages_.GetImageCount())
                         ? captionImages_.ExtractIcon(image)
                         : HICON(0);
        frame_->SetCaptionText(text, icon);
        // The default frame has copied the icon into its own list by now, so the extracted one can
        // be freed.
        if (icon) DestroyIcon(icon);
        return;
    }
    const std::uintptr_t page = pageTree_->GetItemData(item);
    // The group marker has to be excluded before the cast: as an int it is -1, which would pass
    // the comparison with the image count.
    if (pageImages_.IsCreated() && page != kNoPage && int(page) < pageImages_.GetImageCount()) {
        HICON icon = pageImages_.ExtractIcon(int(page));
        frame_->SetCaptionText(text, icon);
        if (icon) DestroyIcon(icon);
    } else {
        frame_->SetCaptionText(text, 0);
    }
}

bool CTreePropSheet::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* nm = UnpackPtr<NMHDR>(lParam);
    if (nm && pageTree_ && nm->hwndFrom == pageTree_->m_hWnd) {
        auto* tv = UnpackPtr<NMTREEVIEW>(lParam);
        if (nm->code == TVN_SELCHANGING) {
            *result = 0;
            // The sheet itself is changing the selection, so the change is allowed and no page is
            // activated.
            if (inSelChange_) return true;
            inSelChange_ = true;
            // The item data of the new node is its page index. A group node changes the frame's
            // message but not the active page. If SetActivePage refuses, the result 1 keeps the
            // old node selected.
            const std::uintptr_t page = std::uintptr_t(tv->itemNew.lParam);
            if (page == kNoPage) {
                // A node that is no page shows its text in the frame.
                if (frame_) {
                    frame_->SetMessageText(MakeEmptyPageText(
                        emptyPageFormat_, pageTree_->GetItemText(tv->itemNew.hItem)));
                }
            } else if (int(page) != GetActiveIndex() && !SetActivePage(int(page))) {
                *result = 1;
            }
            // Activating a page can take the focus, so it is given back for further keyboard use
            // of the tree.
            pageTree_->SetFocus();
            inSelChange_ = false;
            return true;
        }
        if (nm->code == TVN_SELCHANGED) {
            // Done after the change, since during TVN_SELCHANGING the selected item is still the
            // old one.
            RefreshCaption();
            *result = 0;
            return true;
        }
    }
    return PropertySheet::OnNotify(wParam, lParam, result);
}

LRESULT CTreePropSheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case PSM_SETCURSEL:
        case PSM_SETCURSELID: {
            // The base class switches first, so that GetActiveIndex already returns the new page
            // when the node is looked up.
            const LRESULT r = PropertySheet::DefWindowProc(message, wParam, lParam);
            if (treeMode_) SelectCurrentPageItem();
            return r;
        }
        default:
            return PropertySheet::DefWindowProc(message, wParam, lParam);
    }
}

// Ctrl+Tab and Ctrl+Shift+Tab step through the tree's nodes, groups included, instead of through
// the hidden tabs.
bool CTreePropSheet::PreTranslateMessage(MSG* msg) {
    if (treeMode_ && pageTree_ && pageTree_->m_hWnd && msg && msg->message == WM_KEYDOWN &&
        msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 &&
        (msg->hwnd == m_hWnd || ui::IsChild(m_hWnd, msg->hwnd))) {
        // The items top to bottom.
        std::vector<HTREEITEM> order;
        for (HTREEITEM i = pageTree_->GetRootItem(); i; i = pageTree_->GetNextSiblingItem(i))
            order.push_back(i);
        for (std::size_t k = 0; k < order.size(); ++k) {
            std::vector<HTREEITEM> kids;
            for (HTREEITEM c = pageTree_->GetChildItem(order[k]); c;
                 c = pageTree_->GetNextSiblingItem(c))
                kids.push_back(c);
            // Children go right behind their parent and are visited next by the growing loop. With
            // B and C under A, the list [A, D] becomes [A, B, C, D].
            order.insert(order.begin() + std::ptrdiff_t(k) + 1, kids.begin(), kids.end());
        }
        if (!order.empty()) {
            // From the active page's item: the platform may have changed pages without the tree.
            HTREEITEM from = pageTree_->GetSelectedItem();
            for (HTREEITEM i : order) {
                if (pageTree_->GetItemData(i) == std::uintptr_t(GetActiveIndex())) from = i;
            }
            const auto at = std::find(order.begin(), order.end(), from);
            const int n = int(order.size());
            // An item that is not in the list counts as the first one.
            const int cur = at == order.end() ? 0 : int(at - order.begin());
            const int step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
            // Adding n keeps the index from going negative: with 4 items, stepping back from 0
            // gives (0 - 1 + 4) % 4 = 3. No guard is set, so OnNotify activates the page.
            pageTree_->SelectItem(order[std::size_t((cur + step + n) % n)]);
        }
        // The key is consumed even with an empty tree, so the base sheet does not switch pages as
        // well.
        return true;
    }
    return PropertySheet::PreTranslateMessage(msg);
}

void CTreePropSheet::OnDestroy() {
    Default();
    captionImages_.DeleteImageList();
    // With these pointers null, the tree and caption methods return early if a message still
    // arrives; OnInitDialog makes both objects anew.
    pageTree_.reset();
    frame_.reset();
}

}  // namespace TreePropSheet
