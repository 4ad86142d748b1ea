// The base of every dialog of the quotation client and both libraries. Beyond the framework's
// dialog it has its own modal loop, so that a dialog made modeless can later be made modal by a
// show request (ShowDialog); a modeless lifetime in which OK and Cancel destroy the window and
// the object deletes itself, guarded by an int its creator owns; help: F1 alone is swallowed and
// a click on the help glyph shows the dialog's help text from HelpID.cfg as a data tip; the
// "Open DataTip" message (entering the modal loop after a show request, answering the help key);
// the application icon; an optional accelerator table; and shaded push buttons.
#pragma once

#include <ui/dialog.h>
#include <ui/menu.h>

#include <memory>

#include "common/ui/ctrl_manager.h"

class CHelpGlyph;

// Codes of ShowDialog beyond the show codes 0 to 6.
enum ShowDialogCode : int {
    kShowDialogCancel = 18,
    kShowDialogOK = 273,
};

class CTavBaseDialog : public ui::Dialog {
  public:
    CTavBaseDialog();
    explicit CTavBaseDialog(ui::UINT nIDTemplate, ui::Window* pParentWnd = nullptr);
    ~CTavBaseDialog() override;

    bool Create(ui::UINT nIDTemplate, ui::Window* pParentWnd = nullptr) override;
    bool CreateIndirect(const ui::DialogTemplate& tmpl, ui::Window* pParentWnd = nullptr,
                        void* initParam = nullptr) override;
    // A modal run from a template record (instead of the template id).
    void InitModalIndirect(const ui::DialogTemplate& tmpl, ui::Window* pParentWnd = nullptr);
    int DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool PreTranslateMessage(ui::MSG* pMsg) override;
    void PostNcDestroy() override;
    bool ShowWindow(int nCmdShow) { return ui::Window::ShowWindow(nCmdShow); }

    // The dialog's own modal loop (MLF_* flags); answers the modal result, -1 after WM_QUIT.
    int RunModalLoop(ui::UINT flags);

    // Overridable slots.
    virtual bool OnHelpInfo(void* helpInfo);        // WM_HELP: consumed
    virtual void OnHelpCommand();                   // IDHELP: nothing
    virtual ui::LRESULT OnNcHitTest(ui::Point pt);  // default
    virtual void ShowContextHelp(ui::UINT hitCode, ui::Point screen);  // WM_NCLBUTTONDOWN
    virtual void OnFinalDestroy();                  // first in PostNcDestroy
    virtual void OnBeforeCancel();                  // first in OnCancel
    virtual int ShowDialog(int code);
    virtual void LeaveModalLoop(int ignored);

    // "Module-Id" of the module file name and the help id.
    std::string GetHelpKey() const;

    ui::HACCEL m_hAccel = 0;
    bool m_bEndedByShowDialog = false;
    int* m_pModelessFlag = nullptr;
    CTavCtrlManager m_ctrlManager;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnNcPaint();
    void OnDestroy();
    bool OnNcActivate(bool active);
    void OnPaint();
    ui::LRESULT OnOpenDataTip(ui::WPARAM wParam, ui::LPARAM lParam);
    // Places the help glyph (the caption's glyph of this platform).
    void UpdateHelpGlyph();

  private:
    std::unique_ptr<CHelpGlyph> m_helpGlyph;
    std::unique_ptr<ui::DialogTemplate> m_indirect;
};
