// The tool bar: buttons cut from one bitmap strip, separators, check and radio groups, clicks
// as WM_COMMAND to the frame, tips, hover and pressed looks, text options, customising and the
// buttons' state in the registry store.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "bar_internal.h"
#include "base/registry.h"
#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/system.h"

namespace ui {

namespace {

// Timer id for the tip delay. WindowProc compares wParam with it and passes other timers on to
// ControlBar.
constexpr std::uintptr_t kTipTimer = 0xB001;
constexpr UINT kTipDelayMs = 400;
constexpr UINT kIdleMessageId = 0xE001;  // AFX_IDS_IDLEMESSAGE
constexpr int kSeparatorWidth = 8;
constexpr int kDropArrowWidth = 12;
// Bounds two loops: DeserializeState refuses a larger count before it reserves memory, and
// GetAvailableButtons stops asking after this many answers.
constexpr int kMaxStateButtons = 4096;
// SerializeState cuts a button's text to this many bytes and DeserializeState rejects a longer
// one, so the two must keep using the same limit.
constexpr int kMaxStateText = 1024;
// A saved state must begin with these four bytes, otherwise DeserializeState refuses it. Change
// them if the record layout changes, so that old data is not read with the new layout.
constexpr char kStateMagic[4] = {'T', 'B', 'S', '1'};

// Holds the one customise runner shared by every ToolBar. The function-local static is built on
// first use, so setting it does not depend on the order in which static objects are initialised.
std::function<void(ToolBar*)>& CustomizeRunner() {
    static std::function<void(ToolBar*)> runner;
    return runner;
}

// Cuts a GBK text to at most `max` bytes without splitting a double-byte character.
std::string CutGbk(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t i = 0;
    while (i < max) {
        // A byte from 0x81 up starts a two-byte character, unless it is the last byte of the text,
        // which then counts as one.
        const std::size_t step =
            (static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size()) ? 2 : 1;
        // Stops before a character that would cross the limit. With max = 79 and 40 double-byte
        // characters (80 bytes), i reaches 78 and the result is 39 whole characters.
        if (i + step > max) break;
        i += step;
    }
    return s.substr(0, i);
}

// The tip window: a small top-most pop-up showing one line.
class TipWindow : public Window {
  public:
    // Paints the window text over a filled and framed client area. The text is whatever ToolBar
    // last set with SetWindowText, so a change of tip needs only new text and a repaint.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            PaintDC dc(m_hWnd);
            Rect r;
            GetClientRect(&r);
            dc.FillSolidRect(r, GetSysColor(COLOR_INFOBK));
            dc.FrameRect(r, HBRUSH(GetStockObject(BLACK_BRUSH)));
            HGDIOBJ old = dc.SelectObject(bars::BarFont());
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
            // DT_NOPREFIX keeps an ampersand in the tip visible instead of turning it into an
            // underline.
            dc.DrawText(GetWindowText(), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            dc.SelectObject(old);
            return 0;
        }
        // WM_PAINT fills the whole client rectangle, so erasing first would only add flicker.
        if (message == WM_ERASEBKGND) return 1;
        return Window::WindowProc(message, wParam, lParam);
    }
    // The object frees itself when its window goes, so it must be created with new. ToolBar keeps
    // only the window handle and checks it with IsWindow before use.
    void PostNcDestroy() override { delete this; }
};

// Turns the calls of an update handler into changes of one button's state. UpdateItems sets
// m_nIndex and m_nID before each button is offered, and the result is written to the button at
// m_nIndex.
class ToolCmdUI : public CmdUI {
  public:
    explicit ToolCmdUI(ToolBar* bar) : bar_(bar) {}
    void Enable(bool on) override {
        CmdUI::Enable(on);
        int st = bar_->GetState(m_nID);
        if (st < 0) return;
        std::uint8_t s = std::uint8_t(st);
        // Disabling also clears the pressed bit, so that a greyed button is not left looking held
        // down.
        s = on ? (s | TBSTATE_ENABLED) : (s & ~(TBSTATE_ENABLED | TBSTATE_PRESSED));
        SetIndexState(s);
    }
    void SetCheck(int check) override {
        CmdUI::SetCheck(check);
        TBBUTTON b;
        if (!bar_->GetButton(int(m_nIndex), &b)) return;
        // Checked and indeterminate exclude each other, so both bits are cleared before one is
        // set. A check value of 0, or one other than 1 and 2, leaves the button unchecked.
        std::uint8_t s = b.fsState & ~(TBSTATE_CHECKED | TBSTATE_INDETERMINATE);
        if (check == 1) s |= TBSTATE_CHECKED;
        if (check == 2) s |= TBSTATE_INDETERMINATE;
        SetIndexState(s);
    }
    // A tool bar button has no separate radio look, so a radio mark is shown as the plain checked
    // state.
    void SetRadio(bool on) override {
        CmdUI::SetRadio(on);
        SetCheck(on ? 1 : 0);
    }
    void SetText(const std::string& text) override { CmdUI::SetText(text); }

  private:
    void SetIndexState(std::uint8_t s) {
        TBBUTTON b;
        // An unchanged state returns early, which saves building the style word when updates run
        // again and again with the same result.
        if (!bar_->GetButton(int(m_nIndex), &b) || b.fsState == s) return;
        UINT id;
        UINT style;
        int image;
        bar_->GetButtonInfo(int(m_nIndex), id, style, image);
        // Through the style word so that only this index changes (ids may repeat).
        UINT word = (style & 0xFF) | (UINT(s & ~TBSTATE_ENABLED) << 8);
        // The style word carries "disabled" where the state byte carries "enabled", so the bit is
        // masked out above and put back inverted here. SetButtonStyle undoes the inversion.
        if (!(s & TBSTATE_ENABLED)) word |= TBBS_DISABLED;
        bar_->SetButtonStyle(int(m_nIndex), word);
    }
    ToolBar* bar_;
};

// Writes the low byte first whatever the byte order of the machine: 0x0102 becomes 02 01 00 00.
// Reader::U32 is the matching half.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutU16(std::string& out, std::uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
// Reads the little-endian fields of a saved state. A read past the end sets ok to false, returns
// zero or an empty text and leaves pos alone. No read sets ok back to true, so a caller can make
// several reads and test once, but must test before it uses the values. The string is held by
// reference and must outlive the reader.
struct Reader {
    const std::string& s;
    std::size_t pos = 0;
    bool ok = true;
    std::uint32_t U32() {
        if (pos + 4 > s.size()) {
            ok = false;
            return 0;
        }
        std::uint32_t v = 0;
        // The cast to an unsigned byte comes before the widening. With a signed char, a byte of
        // 0xFF would otherwise extend to 0xFFFFFFFF and overwrite the higher bytes.
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(s[pos + i])) << (8 * i);
        pos += 4;
        return v;
    }
    std::uint16_t U16() {
        if (pos + 2 > s.size()) {
            ok = false;
            return 0;
        }
        const std::uint16_t v =
            std::uint16_t(std::uint8_t(s[pos]) | (std::uint16_t(std::uint8_t(s[pos + 1])) << 8));
        pos += 2;
        return v;
    }
    std::uint8_t U8() {
        if (pos + 1 > s.size()) {
            ok = false;
            return 0;
        }
        return std::uint8_t(s[pos++]);
    }
    std::string Bytes(std::size_t n) {
        if (pos + n > s.size()) {
            ok = false;
            return {};
        }
        std::string out = s.substr(pos, n);
        pos += n;
        return out;
    }
};

}  // namespace

ToolBar::ToolBar() {
    m_cxLeftBorder = 4;
    m_cxRightBorder = 4;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 2;
}

ToolBar::~ToolBar() {
    // WM_DESTROY normally destroys the tip and clears m_tip. This covers a bar that still holds a
    // live tip window when the object is deleted.
    if (m_tip && ui::IsWindow(m_tip)) ui::DestroyWindow(m_tip);
}

bool ToolBar::Create(Window* parent, std::uint32_t style, UINT nID) {
    return CreateEx(parent, TBSTYLE_FLAT, style, Rect(0, 0, 0, 0), nID);
}

// Creates the bar with the given control style. An all-zero borders rectangle means "keep the
// borders from the constructor", so a caller cannot ask for four zero borders this way.
bool ToolBar::CreateEx(Window* parent, std::uint32_t ctrlStyle, std::uint32_t style, Rect borders,
                       UINT nID) {
    m_ctrlStyle = ctrlStyle;
    if (!borders.IsRectNull()) {
        SetBorders(borders.left, borders.top, borders.right, borders.bottom);
    }
    if (!CreateBar(nullptr, style, parent, nID)) return false;
    // The font is set without a redraw because the Relayout that follows invalidates the bar. That
    // call also gives the buttons their first rectangles, as Relayout does nothing until the
    // window exists.
    SetFont(bars::BarFont(), false);
    Relayout();
    return true;
}

void ToolBar::SetCtrlStyle(std::uint32_t style) {
    m_ctrlStyle = style;
    Relayout();
}

bool ToolBar::LoadToolBar(UINT resourceId) {
    HINSTANCE module = GetResourceHandle();
    const ToolBarResource* res =
        module ? module->FindTemplate<ToolBarResource>(resourceId) : nullptr;
    if (!res || res->width <= 0 || res->height <= 0) return false;
    // The sizes must be set before the bitmap is loaded, because AddBitmap cuts the strip by
    // m_sizeImage. The button is 7 pixels larger than the image each way: a 16 x 15 image gives a
    // 23 x 22 button.
    SetSizes(Size(res->width + 7, res->height + 7), Size(res->width, res->height));
    // The old image list is already gone if this fails, while the button list is still the
    // previous one.
    if (!LoadBitmap(resourceId)) return false;
    return SetButtons(res->items.data(), int(res->items.size()));
}

bool ToolBar::LoadBitmap(UINT bitmapId, COLORREF mask) {
    // Dropping the list makes AddBitmap create a fresh one at the current image size and number
    // the new images from 0.
    m_images.DeleteImageList();
    return AddBitmap(0, bitmapId, mask) >= 0;
}

// Appends a strip to the image list, creating the list on first use, and returns the index of its
// first image or -1 on failure. The count argument is ignored; the number of images follows from
// the strip and the image width.
int ToolBar::AddBitmap(int /*count*/, UINT bitmapId, COLORREF mask) {
    HBITMAP bmp = ui::LoadBitmap(nullptr, bitmapId, true);
    if (!bmp) return -1;
    if (!m_images.IsCreated()) {
        const Size dim = GetBitmapDimension(bmp);
        // The list takes the bitmap's height when that is more than the image height, and it has
        // room to grow by 8 images at a time.
        if (!m_images.Create(m_sizeImage.cx, std::max(dim.cy, m_sizeImage.cy),
                             ILC_COLOR32 | ILC_MASK, 0, 8)) {
            DeleteObject(bmp);
            return -1;
        }
    }
    // Mapping the 3-D colours turned the light grey background into the face colour.
    const COLORREF key = mask == RGB(192, 192, 192) ? GetSysColor(COLOR_BTNFACE) : mask;
    const int first = m_images.Add(bmp, key);
    // The image list holds its own copy after Add, so the bitmap is released here whether or not
    // Add succeeded.
    DeleteObject(bmp);
    Invalidate();
    return first;
}

// Replaces the whole button list. An id of 0 makes a separator, and a null ids pointer makes count
// separators, which a caller can then fill in with SetButtonInfo.
bool ToolBar::SetButtons(const UINT* ids, int count) {
    if (count < 0) return false;
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < count; ++i) {
        Button b;
        const UINT id = ids ? ids[i] : 0;
        if (id == 0) {
            b.tb.fsStyle = TBSTYLE_SEP;
            // For a separator iBitmap is its width in pixels, not an image index. LayoutButtons
            // and DeserializeState rely on the same double meaning.
            b.tb.iBitmap = kSeparatorWidth;
            b.tb.idCommand = 0;
        } else {
            b.tb.fsStyle = TBSTYLE_BUTTON;
            // Separators use up no image, so ids {100, 0, 101} get image 0, a gap of 8 pixels and
            // image 1.
            b.tb.iBitmap = image++;
            b.tb.idCommand = int(id);
        }
        b.tb.fsState = TBSTATE_ENABLED;
        m_buttons.push_back(b);
    }
    // m_hot, m_pressed and m_tipItem are indices into the old list and must not outlive it.
    CancelTracking();
    Relayout();
    return true;
}

void ToolBar::SetSizes(Size button, Size image) {
    if (button.cx <= 0 || button.cy <= 0 || image.cx <= 0 || image.cy <= 0) return;
    m_sizeButton = button;
    m_sizeImage = image;
    Relayout();
}

void ToolBar::SetHeight(int cyHeight) {
    // Zero, or a negative value turned into zero, means the height comes from the buttons.
    // CalcFixedLayout applies a fixed height only to a horizontal bar.
    m_cyFixed = std::max(0, cyHeight);
    Relayout();
}

bool ToolBar::AddButtons(int count, const TBBUTTON* buttons) {
    if (count < 0 || (count > 0 && !buttons)) return false;
    // Appending shifts no existing index, so tracking can go on, unlike in InsertButton,
    // DeleteButton and MoveButton.
    for (int i = 0; i < count; ++i) m_buttons.push_back({buttons[i], {}});
    Relayout();
    return true;
}

bool ToolBar::InsertButton(int index, const TBBUTTON& button) {
    // An index outside the list means "append", so insertion does not fail because of a bad
    // position.
    if (index < 0 || index > GetButtonCount()) index = GetButtonCount();
    m_buttons.insert(m_buttons.begin() + index, Button{button, {}});
    CancelTracking();
    Relayout();
    return true;
}

bool ToolBar::DeleteButton(int index) {
    if (index < 0 || index >= GetButtonCount()) return false;
    m_buttons.erase(m_buttons.begin() + index);
    CancelTracking();
    Relayout();
    return true;
}

bool ToolBar::MoveButton(int from, int to) {
    const int n = GetButtonCount();
    if (from < 0 || from >= n || to < 0 || to >= n) return false;
    Button b = m_buttons[std::size_t(from)];
    m_buttons.erase(m_buttons.begin() + from);
    // The target is an index in the finished list, since the button is taken out first. Moving 1
    // to 3 in A B C D gives A C D, then A C D B.
    m_buttons.insert(m_buttons.begin() + to, b);
    CancelTracking();
    Relayout();
    return true;
}

bool ToolBar::GetButton(int index, TBBUTTON* button) const {
    if (index < 0 || index >= GetButtonCount() || !button) return false;
    *button = m_buttons[std::size_t(index)].tb;
    return true;
}

bool ToolBar::SetBitmapSize(Size size) {
    if (size.cx <= 0 || size.cy <= 0) return false;
    // An image list that already exists keeps the size it was created with. The new size affects
    // the layout at once, but images only when AddBitmap creates the next list.
    m_sizeImage = size;
    Relayout();
    return true;
}

bool ToolBar::SetButtonSize(Size size) {
    if (size.cx <= 0 || size.cy <= 0) return false;
    m_sizeButton = size;
    Relayout();
    return true;
}

// Returns the first button with this command, or -1. When an id occurs twice, the methods that
// take an id reach only the first button; use the methods that take an index for the others.
int ToolBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetButtonCount(); ++i) {
        const TBBUTTON& b = m_buttons[std::size_t(i)].tb;
        if (!(b.fsStyle & TBSTYLE_SEP) && UINT(b.idCommand) == id) return i;
    }
    return -1;
}

UINT ToolBar::GetItemID(int index) const {
    if (index < 0 || index >= GetButtonCount()) return 0;
    const TBBUTTON& b = m_buttons[std::size_t(index)].tb;
    return (b.fsStyle & TBSTYLE_SEP) ? 0 : UINT(b.idCommand);
}

void ToolBar::GetItemRect(int index, Rect* rect) const {
    if (!rect) return;
    *rect = Rect();
    if (index >= 0 && index < int(m_rects.size())) *rect = m_rects[std::size_t(index)];
}

// Returns the index under the point in client coordinates, or -1. Separators count as hits, so
// callers that want a real button must test for TBSTYLE_SEP themselves.
int ToolBar::HitTest(Point pt) const {
    for (int i = 0; i < int(m_rects.size()) && i < GetButtonCount(); ++i) {
        if (m_buttons[std::size_t(i)].tb.fsState & TBSTATE_HIDDEN) continue;
        if (m_rects[std::size_t(i)].PtInRect(pt)) return i;
    }
    return -1;
}

// Packs style and state into one word: the style in the low byte and the state in the next one,
// with the enabled bit replaced by TBBS_DISABLED. The result can be passed back to SetButtonStyle
// as it is.
UINT ToolBar::GetButtonStyle(int index) const {
    if (index < 0 || index >= GetButtonCount()) return 0;
    const TBBUTTON& b = m_buttons[std::size_t(index)].tb;
    UINT word = b.fsStyle | (UINT(b.fsState & ~TBSTATE_ENABLED) << 8);
    if (!(b.fsState & TBSTATE_ENABLED)) word |= TBBS_DISABLED;
    return word;
}

void ToolBar::SetButtonStyle(int index, UINT style) {
    if (index < 0 || index >= GetButtonCount()) return;
    TBBUTTON& b = m_buttons[std::size_t(index)].tb;
    const std::uint8_t oldStyle = b.fsStyle;
    // The enabled bit is dropped from the word and derived from TBBS_DISABLED instead, so a word
    // holding only a style byte gives an enabled button with no other state.
    std::uint8_t state = std::uint8_t((style >> 8) & 0xFF) & ~TBSTATE_ENABLED;
    if (!(style & TBBS_DISABLED)) state |= TBSTATE_ENABLED;
    const bool changed = b.fsState != state || b.fsStyle != std::uint8_t(style & 0xFF);
    b.fsStyle = std::uint8_t(style & 0xFF);
    b.fsState = state;
    // Update handlers may set the same state over and over. Returning here avoids a repaint each
    // time.
    if (!changed) return;
    if ((oldStyle ^ b.fsStyle) & (TBSTYLE_SEP | TBSTYLE_DROPDOWN) || (state & TBSTATE_HIDDEN)) {
        Relayout();
    } else if (index < int(m_rects.size())) {
        InvalidateRect(&m_rects[std::size_t(index)], true);
    }
}

void ToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
    id = GetItemID(index);
    style = GetButtonStyle(index);
    image = (index >= 0 && index < GetButtonCount()) ? m_buttons[std::size_t(index)].tb.iBitmap : 0;
}

void ToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    if (index < 0 || index >= GetButtonCount()) return;
    TBBUTTON& b = m_buttons[std::size_t(index)].tb;
    b.idCommand = int(id);
    b.iBitmap = image;
    SetButtonStyle(index, style);
    // The new value may be the width of a separator, which SetButtonStyle cannot see, so the
    // layout is redone in any case.
    Relayout();
}

bool ToolBar::SetButtonText(int index, const std::string& text) {
    if (index < 0 || index >= GetButtonCount()) return false;
    m_buttons[std::size_t(index)].text = text;
    Relayout();
    return true;
}

std::string ToolBar::GetButtonText(int index) const {
    if (index < 0 || index >= GetButtonCount()) return {};
    return m_buttons[std::size_t(index)].text;
}

// Replaces the whole state byte of the first button with this id. It returns false only when there
// is no such button; setting the state it already has counts as success and repaints nothing.
bool ToolBar::SetState(UINT id, UINT state) {
    const int i = CommandToIndex(id);
    if (i < 0) return false;
    TBBUTTON& b = m_buttons[std::size_t(i)].tb;
    if (b.fsState == std::uint8_t(state)) return true;
    // Hiding or showing a button moves its neighbours and needs a new layout. The other state bits
    // change only the look, so one rectangle is repainted.
    const bool hiddenChanged = ((b.fsState ^ std::uint8_t(state)) & TBSTATE_HIDDEN) != 0;
    b.fsState = std::uint8_t(state);
    if (hiddenChanged) {
        // m_rects is filled only once the window exists, so it can be shorter than the button
        // list. The bounds checks on it here and elsewhere allow for that.
        Relayout();
    } else if (i < int(m_rects.size())) {
        InvalidateRect(&m_rects[std::size_t(i)], true);
    }
    return true;
}

int ToolBar::GetState(UINT id) const {
    const int i = CommandToIndex(id);
    // -1 stands for an unknown id. It has all its bits set, so a caller must rule it out before
    // testing a state bit.
    return i < 0 ? -1 : m_buttons[std::size_t(i)].tb.fsState;
}

static UINT WithBit(int state, std::uint8_t bit, bool on) {
    return on ? UINT(state) | bit : UINT(state) & ~UINT(bit);
}

bool ToolBar::EnableButton(UINT id, bool enable) {
    const int s = GetState(id);
    // The old state is read first so that just one bit changes. The test for s >= 0 keeps the -1
    // of an unknown id out of SetState.
    return s >= 0 && SetState(id, WithBit(s, TBSTATE_ENABLED, enable));
}
bool ToolBar::CheckButton(UINT id, bool check) {
    const int s = GetState(id);
    return s >= 0 && SetState(id, WithBit(s, TBSTATE_CHECKED, check));
}
bool ToolBar::PressButton(UINT id, bool press) {
    const int s = GetState(id);
    return s >= 0 && SetState(id, WithBit(s, TBSTATE_PRESSED, press));
}
bool ToolBar::HideButton(UINT id, bool hide) {
    const int s = GetState(id);
    return s >= 0 && SetState(id, WithBit(s, TBSTATE_HIDDEN, hide));
}
bool ToolBar::IsButtonEnabled(UINT id) const {
    // The test for > 0 matters: without it the -1 of an unknown id would pass the bit test and
    // count as enabled.
    return GetState(id) > 0 && (GetState(id) & TBSTATE_ENABLED);
}
bool ToolBar::IsButtonChecked(UINT id) const {
    return GetState(id) > 0 && (GetState(id) & TBSTATE_CHECKED);
}
bool ToolBar::IsButtonPressed(UINT id) const {
    return GetState(id) > 0 && (GetState(id) & TBSTATE_PRESSED);
}
bool ToolBar::IsButtonHidden(UINT id) const {
    return GetState(id) > 0 && (GetState(id) & TBSTATE_HIDDEN);
}

void ToolBar::SetTextMode(ToolBarTextMode mode) {
    m_textMode = mode;
    Relayout();
}

// ---- Tips

std::string ToolBar::GetTipText(UINT id) const {
    if (id == 0) return {};
    NMTTDISPINFOA info;
    info.hdr.hwndFrom = m_tip;
    info.hdr.idFrom = id;
    info.hdr.code = TTN_NEEDTEXTA;
    // The bar's own handlers first, then the frame's (ControlBar forwards what it leaves).
    const_cast<ToolBar*>(this)->SendMessage(WM_NOTIFY, id, PackPtr(&info));
    // A handler may fill szText to the last byte, so the terminator is forced before the buffer is
    // read as a string.
    info.szText[sizeof(info.szText) - 1] = 0;
    // A handler can point lpszText at its own text or copy into szText; the pointer wins when it
    // is set.
    std::string text = info.lpszText ? std::string(info.lpszText) : std::string(info.szText);
    if (text.empty()) {
        std::string full;
        if (LoadString(id, &full)) {
            const auto nl = full.find('\n');
            // A command string holds the status line text and the tip, divided by a line break:
            // "Opens a file\nOpen" gives "Open". A string without the break gives no tip.
            if (nl != std::string::npos) text = full.substr(nl + 1);
        }
    }
    return CutGbk(text, 79);
}

void ToolBar::UpdateTip(int item) {
    if (!(m_dwStyle & CBRS_TOOLTIPS) && !(m_ctrlStyle & TBSTYLE_TOOLTIPS)) return;
    // Mouse moves within one button end here. Otherwise each move would restart the timer and the
    // tip would appear only once the mouse stood still.
    if (item == m_tipItem) return;
    m_tipItem = item;
    // A change of item hides the old tip at once and starts the full delay again for the new
    // button. With -1 the tip is only hidden.
    if (m_tip && ui::IsWindow(m_tip)) ui::ShowWindow(m_tip, SW_HIDE);
    KillTimer(kTipTimer);
    if (item >= 0) SetTimer(kTipTimer, kTipDelayMs);
}

void ToolBar::SetHot(int item) {
    // Disabled buttons and separators are treated as no button. The item is not checked against
    // the end of the list, so it must be -1 or a fresh result of HitTest.
    if (item >= 0 && (!(m_buttons[std::size_t(item)].tb.fsState & TBSTATE_ENABLED) ||
                      (m_buttons[std::size_t(item)].tb.fsStyle & TBSTYLE_SEP))) {
        item = -1;
    }
    if (item == m_hot) return;
    const int old = m_hot;
    m_hot = item;
    if (old >= 0 && old < int(m_rects.size())) InvalidateRect(&m_rects[std::size_t(old)], true);
    if (item >= 0 && item < int(m_rects.size())) InvalidateRect(&m_rects[std::size_t(item)], true);
    if (item >= 0) {
        TRACKMOUSEEVENT tme;
        // Windows sends WM_MOUSELEAVE once per request, so the request is renewed whenever another
        // button becomes hot. Without it the last hot button would stay raised after the mouse
        // left.
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        TrackMouseEvent(&tme);
    }
    // Fly-by help: the frame gets the hot button's command id as its message string, or the idle
    // message when the mouse is on no usable button.
    if (m_dwStyle & CBRS_FLYBY) {
        if (Window* target = GetCommandTarget()) {
            target->SendMessage(WM_SETMESSAGESTRING,
                                item >= 0 ? WPARAM(GetItemID(item)) : WPARAM(kIdleMessageId), 0);
        }
    }
}

// ---- Customising

LRESULT ToolBar::Notify(int code, NMTOOLBARA* nm) {
    nm->hdr.hwndFrom = m_hWnd;
    nm->hdr.idFrom = std::uintptr_t(UINT(GetDlgCtrlID()) & 0xFFFF);
    nm->hdr.code = code;
    Window* to = GetParent();
    // In a floating bar the parent is only the small frame window, so the notification goes to the
    // command target instead.
    if (!to || dynamic_cast<bars::FloatFrame*>(to)) to = GetCommandTarget();
    if (!to) return 0;
    return to->SendMessage(WM_NOTIFY, nm->hdr.idFrom, LPARAM(nm));
}

std::vector<std::pair<TBBUTTON, std::string>> ToolBar::GetAvailableButtons() {
    std::vector<std::pair<TBBUTTON, std::string>> out;
    for (int i = 0; i < kMaxStateButtons; ++i) {
        char text[260] = {};
        NMTOOLBARA nm;
        nm.iItem = i;
        nm.pszText = text;
        nm.cchText = int(sizeof(text));
        // The receiver is asked for buttons 0, 1, 2 and so on until it answers 0. The limit on the
        // loop stops a receiver that answers yes to every index.
        if (!Notify(TBN_GETBUTTONINFOA, &nm)) break;
        text[sizeof(text) - 1] = 0;
        out.emplace_back(nm.tbButton, std::string(text));
    }
    return out;
}

bool ToolBar::CustomizeInsert(int index, const TBBUTTON& button) {
    NMTOOLBARA nm;
    nm.iItem = index;
    nm.tbButton = button;
    // The receiver must agree before the list changes, and it hears of the change only afterwards.
    // CustomizeDelete and CustomizeMove keep the same order.
    if (!Notify(TBN_QUERYINSERT, &nm)) return false;
    InsertButton(index, button);
    NMTOOLBARA changed;
    Notify(TBN_TOOLBARCHANGE, &changed);
    return true;
}

bool ToolBar::CustomizeDelete(int index) {
    if (index < 0 || index >= GetButtonCount()) return false;
    NMTOOLBARA nm;
    nm.iItem = index;
    nm.tbButton = m_buttons[std::size_t(index)].tb;
    if (!Notify(TBN_QUERYDELETE, &nm)) return false;
    DeleteButton(index);
    NMTOOLBARA changed;
    Notify(TBN_TOOLBARCHANGE, &changed);
    return true;
}

bool ToolBar::CustomizeMove(int from, int to) {
    const int n = GetButtonCount();
    if (from < 0 || from >= n || to < 0 || to >= n) return false;
    NMTOOLBARA del;
    del.iItem = from;
    del.tbButton = m_buttons[std::size_t(from)].tb;
    // A move needs consent to both the removal and the insertion. Both questions come before
    // MoveButton, so a refusal of either leaves the bar as it was.
    if (!Notify(TBN_QUERYDELETE, &del)) return false;
    NMTOOLBARA ins;
    ins.iItem = to;
    ins.tbButton = m_buttons[std::size_t(from)].tb;
    if (!Notify(TBN_QUERYINSERT, &ins)) return false;
    MoveButton(from, to);
    NMTOOLBARA changed;
    Notify(TBN_TOOLBARCHANGE, &changed);
    return true;
}

// Only announces the reset. Restoring the default buttons is up to the receiver of TBN_RESET.
void ToolBar::CustomizeReset() {
    NMTOOLBARA nm;
    Notify(TBN_RESET, &nm);
    NMTOOLBARA changed;
    Notify(TBN_TOOLBARCHANGE, &changed);
}

void ToolBar::Customize() {
    NMTOOLBARA begin;
    Notify(TBN_BEGINADJUST, &begin);
    // Without a runner no customising takes place, but the begin and end notifications are still
    // sent.
    if (auto& runner = CustomizeRunner()) runner(this);
    NMTOOLBARA end;
    // The bar's window may have been destroyed while the runner was at work, so the end is
    // announced only if it still exists.
    if (IsWindow()) Notify(TBN_ENDADJUST, &end);
}

void ToolBar::SetCustomizeRunner(std::function<void(ToolBar*)> runner) {
    CustomizeRunner() = std::move(runner);
}

// ---- State

std::string ToolBar::SerializeState() const {
    std::string out(kStateMagic, 4);
    PutU32(out, std::uint32_t(m_buttons.size()));
    for (const Button& b : m_buttons) {
        PutU32(out, std::uint32_t(b.tb.iBitmap));
        PutU32(out, std::uint32_t(b.tb.idCommand));
        out.push_back(char(b.tb.fsState));
        out.push_back(char(b.tb.fsStyle));
        const std::string text = b.text.substr(0, kMaxStateText);
        PutU16(out, std::uint16_t(text.size()));
        out += text;
    }
    return out;
}

// Checks the complete data before touching the bar. The buttons are gathered in a local list, so a
// false return leaves the current buttons, layout and tracking as they were.
bool ToolBar::DeserializeState(const std::string& bytes) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kStateMagic, 4) != 0) return false;
    Reader r{bytes};
    r.pos = 4;
    const std::uint32_t count = r.U32();
    if (!r.ok || count > std::uint32_t(kMaxStateButtons)) return false;
    // -1 means there is no image list to check against, and the upper limit on image indices is
    // then skipped. Load the bitmap before restoring to have it checked.
    const int images = m_images.IsCreated() ? m_images.GetImageCount() : -1;
    std::vector<Button> buttons;
    buttons.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Button b;
        b.tb.iBitmap = int(std::int32_t(r.U32()));
        b.tb.idCommand = int(std::int32_t(r.U32()));
        b.tb.fsState = r.U8();
        b.tb.fsStyle = r.U8();
        const std::uint16_t len = r.U16();
        if (!r.ok || len > kMaxStateText) return false;
        b.text = r.Bytes(len);
        if (!r.ok) return false;
        if (b.tb.fsStyle & TBSTYLE_SEP) {
            // For a separator this field is the width, so it is held to 0 to 1000 pixels.
            // LayoutButtons replaces a width of 0 by the default.
            if (b.tb.iBitmap < 0 || b.tb.iBitmap > 1000) return false;
        } else {
            // WM_COMMAND carries the id in 16 bits, and 0 means "no command" to SendButtonCommand,
            // so only 1 to 65535 is accepted.
            if (b.tb.idCommand <= 0 || b.tb.idCommand > 0xFFFF) return false;
            // -2: a button without an image.
            if (b.tb.iBitmap < -2 || (images >= 0 && b.tb.iBitmap >= images)) return false;
        }
        buttons.push_back(std::move(b));
    }
    // Bytes left over after the last record mean that count and data disagree, and the whole state
    // is refused.
    if (r.pos != bytes.size()) return false;
    m_buttons = std::move(buttons);
    CancelTracking();
    Relayout();
    return true;
}

bool ToolBar::SaveState(const std::string& key, const std::string& valueName) const {
    base::RegistryKey k(base::RegistryRoot::kCurrentUser, key);
    if (!k.Create()) return false;
    const std::string bytes = SerializeState();
    return k.SetBinary(valueName, bytes.data(), bytes.size());
}

// Returns false, with the buttons unchanged, when the value is absent or DeserializeState rejects
// it. A caller can therefore set up the default buttons first and then try this.
bool ToolBar::RestoreState(const std::string& key, const std::string& valueName) {
    base::RegistryKey k(base::RegistryRoot::kCurrentUser, key);
    const auto bytes = k.GetBinary(valueName);
    if (!bytes) return false;
    return DeserializeState(*bytes);
}

// ---- Layout

bool ToolBar::TextBelow() const {
    if (m_textMode != ToolBarTextMode::Labels || (m_ctrlStyle & TBSTYLE_LIST)) return false;
    for (const Button& b : m_buttons) {
        if (!b.text.empty() && !(b.tb.fsStyle & TBSTYLE_SEP)) return true;
    }
    return false;
}

// In Labels mode the list style puts all texts at the right. In SelectiveRight mode a button needs
// BTNS_SHOWTEXT as well as a text. The index is not checked.
bool ToolBar::TextBeside(int index) const {
    const Button& b = m_buttons[std::size_t(index)];
    if (b.text.empty()) return false;
    if (m_textMode == ToolBarTextMode::Labels) return (m_ctrlStyle & TBSTYLE_LIST) != 0;
    return m_textMode == ToolBarTextMode::SelectiveRight && (b.tb.fsStyle & BTNS_SHOWTEXT);
}

// Forgets the hot, pressed and tip items; needed whenever button indices change. A tip timer still
// running then finds m_tipItem at -1 and shows nothing.
void ToolBar::CancelTracking() {
    if (m_pressed >= 0 && GetCapture() == this) ReleaseCapture();
    m_hot = m_pressed = -1;
    m_pressedInside = false;
    m_tipItem = -1;
}

// Computes the size of one button. With a 23-pixel button and a 40-pixel text, the width is
// max(23, 46) = 46 with the text below, or 23 + 40 + 4 = 67 beside it; a drop arrow adds 12 more.
Size ToolBar::ButtonExtent(int index) const {
    const Button& b = m_buttons[std::size_t(index)];
    Size s = m_sizeButton;
    if (TextBelow()) {
        s.cy += bars::BarTextHeight() + 2;
        if (!b.text.empty()) s.cx = std::max(s.cx, bars::BarTextWidth(b.text) + 6);
    } else if (TextBeside(index)) {
        s.cx += bars::BarTextWidth(b.text) + 4;
    }
    if (b.tb.fsStyle & TBSTYLE_DROPDOWN) s.cx += kDropArrowWidth;
    return s;
}

// Places the buttons in a single row or column without wrapping; the length is ignored. m_rects
// gets one entry per button, so the same index serves both lists.
void ToolBar::LayoutButtons(bool horz, int /*length*/) {
    Rect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horz);
    int x = inside.left, y = inside.top;
    int rowHeight = 0;
    for (int i = 0; i < GetButtonCount(); ++i) {
        if (!(m_buttons[std::size_t(i)].tb.fsStyle & TBSTYLE_SEP)) {
            // All buttons in a row share the greatest height, and those in a column the greatest
            // width, so their edges line up. With separators alone the plain button size is used.
            rowHeight = std::max(rowHeight, ButtonExtent(i).cy);
        }
    }
    if (rowHeight == 0) rowHeight = m_sizeButton.cy;
    const int colWidth = [&] {
        int w = m_sizeButton.cx;
        for (int i = 0; i < GetButtonCount(); ++i) {
            if (!(m_buttons[std::size_t(i)].tb.fsStyle & TBSTYLE_SEP))
                w = std::max(w, ButtonExtent(i).cx);
        }
        return w;
    }();
    m_rects.assign(m_buttons.size(), Rect());
    for (int i = 0; i < GetButtonCount(); ++i) {
        const TBBUTTON& tb = m_buttons[std::size_t(i)].tb;
        // A hidden button keeps its empty rectangle and takes no space, which keeps the later
        // indices in step.
        if (tb.fsState & TBSTATE_HIDDEN) continue;
        if (tb.fsStyle & TBSTYLE_SEP) {
            const int w = tb.iBitmap > 0 ? tb.iBitmap : kSeparatorWidth;
            // Starting at x = 4 with 23-pixel buttons, the sequence button, separator, button
            // gives 4 to 27, 27 to 35 and 35 to 58.
            m_rects[std::size_t(i)] =
                horz ? Rect(x, y, x + w, y + rowHeight) : Rect(x, y, x + colWidth, y + w);
            (horz ? x : y) += w;
        } else {
            const Size s = ButtonExtent(i);
            m_rects[std::size_t(i)] =
                horz ? Rect(x, y, x + s.cx, y + rowHeight) : Rect(x, y, x + colWidth, y + s.cy);
            (horz ? x : y) += horz ? s.cx : s.cy;
        }
    }
}

// Returns the size of the bar including its borders. It also runs the layout, so m_rects
// afterwards matches the direction asked for.
Size ToolBar::CalcFixedLayout(bool stretch, bool horz) {
    LayoutButtons(horz, 0);
    Rect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horz);
    int right = inside.left, bottom = inside.top;
    for (const Rect& r : m_rects) {
        if (r.IsRectEmpty()) continue;
        right = std::max(right, r.right);
        bottom = std::max(bottom, r.bottom);
    }
    // With no buttons, or none visible, the bar still gets the height of one button, so it does
    // not collapse.
    if (m_rects.empty() || right == inside.left) {
        bottom = inside.top + m_sizeButton.cy;
        right = inside.left + (horz ? 0 : m_sizeButton.cx);
    }
    // Insetting a zero rectangle leaves the right and bottom borders as negative offsets, so
    // subtracting them adds the borders. With inside.right = -4, buttons that end at 58 give a
    // width of 62.
    Size size(right - inside.right, bottom - inside.bottom);
    if (m_cyFixed && horz) size.cy = m_cyFixed;
    if (stretch) {
        if (horz) {
            // A stretched bar asks for a length larger than any real frame, in its own direction
            // only.
            size.cx = 32767;
        } else {
            size.cy = 32767;
        }
    }
    return size;
}

// Recomputes the rectangles and repaints; needed after any change that affects button sizes or
// positions. Before the window exists it does nothing, and CreateEx then makes the first layout.
void ToolBar::Relayout() {
    if (!IsWindow()) return;
    const bool horz = IsHorz() || !(m_dwStyle & CBRS_ALIGN_ANY);
    LayoutButtons(horz, 0);
    if (Window* ff = GetFloatingFrame()) {
        const Size size = CalcFixedLayout(false, horz);
        // In a floating frame the bar and the frame around it must both take the new size,
        // otherwise buttons would be cut off or a gap would remain.
        MoveWindow(0, 0, size.cx, size.cy);
        static_cast<bars::FloatFrame*>(ff)->FitClient(size);
    }
    Invalidate();
}

// ---- Updates, drawing and input

void ToolBar::UpdateItems(CmdTarget* target, bool disableIfNoHandler) {
    if (!target) return;
    ToolCmdUI state(this);
    state.m_pOther = this;
    for (int i = 0; i < GetButtonCount(); ++i) {
        const TBBUTTON& b = m_buttons[std::size_t(i)].tb;
        if (b.fsStyle & TBSTYLE_SEP) continue;
        state.m_nIndex = UINT(i);
        state.m_nID = UINT(b.idCommand);
        // The same object serves all buttons, so the routing flag left by the previous handler has
        // to be reset.
        state.m_bContinueRouting = false;
        // The bar may handle its own buttons' updates.
        if (OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        state.DoUpdate(target, disableIfNoHandler);
    }
    UpdateChildControls(target, disableIfNoHandler);
}

void ToolBar::DrawButton(DC* dc, int index, const Rect& rect) {
    const Button& b = m_buttons[std::size_t(index)];
    const TBBUTTON& tb = b.tb;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF hilite = GetSysColor(COLOR_BTNHIGHLIGHT);
    if (tb.fsStyle & TBSTYLE_SEP) {
        if (IsHorz() || !(m_dwStyle & CBRS_ALIGN_ANY)) {
            // The divider is two lines of one pixel, dark then light, around the middle. In a
            // separator from 27 to 35, x is 30, so the lines fall at 30 and 31.
            const int x = rect.left + rect.Width() / 2 - 1;
            dc->FillSolidRect(Rect(x, rect.top + 2, x + 1, rect.bottom - 2), shadow);
            dc->FillSolidRect(Rect(x + 1, rect.top + 2, x + 2, rect.bottom - 2), hilite);
        } else {
            const int y = rect.top + rect.Height() / 2 - 1;
            dc->FillSolidRect(Rect(rect.left + 2, y, rect.right - 2, y + 1), shadow);
            dc->FillSolidRect(Rect(rect.left + 2, y + 1, rect.right - 2, y + 2), hilite);
        }
        return;
    }
    const bool enabled = (tb.fsState & TBSTATE_ENABLED) != 0;
    const bool checked = (tb.fsState & TBSTATE_CHECKED) != 0;
    // A button looks pressed through its state bit or while the mouse holds it down. In the second
    // case it pops up again as soon as the mouse slides off.
    const bool pressed = (tb.fsState & TBSTATE_PRESSED) || (index == m_pressed && m_pressedInside);
    const bool hot = enabled && index == m_hot;
    const bool flat = (m_ctrlStyle & TBSTYLE_FLAT) != 0;
    Rect body = rect;
    if (tb.fsStyle & TBSTYLE_DROPDOWN) body.right -= kDropArrowWidth;
    if (checked && !pressed) {
        // The checked look: a lighter face inside a sunken edge.
        dc->FillSolidRect(Rect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1),
                          RGB((GetRValue(face) + 255) / 2, (GetGValue(face) + 255) / 2,
                              (GetBValue(face) + 255) / 2));
    }
    // Swapping the two edge colours turns a raised edge into a sunken one. On a flat bar an idle
    // button gets no edge at all until the mouse is over it.
    if (pressed || checked) {
        dc->Draw3dRect(rect, shadow, hilite);
    } else if (hot || !flat) {
        dc->Draw3dRect(rect, hilite, shadow);
    }
    if ((tb.fsStyle & TBSTYLE_DROPDOWN) && (hot || pressed)) {
        dc->FillSolidRect(Rect(body.right, rect.top + 2, body.right + 1, rect.bottom - 2), shadow);
    }
    // Moving image and text one pixel right and down goes with the sunken edge.
    const int shift = (pressed || checked) ? 1 : 0;
    const bool labels = TextBelow();
    const bool right = TextBeside(index);
    // Must match the height that ButtonExtent adds for a text below, so that the image is centred
    // in what remains.
    const int textH = labels ? bars::BarTextHeight() + 2 : 0;
    Point img;
    if (right) {
        img = Point(body.left + (m_sizeButton.cx - m_sizeImage.cx) / 2,
                    body.top + (body.Height() - m_sizeImage.cy) / 2);
    } else {
        img = Point(body.left + (body.Width() - m_sizeImage.cx) / 2,
                    body.top + (body.Height() - textH - m_sizeImage.cy) / 2);
    }
    img.x += shift;
    img.y += shift;
    // Values below 0 mean no image, and an index past the end of the list is skipped, so the
    // button is then drawn with its text alone.
    if (tb.iBitmap >= 0 && m_images.IsCreated() && tb.iBitmap < m_images.GetImageCount()) {
        if (enabled) {
            m_images.Draw(dc, tb.iBitmap, img, ILD_TRANSPARENT);
        } else {
            m_images.DrawDisabled(dc, tb.iBitmap, img);
        }
    }
    if ((labels || right) && !b.text.empty()) {
        HGDIOBJ old = dc->SelectObject(bars::BarFont());
        dc->SetBkMode(TRANSPARENT);
        Rect tr =
            labels ? Rect(body.left, body.bottom - textH - 1, body.right, body.bottom - 1)
                   : Rect(body.left + m_sizeButton.cx - 2, body.top, body.right - 2, body.bottom);
        tr.OffsetRect(shift, shift);
        const UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (labels ? DT_CENTER : DT_LEFT);
        if (enabled) {
            dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc->DrawText(b.text, &tr, fmt);
        } else {
            // Disabled text is embossed: a light copy one pixel lower right, then the dark text
            // over it. The order matters, as the light copy would otherwise cover the dark one.
            Rect emboss = tr;
            emboss.OffsetRect(1, 1);
            dc->SetTextColor(hilite);
            dc->DrawText(b.text, &emboss, fmt);
            dc->SetTextColor(shadow);
            dc->DrawText(b.text, &tr, fmt);
        }
        dc->SelectObject(old);
    }
    if (tb.fsStyle & TBSTYLE_DROPDOWN) {
        // A small down arrow in the drop part.
        const int cx = body.right + kDropArrowWidth / 2 + shift;
        const int cy = rect.top + rect.Height() / 2 - 1 + shift;
        const COLORREF arrow = enabled ? GetSysColor(COLOR_BTNTEXT) : shadow;
        // The rows are 5, 3 and 1 pixels wide, each centred on cx, which makes a triangle pointing
        // down.
        for (int row = 0; row < 3; ++row) {
            dc->FillSolidRect(Rect(cx - 2 + row, cy + row, cx + 3 - row, cy + row + 1), arrow);
        }
    }
}

void ToolBar::DoPaint(DC* dc) {
    // The base class paints first so that the buttons lie on top of what it draws.
    ControlBar::DoPaint(dc);
    for (int i = 0; i < GetButtonCount() && i < int(m_rects.size()); ++i) {
        if (m_buttons[std::size_t(i)].tb.fsState & TBSTATE_HIDDEN) continue;
        if (m_rects[std::size_t(i)].IsRectEmpty()) continue;
        DrawButton(dc, i, m_rects[std::size_t(i)]);
    }
}

void ToolBar::SendButtonCommand(int index) {
    const UINT id = GetItemID(index);
    if (!id) return;
    Window* target = GetCommandTarget();
    // The high word of wParam stays zero and lParam carries the bar's window, as with a command
    // from a control. A separator has id 0 and was turned away above.
    if (target) target->SendMessage(WM_COMMAND, WPARAM(id & 0xFFFF), LPARAM(m_hWnd));
}

LRESULT ToolBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOUSEMOVE: {
            const Point pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            const int hit = HitTest(pt);
            // While a button is held, only that button follows the mouse. Hot tracking and tips
            // rest, so sliding across the bar does not light up the others.
            if (m_pressed >= 0) {
                const bool inside = hit == m_pressed;
                if (inside != m_pressedInside) {
                    m_pressedInside = inside;
                    if (m_pressed < int(m_rects.size()))
                        InvalidateRect(&m_rects[std::size_t(m_pressed)], true);
                }
            } else {
                SetHot(hit);
                // Passes m_hot rather than the hit, since SetHot may have turned a disabled button
                // or separator into -1. Such items therefore get no tip.
                UpdateTip(m_hot);
            }
            break;
        }
        case WM_MOUSELEAVE:
            if (m_pressed < 0) SetHot(-1);
            UpdateTip(-1);
            break;
        case WM_TIMER:
            if (wParam == kTipTimer) {
                // The timer would repeat, so it is stopped at the first tick. The tip appears only
                // if its button is still the hot one after the delay.
                KillTimer(kTipTimer);
                if (m_tipItem >= 0 && m_tipItem == m_hot && m_tipItem < int(m_rects.size())) {
                    const std::string text = GetTipText(GetItemID(m_tipItem));
                    if (!text.empty()) {
                        // The tip window is made when first needed and reused afterwards.
                        if (!m_tip || !ui::IsWindow(m_tip)) {
                            auto* tip = new TipWindow;
                            if (!tip->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, nullptr, "",
                                               WS_POPUP, 0, 0, 10, 10, m_hWnd, 0)) {
                                delete tip;
                                return 0;
                            }
                            m_tip = tip->m_hWnd;
                        }
                        // Works on a copy, because ClientToScreen changes the rectangle and
                        // m_rects must stay in client coordinates.
                        Rect br = m_rects[std::size_t(m_tipItem)];
                        ClientToScreen(&br);
                        ui::SetWindowText(m_tip, text);
                        ui::SetWindowPos(m_tip, 0, br.left, br.bottom + 2,
                                         bars::BarTextWidth(text) + 8, bars::BarTextHeight() + 4,
                                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
                        ui::InvalidateRect(m_tip, nullptr, true);
                    }
                }
                return 0;
            }
            break;
        case WM_LBUTTONDOWN:
        // A double-click counts as another press, so every second click of a fast series is not
        // lost. On empty space or a separator it goes on to the base class.
        case WM_LBUTTONDBLCLK: {
            const Point pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            const int hit = HitTest(pt);
            UpdateTip(-1);
            if (hit < 0 || (m_buttons[std::size_t(hit)].tb.fsStyle & TBSTYLE_SEP)) {
                if (message == WM_LBUTTONDBLCLK) break;  // the bar's own double-click
                return 0;
            }
            const TBBUTTON& tb = m_buttons[std::size_t(hit)].tb;
            if (!(tb.fsState & TBSTATE_ENABLED)) return 0;
            if ((tb.fsStyle & TBSTYLE_DROPDOWN) &&
                pt.x >= m_rects[std::size_t(hit)].right - kDropArrowWidth) {
                NMTOOLBARA nm;
                // Here iItem holds the command id, whereas the customise notifications put an
                // index in it. The arrow part sends this at once on the press, without capture and
                // without WM_COMMAND.
                nm.iItem = tb.idCommand;
                nm.tbButton = tb;
                nm.rcButton = m_rects[std::size_t(hit)];
                Notify(TBN_DROPDOWN, &nm);
                return 0;
            }
            m_pressed = hit;
            m_pressedInside = true;
            // With the capture the bar receives the button release even when the mouse is outside
            // the window.
            SetCapture();
            InvalidateRect(&m_rects[std::size_t(hit)], true);
            return 0;
        }
        case WM_LBUTTONUP: {
            if (m_pressed < 0) break;
            // Both values are copied and the members reset first, because ReleaseCapture sends
            // WM_CAPTURECHANGED straight away and its handler clears the members.
            const int index = m_pressed;
            const bool inside = m_pressedInside;
            m_pressed = -1;
            m_pressedInside = false;
            ReleaseCapture();
            if (index < GetButtonCount()) {
                if (index < int(m_rects.size())) InvalidateRect(&m_rects[std::size_t(index)], true);
                // Releasing the mouse away from the button cancels the click: no state changes and
                // no command is sent.
                if (inside) {
                    TBBUTTON& tb = m_buttons[std::size_t(index)].tb;
                    // TBSTYLE_CHECKGROUP combines the check and group bits, so both have to be
                    // present. A plain check button has only one of them and falls to the branch
                    // below.
                    if ((tb.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
                        // A radio group: the run of check-group buttons around this one.
                        int first = index, last = index;
                        auto inGroup = [&](int i) {
                            return (m_buttons[std::size_t(i)].tb.fsStyle & TBSTYLE_CHECKGROUP) ==
                                   TBSTYLE_CHECKGROUP;
                        };
                        while (first > 0 && inGroup(first - 1)) --first;
                        while (last + 1 < GetButtonCount() && inGroup(last + 1)) ++last;
                        // If buttons 2 to 4 form a group and 3 is clicked, 3 is set and 2 and 4
                        // are cleared. Two groups need another kind of button, such as a
                        // separator, between them. Clicking the button already set leaves it set,
                        // yet the command is still sent.
                        for (int i = first; i <= last; ++i) {
                            TBBUTTON& other = m_buttons[std::size_t(i)].tb;
                            const bool on = i == index;
                            if (bool(other.fsState & TBSTATE_CHECKED) != on) {
                                other.fsState ^= TBSTATE_CHECKED;
                                if (i < int(m_rects.size()))
                                    InvalidateRect(&m_rects[std::size_t(i)], true);
                            }
                        }
                    } else if (tb.fsStyle & TBSTYLE_CHECK) {
                        tb.fsState ^= TBSTATE_CHECKED;
                    }
                    // The command goes out after the check marks have changed, so its handler
                    // reads the new state.
                    SendButtonCommand(index);
                }
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            // lParam names the window that now has the capture. When it is another one, or none,
            // the press is given up without a command.
            if (m_pressed >= 0 && HWND(lParam) != m_hWnd) {
                if (m_pressed < int(m_rects.size()))
                    InvalidateRect(&m_rects[std::size_t(m_pressed)], true);
                m_pressed = -1;
                m_pressedInside = false;
            }
            break;
        case WM_CANCELMODE:
            // Releasing the capture is enough: it triggers WM_CAPTURECHANGED, whose handler resets
            // the press.
            if (m_pressed >= 0) ReleaseCapture();
            break;
        case WM_DESTROY:
            if (m_tip && ui::IsWindow(m_tip)) ui::DestroyWindow(m_tip);
            // Clearing the handle keeps the destructor from using a window that is already gone.
            m_tip = 0;
            break;
        default:
            break;
    }
    return ControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace ui
