/*
 * Lets the user edit one grid cell in a small edit control laid over it. Start builds the control
 * on the heap and shows it with the cell's text; the key or click that opened it decides what is
 * selected and how arrow keys behave. An ending key goes through EndWith, which stores the key and
 * gives the focus back to the parent; the focus loss then runs EndEdit, which sends the text as
 * WM_NOTIFY and posts WM_CLOSE. PostNcDestroy finally deletes the object.
 */
#include "common/ui/in_place_edit.h"

#include "ui/dc.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/loop.h"
#include "ui/message_queue.h"

using namespace ui;

namespace {

const int* SharedMask() {
    // Static, so the address handed out in the notification stays valid after EndEdit returns.
    static const int cell = kEndCellEditMask;
    return &cell;
}

bool IsNavigationKey(UINT vk) {
    switch (vk) {
        case VK_PRIOR:
        case VK_NEXT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            return true;
        default:
            return false;
    }
}

}  // namespace

CInPlaceEdit::CInPlaceEdit(int row, int column, const std::string& initialText, UINT firstChar)
    : m_nRow(row),
      m_nColumn(column),
      m_strInitText(initialText),
      m_bExitOnArrows(firstChar != VK_LBUTTON) {}

CInPlaceEdit* CInPlaceEdit::Start(Window* grid, const Rect& cell, std::uint32_t style, UINT nID,
                                  int row, int column, const std::string& initialText,
                                  UINT firstChar) {
    auto* edit = new CInPlaceEdit(row, column, initialText, firstChar);
    if (!edit->CreateOver(grid, cell, style, nID, firstChar)) {
        delete edit;
        return nullptr;
    }
    return edit;
}

bool CInPlaceEdit::CreateOver(Window* grid, const Rect& cell, std::uint32_t style, UINT nID,
                              UINT firstChar) {
    if (!grid || !Create(style | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell, grid, nID))
        return false;
    SetFont(grid->GetFont());
    SetWindowText(m_strInitText);
    SetFocus();
    const int len = int(m_strInitText.size());
    switch (firstChar) {
        case VK_LBUTTON:
        case VK_RETURN:
            SetSel(len, -1);
            break;
        case VK_BACK:
            SetSel(len, -1);
            SendMessage(WM_CHAR, VK_BACK, 0);
            break;
        default:
            // With the whole text selected, the character sent below overwrites it: over "12", an
            // 'A' (65, above VK_DOWN's 40) leaves "A".
            SetSel(0, -1);
            // A typed key replaces the text; navigation keys only select it.
            if (firstChar < VK_SPACE || firstChar > VK_DOWN) SendMessage(WM_CHAR, firstChar, 0);
            break;
    }
    return true;
}

void CInPlaceEdit::EndWith(UINT key) {
    // Stored before the focus moves, because SetFocus brings WM_KILLFOCUS and EndEdit before it
    // returns, and EndEdit reports this key in lParam.
    m_nLastChar = int(key);
    if (Window* parent = GetParent()) parent->SetFocus();  // the focus loss ends the edit
}

void CInPlaceEdit::EndEdit() {
    if (m_bEnded) return;  // one notification per edit
    // Set before sending, so a second focus loss while the receiver handles the notification stops
    // at the check above.
    m_bEnded = true;
    InPlaceEditResult r;
    r.hdr.hwndFrom = m_hWnd;
    r.hdr.idFrom = UINT(GetDlgCtrlID());
    r.hdr.code = kEndCellEdit;
    r.row = m_nRow;
    r.column = m_nColumn;
    r.mask = SharedMask();
    r.text = GetWindowText();
    r.lParam = m_nLastChar;
    Window* to = GetOwner() ? GetOwner() : GetParent();
    if (to) to->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), LPARAM(reinterpret_cast<std::intptr_t>(&r)));
    // Posted rather than sent: the window is still inside its WM_KILLFOCUS handling here.
    if (m_hWnd) PostMessage(WM_CLOSE);
}

void CInPlaceEdit::GrowToText() {
    Window* parent = GetParent();
    if (!parent) return;
    int width = 0;
    {
        ClientDC dc(m_hWnd);
        const HGDIOBJ old = dc.SelectObject(HGDIOBJ(GetFont()));
        width = dc.GetTextExtent(GetWindowText()).cx + 5;
        if (old) dc.SelectObject(old);
    }
    Rect r;
    GetWindowRect(&r);
    parent->ScreenToClient(&r);
    // The edit grows but does not shrink. For text 80 pixels wide, width is 85; an edit 60 wide
    // starting at 100 is stretched to 185, or to the parent's right edge if that comes first.
    if (r.Width() >= width) return;
    Rect pc;
    parent->GetClientRect(&pc);
    r.right = std::min(r.left + width, pc.right);
    MoveWindow(r, true);
}

bool CInPlaceEdit::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
        // Keys are the editor's: no dialog navigation or accelerator sees them.
        TranslateMessage(pMsg);
        DispatchMessage(pMsg);
        return true;
    }
    if (pMsg->message == WM_SYSCHAR) return true;
    return CTavEdit::PreTranslateMessage(pMsg);
}

LRESULT CInPlaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN: {
            const UINT vk = UINT(wParam);
            // An edit opened by mouse keeps plain arrows for the caret and needs Ctrl to leave; a
            // negative key state means the key is down.
            if (IsNavigationKey(vk) && (m_bExitOnArrows || GetKeyState(VK_CONTROL) < 0)) {
                EndWith(vk);
                return 0;
            }
            if (vk == VK_ESCAPE) {
                // The old text goes back first, since EndEdit reads the window text for the
                // notification.
                SetWindowText(m_strInitText);
                EndWith(vk);
                return 0;
            }
            break;
        }
        case WM_KEYUP: {
            const UINT vk = UINT(wParam);
            if (vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) {
                EndWith(vk);
                return 0;
            }
            break;
        }
        case WM_CHAR: {
            const LRESULT r = CTavEdit::WindowProc(message, wParam, lParam);
            GrowToText();
            return r;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTALLKEYS;
        case WM_KILLFOCUS: {
            const LRESULT r = CTavEdit::WindowProc(message, wParam, lParam);
            EndEdit();
            return r;
        }
        default:
            break;
    }
    return CTavEdit::WindowProc(message, wParam, lParam);
}

void CInPlaceEdit::PostNcDestroy() {
    CTavEdit::PostNcDestroy();
    delete this;
}
