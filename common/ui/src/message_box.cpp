/*
 * Shows a message box built in memory, with an optional check box that silences it next time.
 * TavMessageBox first looks in again.ini for a stored answer, then has CTavDialogTemplate lay out
 * icon, text, buttons and check box in pixels. Run turns that into a template in dialog units and
 * opens CTavMessageBoxDialog, which returns the button's id with the check box's flag added; on
 * that flag TavMessageBox writes the entry that silences the box. A modeless box returns its
 * window handle instead and deletes itself.
 */
#include "common/ui/message_box.h"

#include <base/path.h>
#include <base/process.h>
#include <base/profile.h>
#include <ui/commctrl.h>
#include <ui/dc.h>
#include <ui/input.h>
#include <ui/message_queue.h>
#include <ui/menu.h>
#include <ui/message_box.h>
#include <ui/resources.h>
#include <ui/system.h>

#include "common/app_directory.h"
#include "common/ui/context_help.h"

namespace {

constexpr ui::UINT kAppTitleString = 0xE000;
constexpr std::uint32_t kBoxStyle = 0x90C80880;  // pop-up, visible, caption, menu, frame, centred
constexpr const char* kAskAgainText = "下次不再询问!";
constexpr const char* kRemindAgainText = "下次不再提示!";

// The box's font: "宋体", 12-pixel characters.
std::unique_ptr<ui::Font> MakeBoxFont() {
    auto font = std::make_unique<ui::Font>();
    ui::LOGFONT lf;
    lf.lfHeight = -12;
    lf.lfWeight = ui::FW_NORMAL;
    lf.lfCharSet = ui::ANSI_CHARSET;
    lf.lfPitchAndFamily = ui::VARIABLE_PITCH;
    ui::SetFaceName(&lf, "宋体");
    if (!font->CreateFontIndirect(lf)) font.reset();
    return font;
}

ui::UINT IconIdOf(ui::UINT type) {
    // Bits 4 to 7 hold the icon: type 0x24 gives 0x20, the question mark. Zero means the box has
    // no icon.
    switch (type & 0xF0) {
        case 0x10:
            return ui::IDI_HAND;
        case 0x20:
            return ui::IDI_QUESTION;
        case 0x30:
            return ui::IDI_EXCLAMATION;
        case 0x40:
            return ui::IDI_ASTERISK;
        default:
            return 0;
    }
}

std::string AgainKey(ui::UINT type) { return std::to_string(int(type & kMbAgainMask)); }

// The module's help page beside the program (shown by the Help button), or empty.
std::string HelpPagePath() {
    std::string name = GetModuleHelpName();
    const std::size_t dot = name.rfind('.');
    // The extension is cut at the last dot: "tool.chm" becomes "tool", then "tool.html". A name
    // that begins with its last dot is left whole.
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return base::ProgramFolder() + name + ".html";
}

// The system's icons have no pictures here: their usual shapes, 32 pixels square.
void DrawSystemIcon(ui::DC& dc, ui::UINT iconId) {
    const ui::Rect r(0, 0, 32, 32);
    const bool warning = iconId == ui::IDI_EXCLAMATION;
    const ui::COLORREF fill = iconId == ui::IDI_HAND ? ui::RGB(200, 30, 30)
                              : warning                ? ui::RGB(250, 210, 40)
                                                       : ui::RGB(30, 90, 200);
    ui::Brush brush;
    brush.CreateSolidBrush(fill);
    ui::Pen pen(ui::PS_SOLID, 1, warning ? ui::RGB(120, 90, 0) : fill);
    const ui::HGDIOBJ oldBrush = dc.SelectObject(brush);
    const ui::HGDIOBJ oldPen = dc.SelectObject(pen);
    if (warning) {
        const ui::Point tri[3] = {ui::Point(16, 1), ui::Point(31, 30), ui::Point(1, 30)};
        dc.Polygon(tri, 3);
    } else {
        dc.Ellipse(r);
    }
    // Pen and brush must leave the DC before their objects are destroyed at the end of the
    // function.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
    const char* mark = iconId == ui::IDI_HAND       ? "×"
                       : iconId == ui::IDI_QUESTION ? "?"
                       : warning                    ? "!"
                                                    : "i";
    ui::Font font;
    ui::LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfWeight = ui::FW_BOLD;
    ui::SetFaceName(&lf, "Arial");
    font.CreateFontIndirect(lf);
    const ui::HGDIOBJ oldFont = dc.SelectObject(font);
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(warning ? ui::RGB(0, 0, 0) : ui::RGB(255, 255, 255));
    ui::Rect t = r;
    // Centred text moves down by half of this: the rectangle now runs from 6 to 32, so its middle
    // is at 19 instead of 16, in the broader part of the triangle.
    if (warning) t.top += 6;
    dc.DrawText(mark, &t, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    dc.SelectObject(oldFont);
}

// Draws the box's icon and nothing else.
class IconStatic : public ui::Window {
  public:
    IconStatic(ui::HICON icon, ui::UINT iconId) : icon_(icon), iconId_(iconId) {}
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM, ui::LPARAM) override {
        if (message == ui::WM_PAINT) {
            ui::PaintDC dc(m_hWnd);
            if (!dc.DrawIcon(0, 0, icon_)) DrawSystemIcon(dc, iconId_);
        }
        return 0;
    }

  private:
    ui::HICON icon_;
    ui::UINT iconId_;
};

// The box's dialog: fonts on its items, the check box's answer added to the button's id.
class CTavMessageBoxDialog : public ui::Dialog {
  public:
    CTavMessageBoxDialog(ui::UINT type, ui::UINT helpContext, bool hasCancel, int defaultId,
                         ui::HICON icon, bool modeless)
        : type_(type),
          helpContext_(helpContext),
          hasCancel_(hasCancel),
          defaultId_(defaultId),
          icon_(icon),
          modeless_(modeless),
          font_(MakeBoxFont()) {}

    bool OnInitDialog() override {
        ui::Dialog::OnInitDialog();
        const ui::HFONT font = font_ ? font_->GetSafeHandle() : 0;
        for (ui::HWND child : ui::GetChildWindows(m_hWnd)) {
            const int id = ui::GetDlgCtrlID(child);
            if (id == kMbTextId || (id >= 1 && id <= 11) || id == kMbHelpId || id == kMbCheckId)
                ui::SendMessage(child, ui::WM_SETFONT, ui::WPARAM(font), 0);
        }
        ui::CheckDlgButton(m_hWnd, kMbCheckId, 0);
        // Without a Cancel button the close command is greyed, and OnCommand ignores IDCANCEL, so
        // the user must pick one of the buttons.
        if (!hasCancel_) {
            ui::EnableMenuItem(ui::GetSystemMenu(m_hWnd, false), ui::SC_CLOSE,
                               ui::MF_BYCOMMAND | ui::MF_GRAYED);
        }
        if (icon_) {
            if (ui::HWND iconItem = ui::GetDlgItem(m_hWnd, kMbIconId)) {
                iconStatic_ = std::make_unique<IconStatic>(icon_, IconIdOf(type_));
                iconStatic_->SubclassWindow(iconItem);
            }
        }
        if (ui::HWND help = ui::GetDlgItem(m_hWnd, kMbHelpId)) {
            // Without a help page beside the program there is nothing to show.
            std::string native;
            // The button is hidden, not removed, so its place in the row stays empty.
            if (!base::NativePath(HelpPagePath(), &native) || !base::PathExists(HelpPagePath()))
                ui::ShowWindow(help, ui::SW_HIDE);
        }
        if (ui::HWND def = ui::GetDlgItem(m_hWnd, defaultId_)) ui::SetFocus(def);
        // False tells the dialog code that the focus is already set; true would move it to the
        // first control.
        return false;
    }

    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override {
        // Code 0 is a click and 1 an accelerator; other codes, such as focus changes, are not
        // answers.
        if (ui::HIWORD(wParam) != 0 && ui::HIWORD(wParam) != 1)
            return ui::Dialog::OnCommand(wParam, lParam);
        const int id = ui::LOWORD(wParam);
        switch (id) {
            // Handled without closing the box; the check box has BS_AUTOCHECKBOX and flips by
            // itself.
            case 8:
            case kMbCheckId:
                return true;
            case kMbHelpId: {
                const std::string page = HelpPagePath();
                if (base::PathExists(page)) base::OpenWithDesktop(page);
                return true;
            }
            case ui::IDCANCEL:
                // Escape also arrives as IDCANCEL, even when the box has no such button.
                if (!hasCancel_) return true;
                break;
            default:
                break;
        }
        int result = id;
        // The flag is ORed onto the button's id, so callers must mask it off before comparing the
        // result with IDYES and the like. If both again bits are set, ask wins, as in the choice
        // of the check box's text.
        if (ui::IsDlgButtonChecked(m_hWnd, kMbCheckId) == 1) {
            if (type_ & kMbAskAgain)
                result |= int(kMbAskAgain);
            else if (type_ & kMbRemindAgain)
                result |= int(kMbRemindAgain);
        }
        // DestroyWindow leads to PostNcDestroy, which deletes a modeless box, so no member may be
        // used after it.
        if (modeless_)
            DestroyWindow();
        else
            EndDialog(result);
        return true;
    }

    void PostNcDestroy() override {
        iconStatic_.reset();
        if (modeless_) delete this;
    }

    ui::UINT HelpContext() const { return helpContext_; }

  private:
    ui::UINT type_;
    ui::UINT helpContext_;
    bool hasCancel_;
    int defaultId_;
    ui::HICON icon_;
    bool modeless_;
    // A modeless box outlives the call that made it: it owns its font and icon itself.
    std::unique_ptr<ui::Font> font_;
    std::unique_ptr<IconStatic> iconStatic_;
};

// Pixels to the template's dialog units.
int UnitsX(int px, int baseX) { return baseX ? px * 4 / baseX : px; }
// A dialog unit is an eighth of the base height (a quarter of the base width for x). With baseY
// 16, 24 pixels give 24 * 8 / 16 = 12; fractions are cut, and a zero base leaves pixels as they
// are.
int UnitsY(int px, int baseY) { return baseY ? px * 8 / baseY : px; }

}  // namespace

std::string AgainFilePath() { return GetAppSubDirectory(kSubDirSetting) + "again.ini"; }

// Lays the box out in pixels from top to bottom; BuildTemplate converts later. The order counts:
// the button row sits below text and icon, the row's width needs the number of buttons, and
// m_defaultIndex must be known before the first AddButton compares against it.
CTavDialogTemplate::CTavDialogTemplate(const std::string& text, ui::UINT type, bool modeless)
    : m_modeless(modeless), m_type(type) {
    // 1. The text's size in the box font.
    ui::Rect textRect;
    {
        const int wide = ui::GetSystemMetrics(ui::SM_CXSCREEN) / 2 + 50;
        ui::Rect measure(0, 0, wide, wide);
        ui::DC dc;
        dc.CreateCompatibleDC(nullptr);
        std::unique_ptr<ui::Font> font = MakeBoxFont();
        const ui::HGDIOBJ old = font ? dc.SelectObject(font->GetSafeHandle()) : ui::HGDIOBJ(0);
        // DT_CALCRECT draws nothing and sets measure to the size of the wrapped text. A result of
        // 200 by 40 makes textRect run from (16, 16) to (228, 61).
        dc.DrawText(text, &measure, ui::DT_WORDBREAK | ui::DT_NOPREFIX | ui::DT_CALCRECT);
        if (old) dc.SelectObject(old);
        textRect = ui::Rect(16, 16, 16 + measure.Width() + 12, 16 + measure.Height() + 5);
    }
    m_rcDialog = ui::Rect(0, 0, textRect.right, std::max(textRect.bottom, 70));
    // 2. Style.
    m_style = kBoxStyle | ((type & ui::MB_SYSTEMMODAL) ? ui::DS_SYSMODAL : 0);
    // 3. Icon.
    ui::Rect iconRect;
    if (const ui::UINT iconId = IconIdOf(type)) {
        m_icon = ui::LoadIcon(nullptr, iconId);
        const int cx = ui::GetSystemMetrics(ui::SM_CXICON), cy = ui::GetSystemMetrics(ui::SM_CYICON);
        // With a 32-pixel icon the text moves right by 40, so a right edge of 228 becomes 268 and
        // the dialog ends at 276.
        textRect.OffsetRect(cx + 8, 0);
        m_rcDialog.right = textRect.right + 8;
        iconRect = ui::Rect(8, 8, cx + 10, cy + 10);
        // Drawn by the box itself (its picture is not a control's own).
        AddItem(kItemStatic, kMbIconId, iconRect, "", ui::SS_OWNERDRAW);
    }
    // 4. The text.
    AddItem(kItemStatic, kMbTextId, textRect, text, ui::SS_NOPREFIX);
    // 5. The button row.
    const ui::UINT set = type & 0x0F;
    int n = set == 0 ? 1 : (set == 1 || set == 4 || set == 5 || set == 8) ? 2 : (set == 2 || set == 3) ? 3 : 0;
    if (type & ui::MB_HELP) ++n;
    // Bits 8 to 11 hold the default button counted from 0: 0x100 gives 2. A number beyond the row
    // falls back to the first button.
    m_defaultIndex = int((type & 0xF00) >> 8) + 1;
    if (m_defaultIndex > std::max(n, 1)) m_defaultIndex = 1;
    const int rowTop = std::max(textRect.bottom, iconRect.bottom) + 8;
    // Buttons are 75 wide with gaps of 6. Three make 3 * 81 - 6 = 237, so the dialog is at least
    // 269 wide and, at that width, the row starts at 16.
    const int rowWidth = n * 81 - 6;
    m_rcDialog.bottom = rowTop + 23 + 10;
    m_rcDialog.right = std::max(m_rcDialog.right, rowWidth + 32);
    ui::Rect slot((m_rcDialog.Width() - rowWidth) / 2, rowTop, 0, rowTop + 23);
    slot.right = slot.left + 75;
    // 6. The buttons of the set.
    switch (set) {
        case 0:
            AddButton(ui::IDOK, "OK", slot);
            break;
        case 1:
            AddButton(ui::IDOK, "OK", slot);
            AddButton(ui::IDCANCEL, "Cancel", slot);
            break;
        case 2:
            AddButton(ui::IDABORT, "&Abort", slot);
            AddButton(ui::IDRETRY, "&Retry", slot);
            AddButton(ui::IDIGNORE, "&Ignore", slot);
            break;
        case 3:
            AddButton(ui::IDYES, "&Yes", slot);
            AddButton(ui::IDNO, "&No", slot);
            AddButton(ui::IDCANCEL, "Cancel", slot);
            break;
        case 4:
            AddButton(ui::IDYES, "&Yes", slot);
            AddButton(ui::IDNO, "&No", slot);
            break;
        case 5:
            AddButton(ui::IDRETRY, "&Retry", slot);
            AddButton(ui::IDCANCEL, "Cancel", slot);
            break;
        case 8:
            AddButton(ui::IDCONTINUE, "&Continue", slot);
            AddButton(ui::IDABORT, "&Abort", slot);
            break;
        default:
            AddButton(ui::IDOK, "OK", slot);
            break;
    }
    if (type & ui::MB_HELP) AddButton(kMbHelpId, "&Help", slot);
    // 7. The check box.
    const char* check = (type & kMbAskAgain) ? kAskAgainText
                        : (type & kMbRemindAgain) ? kRemindAgainText
                                                  : nullptr;
    if (check) {
        AddItem(kItemCheckBox, kMbCheckId, ui::Rect(17, rowTop + 35, 137, rowTop + 51), check);
        // This replaces the bottom set for the button row: the check box ends at rowTop + 51, with
        // 8 pixels below it.
        m_rcDialog.bottom = rowTop + 59;
        m_rcDialog.right = std::max(m_rcDialog.right, 137);
    }
}

CTavDialogTemplate::~CTavDialogTemplate() = default;

// slot is moved on by 81 after each button, so the order of the calls is the order on screen. The
// count is 1 for the first button, to match m_defaultIndex. A Cancel button is noted here because
// the dialog's close command depends on it.
void CTavDialogTemplate::AddButton(int id, const char* text, ui::Rect& slot) {
    ++m_buttons;
    std::uint32_t style = ui::WS_TABSTOP | ui::BS_PUSHBUTTON;
    if (m_buttons == m_defaultIndex) {
        style = ui::WS_TABSTOP | ui::BS_DEFPUSHBUTTON;
        m_defaultId = id;
    }
    if (id == ui::IDCANCEL) m_hasCancel = true;
    AddItem(kItemButton, id, slot, text, style);
    slot.OffsetRect(81, 0);
}

// Returns false and adds nothing once kMaxItems are held; text is cut to 1023 bytes.
bool CTavDialogTemplate::AddItem(int kind, int id, const ui::Rect& pixels, const std::string& text,
                                 std::uint32_t style) {
    if (m_items.size() >= kMaxItems) return false;
    DialogItemDesc item;
    item.kind = kind;
    item.id = id;
    item.rect = pixels;
    item.text = text.substr(0, 1023);
    item.style = ui::WS_CHILD | ui::WS_VISIBLE | style;
    if (kind == kItemCheckBox) item.style |= ui::BS_AUTOCHECKBOX | ui::WS_TABSTOP;
    m_items.push_back(std::move(item));
    return true;
}

ui::DialogTemplate CTavDialogTemplate::BuildTemplate(const std::string& caption) const {
    const std::int32_t units = ui::GetDialogBaseUnits();
    const int bx = ui::LOWORD(std::uint32_t(units)), by = ui::HIWORD(std::uint32_t(units));
    ui::DialogTemplate t;
    t.caption = caption;
    t.style = m_style;
    t.cx = UnitsX(m_rcDialog.Width(), bx);
    t.cy = UnitsY(m_rcDialog.Height(), by);
    for (const DialogItemDesc& item : m_items) {
        ui::DialogItemTemplate it;
        it.className = item.kind == kItemStatic ? ui::WC_STATIC : ui::WC_BUTTON;
        it.id = item.id;
        it.text = item.text;
        it.style = item.style;
        it.exStyle = item.exStyle;
        it.x = UnitsX(item.rect.left, bx);
        it.y = UnitsY(item.rect.top, by);
        it.cx = UnitsX(item.rect.Width(), bx);
        it.cy = UnitsY(item.rect.Height(), by);
        t.items.push_back(std::move(it));
    }
    return t;
}

// Returns the dialog's result when modal. When modeless it returns the window handle at once, or 0
// if creation failed, so the caller must know which kind of box it asked for.
int CTavDialogTemplate::Run(const std::string& caption) {
    const ui::DialogTemplate t = BuildTemplate(caption);
    auto box = std::make_unique<CTavMessageBoxDialog>(m_type, m_helpContext, m_hasCancel,
                                                      m_defaultId, m_icon, m_modeless);
    ui::Window* owner = m_owner ? ui::Window::FromHandle(m_owner) : nullptr;
    box->m_bNoDefaultOwner = owner == nullptr;
    if (m_modeless) {
        if (!box->CreateIndirect(t, owner)) return 0;
        const ui::HWND hwnd = box->m_hWnd;
        box.release();  // deletes itself with its window
        return int(hwnd);
    }
    box->InitModalIndirect(t, owner);
    return box->DoModal();
}

int TavMessageBox(ui::HWND owner, const std::string& text, const std::string& caption,
                  ui::UINT type, ui::UINT helpContext, bool modeless, const char* againSection) {
    // Both a flag and a section are needed; without a section the check box can still show, but
    // nothing is read or stored.
    const bool again = (type & (kMbAskAgain | kMbRemindAgain)) && againSection;
    // A missing entry reads as 1 and shows the box. A stored 0 returns IDCANCEL with no box shown,
    // whichever buttons it would have had.
    if (again && base::ReadProfileInt(againSection, AgainKey(type), 1, AgainFilePath()) == 0)
        return ui::IDCANCEL;
    std::string title = caption;
    if (title.empty() && !ui::LoadString(kAppTitleString, &title)) title = "Error";
    // A stop box that is system modal is the system's own.
    if ((type & 0xF0) == ui::MB_ICONHAND && (type & ui::MB_SYSTEMMODAL))
        return ui::MessageBox(owner, text, title, type);
    CTavDialogTemplate layout(text, type, modeless);
    layout.SetOwner(owner);
    layout.SetHelpContext(helpContext);
    const int result = layout.Run(title);
    // A modeless result is a window handle, whose bits could look like the flags, so it is not
    // tested. The result returned below still carries the flag.
    if (!modeless && again && (result & int(kMbAskAgain | kMbRemindAgain)))
        base::WriteProfileString(againSection, AgainKey(type).c_str(), "0", AgainFilePath());
    return result;
}
