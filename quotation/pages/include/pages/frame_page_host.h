// The page frame as its cut pages' host: the frame's active page, its commands and keys, its
// refresh, the keyboard-wizard entry and quick codes, the pages it opens, the instrument lookups
// of the data store, and the owner of the pages' menus.
#pragma once

#include <memory>
#include <string>

#include "formula/shared_records.h"
#include "pages/cut_page_host.h"
#include "ui/types.h"

class CQXChildFrame;
class CCutPageBox;

class FramePageHost : public CutPageHost {
  public:
    explicit FramePageHost(CQXChildFrame* frame);
    ~FramePageHost() override;

    // The pane the user last clicked while it lives, else the asking page.
    CViewCutPage* GetActiveCutPage(CViewCutPage* asking) override;
    void SetCurrentPage(CViewCutPage* page) override;
    void SendKeyToFrame(int key, CViewCutPage* page) override;
    void SendFrameCommand(ui::UINT id) override;
    void RequestPageData(CViewCutPage* page) override;
    void SendCharToFrame(ui::UINT ch) override;
    ui::Window* MenuOwner(CViewCutPage* page) override;
    bool HasMainWindow() override;
    bool IsQuoteToolBarShown() override;
    void HideHistoryReview() override;
    // The past day of a K-line's day review in the program's history window.
    void ShowHistoryReview(intptr_t record) override;
    void OpenSystemSettings(int page) override;
    // The data tools' ex-rights window (pages/ex_rights_opener.h) over the frame.
    void ShowExRightsDialog(const CodeInfo& code) override;

    // ---- pages the keys open
    CViewCutPage* OpenPage(int pageId, ui::UINT command, bool* otherFrame) override;
    bool ShowParam(const StockSourceItem& param, int pageId, ParamTarget target,
                   bool request) override;
    CViewCutPage* OpenPageByName(const std::string& name, const CodeInfo& code) override;
    bool OpenMainMenuPage() override;
    void OpenStockPage(const CodeInfo& code) override;
    // Esc ends on the report page.
    void EscapeToReport(CViewCutPage* page) override;
    std::string PageName() override;

    // ---- the keyboard-wizard entry: the last result the wizard handed the frame
    void SetWizardEntry(const WizardResultData& result) { entry_.CopyFrom(&result); }
    std::string WizardText() override;
    CodeInfo WizardChosen() override { return entry_.code; }
    void ClearWizardEntry() override { entry_.Clear(); }
    std::optional<StockSourceItem> QuickCodeParam(int number) override;
    std::vector<std::string> SystemBlocks() override;
    bool IsUserBlock(const std::string& name) override;

    // ---- the data store's instruments: the wizard's chosen key first, else the typed code
    std::optional<KeyInstrument> FindInstrument(const CodeInfo& chosen,
                                                const std::string& text) override;

    // ---- page naming, the indicator lists of the menus, the right panel's index
    // The page entry's group 1-20 names the pages F5 opens; 0 for any other.
    int PageNamingStyle() override;
    void ShowIndexInPanel(CViewCutPage* panel, const CodeInfo& code) override;
    std::vector<std::pair<std::string, std::string>> CommonIndicators() override;
    bool HasMaGroup(const std::string& name) override;
    std::vector<std::string> TechUnionNames() override;
    void WriteTechUnion(const std::string& name, const std::string& value) override;
    std::string TechUnionValue(const std::string& name) override;
    // The display flags live in the chart option word: 0x80 the right panel shown, 0x20000000
    // the right panel kept for trend pages.
    bool ToggleDisplayFlag(uint32_t bit) override;
    bool ShowsRightPanelForTrend() override;
    // The right panel belongs to the right-hand tool bar (type 4096), which also hears what
    // the active page shows.
    void ShowFrameRightPanel(bool show) override;
    bool TellRightToolBar(const RightToolBarNotice& notice) override;
    // The notice before the K-line pan mode, which the user may turn off for good.
    void ShowPanModeNotice() override;
    // The information tree lists online instrument data.
    bool HasOnlineInstrumentInfo() override;
    // A moving-average group goes as its formula, a combination as its name's text.
    void SendCompileDragData(uintptr_t kind, const std::string& name) override;
    // ---- the page's export, cut box, keys, Esc, title and linked instrument
    bool ChooseExportFile(CViewCutPage* page, std::string* path, int* format) override;
    CCutPageBox* FrameCutBox(CViewCutPage* page) override;
    // The key file's function of the key, run by the page on the active page.
    int OfferKey(const KeyOffer& offer) override;
    // The page's Escape handling; Esc between page windows turns to the next one.
    int RunEscape(CViewCutPage* page) override;
    bool HasOtherPageWindow() override;
    void ActivateNextPageWindow() override;
    // To the frame's linked-instrument hook (it takes nothing yet), else the linked panes.
    void PassOnInstrument(CViewCutPage* page, const CodeInfo& code, bool frameHook) override;
    // The page's title text joins the frame's caption and tab.
    void PublishTitle(CViewCutPage* page) override;
    bool ToggleMaximizedPane(CViewCutPage* page) override;
    bool IsBarMaintenanceOpen() override;
    void SetReportTabGroup(CViewCutPage* page, const std::string& group) override;
    std::string ReportTabGroup(CViewCutPage* page) override;
    std::optional<CodeInfo> NeighbourStock(const CodeInfo& code, bool forward) override;
    CViewCutPage* OtherFramePage(const CodeInfo& code) override;
    void ActivatePageFrame(CViewCutPage* page) override;
    CViewCutPage* InstrumentFramePage(CViewCutPage* page) override;
    bool ShowFrameMenu(CViewCutPage* page) override;

  private:
    CViewCutPage* AskingPage();

    CQXChildFrame* frame_;
    std::unique_ptr<CCutPageBox> cutBox_;
    ui::HWND current_ = 0;  // a pane may go with its cut: kept by handle
    WizardResultData entry_;
};
