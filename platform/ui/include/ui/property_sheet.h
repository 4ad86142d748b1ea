// Property sheets and pages: a dialog with a tab control, the pages as child dialogs made from
// their templates when first shown, OK, Cancel, Apply and Help, the page notifications, and the
// wizard mode with Back, Next and Finish.
//
//     SettingsSheet sheet("系统设置", mainWnd);
//     GeneralPage general;            // a PropertyPage with template 301
//     ColoursPage colours;            // template 302
//     sheet.AddPage(&general);
//     sheet.AddPage(&colours);
//     if (sheet.DoModal() == IDOK) ...
//
// A page never shown has no window and gets no notification. OK sends PSN_KILLACTIVE to the
// active page, then PSN_APPLY to every created page in order; Cancel asks the active page with
// PSN_QUERYCANCEL and then sends PSN_RESET to every created page. The page objects belong to the
// caller; their windows go with the sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/messages.h"

namespace ui {

class PropertySheet;

// Notifications to the pages (WM_NOTIFY with a PSHNOTIFY from the sheet).
constexpr int PSN_FIRST = -200;
constexpr int PSN_SETACTIVE = -200;   // 0 accepts, -1 refuses (a wizard skips the page)
constexpr int PSN_KILLACTIVE = -201;  // nonzero keeps the page (validation failed)
constexpr int PSN_APPLY = -202;       // PSNRET_*; lParam TRUE for OK, FALSE for Apply
constexpr int PSN_RESET = -203;
constexpr int PSN_HELP = -205;
constexpr int PSN_WIZBACK = -206;      // 0 previous page, -1 stay, else a page's template id
constexpr int PSN_WIZNEXT = -207;      // 0 next page, -1 stay, else a page's template id
constexpr int PSN_WIZFINISH = -208;    // nonzero keeps the wizard open
constexpr int PSN_QUERYCANCEL = -209;  // nonzero keeps the sheet open
constexpr LRESULT PSNRET_NOERROR = 0;
constexpr LRESULT PSNRET_INVALID = 1;               // activate the page that failed
constexpr LRESULT PSNRET_INVALID_NOCHANGEPAGE = 2;  // stay on the active page

struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam = 0;
};

// Sheet header flags.
constexpr std::uint32_t PSH_DEFAULT = 0x0000;
constexpr std::uint32_t PSH_PROPTITLE = 0x0001;  // "<caption> 属性"
constexpr std::uint32_t PSH_WIZARDHASFINISH = 0x0010;
constexpr std::uint32_t PSH_WIZARD = 0x0020;
constexpr std::uint32_t PSH_NOAPPLYNOW = 0x0080;
constexpr std::uint32_t PSH_HASHELP = 0x0200;
constexpr std::uint32_t PSH_MODELESS = 0x0400;
constexpr std::uint32_t PSH_NOCONTEXTHELP = 0x02000000;
// Page flags.
constexpr std::uint32_t PSP_DEFAULT = 0x0000;
constexpr std::uint32_t PSP_USETITLE = 0x0008;
constexpr std::uint32_t PSP_HASHELP = 0x0020;

// Wizard buttons (SetWizardButtons) and the buttons of PressButton.
constexpr std::uint32_t PSWIZB_BACK = 0x1;
constexpr std::uint32_t PSWIZB_NEXT = 0x2;
constexpr std::uint32_t PSWIZB_FINISH = 0x4;
constexpr std::uint32_t PSWIZB_DISABLEDFINISH = 0x8;
constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

// Sheet messages.
constexpr UINT PSM_SETCURSEL = WM_USER + 101;  // wParam index
constexpr UINT PSM_CHANGED = WM_USER + 104;    // wParam the page's window
constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
constexpr UINT PSM_QUERYSIBLINGS = WM_USER + 108;
constexpr UINT PSM_UNCHANGED = WM_USER + 109;  // wParam the page's window
constexpr UINT PSM_APPLY = WM_USER + 110;
constexpr UINT PSM_SETTITLE = WM_USER + 111;       // lParam const char*
constexpr UINT PSM_SETWIZBUTTONS = WM_USER + 112;  // lParam PSWIZB_*
constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;    // wParam PSBTN_*
constexpr UINT PSM_SETCURSELID = WM_USER + 114;    // lParam a page's template id
constexpr UINT PSM_SETFINISHTEXT = WM_USER + 115;  // lParam const char*
constexpr UINT PSM_GETTABCONTROL = WM_USER + 116;
constexpr UINT PSM_ISDIALOGMESSAGE = WM_USER + 117;  // lParam MSG*
constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;

// Control ids of the sheet.
constexpr int AFX_IDC_TAB_CONTROL = 0x3020;  // 12320
constexpr int ID_APPLY_NOW = 0x3021;         // 12321
constexpr int ID_WIZBACK = 0x3023;           // 12323
constexpr int ID_WIZNEXT = 0x3024;           // 12324
constexpr int ID_WIZFINISH = 0x3025;         // 12325: also the result of a finished wizard

struct PROPSHEETHEADER {
    std::uint32_t dwFlags = PSH_DEFAULT;
    std::string pszCaption;  // GBK
    UINT nStartPage = 0;
};

struct PROPSHEETPAGE {
    std::uint32_t dwFlags = PSP_DEFAULT;
    std::string pszTitle;  // the tab's text with PSP_USETITLE; else the template's caption
    UINT pszTemplate = 0;  // the template id
};

class PropertyPage : public Dialog {
  public:
    PropertyPage();
    // A page from a template of the current resource module; the caption from the string table
    // (0: the template's own caption).
    explicit PropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
    // A page from a template record (kept by the page).
    explicit PropertyPage(const DialogTemplate& tmpl, const std::string& caption = {});
    ~PropertyPage() override;  // leaves its sheet

    PROPSHEETPAGE m_psp;

    // Overridables (the framework's defaults).
    virtual bool OnSetActive();    // exchanges data into the controls again after the first time
    virtual bool OnKillActive();   // exchanges data out: false keeps the page
    void OnOK() override {}        // called by OnApply
    void OnCancel() override {}    // called by OnReset
    virtual bool OnApply();        // OnOK, then true; false keeps the sheet open
    virtual void OnReset();        // OnCancel
    virtual bool OnQueryCancel();  // true lets Cancel go on
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual bool OnWizardFinish();  // true lets the wizard end

    // The Apply button follows the pages' changed marks.
    void SetModified(bool bChanged = true);
    void CancelToClose();
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);
    PropertySheet* GetSheet() const { return m_pSheet; }

    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The template the page is made from (its own record or the current module's), or null.
    const DialogTemplate* PageTemplate() const;
    std::string TabText() const;

  private:
    friend class PropertySheet;
    std::shared_ptr<const DialogTemplate> m_ownTemplate;
    HINSTANCE m_module = nullptr;  // where the template is found
    PropertySheet* m_pSheet = nullptr;
    bool m_bFirstSetActive = true;
    bool m_bChanged = false;
};

class PropertySheet : public Dialog {
  public:
    PropertySheet();
    explicit PropertySheet(UINT nIDCaption, Window* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit PropertySheet(const std::string& caption, Window* pParentWnd = nullptr,
                           UINT iSelectPage = 0);
    ~PropertySheet() override;

    PROPSHEETHEADER m_psh;

    void AddPage(PropertyPage* page);
    void RemovePage(PropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return int(m_pages.size()); }
    PropertyPage* GetPage(int index) const;
    PropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    int GetPageIndex(const PropertyPage* page) const;
    // Changes the page as a click on its tab would (the active page may refuse to go).
    bool SetActivePage(int index);
    bool SetActivePage(PropertyPage* page);

    void SetTitle(const std::string& text, UINT style = 0);
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    bool IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(std::uint32_t flags);
    void SetFinishText(const std::string& text);
    // Presses a sheet button (PSBTN_*) as a click would, after the current message.
    bool PressButton(int nButton);
    Window* GetTabControl() const;

    // Modal run: IDOK, IDCANCEL or ID_WIZFINISH; -1 without pages or when a page failed.
    int DoModal() override;
    // Modeless sheet.
    virtual bool Create(Window* pParentWnd = nullptr, std::uint32_t dwStyle = 0xFFFFFFFF,
                        std::uint32_t dwExStyle = 0);

    bool OnInitDialog() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The rectangle of the page area in the sheet's client coordinates.
    Rect GetPageRect() const { return m_pageRect; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnItemsCreated() override;
    // What the sheet's buttons do; a derived sheet that maps a button itself may call them.
    void DoOK();
    void DoCancel();
    void DoApplyNow();
    void DoHelp();
    void DoWizardBack() { WizardStep(false); }
    void DoWizardNext() { WizardStep(true); }
    void DoWizardFinish() { Finish(); }

  private:
    friend class PropertyPage;
    DialogTemplate MakeSheetTemplate(std::uint32_t style, std::uint32_t exStyle);
    bool MakePageWindow(PropertyPage* page);
    LRESULT Notify(PropertyPage* page, int code, LPARAM lParam = 0);
    bool Activate(int index, bool killCurrent);
    bool TryShow(int index);
    bool KillActive();
    bool ApplyAll(bool ok);
    void Cancel();
    void Finish();
    void WizardStep(bool forward);
    void UpdateApply();
    void PageChanged(HWND page, bool changed);
    void ForgetPage(PropertyPage* page);  // a page object that goes away

    std::vector<PropertyPage*> m_pages;
    int m_active = -1;
    std::uint32_t m_wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    Rect m_pageRect;
    std::vector<Rect> m_buttonRects;  // laid out in pixels, applied when the items exist
    std::vector<int> m_buttonIds;
    Rect m_tabRect;
};

}  // namespace ui
