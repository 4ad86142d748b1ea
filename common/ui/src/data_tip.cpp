/*
 * Shows a small pop-up tip with a title band, a lock and a close button, and an edit that holds
 * the text. ShowDataTip completes the request, ShowTip stores it and SetText measures it; after a
 * delay OnTimer calls PositionAndShow, which places the window and makes it the active tip. From
 * then on FilterInput watches the user's messages and calls Hide. A request with kTipShowLocked
 * skips the delay. What the tips share, such as the active tip, the colours and the edit's brush,
 * sits in one static TipService.
 */
#include "common/ui/data_tip.h"

#include <ui/dc.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/loop.h>
#include <ui/message_queue.h>
#include <ui/system.h>

#include <algorithm>

#include "common/gdi_helpers.h"
#include "common/ui/context_help.h"
#include "common/ui/image_button.h"

// Milliseconds between a request and an unanchored tip; ShowTip reads it for each request and
// raises anything below 1 to 1.
int TipShowDelay = 800;
// Text with more lines gets a scroll bar in SetText, and the tip's height stops growing at this
// count.
int TipMaxLines = 8;

namespace {

constexpr const char* kTipClass = "CQXDataTip";
constexpr int kTitleBand = 15;  // the title's band at the top of the tip
constexpr int kButtonSize = 14;
constexpr int kDefaultOffset = 14;
constexpr int kMinTextWidth = 130;
constexpr ui::UINT kAnchoredDelayMs = 250;
constexpr unsigned kHorizontalPlacement = kTipRightOf | kTipLeftOf | kTipCentredH;
constexpr unsigned kVerticalPlacement = kTipBelow | kTipAbove | kTipCentredV;

// The module's tip service.
struct TipService {
    CQXDataTip* tip = nullptr;  // the module's own tip
    // The tip now on screen: set at the end of PositionAndShow, cleared by Hide, OnDestroy and the
    // destructor. FilterInput does nothing while it is null.
    CQXDataTip* active = nullptr;
    // Counts live CQXDataTip objects: the first one installs FilterInput, the last one to go
    // removes it.
    int instances = 0;
    int filterId = 0;
    // Borrowed from the callers of SetStyle and null until then, so the colours pointed at must
    // outlive the tips that paint with them.
    const ui::COLORREF* colours[4] = {};  // text bk, text, title bk, title text
    ui::COLORREF defaults[4] = {};
    int flipX = 10;  // 10 when the last unanchored placement was flipped
    int flipY = 10;
    int charWidth = 16;
    int lineHeight = 16;
    // OnCtlColorEdit returns its handle and the edit paints with it after the handler has ended,
    // so the brush must live longer than the call.
    ui::Brush editBrush;
};

TipService& Service() {
    static TipService s = [] {
        TipService t;
        t.defaults[0] = t.defaults[2] = ui::GetSysColor(ui::COLOR_INFOBK);
        t.defaults[1] = t.defaults[3] = ui::GetSysColor(ui::COLOR_INFOTEXT);
        return t;
    }();
    return s;
}

// Hands out an address instead of a value, so when the owner of a colour changes it, the next
// paint picks up the new one.
const ui::COLORREF* Colour(int index) {
    TipService& s = Service();
    return s.colours[index] ? s.colours[index] : &s.defaults[index];
}

bool IsKeyMessage(ui::UINT m) { return m == ui::WM_KEYDOWN || m == ui::WM_SYSKEYDOWN; }

// The user's input hides an unlocked tip: any key but F1 and Shift, a move out of the tip's
// reach, a press or release outside it.
bool FilterInput(ui::MSG* msg) {
    TipService& s = Service();
    CQXDataTip* tip = s.active;
    // The result is false on each path; the filter works only through its calls to Hide.
    if (!tip || !tip->m_hWnd || !tip->IsWindow()) return false;
    // Keys are tested before the lock, so a key other than F1 or Shift hides a locked tip as well,
    // and Hide then takes the lock off.
    if (IsKeyMessage(msg->message)) {
        if (msg->wParam != ui::VK_F1 && msg->wParam != ui::VK_SHIFT) tip->Hide();
        return false;
    }
    if (tip->IsLocked() || (tip->m_dwFlags & kTipShowLocked)) return false;
    ui::Rect window;
    tip->GetWindowRect(&window);
    switch (msg->message) {
        case ui::WM_MOUSEMOVE:
        case ui::WM_NCMOUSEMOVE: {
            ui::Rect reach = window;
            // An anchored tip gets 20 extra pixels on the side that faces its anchor point, so the
            // pointer can cross the gap without losing the tip. A vertically centred one gets no
            // extra strip.
            if (tip->IsAnchored()) {
                if (tip->m_dwFlags & kTipAbove)
                    reach.bottom += 20;
                else if (!(tip->m_dwFlags & kTipCentredV))
                    reach.top -= 20;
            } else {
                // An unflipped tip starts 10 pixels right of and 12 below the pointer. With the
                // pointer at (100,100) the window begins at (110,112) and the reach at (95,97), so
                // the pointer may drift 5 pixels left and 3 up. A flipped tip has the pointer
                // towards its right or bottom, where flipX and flipY add 10.
                reach.left -= 15;
                reach.top -= 15;
                reach.right += s.flipX;
                reach.bottom += s.flipY;
            }
            if (!reach.PtInRect(msg->pt)) tip->Hide();
            break;
        }
        case ui::WM_LBUTTONDOWN:
        case ui::WM_LBUTTONUP:
        case ui::WM_RBUTTONDOWN:
        case ui::WM_RBUTTONUP:
        case ui::WM_NCLBUTTONDOWN:
        case ui::WM_NCLBUTTONUP:
        case ui::WM_NCRBUTTONDOWN:
        case ui::WM_NCRBUTTONUP:
        case ui::WM_NCLBUTTONDBLCLK:
        case ui::WM_NCRBUTTONDBLCLK:
            if (!window.PtInRect(msg->pt)) tip->Hide();
            break;
        default:
            break;
    }
    return false;
}

bool RegisterTipClass() {
    // The static makes the registration run once per process; its outcome, a failure included, is
    // what later calls get.
    static const bool registered = [] {
        ui::WindowClass wc;
        wc.name = kTipClass;
        wc.style = ui::CS_DBLCLKS | ui::CS_SAVEBITS;
        wc.brushIndex = -1;
        wc.brushColor = ui::GetSysColor(ui::COLOR_INFOBK);
        wc.cursor = ui::LoadSystemCursor(ui::IDC_ARROW);
        return ui::RegisterClass(wc);
    }();
    return registered;
}

std::unique_ptr<ui::Font> MakeFont(int weight) {
    auto f = std::make_unique<ui::Font>();
    ui::LOGFONT lf;
    // A negative height asks for the character height rather than the height of the whole cell.
    lf.lfHeight = -12;
    lf.lfWeight = weight;
    ui::SetFaceName(&lf, "Arial");
    if (!f->CreateFontIndirect(lf)) return nullptr;
    return f;
}

// Rebuilds the font from its description, so the tip owns its copy and the caller may delete the
// original afterwards. A null result is legal for the font members; their users test for it.
std::unique_ptr<ui::Font> CopyFont(ui::HFONT font) {
    ui::LOGFONT lf;
    if (!ui::GetObject(font, &lf)) return nullptr;
    auto f = std::make_unique<ui::Font>();
    if (!f->CreateFontIndirect(lf)) return nullptr;
    return f;
}

ui::LPARAM ScreenLParam(ui::Window* wnd, ui::Point client) {
    // Non-client mouse messages carry screen coordinates. The 16-bit casts keep negative ones
    // intact, as on a monitor left of the main one: -5 is packed as 0xFFFB and reads back as -5.
    wnd->ClientToScreen(&client);
    return ui::MAKELPARAM(std::uint16_t(client.x), std::uint16_t(client.y));
}

}  // namespace

// ---- CTipEdit --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTipEdit, ui::Edit)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

void CTipEdit::OnLButtonDown(ui::UINT, ui::Point pt) {
    // The press is passed to the tip as one on a caption, so dragging the text moves the whole
    // tip. The base handler is not called, which keeps the edit from setting a caret or starting a
    // selection.
    if (ui::Window* tip = GetParent())
        tip->PostMessage(ui::WM_NCLBUTTONDOWN, ui::HTCAPTION, ScreenLParam(this, pt));
}

// Left empty on purpose of the same dragging: the edit must not extend a selection while the
// pointer moves.
void CTipEdit::OnMouseMove(ui::UINT, ui::Point) {}

// Shows an arrow in place of the edit's text cursor; the true result tells the system that the
// cursor is settled.
bool CTipEdit::OnSetCursor(ui::Window*, int, ui::UINT) {
    ui::SetCursor(ui::LoadSystemCursor(ui::IDC_ARROW));
    return true;
}

// ---- CQXDataTip ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQXDataTip, ui::Window)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_nOpenDataTipMessage, OnOpenDataTip)
ON_MESSAGE(ui::WM_CTLCOLOREDIT, OnCtlColorEdit)
ON_MESSAGE(ui::WM_CTLCOLORSTATIC, OnCtlColorEdit)
ON_COMMAND_RANGE(4096, 4352, OnButtonCommand)
END_MESSAGE_MAP()

CQXDataTip::CQXDataTip()
    : m_nOffsetX(kDefaultOffset),
      m_nOffsetY(kDefaultOffset),
      m_pTitleFont(MakeFont(ui::FW_BOLD)),
      m_pTextFont(MakeFont(ui::FW_NORMAL)) {
    GetOpenDataTipMessage();
    TipService& s = Service();
    if (s.instances++ == 0) s.filterId = ui::AddInputFilter(FilterInput);
}

// The window goes first, while this object is still a complete CQXDataTip, because its destruction
// runs OnDestroy and PostNcDestroy. The shared pointers are cleared next so that neither
// FilterInput nor GetDataTip can reach a deleted tip.
CQXDataTip::~CQXDataTip() {
    if (m_hWnd && IsWindow()) DestroyWindow();
    TipService& s = Service();
    if (s.active == this) s.active = nullptr;
    if (s.tip == this) s.tip = nullptr;
    if (--s.instances == 0) {
        ui::RemoveInputFilter(s.filterId);
        s.filterId = 0;
    }
}

// Does not delete the object, so a CQXDataTip can outlive its window; GetDataTip looks for that
// state and replaces such a tip.
void CQXDataTip::PostNcDestroy() {
    m_bCreated = false;
    m_buttons.clear();
}

// Builds the window hidden and with no height; SetText and Layout give it its real size. The
// parent argument is not used. A failed class or window makes the result false, whereas a failed
// edit is dropped and the rest of the code tests m_pEdit before using it.
bool CQXDataTip::Create(ui::Window*, unsigned flags) {
    m_dwFlags = flags;
    m_nWidth = kMinTextWidth;
    m_nHeight = 0;
    // Done before the edit exists, because the edit asks for this brush as soon as it paints.
    ResetSolidBrush(&Service().editBrush, *GetTextBkColor());
    if (!RegisterTipClass()) return false;
    if (!CreateEx(ui::WS_EX_TOOLWINDOW, kTipClass, "",
                  ui::WS_POPUP | ui::WS_CLIPSIBLINGS | ui::WS_BORDER, 0, 0, kMinTextWidth, 0, 0,
                  0))
        return false;
    m_bCreated = true;
    m_pEdit = std::make_unique<CTipEdit>();
    if (m_pEdit->Create(ui::WS_CHILD | ui::WS_VISIBLE | ui::WS_VSCROLL | ui::ES_MULTILINE |
                            ui::ES_AUTOVSCROLL | ui::ES_WANTRETURN,
                        ui::Rect(0, kTitleBand, kMinTextWidth, kTitleBand), this, kTipEditId)) {
        if (m_pTextFont) m_pEdit->SetFont(m_pTextFont->GetSafeHandle(), false);
    } else {
        m_pEdit.reset();
    }
    CreateButton(kTipLockButtonId);
    CreateButton(kTipCloseButtonId);
    return true;
}

// Returns the existing button if there is one, so a repeated call makes no duplicate. Ids other
// than lock and close give null, as does a button that can't be created.
CTavButton* CQXDataTip::CreateButton(ui::UINT id) {
    auto it = m_buttons.find(id);
    if (it != m_buttons.end()) return it->second.get();
    if (id != kTipLockButtonId && id != kTipCloseButtonId) return nullptr;
    ui::Rect client;
    GetClientRect(&client);
    const ui::Rect r = id == kTipLockButtonId
                           ? ui::Rect(0, 0, kButtonSize, kButtonSize)
                           : ui::Rect(client.right - kButtonSize, 0, client.right, kButtonSize);
    auto button = std::make_unique<CTavButton>();
    button->m_nFrameStyle = CTavButton::kFrameFlat;
    // The button is given the address of the colour, which is why SetStyle must pass a new address
    // when the title colour is replaced.
    button->SetBkColorPtr(GetTitleBkColor());
    if (!button->Create("", ui::WS_CHILD | ui::WS_VISIBLE, r, this, id)) return nullptr;
    button->SetBitmaps(id == kTipLockButtonId ? kBmpTipUnlocked : kBmpTipClose);
    button->ShowWindow(ui::SW_SHOW);
    button->SetTooltipText(id == kTipLockButtonId ? "打开总是显示锁定" : "关闭提示");
    CTavButton* raw = button.get();
    m_buttons[id] = std::move(button);
    return raw;
}

void CQXDataTip::DestroyButtons() { m_buttons.clear(); }

// Changes the button's picture and tooltip alone; the caller has to set or clear kTipLocked in
// m_dwFlags itself.
void CQXDataTip::SetLockLook(bool locked) {
    auto it = m_buttons.find(kTipLockButtonId);
    if (it == m_buttons.end()) return;
    it->second->SetBitmaps(locked ? kBmpTipLocked : kBmpTipUnlocked);
    it->second->ShowWindow(ui::SW_SHOW);
    it->second->SetTooltipText(locked ? "取消总是显示锁定" : "打开总是显示锁定");
    it->second->Invalidate();
}

// Lock toggles kTipLocked, close removes it and hides the tip. An id whose button was never
// created is ignored, so without a lock button the tip can't become locked here.
void CQXDataTip::OnButton(ui::UINT id) {
    if (id == kTipLockButtonId && m_buttons.count(id)) {
        const bool lock = !IsLocked();
        m_dwFlags = lock ? (m_dwFlags | kTipLocked) : (m_dwFlags & ~unsigned(kTipLocked));
        SetLockLook(lock);
    } else if (id == kTipCloseButtonId && m_buttons.count(id)) {
        m_dwFlags &= ~unsigned(kTipLocked);
        SetLockLook(false);
        Hide();
    }
}

void CQXDataTip::OnButtonCommand(ui::UINT id) { OnButton(id); }

const ui::COLORREF* CQXDataTip::GetTextBkColor() const { return Colour(0); }
const ui::COLORREF* CQXDataTip::GetTextColor() const { return Colour(1); }
const ui::COLORREF* CQXDataTip::GetTitleBkColor() const { return Colour(2); }
const ui::COLORREF* CQXDataTip::GetTitleTextColor() const { return Colour(3); }

// A null argument leaves that part of the style as it was. Fonts are copied, colours are kept as
// pointers.
void CQXDataTip::SetStyle(ui::HFONT textFont, ui::HFONT titleFont, const ui::COLORREF* textBk,
                          const ui::COLORREF* text, const ui::COLORREF* titleBk,
                          const ui::COLORREF* titleText) {
    TipService& s = Service();
    const ui::COLORREF* given[4] = {textBk, text, titleBk, titleText};
    for (int i = 0; i < 4; ++i)
        if (given[i]) s.colours[i] = given[i];
    if (titleFont) m_pTitleFont = CopyFont(titleFont);
    if (textFont) {
        m_pTextFont = CopyFont(textFont);
        if (m_pTextFont && m_hWnd) {
            SetFont(m_pTextFont->GetSafeHandle(), false);
            if (m_pEdit) {
                m_pEdit->SetFont(m_pTextFont->GetSafeHandle(), false);
                ui::ClientDC dc(m_pEdit->m_hWnd);
                // The old font is selected back before the DC goes, since a font must not be left
                // selected in a DC that is being released.
                const ui::HGDIOBJ old = dc.SelectObject(m_pTextFont->GetSafeHandle());
                const ui::Size a = dc.GetTextExtent("A");
                dc.SelectObject(old);
                s.charWidth = a.cx;
                s.lineHeight = a.cy;
            }
            ResetSolidBrush(&s.editBrush, *GetTextBkColor());
        }
    }
    for (auto& [id, button] : m_buttons) button->SetBkColorPtr(GetTitleBkColor());
}

// Finds the tip's width and height for the text. The edit itself serves as the measuring tool: it
// takes probe texts first, then the real text, and at the end its line count at the final width
// gives the height.
void CQXDataTip::SetText(const std::string& text) {
    TipService& s = Service();
    m_strText = text;
    // The longest piece between CRs measures the width.
    std::string line;
    std::size_t start = 0;
    // The test with <= gives empty text one pass. For "ab\\r\\ncdef" the pieces are "ab" and
    // "\\ncdef"; the second loses its line feed and "cdef" becomes the measuring line. Pieces are
    // compared by bytes, not by pixels.
    while (start <= text.size()) {
        const std::size_t cr = text.find('\r', start);
        const std::size_t end = cr == std::string::npos ? text.size() : cr;
        std::string piece = text.substr(start, end - start);
        if (!piece.empty() && piece[0] == '\n') piece.erase(0, 1);
        if (piece.size() > line.size()) line = piece;
        if (cr == std::string::npos) break;
        start = cr + 1;
    }
    // The edit's own inner margins (its text does not start at its edge on this platform).
    ui::Point margin;
    int editLineHeight = 0;
    int editLineWidth = 0;
    if (m_pEdit) {
        // The scroll bar of an earlier long text must go before measuring, as it narrows the edit
        // and would add line breaks.
        m_pEdit->ModifyStyle(ui::WS_VSCROLL, 0, ui::SWP_FRAMECHANGED);
        // The edit's own line spacing, from two probe lines.
        m_pEdit->SetWindowText("A\r\nA");
        // The second probe line starts at character 3, after A, CR and LF; the difference of the
        // two heights is the line spacing.
        editLineHeight = m_pEdit->PosFromChar(ui::UINT(m_pEdit->LineIndex(1))).y -
                         m_pEdit->PosFromChar(0).y;
        // The width the edit itself gives the measuring line, laid out unwrapped.
        m_pEdit->SetWindowPos(nullptr, 0, 0, ui::GetSystemMetrics(ui::SM_CXSCREEN), 40,
                              ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
        m_pEdit->SetWindowText(line);
        editLineWidth = m_pEdit->PosFromChar(ui::UINT(line.size())).x -
                        m_pEdit->PosFromChar(0).x;
        // The real text goes in after the probes, so the edit ends up showing it and the margin
        // and line count below belong to it.
        m_pEdit->SetWindowText(text);
        margin = m_pEdit->PosFromChar(0);
        margin.x = std::max(0, margin.x - 2);
        margin.y = std::max(0, margin.y);
    }
    if (m_pEdit && m_pTextFont) {
        ui::ClientDC dc(m_pEdit->m_hWnd);
        const ui::HGDIOBJ old = dc.SelectObject(m_pTextFont->GetSafeHandle());
        const ui::Size ext = dc.GetTextExtent(line.empty() ? std::string("A") : line);
        ui::TEXTMETRIC tm;
        const bool metrics = dc.GetTextMetrics(&tm);
        dc.SelectObject(old);
        s.charWidth = line.empty() ? s.charWidth : ext.cx;
        s.lineHeight = metrics ? std::max(ext.cy, tm.tmHeight + tm.tmExternalLeading) : ext.cy;
        s.lineHeight = std::max(s.lineHeight, editLineHeight);
        // Takes the wider of the two measurements. With 200 pixels of text and a margin of 3 the
        // width is 200 + 16 + 6 = 222.
        m_nWidth = (line.empty() ? 0 : std::max(ext.cx, editLineWidth)) + 16 + 2 * margin.x;
    }
    // The lower limit comes first, so half the screen has the last word. On a screen 1920 wide,
    // text beyond 960 wraps in the edit and adds lines.
    m_nWidth = std::max(m_nWidth, kMinTextWidth);
    m_nWidth = std::min(m_nWidth, ui::GetSystemMetrics(ui::SM_CXSCREEN) / 2);
    int lines = 1;
    // Layout widens an unlocked window by 8 and the border takes 2, hence + 6; a locked window
    // isn't widened, hence - 2. For a width of 130 the lines are counted at 136 or 128, and a
    // different width could wrap differently from what is shown.
    if (m_pEdit) {
        // Counted at the width the edit gets in the window (inside its border).
        const int editWidth = IsLocked() ? m_nWidth - 2 : m_nWidth + 6;
        m_pEdit->SetWindowPos(nullptr, 0, 0, editWidth, std::max(0, m_rcText.Height()),
                              ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
        lines = std::max(1, m_pEdit->GetLineCount());
        if (lines > TipMaxLines) {
            m_pEdit->ModifyStyle(0, ui::WS_VSCROLL, ui::SWP_FRAMECHANGED);
            lines = TipMaxLines;
        }
    }
    // Three lines of 16 pixels with a margin of 1 give 48 + 15 + 2 = 65.
    m_nHeight = s.lineHeight * lines + kTitleBand + 2 * margin.y;
    // An anchored tip is laid out later by PositionAndShow, once its side and offsets are known.
    if (!IsAnchored()) Layout(ui::Point(0, 0));
}

// Sizes the window and fits the edit below the title band. The point (0,0) stands for the stored
// request position.
void CQXDataTip::Layout(ui::Point pt) {
    if (!m_hWnd) return;
    if (pt.x == 0 && pt.y == 0) pt = ui::Point(m_nX, m_nY);
    // A locked tip keeps its place, which the user may have chosen by dragging, and changes its
    // size only.
    if (IsLocked()) {
        SetWindowPos(nullptr, 0, 0, m_nWidth, m_nHeight + 2,
                     ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
        GetClientRect(&m_rcText);
        m_rcText.top += kTitleBand;
        if (m_pEdit) m_pEdit->MoveWindow(m_rcText);
        ui::Rect band;
        GetClientRect(&band);
        // Repaints the band right of the lock button, since the title can change without the
        // window changing size.
        band.left += kTitleBand;
        band.bottom = kTitleBand;
        InvalidateRect(&band);
        return;
    }
    // For a request at (100,100) with a size of 130 by 65 and offsets of 14, the window covers
    // (110,112) to (248,181).
    ui::Rect r(pt.x, pt.y, pt.x + m_nWidth, pt.y + m_nHeight);
    r.InflateRect(4, 2);
    r.OffsetRect(m_nOffsetX, m_nOffsetY);
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(),
                 ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    GetClientRect(&m_rcText);
    m_rcText.top += kTitleBand;
    if (m_pEdit) m_pEdit->MoveWindow(m_rcText);
}

// May be called with no timer running; clearing the id makes a second call harmless.
void CQXDataTip::StopShowTimer() {
    if (m_nShowTimer && m_hWnd) KillTimer(m_nShowTimer);
    m_nShowTimer = 0;
}

// Takes over a request and either shows the tip at once, refreshes a locked one or starts the
// delay.
void CQXDataTip::ShowTip(int x, int y, const std::string& title, const std::string& text,
                         ui::Window* reference, unsigned flags) {
    // The lock bit comes from the tip's present state, never from the caller's flags, so a new
    // request does not undo the user's lock.
    m_dwFlags = (m_dwFlags & kTipLocked) | (flags & ~unsigned(kTipLocked));
    // Goes through the button handler so that the flag and the button's picture change together.
    if ((flags & kTipShowLocked) && !IsLocked()) OnButton(kTipLockButtonId);
    ui::Point pt;
    if ((m_dwFlags & kTipAnchored) && x > 0) {
        pt = ui::Point(x, y);
    } else if (!ui::GetCursorPos(&pt)) {
        return;
    }
    // A repeated request for the same point stops here, before the timer is restarted; otherwise a
    // stream of requests from a resting pointer would keep putting the tip off. It also keeps a
    // tip that Hide has closed from reopening until the point changes.
    if (pt.x == m_nX && pt.y == m_nY && !(flags & kTipShowLocked)) return;
    m_nX = pt.x;
    m_nY = pt.y;
    m_strTitle = title;
    SetText(text);
    if (flags & kTipShowLocked) {
        PositionAndShow();
        return;
    }
    // A visible locked tip already has its new text and size from SetText and needs neither timer
    // nor placement.
    if (IsWindowVisible() && IsLocked()) return;
    StopShowTimer();
    ui::Rect ref;
    if (reference && reference->m_hWnd) {
        reference->GetWindowRect(&ref);
    } else {
        const ui::Size screen = ui::GetScreenSize();
        ref = ui::Rect(0, 0, screen.cx, screen.cy);
    }
    if (!IsAnchored()) {
        TipService& s = Service();
        ui::Rect prospective(pt.x, pt.y, pt.x + m_nWidth + kDefaultOffset,
                             pt.y + m_nHeight + kDefaultOffset);
        prospective.InflateRect(4, 2);
        ui::Rect inter;
        inter.IntersectRect(prospective, ref);
        // A tip that would stick out of the reference window goes to the pointer's other side.
        auto flip = [](int inside, int wanted, int* marker, int* offset) {
            *marker = inside < wanted ? 10 : 0;
            *offset = inside < wanted ? inside - wanted - 12 : kDefaultOffset;
        };
        // With the pointer at x 950, a width of 130 and a reference ending at 1000, the wanted
        // right edge is 950 + 130 + 14 + 4 = 1098. The offset becomes 1000 - 1098 - 12 = -110 and
        // the window spans 836 to 974, 26 pixels inside the reference. The marker of 10 widens the
        // reach in FilterInput.
        flip(inter.right, prospective.right, &s.flipX, &m_nOffsetX);
        flip(inter.bottom, prospective.bottom, &s.flipY, &m_nOffsetY);
    }
    const int delay = IsAnchored() ? int(kAnchoredDelayMs) : TipShowDelay;
    // The object's address serves as timer id, so OnTimer can tell this timer from others.
    m_nShowTimer = SetTimer(reinterpret_cast<std::uintptr_t>(this), ui::UINT(std::max(1, delay)));
}

void CQXDataTip::OnTimer(std::uintptr_t id) {
    if (id != reinterpret_cast<std::uintptr_t>(this)) {
        ui::Window::OnTimer(id);
        return;
    }
    // The timer repeats by nature, so it is stopped on its first tick. An unanchored tip then
    // appears only if the pointer is exactly where the request found it; after a move, a new
    // request is needed.
    StopShowTimer();
    ui::Point pt;
    const bool still = ui::GetCursorPos(&pt) && pt.x == m_nX && pt.y == m_nY;
    if (IsAnchored() || still) PositionAndShow();
}

void CQXDataTip::PositionAndShow() {
    if (!m_hWnd || !IsWindow()) return;
    TipService& s = Service();
    // Only one tip is active at a time; the other one also loses its lock in Hide.
    if (s.active && s.active != this) s.active->Hide();
    ui::Rect bounds;
    const ui::HWND main = ui::GetMainWindow();
    ui::Point pos(m_nX, m_nY);
    if (IsAnchored()) {
        if (main) {
            ui::GetClientRect(main, &bounds);
        } else {
            const ui::Size screen = ui::GetScreenSize();
            bounds = ui::Rect(0, 0, screen.cx, screen.cy);
        }
        // The defaults are written back to the flags because FilterInput reads the vertical ones
        // later.
        if (!(m_dwFlags & kHorizontalPlacement)) m_dwFlags |= kTipRightOf;
        if (!(m_dwFlags & kVerticalPlacement)) m_dwFlags |= kTipBelow;
        const int w = m_nWidth, h = m_nHeight;
        ui::Rect t;
        if (m_dwFlags & kTipRightOf) {
            t.left = m_nX;
        } else if (m_dwFlags & kTipLeftOf) {
            t.left = m_nX - w;
        } else {
            t.left = m_nX - w / 2;
        }
        if (m_dwFlags & kTipBelow) {
            t.top = m_nY;
        } else if (m_dwFlags & kTipAbove) {
            t.top = m_nY - h;
        } else {
            t.top = m_nY - h / 2;
        }
        t.right = t.left + w;
        t.bottom = t.top + h;
        // Layout adds these offsets, so they must be set before it runs. In bounds from 0 to 1000,
        // a tip at 900 with a width of 130 ends at 1030 and gets 1000 - 1030 - 2 = -32.
        m_nOffsetX = t.left < bounds.left    ? bounds.left - t.left + 2
                     : t.right > bounds.right ? bounds.right - t.right - 2
                                              : 0;
        m_nOffsetY = t.top < bounds.top       ? bounds.top - t.top + 2
                     : t.bottom > bounds.bottom ? bounds.bottom - t.bottom - 2
                                                : 0;
        Layout(t.TopLeft());
        pos = t.TopLeft();
    }
    // Repeats the 4 and 2 pixels by which Layout enlarges an unlocked window, so both arrive at
    // the same corner.
    pos.Offset(-4, -2);
    pos.Offset(m_nOffsetX, m_nOffsetY);
    ui::Rect window;
    GetWindowRect(&window);
    int limitX, limitY;
    if (main) {
        ui::Rect mc;
        ui::GetClientRect(main, &mc);
        limitX = mc.Width();
        limitY = mc.Height();
    } else {
        const ui::Size screen = ui::GetScreenSize();
        limitX = screen.cx;
        limitY = screen.cy;
    }
    // Uses the real window size, borders and enlargement included, and leaves 2 pixels to the
    // right and bottom limits.
    if (pos.x + window.Width() + 2 > limitX) pos.x = limitX - window.Width() - 2;
    if (pos.y + window.Height() + 2 > limitY) pos.y = limitY - window.Height() - 2;
    SetWindowPos(nullptr, pos.x, pos.y, 0, 0,
                 ui::SWP_NOSIZE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    // Shown without activation, so the keyboard focus stays where the user is working.
    ShowWindow(ui::SW_SHOWNOACTIVATE);
    Invalidate();
    // Set last, so FilterInput starts watching once the tip is in place.
    s.active = this;
}

// Also cancels a tip that is still waiting for its timer. The lock is taken off, so the next tip
// starts unlocked.
void CQXDataTip::Hide() {
    if (!m_hWnd || !IsWindow()) return;
    if (IsWindowVisible()) ShowWindow(ui::SW_HIDE);
    StopShowTimer();
    if (IsLocked()) {
        m_dwFlags &= ~unsigned(kTipLocked);
        SetLockLook(false);
    }
    TipService& s = Service();
    if (s.active == this) s.active = nullptr;
}

// Paints just the title band; the edit covers the area below it.
void CQXDataTip::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    ui::Rect band;
    GetClientRect(&band);
    band.bottom = band.top + kTitleBand;
    dc.FillSolidRect(band, *GetTitleBkColor());
    if (!m_strTitle.empty()) {
        const ui::HGDIOBJ old =
            m_pTitleFont ? dc.SelectObject(m_pTitleFont->GetSafeHandle()) : ui::HGDIOBJ(0);
        dc.SetBkMode(ui::TRANSPARENT);
        dc.SetTextColor(*GetTitleTextColor());
        // The single-line flag is needed for vertical centring to work, and the no-prefix flag
        // draws an ampersand as it is.
        dc.DrawText(m_strTitle, &band,
                    ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
        if (old) dc.SelectObject(old);
    }
}

void CQXDataTip::OnLButtonDown(ui::UINT flags, ui::Point pt) {
    ui::Window::OnLButtonDown(flags, pt);
    // Treated as a press on a caption, so the system's own window dragging moves the tip.
    PostMessage(ui::WM_NCLBUTTONDOWN, ui::HTCAPTION, ScreenLParam(this, pt));
}

void CQXDataTip::OnLButtonUp(ui::UINT, ui::Point) {}

void CQXDataTip::OnSize(ui::UINT type, int cx, int cy) {
    ui::Window::OnSize(type, cx, cy);
    if (cx == 0 && cy == 0) return;
    // Size messages can arrive while the window is being created, before there is a close button,
    // hence the lookup.
    auto it = m_buttons.find(kTipCloseButtonId);
    if (it != m_buttons.end())
        it->second->MoveWindow(cx - kButtonSize, 0, kButtonSize, kButtonSize);
}

void CQXDataTip::OnDestroy() {
    // Has to happen here, while the window handle that the timer belongs to is still valid.
    StopShowTimer();
    TipService& s = Service();
    if (s.active == this) s.active = nullptr;
    ui::Window::OnDestroy();
}

// Receives the address of a record in lParam and the reference window in wParam. The record has to
// stay alive during the call. Missing or empty text gives 0; otherwise the result is 1, even if
// ShowTip leaves early.
ui::LRESULT CQXDataTip::OnOpenDataTip(ui::WPARAM wParam, ui::LPARAM lParam) {
    const auto* record = reinterpret_cast<const OpenDataTipRecord*>(lParam);
    if (!record || !record->text || record->text->empty()) return 0;
    ShowTip(0, 0, record->title ? *record->title : std::string(), *record->text,
            ui::Window::FromHandle(ui::HWND(wParam)), 0);
    return 1;
}

// Serves two messages because a read-only or disabled edit asks for its colours as a static
// control. The returned brush stays the property of TipService.
ui::LRESULT CQXDataTip::OnCtlColorEdit(ui::WPARAM wParam, ui::LPARAM) {
    auto* dc = reinterpret_cast<ui::DC*>(wParam);
    if (dc) {
        dc->SetTextColor(*GetTextColor());
        dc->SetBkColor(*GetTextBkColor());
    }
    return ui::LRESULT(Service().editBrush.GetSafeHandle());
}

// ---- the module's tip ------------------------------------------------------------------------

CQXDataTip* GetDataTip() {
    TipService& s = Service();
    // The tip is made on first use. If its window has been destroyed since, the leftover object is
    // deleted and a new one made; if creation fails, nothing is stored and the next call tries
    // again.
    if (s.tip && s.tip->m_hWnd && s.tip->IsWindow()) return s.tip;
    if (s.tip) {
        CQXDataTip* dead = s.tip;
        s.tip = nullptr;
        delete dead;
    }
    auto tip = std::make_unique<CQXDataTip>();
    if (!tip->Create(ui::Window::FromHandle(ui::GetMainWindow()), 0)) return nullptr;
    s.tip = tip.release();
    return s.tip;
}

CQXDataTip* GetActiveDataTip() { return Service().active; }

void DestroyDataTip() {
    TipService& s = Service();
    CQXDataTip* tip = s.tip;
    // The shared pointer is cleared before the deletion, so nothing that runs during it finds the
    // dying tip.
    s.tip = nullptr;
    delete tip;
}

void SetDataTipStyle(ui::HFONT textFont, ui::HFONT titleFont, const ui::COLORREF* textBk,
                     const ui::COLORREF* text, const ui::COLORREF* titleBk,
                     const ui::COLORREF* titleText) {
    if (CQXDataTip* tip = GetDataTip())
        tip->SetStyle(textFont, titleFont, textBk, text, titleBk, titleText);
}

CQXDataTip* ShowDataTip(const DataTipRequest& request) {
    TipService& s = Service();
    // Hiding never creates a tip just to hide it.
    if (request.hide) {
        if (s.tip && s.tip->m_hWnd && s.tip->IsWindow()) s.tip->Hide();
        return nullptr;
    }
    CQXDataTip* tip = GetDataTip();
    if (!tip) return nullptr;
    std::string title = request.title;
    std::string text = request.text;
    // For a control, an empty title is filled from its window text, and empty text is looked up by
    // the help key of its parent window and its control id. Without a key nothing is shown and the
    // result is null.
    if (request.flags & kTipControl) {
        if (ui::Window* control = request.window; control && control->m_hWnd) {
            if (title.empty()) title = control->GetWindowText();
            if (text.empty()) {
                const std::string key = QueryHelpKey(ui::GetParent(control->m_hWnd));
                if (key.empty()) return nullptr;
                text = LookupControlTip(key, control->GetDlgCtrlID(), title);
            }
        }
        if (!text.empty())
            tip->ShowTip(request.x, request.y, title, text,
                         ui::Window::FromHandle(ui::GetMainWindow()), request.flags);
        return tip;
    }
    tip->ShowTip(request.x, request.y, title, text, request.window, request.flags);
    return tip;
}

CQXDataTip* ShowContextHelpTip(ui::Point screen, const std::string& text) {
    DataTipRequest r;
    r.x = screen.x;
    r.y = screen.y;
    r.text = text;
    // This flag makes the tip appear immediately and locked, so moving the mouse away does not
    // close it.
    r.flags = kTipShowLocked;
    r.window = ui::Window::FromHandle(ui::GetMainWindow());
    return ShowDataTip(r);
}
