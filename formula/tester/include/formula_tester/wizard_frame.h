// A wizard frame that shows one page at a time in a placeholder and moves between its pages with
// Back, Next and Execute, asking the page it leaves for consent at every move.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/gdi.h"
#include "ui/types.h"

class CTavNewWizDialog;

// How a page is reached or left: outside the Back and Next moves (first showing, showing by id,
// finish, destruction), by Back, or by Next. The backtest sheet's tab jumps use Back and Next.
enum class WizardDirection : int { kJump = -1, kBack = 0, kNext = 1 };

// The buttons the frame drives.
enum WizardButton : int {
    kIdWizardBack = 12323,
    kIdWizardNext = 12324,
    kIdWizardExecute = 12325,
};
// The modal result of a finished wizard.
inline constexpr int kWizardFinished = kIdWizardExecute;

// What GetBackPageId and GetNextPageId answer besides a page id.
inline constexpr int kWizardNeighbourPage = 0;
inline constexpr int kWizardStay = -1;

class CTavNewWizPage : public CTavBaseDialog {
  public:
    explicit CTavNewWizPage(ui::UINT templateId);
    ~CTavNewWizPage() override;

    // Called once after the page window is made; false aborts the showing.
    virtual bool OnPageCreated() { return true; }
    virtual void OnPageDestroy() {}
    // Consent to leave the page; false keeps it.
    virtual bool OnLeavePage(WizardDirection) { return true; }
    // After the page is shown; `previous` may be null.
    virtual void OnEnterPage(CTavNewWizPage* /*previous*/, WizardDirection) {}
    // Each time the page is shown, before OnEnterPage.
    virtual void OnShowPage() {}
    virtual bool OnQueryCancel() { return true; }
    // kWizardNeighbourPage, kWizardStay or a page id.
    virtual int GetBackPageId() { return kWizardNeighbourPage; }
    virtual int GetNextPageId() { return kWizardNeighbourPage; }
    // Consent of a created page to finish.
    virtual bool OnFinishPage() { return true; }

    bool OnInitDialog() override;

    ui::UINT pageId() const { return pageId_; }
    bool created() const { return created_; }
    bool active() const { return active_; }
    CTavNewWizDialog* wizard() const { return wizard_; }
    ui::HFONT titleFont() const { return ui::HFONT(titleFont_.GetSafeHandle()); }

  private:
    friend class CTavNewWizDialog;
    ui::Font titleFont_;
    CTavNewWizDialog* wizard_ = nullptr;
    bool created_ = false;
    bool active_ = false;
    ui::UINT pageId_;
    ui::UINT templateId_;
};

class CTavNewWizDialog : public CTavBaseDialog {
  public:
    explicit CTavNewWizDialog(ui::UINT templateId, ui::Window* parent = nullptr);
    ~CTavNewWizDialog() override;

    // The wizard owns its pages.
    void AddPage(std::unique_ptr<CTavNewWizPage> page, ui::UINT id);
    // Takes a page out of the list without asking it; the caller owns it then.
    std::unique_ptr<CTavNewWizPage> TakePage(CTavNewWizPage* page);
    void SetPlaceholder(int id) { placeholderId_ = id; }

    CTavNewWizPage* FindPage(ui::UINT id) const;
    CTavNewWizPage* GetFirstPage() const;
    CTavNewWizPage* GetLastPage() const;
    CTavNewWizPage* GetActivePage() const;
    int GetActiveIndex() const;
    int GetPageCount() const { return int(pages_.size()); }
    CTavNewWizPage* GetPage(int index) const;

    bool LeaveActivePage(WizardDirection direction);
    bool ShowPage(CTavNewWizPage* page, WizardDirection direction);
    bool ShowPageById(ui::UINT id);
    bool ShowFirstPage();
    bool ShowLastPage();
    bool DestroyPage(CTavNewWizPage* page);

    void EnableExecute(bool on) { EnableButton(kIdWizardExecute, on); }
    void EnableBack(bool on) { EnableButton(kIdWizardBack, on); }
    void EnableNext(bool on) { EnableButton(kIdWizardNext, on); }
    void SetExecuteText(const std::string& text);

    virtual void OnWizardFinish();
    virtual void OnWizardBack();
    virtual void OnWizardNext();

    bool OnInitDialog() override;
    void OnCancel() override;

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    int IndexOf(const CTavNewWizPage* page) const;

  private:
    void EnableButton(int id, bool on);
    void DestroyAllPages();

    std::vector<std::unique_ptr<CTavNewWizPage>> pages_;
    int placeholderId_ = 0;
};
