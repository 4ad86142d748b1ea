// The shared message box: the system box's interface (owner, text, caption, type bits, a help
// context) with our own font and button texts, a modeless form, and a "do not show again" check
// box whose choice is remembered in Setting\again.ini (section = the situation the caller names,
// key = the decimal value of type & 0xF000000, value "0" = do not show any more).
#pragma once

#include <ui/dialog.h>
#include <ui/gdi.h>

#include <memory>
#include <string>
#include <vector>

// Type bits beyond the system box's.
enum TavMessageBoxType : ui::UINT {
    kMbAskAgain = 0x1000000,     // the check box "下次不再询问!"
    kMbRemindAgain = 0x2000000,  // the check box "下次不再提示!" (ignored with kMbAskAgain)
    kMbAgainKeyA = 0x4000000,    // no effect on the box: only the again.ini key differs
    kMbAgainKeyB = 0x8000000,
    kMbAgainMask = 0xF000000,
};

// Ids of the box's items.
enum : int {
    kMbIconId = 1000,
    kMbTextId = 1001,
    kMbHelpId = 300,
    kMbCheckId = 5555,
};

// The pressed button's id (IDOK .. IDNO, IDCONTINUE), plus kMbAskAgain or kMbRemindAgain when the
// box offered that check box and it was checked; 2 when again.ini says the box is not shown any
// more. A modeless box answers its window handle. Owner 0: none; an empty caption: the
// application title (string 57344), else "Error"; no section: again.ini is not used.
int TavMessageBox(ui::HWND owner, const std::string& text, const std::string& caption,
                  ui::UINT type, ui::UINT helpContext = 0, bool modeless = false,
                  const char* againSection = nullptr);

// One control of the box's template, in pixels until the template is built.
struct DialogItemDesc {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    ui::Rect rect;  // pixels
    int id = 0;
    int kind = 0;  // kItemButton, kItemStatic, kItemCheckBox
    std::string text;
};

class CTavDialogTemplate {
  public:
    enum ItemKind { kItemButton = 128, kItemStatic = 130, kItemCheckBox = 131 };
    static constexpr std::size_t kMaxItems = 20;

    // Lays the box out for the text and type.
    CTavDialogTemplate(const std::string& text, ui::UINT type, bool modeless);
    virtual ~CTavDialogTemplate();

    void SetOwner(ui::HWND owner) { m_owner = owner; }
    void SetHelpContext(ui::UINT context) { m_helpContext = context; }
    bool AddItem(int kind, int id, const ui::Rect& pixels, const std::string& text,
                 std::uint32_t style = 0);
    // Builds the template and runs the box: the result, or the window of a modeless box.
    int Run(const std::string& caption);

    // What the layout decided (read by tests).
    const std::vector<DialogItemDesc>& Items() const { return m_items; }
    ui::Rect DialogRect() const { return m_rcDialog; }
    std::uint32_t Style() const { return m_style; }
    int DefaultButtonId() const { return m_defaultId; }
    bool HasCancel() const { return m_hasCancel; }

  private:
    void AddButton(int id, const char* text, ui::Rect& slot);
    ui::DialogTemplate BuildTemplate(const std::string& caption) const;

    bool m_modeless;
    ui::UINT m_type;
    ui::HWND m_owner = 0;
    ui::UINT m_helpContext = 0;
    std::uint32_t m_style = 0;
    ui::Rect m_rcDialog;
    std::vector<DialogItemDesc> m_items;
    ui::HICON m_icon = 0;
    int m_buttons = 0;
    int m_defaultIndex = 1;
    int m_defaultId = 1;
    bool m_hasCancel = false;
};

// again.ini in the Setting folder.
std::string AgainFilePath();
