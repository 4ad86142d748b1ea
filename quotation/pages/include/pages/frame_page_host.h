// The page frame as its cut pages' host: the frame's active page, its commands and keys, its
// refresh, the keyboard-wizard entry and quick codes, the pages it opens, the instrument lookups
// of the data store, and the owner of the pages' menus.
#pragma once

#include "formula/shared_records.h"
#include "pages/cut_page_host.h"
#include "ui/types.h"

class CQXChildFrame;

class FramePageHost : public CutPageHost {
  public:
    explicit FramePageHost(CQXChildFrame* frame) : frame_(frame) {}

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
    void OpenSystemSettings(int page) override;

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

  private:
    CQXChildFrame* frame_;
    ui::HWND current_ = 0;  // a pane may go with its cut: kept by handle
    WizardResultData entry_;
};
