// Dialog templates: registration per resource module, the item helpers with the defaults of
// resource scripts, dialog base units and the fonts dialogs use.
#include <cctype>
#include <map>
#include <mutex>
#include <tuple>

#include "dlg_internal.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace ui {

// ---- templates

void AddDialogTemplate(ResourceModule* module, DialogTemplate tmpl) {
    // A null module is ignored, so the template is dropped silently.
    if (!module) return;
    // The id is copied out first because the next call moves from tmpl, and the order in which
    // arguments are evaluated is not fixed.
    const UINT id = tmpl.id;
    module->AddTemplate<DialogTemplate>(id, std::move(tmpl));
}

// A null module stands for the current resource module. The result is null both when there is no
// module at all and when the module has no template with this id.
const DialogTemplate* FindDialogTemplate(UINT id, HINSTANCE module) {
    if (!module) module = GetResourceHandle();
    return module ? module->FindTemplate<DialogTemplate>(id) : nullptr;
}

namespace {

// Shared builder behind all the item helpers. The style is the defaults plus the caller's bits,
// minus the bits to remove, so removal wins over both.
DialogItemTemplate Item(const std::string& className, const std::string& text, int id,
                        std::uint32_t defaults, std::uint32_t style, std::uint32_t remove, int x,
                        int y, int cx, int cy) {
    DialogItemTemplate t;
    t.className = className;
    t.id = id;
    t.text = text;
    // WS_VISIBLE is added after the mask, which is why the next line has to test for it
    // separately. With WS_TABSTOP (0x00010000) as default and also in remove, the result is just
    // 0x10000000, a visible control without a tab stop.
    t.style = ((defaults | style) & ~remove) | WS_VISIBLE;
    if (remove & WS_VISIBLE) t.style &= ~WS_VISIBLE;
    t.x = x;
    t.y = y;
    t.cx = cx;
    t.cy = cy;
    return t;
}

}  // namespace

// Passes no default bits, so the caller must give everything the control needs, WS_TABSTOP
// included. Visibility is still added by Item.
DialogItemTemplate Control(const std::string& text, int id, const std::string& className,
                           std::uint32_t style, int x, int y, int cx, int cy, std::uint32_t exStyle,
                           std::uint32_t removeStyle) {
    DialogItemTemplate t = Item(className, text, id, 0, style, removeStyle, x, y, cx, cy);
    t.exStyle = exStyle;
    return t;
}

DialogItemTemplate PushButton(const std::string& text, int id, int x, int y, int cx, int cy,
                              std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kButtonClass, text, id, dlg::kBsPushButton | WS_TABSTOP, style, removeStyle, x,
                y, cx, cy);
}
DialogItemTemplate DefPushButton(const std::string& text, int id, int x, int y, int cx, int cy,
                                 std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kButtonClass, text, id, dlg::kBsDefPushButton | WS_TABSTOP, style, removeStyle,
                x, y, cx, cy);
}
DialogItemTemplate CheckBox(const std::string& text, int id, int x, int y, int cx, int cy,
                            std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kButtonClass, text, id, dlg::kBsCheckBox | WS_TABSTOP, style, removeStyle, x,
                y, cx, cy);
}
DialogItemTemplate AutoCheckBox(const std::string& text, int id, int x, int y, int cx, int cy,
                                std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kButtonClass, text, id, dlg::kBsAutoCheckBox | WS_TABSTOP, style, removeStyle,
                x, y, cx, cy);
}
// Unlike push buttons and check boxes, radio buttons get no WS_TABSTOP by default. A caller who
// wants the group reachable by Tab has to pass it in style.
DialogItemTemplate RadioButton(const std::string& text, int id, int x, int y, int cx, int cy,
                               std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kButtonClass, text, id, dlg::kBsRadioButton, style, removeStyle, x, y, cx, cy);
}
DialogItemTemplate AutoRadioButton(const std::string& text, int id, int x, int y, int cx, int cy,
                                   std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kButtonClass, text, id, dlg::kBsAutoRadioButton, style, removeStyle, x, y, cx,
                cy);
}
DialogItemTemplate GroupBox(const std::string& text, int id, int x, int y, int cx, int cy,
                            std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kButtonClass, text, id, dlg::kBsGroupBox, style, removeStyle, x, y, cx, cy);
}
// WS_GROUP makes each label begin a new group, which ends the group of the controls listed before
// it. Arrow keys therefore do not run past a label unless the caller removes the bit.
DialogItemTemplate LText(const std::string& text, int id, int x, int y, int cx, int cy,
                         std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kStaticClass, text, id, dlg::kSsLeft | WS_GROUP, style, removeStyle, x, y, cx,
                cy);
}
DialogItemTemplate CText(const std::string& text, int id, int x, int y, int cx, int cy,
                         std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kStaticClass, text, id, dlg::kSsCenter | WS_GROUP, style, removeStyle, x, y,
                cx, cy);
}
DialogItemTemplate RText(const std::string& text, int id, int x, int y, int cx, int cy,
                         std::uint32_t style, std::uint32_t removeStyle) {
    return Item(dlg::kStaticClass, text, id, dlg::kSsRight | WS_GROUP, style, removeStyle, x, y, cx,
                cy);
}
DialogItemTemplate EditText(int id, int x, int y, int cx, int cy, std::uint32_t style,
                            std::uint32_t removeStyle) {
    return Item(dlg::kEditClass, "", id, dlg::kEsLeft | WS_BORDER | WS_TABSTOP, style, removeStyle,
                x, y, cx, cy);
}
// The type is a value within a mask rather than a set of independent flags, so OR-ing the default
// into a type given by the caller could yield a third one.
DialogItemTemplate ComboBoxItem(int id, int x, int y, int cx, int cy, std::uint32_t style,
                                std::uint32_t removeStyle) {
    // A drop-down style given replaces the default simple one.
    const std::uint32_t type = (style & dlg::kCbsTypeMask) ? 0 : dlg::kCbsSimple;
    return Item("ComboBox", "", id, type | WS_TABSTOP, style, removeStyle, x, y, cx, cy);
}
DialogItemTemplate ListBoxItem(int id, int x, int y, int cx, int cy, std::uint32_t style,
                               std::uint32_t removeStyle) {
    return Item("ListBox", "", id, dlg::kLbsNotify | WS_BORDER | WS_TABSTOP, style, removeStyle, x,
                y, cx, cy);
}

// ---- base units and fonts

namespace dlg {

// Returns a font shared by every caller with the same four values, so callers must not delete it.
// The map lives on the heap and is never destroyed, which keeps the handles usable even during
// static destruction. The lock also covers creation, so two threads cannot both create the same
// font.
HFONT CachedFont(const std::string& face, int pointSize, int weight, bool italic) {
    static std::mutex mu;
    static auto* cache = new std::map<std::tuple<std::string, int, int, bool>, HFONT>;
    std::lock_guard<std::mutex> lock(mu);
    auto key = std::make_tuple(face, pointSize, weight, italic);
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
    // The height is negative to ask for character height rather than cell height. Adding 36, half
    // of 72, rounds to nearest: 8 points give (768 + 36) / 72 = 11.
    LOGFONT lf;
    // Point size against the screen's 96 logical pixels per inch, rounded as Windows does.
    lf.lfHeight = -((pointSize * 96 + 36) / 72);
    lf.lfWeight = weight ? weight : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    SetFaceName(&lf, face);
    HFONT f = CreateFontIndirect(lf);
    (*cache)[key] = f;
    return f;
}

// Measured once, on the first call, and kept for the rest of the run.
Size SystemBaseUnits() {
    static const Size units = GetFontBaseUnits(HFONT(GetStockObject(SYSTEM_FONT)));
    return units;
}

// Returns the lower-case letter after the first single '&', or 0 if there is none. In "A&&B&c" the
// pair is skipped as a literal ampersand and the result is 'c'. The loop stops one short of the
// end, so a trailing '&' marks nothing.
int MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && i + 1 < text.size()) {
            ++i;  // a double-byte character is never a marker
            continue;
        }
        if (c != '&') continue;
        const auto n = static_cast<unsigned char>(text[i + 1]);
        if (n == '&') {
            ++i;
            continue;
        }
        // A marker before a non-ASCII byte ends the search with no mnemonic.
        if (n >= 0x80) return 0;
        return std::tolower(n);
    }
    return 0;
}

// The message goes along so that a control can answer for that particular key. Without one both
// parameters are 0 and the control reports its general needs.
LRESULT DlgCode(HWND ctl, const MSG* msg) {
    if (!ctl) return 0;
    return SendMessage(ctl, WM_GETDLGCODE, msg ? WPARAM(msg->wParam) : 0,
                       LPARAM(reinterpret_cast<std::intptr_t>(msg)));
}

// Matches push buttons whether or not they are currently the default. Check boxes and radio
// buttons answer with other codes.
bool IsPushButtonCode(LRESULT code) {
    return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace dlg

Size GetFontBaseUnits(HFONT font) {
    DC dc;
    // Fixed units serve when no device context can be had, so callers always get usable values.
    if (!dc.CreateCompatibleDC(nullptr)) return {6, 12};
    if (font) dc.SelectObject(font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // Dividing by 26 gives twice the average width, and (x + 1) / 2 then rounds it. An extent of
    // 338 gives 13, then 7, for an average of 6.5. The lower bound of 1 keeps the units from being
    // zero.
    const Size ext = dc.GetTextExtent(kLetters, 52);
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // The average of the 52 letters, rounded to the nearest pixel.
    const int cx = std::max(1, (ext.cx / 26 + 1) / 2);
    const int cy = std::max(1, int(tm.tmHeight));
    return {cx, cy};
}

// Width goes in the low word and height in the high word: 8 by 16 gives 0x00100008.
std::int32_t GetDialogBaseUnits() {
    const Size s = dlg::SystemBaseUnits();
    return MAKELONG(std::uint16_t(s.cx), std::uint16_t(s.cy));
}

// Converts in place from dialog units to pixels. A dialog object supplies its own units, any other
// window uses the system ones, and an invalid handle returns false with the rectangle unchanged.
bool MapDialogRect(HWND dlg, Rect* rect) {
    if (!rect) return false;
    Size u = dlg::SystemBaseUnits();
    if (auto* d = dynamic_cast<Dialog*>(Window::FromHandlePermanent(dlg))) {
        u = d->GetBaseUnits();
    } else if (!IsWindow(dlg)) {
        return false;
    }
    // Four horizontal units make one base width and eight vertical units one base height. With a
    // base of 6 by 13, x = 50 becomes 75 and y = 14 becomes 182 / 8 = 22, the fraction being
    // dropped.
    auto mx = [&](int v) { return v * u.cx / 4; };
    auto my = [&](int v) { return v * u.cy / 8; };
    *rect = Rect(mx(rect->left), my(rect->top), mx(rect->right), my(rect->bottom));
    return true;
}

}  // namespace ui
