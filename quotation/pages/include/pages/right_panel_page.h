// The right-panel page: small panels about the current instrument, one shown at a time and
// chosen with the right tab strip below them; + and - step through the tabs, the arrow keys and
// the wheel go to the shown panel.
#pragma once

#include <map>
#include <memory>

#include "pages/right_tab_strip.h"
#include "ui/window.h"

inline constexpr const char* kRightViewClass = "CViewRight";

class CViewRightPanel : public ui::Window, public RightPanelOwner {
  public:
    CViewRightPanel();
    ~CViewRightPanel() override;

    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id, int viewType = -1);
    CTabRight* GetTabStrip() const { return strip_.get(); }
    int CurrentPanel() const { return currentPanel_; }
    // The instrument the page's panels show (the page's own at creation).
    void SetStock(const CodeInfo& code) { stock_ = code; }
    const CodeInfo& GetStock() const { return stock_; }

    // RightPanelOwner
    ui::Window* FindPanel(int pageId) override;
    ui::Window* AddPanel(int pageId, std::unique_ptr<ui::Window> panel) override;
    ui::Window* PanelParent() override { return this; }
    int ViewType() const override { return viewType_; }

    // The panel of a page id becomes the shown one (made by the strip when missing); a panel
    // about the instrument shows the page's.
    void OnPanelCommand(int pageId);
    int MapPanelCommand(int id);
    // The panel a page file names, when the strip offers it (another id changes nothing).
    void RestorePanel(int pageId);
    // The tab strip's change: the tab's panel is shown.
    int RunMenuItem(ui::WPARAM index, const TabNotifyRecord* record);
    // 1 when the key was the page's.
    int HandleKey(ui::UINT key);
    // 1 when the wheel was taken by the shown panel.
    int OnWheel(int delta, ui::Point client);
    void DeleteAllPanels();

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Layout();
    ui::Window* ActivePanel();

    std::unique_ptr<CTabRight> strip_;
    std::map<int, std::unique_ptr<ui::Window>> panels_;
    int currentPanel_ = kRightPageQuote;
    int viewType_ = -1;
    CodeInfo stock_;
};
