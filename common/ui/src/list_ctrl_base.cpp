/*
 * A list control whose behaviour is picked by m_nItemKind: it decides what a double click, key
 * press, selection change or row drag sends to the parent, the grandparent or the main window, and
 * in which form. ActivateSelected holds much of that choice, and OnKeyDown, OnChar, DragItem and
 * OnItemChanged add their own. In the marked kinds a row's image is its state, 1 for marked and 0
 * for not, and ReportMarked tells the parent of a change. DrawItem paints the rows itself, with
 * image, frame and shortened texts.
 */
#include "common/ui/list_ctrl_base.h"

#include <base/text.h>
#include <ui/dc.h>
#include <ui/doc_view.h>
#include <ui/frame.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/loop.h>
#include <ui/message_queue.h>
#include <ui/resources.h>

#include <algorithm>

namespace {

constexpr ui::COLORREF kSelectedFrame = 0xDADADA;
constexpr ui::COLORREF kMarkMask = 0x0000FF;  // pure red
constexpr int kTextBytes = 260;
constexpr int kMarkedTextBytes = 255;
constexpr ui::UINT kKeyFirst = 0x100, kKeyLast = 0x109;

// Several senders pass the address of a local this way; it holds only while SendMessage runs, so
// receivers must copy what they keep.
ui::LPARAM Ptr(const void* p) { return ui::LPARAM(reinterpret_cast<std::intptr_t>(p)); }

// The longest start of `text` that fits `width`, cut to leave room for "...".
std::string FitText(ui::DC* dc, const std::string& text, int width) {
    if (dc->GetTextExtent(text).cx <= width) return text;
    // Bytes are dropped until the start fits. If 10 bytes fit, 6 are shown before the dots; if 4
    // fit, 1 is shown.
    std::size_t n = text.size();
    while (n > 0 && dc->GetTextExtent(text.data(), int(n)).cx > width) --n;
    if (n == 0) return text;  // not even one byte fits: the text stays whole
    // Four bytes shorter to make room for the dots; one byte of a very short start.
    n = n < 3 ? 1 : (n > 4 ? n - 4 : 1);
    // Never half a double-byte character.
    const std::size_t cut = base::CharBoundary(text, n);
    return text.substr(0, std::max<std::size_t>(cut, 1)) + "...";
}

}  // namespace

ui::UINT g_nCompileDragDataMessage = 0;

// The number comes from a registered name, so each program that registers the same name gets the
// same one; zero means it has not been asked for yet.
ui::UINT GetCompileDragDataMessage() {
    if (!g_nCompileDragDataMessage)
        g_nCompileDragDataMessage = ui::RegisterWindowMessage("Compile Drag Data");
    return g_nCompileDragDataMessage;
}

BEGIN_MESSAGE_MAP(CTavListCtrlBase, ui::ListCtrl)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_CHAR()
ON_NOTIFY_REFLECT(ui::NM_CUSTOMDRAW, OnCustomDraw)
ON_NOTIFY_REFLECT(ui::LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

CTavListCtrlBase::CTavListCtrlBase() : m_crItemBk(ui::RGB(255, 255, 255)) {
    GetCompileDragDataMessage();
}

CTavListCtrlBase::~CTavListCtrlBase() = default;

// Runs from both OnCreate and PreSubclassWindow, as a control attached to an existing window gets
// no creation message; a filled image list is left alone, so a second run does not load it again.
void CTavListCtrlBase::SetUpImages() {
    if (!m_imageList.IsCreated() || m_imageList.GetImageCount() == 0) {
        m_imageList.DeleteImageList();
        if (m_imageList.Create(kListMarkBitmap, 16, 0, kMarkMask))
            SetImageList(&m_imageList, ui::LVSIL_SMALL);
    }
    SetExtendedStyle(ui::LVS_EX_HEADERDRAGDROP);
}

int CTavListCtrlBase::OnCreate(ui::CREATESTRUCT* cs) {
    if (ui::ListCtrl::OnCreate(cs) == -1) return -1;
    SetUpImages();
    return 0;
}

void CTavListCtrlBase::PreSubclassWindow() { SetUpImages(); }

void CTavListCtrlBase::OnDestroy() {
    m_arItemData.clear();
    ui::ListCtrl::OnDestroy();
}

// Appends to what the caller passes in and returns the total size: with 2 entries already there
// and 3 marked rows it returns 5.
int CTavListCtrlBase::GetMarkedItems(std::vector<std::unique_ptr<MarkedItem>>& items) const {
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        if (GetItemImage(row) != 1) continue;
        auto item = std::make_unique<MarkedItem>();
        item->text = GetItemText(row, 0, kMarkedTextBytes + 1);
        item->data = GetItemData(row);
        items.push_back(std::move(item));
    }
    return int(items.size());
}

// Reads the row at the selection mark and sends nothing if there is none or no parent. The kind
// fixes receiver, message and lParam: item data, a constant, or the address of a string or LVITEM.
void CTavListCtrlBase::ActivateSelected() {
    ui::Window* parent = GetParent();
    const int row = GetSelectionMark();
    if (!parent || row < 0) return;
    const std::uintptr_t data = GetItemData(row);
    switch (m_nItemKind) {
        case kListKindNotify10:
        case kListKindDragTarget:
            parent->SendMessage(kListActivateMessage, kListDoubleClick, 10);
            break;
        case kListKindItemData:
            parent->SendMessage(kListActivateMessage, 2, ui::LPARAM(data));
            break;
        case kListKindText:
        case kListKindText16: {
            const std::string text = GetItemText(row, 0);
            parent->SendMessage(kListActivateMessage, kListDoubleClick, Ptr(&text));
            break;
        }
        case kListKindGrandparent:
            if (ui::Window* grand = parent->GetParent())
                grand->SendMessage(kListActivateMessage, kListDoubleClick, ui::LPARAM(data));
            break;
        case kListKindMarked:
        case kListKindMarked19: {
            ui::LVITEM item;
            item.mask = ui::LVIF_IMAGE | ui::LVIF_PARAM;
            item.iItem = row;
            // wParam tells the uses of the registered message apart: kListDoubleClick here, the
            // parent's address in ReportMarked, 0 and 1 in DragItem.
            if (GetItem(&item))
                parent->SendMessage(GetCompileDragDataMessage(), kListDoubleClick, Ptr(&item));
            break;
        }
        case kListKindView:
            parent->SendMessage(kListActivateMessage, kListDoubleClick, ui::LPARAM(data));
            break;
        case kListKindColoured22:
            parent->SendMessage(kListActivateMessage, 22, ui::LPARAM(data));
            break;
        case kListKind23:
            parent->SendMessage(kListActivateMessage, 23, 0);
            break;
        default:
            break;
    }
}

void CTavListCtrlBase::OnLButtonDblClk(ui::UINT flags, ui::Point pt) {
    ui::ListCtrl::OnLButtonDblClk(flags, pt);
    ActivateSelected();
}

// Call this after the image has changed: the LVITEM sent carries the row's current image, which is
// how the parent learns the new state.
void CTavListCtrlBase::ReportMarked(int row) {
    ui::Window* parent = GetParent();
    if (!parent) return;
    ui::LVITEM item;
    item.mask = ui::LVIF_IMAGE | ui::LVIF_PARAM;
    item.iItem = row;
    if (!GetItem(&item)) return;
    parent->SendMessage(GetCompileDragDataMessage(), ui::WPARAM(reinterpret_cast<std::uintptr_t>(parent)),
                        Ptr(&item));
}

void CTavListCtrlBase::OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) {
    const bool marks = m_nItemKind == kListKindMarked || m_nItemKind == kListKindMarked19;
    if (m_nItemKind == kListKindKeysElsewhere) {
        // Nothing reaches the list in this kind, and lParam holds the grandparent's own address
        // instead of repeat count and flags.
        if (ui::Window* parent = GetParent())
            if (ui::Window* grand = parent->GetParent())
                grand->SendMessage(ui::WM_KEYDOWN, key, Ptr(grand));
        return;
    }
    if (marks && key == ui::VK_SPACE) {
        const int row = GetSelectionMark();
        if (row < 0) return;
        SetItemImage(row, GetItemImage(row) == 0 ? 1 : 0);
        ReportMarked(row);
        // The control's own Space would only select the focused row again (here it searches
        // the rows for a blank and moves the selection): the mark key ends here.
        return;
    } else if (marks && key == 'A') {
        const bool ctrl = (ui::GetKeyState(ui::VK_CONTROL) & 0x8000) != 0;
        const bool shift = (ui::GetKeyState(ui::VK_SHIFT) & 0x8000) != 0;
        if (ctrl || shift) {
            // Ctrl+A marks the rows and Shift+A clears them; with both down, Ctrl wins. The key
            // still goes on to the base class afterwards.
            const int image = ctrl ? 1 : 0;
            for (int row = 0; row < GetItemCount(); ++row)
                if (SetItemImage(row, image)) ReportMarked(row);
        }
    } else if (m_nItemKind == kListKindView && (key < ui::VK_SPACE || key > 41)) {
        // Keys 32 to 41, which include Space and the arrows, stay with the list. Enter (13) or F5
        // (116) go to a parent view as well, and the list still handles them afterwards.
        ui::Window* parent = GetParent();
        if (parent && dynamic_cast<ui::View*>(parent))
            parent->SendMessage(ui::WM_KEYDOWN, key,
                                ui::MAKELPARAM(std::uint16_t(repeat), std::uint16_t(flags)));
    }
    ui::ListCtrl::OnKeyDown(key, repeat, flags);
}

void CTavListCtrlBase::OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags) {
    if (m_nItemKind == kListKindKeysElsewhere) {
        // Characters go to the main window in this kind, while OnKeyDown sends keys to the
        // grandparent.
        ui::SendMessage(ui::GetMainWindow(), ui::WM_CHAR, ch, Ptr(this));
        return;
    }
    if (m_nItemKind == kListKindView) {
        auto* frame = dynamic_cast<ui::FrameWnd*>(ui::Window::FromHandle(ui::GetMainWindow()));
        if (ui::FrameWnd* active = frame ? frame->GetActiveFrame() : nullptr)
            active->SendMessage(ui::WM_CHAR, ch, ui::MAKELPARAM(std::uint16_t(repeat), std::uint16_t(flags)));
    }
    ui::ListCtrl::OnChar(ch, repeat, flags);
}

void CTavListCtrlBase::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    // Cleared before the base call, because the click can change the selection there, and
    // OnItemChanged would ignore it while the flag is set.
    m_bSuppressSelect = false;
    ui::ListCtrl::OnLButtonDown(flags, pt);
}

bool CTavListCtrlBase::DragsRows() const {
    return m_nItemKind != kListKindText && m_nItemKind != kListKindText16 &&
           m_nItemKind != kListKindGrandparent && m_nItemKind != kListKindView;
}

void CTavListCtrlBase::OnMouseMove(ui::UINT flags, ui::Point pt) {
    const int row = GetSelectionMark();
    if (m_bDragOnMove && (flags & ui::MK_LBUTTON) && DragsRows() && row >= 0 &&
        (GetItemState(row, ui::LVIS_SELECTED) & ui::LVIS_SELECTED)) {
        if (DragItem(flags, pt)) {
            ActivateSelected();
            return;
        }
    }
    ui::ListCtrl::OnMouseMove(flags, pt);
}

// Runs its own message loop, holding the mouse capture, until the left button is released, the
// right one is pressed, Escape is hit or the capture is lost. For kListKindDragTarget the parent
// hears of the cursor's screen position: wParam 0 for moves outside the list, 1 at the end.
bool CTavListCtrlBase::DragItem(ui::UINT, ui::Point) {
    ui::Rect listRect;
    GetWindowRect(&listRect);
    SetCapture();
    const ui::HCURSOR inside = ui::LoadCursor(ui::GetResourceHandle(), kListDragCursorIn);
    const ui::HCURSOR outside = ui::LoadCursor(ui::GetResourceHandle(), kListDragCursorOut);
    bool moved = false;
    ui::Point cursor;
    ui::GetCursorPos(&cursor);
    ui::MSG msg;
    while (ui::GetCapture() == m_hWnd && ui::GetInputMessage(m_hWnd, &msg)) {
        bool end = false;
        switch (msg.message) {
            case ui::WM_MOUSEMOVE:
                moved = true;
                ui::GetCursorPos(&cursor);
                if (listRect.PtInRect(cursor)) {
                    if (inside) ui::SetCursor(inside);
                } else {
                    if (outside) ui::SetCursor(outside);
                    if (m_nItemKind == kListKindDragTarget)
                        if (ui::Window* parent = GetParent())
                            parent->SendMessage(GetCompileDragDataMessage(), 0, Ptr(&cursor));
                }
                break;
            case ui::WM_KEYDOWN:
                end = msg.wParam == ui::VK_ESCAPE;
                break;
            case ui::WM_LBUTTONUP:
            case ui::WM_RBUTTONDOWN:
                end = true;
                break;
            default:
                // Messages outside the keyboard range are still dispatched; keyboard messages are
                // swallowed, so that typing does nothing during the drag.
                if (msg.message < kKeyFirst || msg.message > kKeyLast) ui::DispatchMessage(&msg);
                break;
        }
        if (end) break;
    }
    if (ui::GetCapture() == m_hWnd) ui::ReleaseCapture();
    ui::GetCursorPos(&cursor);
    // A press without a move sends no final message, even with the cursor outside; it just
    // restores the arrow.
    if (!listRect.PtInRect(cursor) && moved) {
        if (m_nItemKind == kListKindDragTarget)
            if (ui::Window* parent = GetParent())
                parent->SendMessage(GetCompileDragDataMessage(), 1, Ptr(&cursor));
    } else {
        ui::SetCursor(ui::LoadSystemCursor(ui::IDC_ARROW));
    }
    return false;
}

void CTavListCtrlBase::OnItemChanged(ui::NMHDR* nm, ui::LRESULT* result) {
    *result = 0;
    if (m_nItemKind != kListKindView || !m_bNotifySelect || m_bSuppressSelect) return;
    const auto* lv = reinterpret_cast<const ui::NMLISTVIEW*>(nm);
    // The new state must be exactly focused plus selected, so a row that gains just one of them is
    // not reported. The parent then gets the same message as for a double click.
    if (lv->iItem < 0 || lv->uNewState != (ui::LVIS_FOCUSED | ui::LVIS_SELECTED)) return;
    if (ui::Window* parent = GetParent())
        parent->SendMessage(kListActivateMessage, kListDoubleClick, ui::LPARAM(GetItemData(lv->iItem)));
}

void CTavListCtrlBase::OnCustomDraw(ui::NMHDR* nm, ui::LRESULT* result) {
    auto* cd = reinterpret_cast<ui::NMLVCUSTOMDRAW*>(nm);
    *result = ui::CDRF_DODEFAULT;
    // Without this answer the list would send no notification per item, and the colours below
    // would not be set.
    if (cd->nmcd.dwDrawStage == ui::CDDS_PREPAINT) {
        *result = ui::CDRF_NOTIFYITEMDRAW;
    } else if (cd->nmcd.dwDrawStage == ui::CDDS_ITEMPREPAINT &&
               (m_nItemKind == kListKindView || m_nItemKind == kListKindColoured22)) {
        cd->clrText = GetTextColor();
        cd->clrTextBk = m_crItemBk;
    }
}

void CTavListCtrlBase::DrawItem(ui::DRAWITEMSTRUCT* dis) {
    ui::DC* dc = dis->hDC;
    const int row = int(dis->itemID);
    const ui::Rect rowRect = dis->rcItem;
    if (dis->itemState & ui::ODS_FOCUS) dc->DrawFocusRect(rowRect);
    const int saved = dc->SaveDC();
    const int image = GetItemImage(row);
    std::string text = GetItemText(row, 0, kTextBytes);
    ui::Rect iconRect;
    if (!GetItemRect(row, &iconRect, ui::LVIR_ICON) && !GetItemRect(0, &iconRect, ui::LVIR_ICON))
        iconRect = ui::Rect();
    const int iconWidth = std::max(0, iconRect.right - rowRect.left);
    ui::ImageList* images = GetImageList(ui::LVSIL_SMALL);
    dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF bk = GetBkColor();
    auto drawImage = [&] {
        if (images && image >= 0) images->Draw(dc, image, rowRect.TopLeft(), ui::ILD_TRANSPARENT);
    };
    dc->FillSolidRect(rowRect, bk);
    drawImage();
    const bool selected = (dis->itemState & ui::ODS_SELECTED) != 0;
    if (selected) {
        const int textWidth = dc->GetTextExtent(text).cx;
        const int left = rowRect.left + (images && image >= 0 ? 16 : 0);
        // With text 60 wide and icon width 20 the frame ends 60 + 30 = 90 from the row's left, or
        // at column 0's width if that is less.
        const int right = rowRect.left + std::min(textWidth + iconWidth * 3 / 2, GetColumnWidth(0));
        ui::Brush frame;
        frame.CreateSolidBrush(kSelectedFrame);
        dc->FrameRect(ui::Rect(left, rowRect.top, std::max(left + 1, right), rowRect.bottom), frame);
        drawImage();
    } else {
        dc->FillSolidRect(rowRect, bk);
        drawImage();
    }
    const ui::COLORREF previous = dc->SetTextColor(GetTextColor());
    int start = rowRect.left + iconWidth;
    const int hot = GetHotItem();
    // Column 0 is drawn even if empty; the first later column with empty text or no width ends the
    // row.
    for (int column = 0;; ++column) {
        if (column > 0) {
            text = GetItemText(row, column, kTextBytes);
            if (text.empty()) break;
            if (row == hot && column == 1) dc->SetTextColor(previous);
        }
        const int margin = column == 0 ? 4 : 6;
        const int columnWidth = GetColumnWidth(column);
        if (columnWidth <= 0 && column > 0) break;
        // Icon space comes out of the first column. With a width of 100 and icon width 20,
        // available is 100 - 4 - 20 = 76, and start moves by 80 from 20 to 100 (counted from the
        // row's left), where column 1 begins.
        int available = columnWidth - margin;
        if (start == rowRect.left + iconWidth) available -= iconWidth;
        const std::string shown = FitText(dc, text, available);
        ui::Rect clip(start, rowRect.top, start + available + margin, rowRect.bottom);
        dc->SaveDC();
        dc->IntersectClipRect(clip);
        dc->TextOut(start + margin, rowRect.top + 2, shown);
        dc->RestoreDC(-1);
        start += available + margin;
    }
    dc->RestoreDC(saved);
}
