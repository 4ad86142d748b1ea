// Dialogs from templates defined in code: the template records, their registration per resource
// module, dialog units, the Dialog class (modal and modeless), keyboard navigation and the item
// helpers.
//
//     ui::DialogTemplate t{26114, "浏览文件夹", ui::kDialogStyle, 0, 0, 0, 220, 160, "宋体", 9};
//     t.items = {ui::DefPushButton("确定", IDOK, 110, 140, 50, 14),
//                ui::PushButton("取消", IDCANCEL, 164, 140, 50, 14),
//                ui::LText("文件夹:", ui::IDC_STATIC, 7, 7, 40, 8),
//                ui::EditText(26116, 50, 7, 160, 12, ES_AUTOHSCROLL)};
//     ui::AddDialogTemplate(ui::GetResourceModule("Quotation"), std::move(t));
//
// Items are created in template order, which is the tab order. Keys are handled the way Windows'
// dialog manager handles them: Tab and Shift+Tab over WS_TABSTOP items, arrows inside WS_GROUP
// groups, Alt+letter (or a plain letter where the focus takes no characters) for '&' mnemonics,
// Enter for the default button (IDOK without one), Esc and the close box for IDCANCEL. What a
// control wants is asked with WM_GETDLGCODE; class names are never compared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/message_map.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/types.h"
#include "ui/window.h"

namespace ui {

class DataExchange;

// Dialog styles (the low word of a dialog's style).
constexpr std::uint32_t DS_ABSALIGN = 0x0001;  // x, y in screen coordinates
constexpr std::uint32_t DS_SYSMODAL = 0x0002;  // shown topmost
constexpr std::uint32_t DS_3DLOOK = 0x0004;
constexpr std::uint32_t DS_FIXEDSYS = 0x0008;
constexpr std::uint32_t DS_NOFAILCREATE = 0x0010;  // items whose class is missing are skipped
constexpr std::uint32_t DS_LOCALEDIT = 0x0020;
constexpr std::uint32_t DS_SETFONT = 0x0040;
constexpr std::uint32_t DS_MODALFRAME = 0x0080;
constexpr std::uint32_t DS_NOIDLEMSG = 0x0100;  // the modal loop sends no WM_ENTERIDLE
constexpr std::uint32_t DS_SETFOREGROUND = 0x0200;
constexpr std::uint32_t DS_CONTROL = 0x0400;  // a child dialog inside another (pages, forms)
constexpr std::uint32_t DS_CENTER = 0x0800;   // centred on the owner, or on the screen
constexpr std::uint32_t DS_CENTERMOUSE = 0x1000;
constexpr std::uint32_t DS_CONTEXTHELP = 0x2000;

// The usual style of a modal dialog: pop-up, caption, system menu, modal frame.
constexpr std::uint32_t kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
// A child dialog (property pages, form views).
constexpr std::uint32_t kChildDialogStyle = WS_CHILD | DS_CONTROL | DS_SETFONT | DS_3DLOOK;

// Dialog messages.
constexpr UINT DM_GETDEFID = WM_USER + 0;  // MAKELONG(id, DC_HASDEFID), 0 without one
constexpr UINT DM_SETDEFID = WM_USER + 1;  // wParam the id
constexpr UINT DM_REPOSITION = WM_USER + 2;
constexpr std::uint16_t DC_HASDEFID = 0x534B;

constexpr int IDC_STATIC = -1;

// The class of dialog windows.
extern const char* const kDialogClass;  // "#32770"

// ---------------------------------------------------------------------------------------------
// Templates

struct DialogItemTemplate {
    std::string className;  // "Button", "Edit", ... or a custom class registered by name
    int id = IDC_STATIC;
    std::string text;           // GBK
    std::uint32_t style = 0;    // used as given (WS_CHILD is added); the helpers below add RC's
    std::uint32_t exStyle = 0;  // defaults, WS_VISIBLE among them
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogTemplate {
    UINT id = 0;
    std::string caption;  // GBK
    std::uint32_t style = kDialogStyle;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0;    // dialog units, relative to the owner's client area (DS_ABSALIGN: screen)
    int cx = 0, cy = 0;  // dialog units: the client area
    std::string fontFace;  // GBK ("宋体", "MS Shell Dlg"); empty: the system font
    int pointSize = 9;
    int weight = 0;  // FW_*; 0 normal
    bool italic = false;
    UINT menuId = 0;  // a menu template (ui/menu.h) for the dialog's menu bar; 0 none
    std::vector<DialogItemTemplate> items;
};

// Registers a template in a resource module under its id (replacing one with the same id).
void AddDialogTemplate(ResourceModule* module, DialogTemplate tmpl);
// The template of the current resource module (or `module`), or null.
const DialogTemplate* FindDialogTemplate(UINT id, HINSTANCE module = nullptr);

// Item helpers with the defaults of resource scripts (WS_VISIBLE always; `style` is added,
// `removeStyle` taken away, as "NOT WS_TABSTOP" would).
DialogItemTemplate Control(const std::string& text, int id, const std::string& className,
                           std::uint32_t style, int x, int y, int cx, int cy,
                           std::uint32_t exStyle = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate PushButton(const std::string& text, int id, int x, int y, int cx, int cy,
                              std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate DefPushButton(const std::string& text, int id, int x, int y, int cx, int cy,
                                 std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate CheckBox(const std::string& text, int id, int x, int y, int cx, int cy,
                            std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate AutoCheckBox(const std::string& text, int id, int x, int y, int cx, int cy,
                                std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate RadioButton(const std::string& text, int id, int x, int y, int cx, int cy,
                               std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate AutoRadioButton(const std::string& text, int id, int x, int y, int cx, int cy,
                                   std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate GroupBox(const std::string& text, int id, int x, int y, int cx, int cy,
                            std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate LText(const std::string& text, int id, int x, int y, int cx, int cy,
                         std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate CText(const std::string& text, int id, int x, int y, int cx, int cy,
                         std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate RText(const std::string& text, int id, int x, int y, int cx, int cy,
                         std::uint32_t style = 0, std::uint32_t removeStyle = 0);
DialogItemTemplate EditText(int id, int x, int y, int cx, int cy, std::uint32_t style = 0,
                            std::uint32_t removeStyle = 0);
// "Item" keeps these two from hiding the ComboBox and ListBox classes.
DialogItemTemplate ComboBoxItem(int id, int x, int y, int cx, int cy, std::uint32_t style = 0,
                                std::uint32_t removeStyle = 0);
DialogItemTemplate ListBoxItem(int id, int x, int y, int cx, int cy, std::uint32_t style = 0,
                               std::uint32_t removeStyle = 0);

// ---------------------------------------------------------------------------------------------
// Dialog units

// Base units of the system font: LOWORD the average character width, HIWORD the height.
std::int32_t GetDialogBaseUnits();
// Base units of a font: the average width of the Latin letters and the character height.
Size GetFontBaseUnits(HFONT font);
// Converts a rectangle in the dialog's units to pixels (x * cx / 4, y * cy / 8).
bool MapDialogRect(HWND dlg, Rect* rect);

// ---------------------------------------------------------------------------------------------
// The dialog

class Dialog : public Window {
  public:
    Dialog();
    // A modal dialog from a template of the current resource module (run it with DoModal).
    explicit Dialog(UINT nIDTemplate, Window* pParentWnd = nullptr);
    ~Dialog() override;

    // Modeless creation; the window shows when its template has WS_VISIBLE.
    virtual bool Create(UINT nIDTemplate, Window* pParentWnd = nullptr);
    virtual bool CreateIndirect(const DialogTemplate& tmpl, Window* pParentWnd = nullptr,
                                void* initParam = nullptr);
    // A modal dialog from a template record (DoModal then runs it).
    bool InitModalIndirect(const DialogTemplate& tmpl, Window* pParentWnd = nullptr);
    // Runs the dialog modally: the owner (the parent given, else the main window) is disabled
    // meanwhile. Answers the EndDialog result, -1 when the template is missing or creation
    // failed.
    virtual int DoModal();
    // Ends a modal run with the result; a modeless dialog is hidden and keeps the result.
    void EndDialog(int nResult);

    // Overridables.
    virtual bool OnInitDialog();  // exchanges data into the controls; TRUE lets the layer focus
    virtual void OnOK();          // exchanges data out; ends with IDOK when it validated
    virtual void OnCancel();      // ends with IDCANCEL
    virtual void DoDataExchange(DataExchange* pDX);
    // Exchanges data (true: controls -> members, validating). False when validation failed;
    // the failing control then has the focus.
    bool UpdateData(bool bSaveAndValidate = true);

    // Focus and the default button.
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(Window* pWndCtrl);
    void SetDefID(UINT nID);
    std::uint32_t GetDefID() const;  // MAKELONG(id, DC_HASDEFID), or 0
    void MapDialogRect(Rect* rect) const;
    bool IsDialogMessage(MSG* pMsg);

    // The item helpers (SetDlgItemText, CheckDlgButton, ...) are members of Window.

    // The dialog's font (from its template) and base units.
    HFONT GetDialogFont() const { return m_font; }
    Size GetBaseUnits() const { return m_baseUnits; }
    // The template the window was made from (valid while the window lives), or null.
    const DialogTemplate* GetTemplate() const { return m_template.get(); }

    // Template id (the help id of the dialog), parent given at construction or creation.
    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    Window* m_pParentWnd = nullptr;
    // A modal run with no parent has no owner (instead of the main window).
    bool m_bNoDefaultOwner = false;

    bool PreTranslateMessage(MSG* pMsg) override;
    bool OnCmdMsg(UINT nID, int nCode, void* pExtra, HandlerInfo* pHandlerInfo) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    DECLARE_MESSAGE_MAP()
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void OnOKCommand() { OnOK(); }
    void OnCancelCommand() { OnCancel(); }
    // The owner of a modal run: the parent's top-level window, else the main window.
    HWND FindModalOwner() const;
    // Creates the window and its items from `tmpl` (the shared path of Create and DoModal).
    bool CreateFromTemplate(const DialogTemplate& tmpl, HWND owner, void* initParam);
    // Called when the template's items exist, before WM_INITDIALOG (sheets lay out here).
    virtual void OnItemsCreated() {}

  private:
    friend struct DialogAccess;
    std::shared_ptr<const DialogTemplate> m_template;       // of the live window
    std::shared_ptr<const DialogTemplate> m_modalTemplate;  // InitModalIndirect
    HFONT m_font = 0;
    Size m_baseUnits{6, 12};
    UINT m_defId = 0;      // set by DM_SETDEFID
    HWND m_lastFocus = 0;  // restored on activation
    HWND m_defShown = 0;   // the button that shows the default look
    void* m_initParam = nullptr;
    bool m_endedModeless = false;
};

// ---------------------------------------------------------------------------------------------
// Calls on raw handles

// Dispatches a message of the dialog or one of its controls, doing the dialog keys first.
// False when the message is for another window (nothing happened).
bool IsDialogMessage(HWND dlg, MSG* msg);
// The next (previous) visible, enabled WS_TABSTOP control after `ctl`, wrapping; 0 = from the
// start. Child dialogs with DS_CONTROL or WS_EX_CONTROLPARENT are entered.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, bool previous);
// The next (previous) visible, enabled control of ctl's WS_GROUP group, wrapping in the group.
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, bool previous);
bool EndDialog(HWND dlg, int result);

bool SetDlgItemText(HWND dlg, int id, const std::string& text);
std::string GetDlgItemText(HWND dlg, int id);
// Parses the item's text as a (signed) decimal number with blanks around it; *translated false
// and 0 for anything else, or a value out of range.
UINT GetDlgItemInt(HWND dlg, int id, bool* translated, bool isSigned);
bool SetDlgItemInt(HWND dlg, int id, UINT value, bool isSigned);
bool CheckDlgButton(HWND dlg, int id, UINT check);  // 0 clear, 1 checked, 2 indeterminate
UINT IsDlgButtonChecked(HWND dlg, int id);
// Checks `check` and clears the other buttons with ids first..last.
bool CheckRadioButton(HWND dlg, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dlg, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

}  // namespace ui
