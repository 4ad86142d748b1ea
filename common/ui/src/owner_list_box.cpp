/*
 * Draws and runs two owner-drawn list boxes. CQXListBox shows settings rows: it owns a ListData
 * record for each row added through AddItem and keeps the record's address as the item data. A
 * selection change reaches OnSwatchAction, which edits the setting according to the row's type,
 * writes it through the shared SettingsListServices and, for most types, has it applied to the
 * frames. Colour rows finish later, when the popup palette's messages arrive at OnPalette.
 * CQXDragListBox draws records that it does not own and lets the user reorder its rows with the
 * mouse.
 */
#include "common/ui/owner_list_box.h"

#include <algorithm>
#include <cstdio>

#include "common/ui/settings_list_services.h"
#include "ui/bitmap_io.h"
#include "ui/common_dialogs.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/system.h"

using namespace ui;

namespace {

// Shared by all the lists and null until SetSettingsListServices is called, so each use tests it
// first. The pointer is borrowed: the services must outlive their use here or be set back to null.
SettingsListServices* g_services = nullptr;

constexpr COLORREF kSelectionFrame = RGB(0, 125, 250);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The number is registered at the first call and kept. Windows gives the same number to everyone
// who registers the same string, so sender and receiver must spell it alike.
UINT TavCommDataMessage() {
    static const UINT m = RegisterWindowMessage("TAV Comm Data");
    return m;
}
UINT CompileDragDataMessage() {
    static const UINT m = RegisterWindowMessage("Compile Drag Data");
    return m;
}
constexpr WPARAM kDragDataText = 0x1006;

// Item height of a list's font: its height plus its external leading.
int FontItemHeight(HWND list) {
    ClientDC dc(list);
    const HGDIOBJ old = dc.SelectObject(HGDIOBJ(ui::SendMessage(list, WM_GETFONT, 0, 0)));
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // The font belongs to the list, so it is taken out of the device context before that is
    // released.
    if (old) dc.SelectObject(old);
    return tm.tmHeight + tm.tmExternalLeading;
}

}  // namespace

void SetSettingsListServices(SettingsListServices* services) { g_services = services; }
SettingsListServices* GetSettingsListServices() { return g_services; }

// ---------------------------------------------------------------------------------------------
// CQXListBox

CQXListBox::CQXListBox() = default;

// The palette was created with this list as its parent, so it is closed while the list's window
// still exists.
CQXListBox::~CQXListBox() {
    m_pPalette.reset();
    if (m_hWnd) DestroyWindow();
}

// Loads the check images when the first check row is drawn. Image 0 is off and image 1 is on, with
// pure red as the transparent colour. The image list copies the pixels, so the bitmap can be
// deleted straight away. If the bitmap does not load, false is returned and the next draw tries
// again.
bool CQXListBox::EnsureCheckImages() {
    if (m_imgCheck.IsCreated()) return true;
    const HBITMAP bmp = LoadBitmap(nullptr, kCheckImagesBitmapId);
    if (!bmp) return false;
    m_imgCheck.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
    m_imgCheck.Add(bmp, RGB(255, 0, 0));
    DeleteObject(bmp);
    return m_imgCheck.GetImageCount() >= 2;
}

// Copies the record to the heap, so its address stays the same when m_arrItems grows, and stores
// that address in the row. The record must exist before InsertString, which may already cause the
// row to be compared or drawn. If the insert fails, the copy is dropped and the negative result
// returned.
int CQXListBox::AddItem(int index, const ListData& record) {
    m_arrItems.push_back(std::make_unique<ListData>(record));
    const int at = InsertString(index, reinterpret_cast<const char*>(m_arrItems.back().get()));
    if (at < 0) {
        m_arrItems.pop_back();
        return at;
    }
    SetItemDataPtr(at, m_arrItems.back().get());
    return at;
}

// The record is looked up before the row goes, since afterwards the index means another row. It is
// freed only after DeleteString, so no row is left pointing at freed memory.
void CQXListBox::DeleteItem(int index) {
    ListData* d = (index >= 0 && index < GetCount()) ? GetRecord(index) : nullptr;
    DeleteString(UINT(index));
    if (!d) return;
    m_arrItems.erase(std::remove_if(m_arrItems.begin(), m_arrItems.end(),
                                    [d](const auto& p) { return p.get() == d; }),
                     m_arrItems.end());
}

// Frees the records but leaves the rows in place. Their item data then matches no record, so
// GetRecord returns null for them and DrawItem skips them.
void CQXListBox::FreeItemData() { m_arrItems.clear(); }

// Compares the row's value with the addresses of the owned records and does not dereference it
// before a match. Zero and -1, the list box's error value, are turned away first.
ListData* CQXListBox::GetRecord(int index) const {
    const std::uintptr_t v = GetItemData(index);
    if (v == 0 || v == std::uintptr_t(-1)) return nullptr;
    for (const auto& p : m_arrItems)
        if (reinterpret_cast<std::uintptr_t>(p.get()) == v) return p.get();
    return nullptr;  // not one of ours: never drawn or touched
}

// The index is -1 when nothing is selected. It can also be valid while the result is null, if the
// row holds no record of this list, so callers must test the pointer.
ListData* CQXListBox::SelectedRecord(int* index) const {
    const int sel = GetCurSel();
    if (index) *index = sel;
    return sel < 0 ? nullptr : GetRecord(sel);
}

int CQXListBox::TextWidthOf(const char* text) const {
    ClientDC dc(m_hWnd);
    // A fresh device context carries the system font. Without the list's own font the width would
    // not fit the text that DrawItem draws.
    const HGDIOBJ old = dc.SelectObject(HGDIOBJ(GetFont()));
    const int w = dc.GetTextExtent(text).cx;
    if (old) dc.SelectObject(old);
    return w;
}

// Width of the coloured or captioned box at the left of a row. DrawItem, ClickWidth and the
// palette's anchor all use it, so what is drawn and what can be clicked stay the same size. A
// check row gets 18: the 16-pixel image plus the pixel that DrawItem takes off on each side.
int CQXListBox::SwatchWidth(const ListData& d) const {
    switch (d.m_cType) {
        case LIST_COMMAND:
        case LIST_PAGE_COMMAND:
            return 0;
        case LIST_FONT:
        case LIST_OPTION:
            if (d.m_cType == LIST_OPTION && d.m_cSubType == LIST_OPTION_CHECK) return 18;
            if (d.m_cType == LIST_FONT && d.m_cSubType == LIST_OPTION_CHECK) return 18;
            return 10 * TextWidthOf("A");
        default:
            return 60;
    }
}

// Command rows have no swatch, so their width would be 0 and no click could hit them. They get a
// strip six letters wide instead.
int CQXListBox::ClickWidth(const ListData& d) const {
    if (d.m_cType == LIST_COMMAND || d.m_cType == LIST_PAGE_COMMAND) return 6 * TextWidthOf("A");
    return SwatchWidth(d);
}

void CQXListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
    if (mis && m_hWnd) mis->itemHeight = UINT(FontItemHeight(m_hWnd));
}

// Orders rows by m_nValue as a signed number. The values are compared and not subtracted, because
// a difference of two large values could overflow. A missing record counts as equal.
int CQXListBox::CompareItem(COMPAREITEMSTRUCT* cis) {
    auto* a = reinterpret_cast<const ListData*>(cis->itemData1);
    auto* b = reinterpret_cast<const ListData*>(cis->itemData2);
    if (!a || !b) return 0;
    return a->m_nValue < b->m_nValue ? -1 : (a->m_nValue > b->m_nValue ? 1 : 0);
}

// Sets the row height directly, so that it is right even if MeasureItem was not reached with a
// window handle, in which case it leaves the height alone.
void CQXListBox::PreSubclassWindow() {
    ListBox::PreSubclassWindow();
    SetItemHeight(0, UINT(FontItemHeight(m_hWnd)));
}

// Paints in layers: background, swatch by row type, text, then the selection frame. The item data
// is matched against the owned records before it is read, since a row can outlast its record after
// FreeItemData.
void CQXListBox::DrawItem(DRAWITEMSTRUCT* dis) {
    if (!dis || m_arrItems.empty()) return;
    if (dis->itemData == 0 || dis->itemData == std::uintptr_t(-1)) return;
    const ListData* d = nullptr;
    for (const auto& p : m_arrItems)
        if (reinterpret_cast<std::uintptr_t>(p.get()) == dis->itemData) d = p.get();
    if (!d) return;
    DC* dc = dis->hDC;
    SettingsListServices* s = g_services;
    // The item shows on the list's own background, selected or not: the selection is a frame.
    dc->FillSolidRect(dis->rcItem,
                      GetDlgCtrlID() == kMenuPageListId && s ? s->GetListBackground() : kWhite);
    dc->SetBkMode(TRANSPARENT);
    const HGDIOBJ oldFont = dc->SelectObject(HGDIOBJ(GetFont()));

    const int w = SwatchWidth(*d);
    Rect swatch(dis->rcItem.left, dis->rcItem.top, dis->rcItem.left + w, dis->rcItem.bottom);
    swatch.DeflateRect(1, 1);
    // For these types m_nValue is not a colour, so the swatch takes the display background. For
    // the other types m_nValue is itself the colour to fill with.
    const bool plainBrush = d->m_cType == LIST_FONT || d->m_cType == LIST_OPTION ||
                            d->m_cType == LIST_COMMAND || d->m_cType == LIST_PAGE_COMMAND;
    const COLORREF brush =
        plainBrush ? (s ? s->GetDisplayBackground() : kWhite) : COLORREF(d->m_nValue);

    std::string text = d->m_strText;
    if (d->m_cType == LIST_OPTION && d->m_cSubType == LIST_OPTION_CHECK) {
        // The check follows the current option word, with m_nValue as the mask. For a mask of 4, a
        // word of 6 gives 6 & 4 = 4 and the on image; a word of 2 gives 0 and the off image.
        const bool on = s && (std::uint32_t(d->m_nValue) & std::uint32_t(s->GetOptionWord())) != 0;
        if (EnsureCheckImages()) m_imgCheck.Draw(dc, on ? 1 : 0, swatch.TopLeft(), ILD_TRANSPARENT);
    } else if (d->m_cType == LIST_FONT || d->m_cType == LIST_OPTION) {
        dc->FillSolidRect(swatch, brush);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        Rect cap = swatch;
        dc->DrawText(d->m_cType == LIST_FONT ? "字体设置" : "设置", &cap,
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (d->m_cType == LIST_OPTION && s) {
            if (auto o = s->FindOption(d->m_nID)) text += ": " + o->valueText;
        }
    } else if (d->m_cType != LIST_COMMAND && d->m_cType != LIST_PAGE_COMMAND) {
        dc->FillSolidRect(swatch, brush);
        Rect edge = swatch;
        dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
        if (s) {
            // Only the low word of m_nID names the colour: 0x10005 looks up 5. Where the colour
            // also has a pen, a sample line is drawn across the middle. In a swatch 58 pixels wide
            // it runs from 58 / 5 = 11 to 232 / 5 = 46.
            if (auto c = s->FindColour(d->m_nID & 0xFFFF);
                c && c->penStyle >= 0 && c->penWidth > 0) {
                Pen pen(c->penStyle, c->penWidth, c->colour);
                const HGDIOBJ oldPen = dc->SelectObject(pen);
                const int y = (swatch.top + swatch.bottom) / 2;
                dc->MoveTo(swatch.left + swatch.Width() / 5, y);
                dc->LineTo(swatch.left + swatch.Width() * 4 / 5, y);
                dc->SelectObject(oldPen);
            }
        }
    }

    // A row without text keeps the whole item as its text area, so its selection frame goes round
    // the swatch too.
    Rect textArea = dis->rcItem;
    if (!text.empty()) {
        textArea.left = dis->rcItem.left + w;
        const bool command =
            d->m_cType == LIST_PAGE_COMMAND || (d->m_cType == LIST_COMMAND && d->m_nID != 0);
        dc->SetTextColor(command && s ? s->GetCommandTextColour() : kBlack);
        dc->SetBkMode(TRANSPARENT);
        Rect t = textArea;
        dc->DrawText(text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        dc->Draw3dRect(textArea, kSelectionFrame, kSelectionFrame);
    } else if (!selected && (dis->itemAction & ODA_SELECT)) {
        const bool listColour = d->m_cType == LIST_COMMAND || d->m_cType == LIST_PAGE_COMMAND;
        const COLORREF c = listColour && s ? s->GetListBackground() : kWhite;
        dc->Draw3dRect(textArea, c, c);
    }
    // The list's font must not stay selected in a device context that belongs to the caller.
    if (oldFont) dc->SelectObject(oldFont);
}

void CQXListBox::RedrawItem(int index) {
    Rect r;
    if (index >= 0 && GetItemRect(index, &r) != LB_ERR) InvalidateRect(&r, false);
}

void CQXListBox::PushSettings() {
    if (g_services && g_services->GetActiveFrame()) g_services->ApplySettingsToAllFrames();
}

// Changes the selected row's record even when the services do not know the colour id; the stored
// setting is changed only when they do.
void CQXListBox::SetCurItemColor(COLORREF colour) {
    int index = -1;
    ListData* d = SelectedRecord(&index);
    if (!d) return;
    d->m_nValue = int(colour);
    if (g_services && g_services->FindColour(d->m_nID & 0xFFFF))
        g_services->SetColour(d->m_nID & 0xFFFF, colour);
    RedrawItem(index);
    PushSettings();
}

// Runs after each selection change the list reports. The parent is told about the new row in any
// case, but the setting is edited only if the mouse is over the row's click area. Moving through
// the list with the keys therefore opens no dialog, unless the mouse happens to rest there.
void CQXListBox::OnSwatchAction() {
    Point cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    int index = -1;
    ListData* d = SelectedRecord(&index);
    if (!d) return;
    // The parent gets the record's address and this method reads the record again afterwards, so
    // the handler must not delete the row or free the records.
    if (Window* parent = GetParent()) parent->SendMessage(WM_LISTITEM_SELECTED, WPARAM(d), 0);
    Rect item;
    if (GetItemRect(index, &item) == LB_ERR) return;
    Rect click(item.left, item.top, item.left + ClickWidth(*d), item.bottom);
    if (!click.PtInRect(cursor)) return;
    SettingsListServices* s = g_services;
    const int id = d->m_nID & 0xFFFF;
    switch (d->m_cType) {
        case LIST_PAGE_COMMAND:
            if (s && s->GetActiveFrame()) s->RunPageCommand(kPageCommandFromList, 0);
            return;
        case LIST_COMMAND:
        case LIST_COLOUR_BOX:
            return;
        case LIST_OPTION: {
            if (d->m_cSubType == LIST_OPTION_CHECK) {
                if (s) {
                    if (auto o = s->FindOption(d->m_nID)) {
                        // With a mask of 4, a word of 6 becomes 2 and m_nValue 0; the next click
                        // gives 2 | 4 = 6 and m_nValue 4. Both must change together, because
                        // DrawItem combines them. The mask is widened before it is inverted, as a
                        // narrower unsigned inverse would also clear the upper half of the word.
                        const std::uint64_t word = s->GetOptionWord();
                        if (word & o->mask) {
                            s->SetOptionWord(word & ~std::uint64_t(o->mask));
                            d->m_nValue = 0;
                        } else {
                            s->SetOptionWord(word | o->mask);
                            d->m_nValue = int(o->mask);
                        }
                    }
                }
                RedrawItem(index);  // settings are pushed later, by the page
            } else if (d->m_cSubType == LIST_OPTION_PAGE) {
                if (s && s->FindOption(d->m_nID)) {
                    s->EditSystemParameter(d->m_nID);
                    RedrawItem(index);
                    PushSettings();
                }
            } else {
                RedrawItem(index);
            }
            return;
        }
        // The dialog starts from the stored font, and cancelling it changes nothing. The row's
        // text is rebuilt only if ReplaceFont accepts the choice. A font named Title in Arial with
        // height -12 reads " Title ( Arial,-12. ) ".
        case LIST_FONT: {
            if (!s) return;
            auto f = s->FindFont(id);
            if (!f) return;
            FontDialog dlg(&f->font, CF_SCREENFONTS | CF_EFFECTS, this);
            if (dlg.DoModal() != IDOK) return;
            LOGFONT lf;
            dlg.GetCurrentFont(&lf);
            if (s->ReplaceFont(id, lf)) {
                char buf[300];
                // A long name is cut to fit the buffer, not written past its end.
                std::snprintf(buf, sizeof buf, " %s ( %s,%i. ) ", f->name.c_str(), lf.lfFaceName,
                              int(lf.lfHeight));
                d->m_strText = buf;
            }
            RedrawItem(index);
            PushSettings();
            return;
        }
        default: {
            // An earlier palette is closed before a new one opens, so the list has at most one.
            // This one does not wait for an answer: the choice comes later as a WM_PALETTE
            // message, handled in OnPalette.
            m_pPalette.reset();
            if (!s) return;
            auto c = s->FindColour(id);
            if (!c) return;
            // The same one-pixel inset as in DrawItem, so that the palette lines up with the
            // swatch as drawn. Create gets the rectangle in screen coordinates.
            Rect anchor(item.left + 1, item.top + 1, item.left + SwatchWidth(*d) - 1,
                        item.bottom - 1);
            ClientToScreen(&anchor);
            m_pPalette = std::make_unique<CFOPopupColorPaletteWnd>();
            if (!m_pPalette->Create(
                    WS_POPUP | WS_VISIBLE | CFOPopupColorPaletteWnd::kPlaceUnderAnchor, anchor,
                    this, c->colour, 300, 200)) {
                m_pPalette.reset();
                return;
            }
            // Line styles are offered only for colours that have a pen; a negative penStyle means
            // there is none.
            m_pPalette->GetControl()->SetLineStyleEnabled(c->penStyle >= 0, true);
            RedrawItem(index);
            return;
        }
    }
}

// The row is looked up afresh, because the palette stays open while the list goes on working and
// the selection may have changed or gone. The answer applies to whichever colour row is selected
// now, and is dropped for other row types.
void CQXListBox::OnPalette(UINT message, COLORREF colour) {
    int index = -1;
    ListData* d = SelectedRecord(&index);
    if (!d || d->m_cType != LIST_COLOUR || !g_services) return;
    SettingsListServices* s = g_services;
    const int id = d->m_nID & 0xFFFF;
    switch (message) {
        case WM_PALETTE_PICK:
            d->m_nValue = int(colour);
            s->SetColour(id, colour);
            RedrawItem(index);
            PushSettings();
            break;
        case WM_PALETTE_MORECOLORS: {
            auto c = s->FindColour(id);
            if (!c) return;
            ColorDialog dlg(c->colour, CC_FULLOPEN | CC_RGBINIT, this);
            // Leaving here on cancel keeps the record, the stored colour and the frames as they
            // were.
            if (dlg.DoModal() != IDOK) return;
            d->m_nValue = int(dlg.GetColor());
            s->SetColour(id, dlg.GetColor());
            RedrawItem(index);
            PushSettings();
            break;
        }
        case WM_PALETTE_LINESTYLE:
            if (s->EditLineStyle(id)) {
                RedrawItem(index);
                PushSettings();
            }
            break;
        default:
            break;
    }
}

// In an ordinary list a double click is turned into the Enter key, so both take the same path
// through WindowProc and OnKeyDown. In a popup list the row's text is sent to the active frame
// instead.
void CQXListBox::OnChooseItem() {
    if (!IsPopupList()) {
        SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        return;
    }
    const int sel = GetCurSel();
    if (sel < 0 || !g_services) return;
    if (const HWND frame = g_services->GetActiveFrame()) {
        const std::string text = GetText(sel);
        // The pointer leads to a local string. SendMessage returns only after the frame has
        // handled it, so the text is valid for the call but not later; posting the message would
        // leave it dangling.
        ui::SendMessage(frame, CompileDragDataMessage(), kDragDataText, PackPtr(text.c_str()));
    }
}

// Returns true when the key is used up and false when the list box should handle it. Rows that are
// not commands leave their keys to the list, apart from Enter and Escape in a popup list.
bool CQXListBox::OnKeyDown(UINT vk) {
    int index = -1;
    ListData* d = SelectedRecord(&index);
    if (IsPopupList()) {
        if (vk == VK_RETURN) {
            OnChooseItem();
            return true;
        }
        if (vk == VK_ESCAPE) return true;
    }
    if (!d) return false;
    if (d->m_cType != LIST_COMMAND && d->m_cType != LIST_PAGE_COMMAND) return false;
    // The arrow keys must reach the list box, or the user could not move off a command row.
    if (vk == VK_UP || vk == VK_DOWN) return false;
    SettingsListServices* s = g_services;
    if (vk == VK_RETURN) {
        if (d->m_cType == LIST_PAGE_COMMAND) {
            if (s && s->GetActiveFrame()) s->RunPageCommand(kPageCommandFromList, 0);
        } else if (d->m_nID != 0) {
            if (Window* parent = GetParent())
                parent->SendMessage(TavCommDataMessage(), WPARAM(this), LPARAM(d->m_nID));
        }
        return true;
    }
    // Other keys go on to the page: its active cut page becomes the active view.
    if (s && s->GetActiveFrame()) {
        // The constant is made a signed 32-bit number first, -65536, so that it keeps its sign
        // when widened to a 64-bit LPARAM.
        if (const HWND page = s->ActivateCutPage())
            ui::SendMessage(page, WM_KEYDOWN, vk, LPARAM(std::intptr_t(std::int32_t(0xFFFF0000))));
    }
    return true;
}

// On success the object owns itself: it must have been made with new, and it is ended by
// destroying its window, after which PostNcDestroy clears *ppSelf and deletes it. The caller's
// pointer variable must therefore live at least as long as the list.
bool CQXListBox::CreatePopupList(CQXListBox** ppSelf, std::uint32_t style, const Rect& rect,
                                 Window* owner) {
    m_ppSelf = ppSelf;
    if (!CreateEx(WS_EX_TOPMOST, WC_LISTBOX, "", style | WS_CHILD, rect, owner, 0)) {
        m_ppSelf = nullptr;
        return false;
    }
    SetOwner(owner);
    const int stop = 30;
    SetTabStops(1, &stop);
    // The window is created as a child and only then made a popup without a parent, so that it can
    // reach beyond its owner's client area. The owner set above still ties it to that window.
    ModifyStyle(WS_CHILD, WS_POPUP);
    SetParent(nullptr);
    // A window without a parent is placed on the screen: the rectangle is in its coordinates.
    ui::SetWindowPos(m_hWnd, 0, rect.left, rect.top, rect.Width(), rect.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

// Only a list made by CreatePopupList has m_ppSelf and deletes itself; other lists are left to
// whoever holds them. The caller's pointer is cleared first, and nothing may touch the object
// after the delete.
void CQXListBox::PostNcDestroy() {
    if (!m_ppSelf) return;
    *m_ppSelf = nullptr;
    delete this;
}

// Handles the list's own notifications, sent back to it by the parent. Returning true marks them
// as handled, so the base class is not asked.
bool CQXListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (HIWORD(wParam) == LBN_SELCHANGE) {
            OnSwatchAction();
            return true;
        }
        if (HIWORD(wParam) == LBN_DBLCLK) {
            OnChooseItem();
            return true;
        }
    }
    return ListBox::OnChildNotify(message, wParam, lParam, pResult);
}

// The three WM_LISTITEM messages grouped first carry a colour in wParam here. OnSwatchAction sends
// WM_LISTITEM_SELECTED to the parent with a record's address in the same place, so the two
// directions must not be mixed up.
LRESULT CQXListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LISTITEM_SELECTED:
        case WM_LISTITEM_SETCOLOR:
        case WM_LISTITEM_SETCOLOR2:
            SetCurItemColor(COLORREF(wParam));
            return 1;
        case WM_LISTITEM_FREEDATA:
            FreeItemData();
            return 0;
        case WM_PALETTE_PICK:
        case WM_PALETTE_MORECOLORS:
        case WM_PALETTE_LINESTYLE:
            OnPalette(message, COLORREF(wParam));
            return 0;
        case WM_PALETTE_CANCEL:
            return 0;
        case WM_KEYDOWN:
            if (GetCurSel() >= 0 && OnKeyDown(UINT(wParam))) return 0;
            break;
        case WM_KILLFOCUS: {
            // The base class runs first, because DestroyWindow can delete this object through
            // PostNcDestroy. After that only the local result is used.
            const LRESULT r = ListBox::WindowProc(message, wParam, lParam);
            if (IsPopupList()) DestroyWindow();
            return r;
        }
        case WM_LBUTTONDOWN: {
            const LRESULT r = ListBox::WindowProc(message, wParam, lParam);
            if (m_hWnd && !IsPopupList()) {
                if (Window* parent = GetParent())
                    parent->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, lParam);
            }
            return r;
        }
        // An empty menu page list has no rows to draw, so its background is filled here. The
        // PaintDC also marks the area as painted; without it Windows would keep sending WM_PAINT.
        case WM_PAINT:
            if (GetDlgCtrlID() == kMenuPageListId && g_services && m_arrItems.empty()) {
                PaintDC dc(m_hWnd);
                Rect c;
                GetClientRect(&c);
                dc.FillSolidRect(c, g_services->GetListBackground());
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            if (GetDlgCtrlID() == kMenuPageListId && g_services) {
                Rect c;
                GetClientRect(&c);
                // In this library wParam carries a packed DC pointer. The 1 returned below says
                // that the background has been erased.
                UnpackPtr<DC>(wParam)->FillSolidRect(c, g_services->GetListBackground());
                return 1;
            }
            break;
        default:
            break;
    }
    return ListBox::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// CQXDragListBox

DragListParent* CQXDragListBox::Parent() const {
    // Gives null when the parent does not implement DragListParent, so each caller tests the
    // result.
    return dynamic_cast<DragListParent*>(GetParent());
}

void CQXDragListBox::MeasureItem(MEASUREITEMSTRUCT* mis) {
    if (mis && m_hWnd) mis->itemHeight = UINT(FontItemHeight(m_hWnd));
}

// Unlike CQXListBox, this reads the item data without looking it up. Every row must hold the
// address of a DragListRecord that lives as long as the row, or else 0 or -1, which are skipped.
void CQXDragListBox::DrawItem(DRAWITEMSTRUCT* dis) {
    if (!dis || dis->itemData == 0 || dis->itemData == std::uintptr_t(-1)) return;
    auto* rec = reinterpret_cast<const DragListRecord*>(dis->itemData);
    DC* dc = dis->hDC;
    dc->FillSolidRect(dis->rcItem, kWhite);
    const HGDIOBJ oldFont = dc->SelectObject(HGDIOBJ(GetFont()));
    int indent = 0;
    if (m_nMode == kCommonIndicators) {
        indent = 18;
        if (SettingsListServices* s = GetSettingsListServices()) {
            if (const ImageList* icons = s->GetSettingIcons())
                icons->Draw(dc, 12, dis->rcItem.TopLeft(), ILD_NORMAL);
        }
    }
    Rect t = dis->rcItem;
    t.left += indent + 2;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(kBlack);
    dc->DrawText(rec->text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    Rect area = dis->rcItem;
    area.left += indent;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    if (selected && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        dc->Draw3dRect(area, kSelectionFrame, kSelectionFrame);
    else if (!selected && (dis->itemAction & ODA_SELECT))
        dc->Draw3dRect(area, kWhite, kWhite);
    if (oldFont) dc->SelectObject(oldFont);
}

// Returns the row under a point in client coordinates, or -1 if there is none. With autoScroll, a
// point above or below the list also scrolls it by one row per call, so a drag held outside moves
// on with each mouse message. The result is still -1 then.
int CQXDragListBox::ItemFromPt(Point point, bool autoScroll) const {
    Rect c;
    GetClientRect(&c);
    if (!c.PtInRect(point)) {
        if (autoScroll && GetCount() > 0) {
            auto* self = const_cast<CQXDragListBox*>(this);
            const int top = GetTopIndex();
            if (point.y < c.top && top > 0) self->SetTopIndex(top - 1);
            if (point.y >= c.bottom) self->SetTopIndex(top + 1);
        }
        return -1;
    }
    bool outside = false;
    const UINT i = ItemFromPoint(point, &outside);
    return outside ? -1 : int(i);
}

// Shows the insert mark above row index; -1 takes it away. A call with the same index does
// nothing, which spares the flicker of inverting the line twice.
void CQXDragListBox::DrawInsert(int index) {
    if (index == m_nInsertMark) return;
    auto line = [&](int at) {
        if (at < 0) return;
        Rect r;
        if (GetItemRect(std::min(at, GetCount() - 1), &r) == LB_ERR) return;
        const int y = at < GetCount() ? r.top : r.bottom;
        ClientDC dc(m_hWnd);
        // The line is two pixels high and straddles the edge between rows: for a row top of 40 it
        // covers 39 and 40. At the first row it is held at 0 to stay visible.
        dc.PatBlt(r.left, std::max(0, y - 1), r.Width(), 2, DSTINVERT);
    };
    line(m_nInsertMark);  // inverting again takes the old mark away
    m_nInsertMark = index;
    line(m_nInsertMark);
}

// Moves the row to stand before the one under the mouse. Dropping it on itself or on the next row
// would leave the order as it is, so both end early, as does a drop outside the rows.
void CQXDragListBox::Dropped(int source, Point point) {
    DrawInsert(-1);
    int target = ItemFromPt(point, true);
    if (source == -1 || target == -1) return;
    if (target == source || target == source + 1) return;
    const std::uintptr_t data = GetItemData(source);
    const std::string text = GetText(source);
    DeleteString(UINT(source));
    // Deleting the row moves all later ones up by one. With A B C D E, dragging B (1) onto E (4)
    // makes the target 3 and gives A C D B E. Dragging upwards needs no correction.
    if (source < target) --target;
    const int at = InsertString(target, text.c_str());
    // The new row starts without the old one's data. The record's address is carried over, since
    // DrawItem reads the text from the record.
    SetItemData(at, data);
    SetCurSel(at);
}

LRESULT CQXDragListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const Point pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
        case WM_LBUTTONDOWN: {
            // This must come before the base class handles the press, because that moves the
            // selection while the parent may still hold edits for the old row.
            if (m_nMode == kColumnFormat) {
                const int item = ItemFromPt(pt, false);
                if (item != GetCurSel()) {
                    if (DragListParent* p = Parent()) p->StoreEditedItem(-1);
                }
            }
            const LRESULT r = ListBox::WindowProc(message, wParam, lParam);
            // A press on an item may start a drag of it.
            m_nDragSource = ItemFromPt(pt, false);
            m_ptDown = pt;
            m_bDragging = false;
            if (m_nDragSource >= 0) SetCapture();
            return r;
        }
        case WM_MOUSEMOVE:
            if (m_nDragSource >= 0 && GetCapture() == this) {
                // A drag begins only after more than two pixels in either direction, so a slightly
                // shaky click stays a click. Once begun, it lasts even if the mouse comes back.
                if (!m_bDragging &&
                    (std::abs(pt.y - m_ptDown.y) > 2 || std::abs(pt.x - m_ptDown.x) > 2))
                    m_bDragging = true;
                if (m_bDragging) DrawInsert(ItemFromPt(pt, true));
                return 0;
            }
            break;
        case WM_LBUTTONUP:
            if (m_nDragSource >= 0 && GetCapture() == this) {
                const int source = m_nDragSource;
                const bool dragged = m_bDragging;
                // The state is copied and cleared before ReleaseCapture, which sends
                // WM_CAPTURECHANGED at once. That handler would otherwise take the normal end of a
                // drag for a lost one.
                m_nDragSource = -1;
                m_bDragging = false;
                ReleaseCapture();
                if (dragged) {
                    Dropped(source, pt);
                    return 0;
                }
            }
            // A press without a drag goes on to the list box, which finishes it as an ordinary
            // click.
            break;
        case WM_CAPTURECHANGED:
            if (m_bDragging && HWND(lParam) != m_hWnd) {  // another window took the mouse
                DrawInsert(-1);
                m_bDragging = false;
                m_nDragSource = -1;
            }
            break;
        case WM_LBUTTONDBLCLK: {
            const LRESULT r = ListBox::WindowProc(message, wParam, lParam);
            if (m_nMode == kColumnGroups || m_nMode == kCommonIndicators) {
                if (DragListParent* p = Parent()) p->MoveField(this, std::string());
            }
            return r;
        }
        default:
            break;
    }
    return ListBox::WindowProc(message, wParam, lParam);
}
