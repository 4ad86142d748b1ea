// The tab manager page: several page views in the same area, one shown at a time, switched by
// the page's tab strip (one tab per view, the tab's data being the view). Views come from a
// maker, are adopted from another tab manager page, closed by a double click, the close button
// or the context menu, and stepped through with the keypad + and - keys.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/cool_tab.h"
#include "ui/window.h"

inline constexpr ui::UINT kTabsOnTopCommand = 40520;
inline constexpr ui::UINT kClosePageCommand = 40508;
inline constexpr uint32_t kUpdateSide = 8;
inline constexpr uint32_t kUpdateShown = 16;

class CQXTabManagerView : public ui::Window {
  public:
    // Makes a view for the page (created as its child, or left for the page to create).
    using ViewMaker = std::function<std::unique_ptr<ui::Window>(ui::Window* page)>;

    CQXTabManagerView();
    ~CQXTabManagerView() override;

    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id);
    CTavCoolTab* GetTabStrip() const { return strip_.get(); }

    // A hidden, disabled view of the maker as a child of the page, at the end of the list.
    ui::Window* CreatePageView(const ViewMaker& maker);
    ui::Window* CreateChildView(const ViewMaker& maker, const std::string& title, bool activate,
                                int32_t kind = -1);
    int AddTabItem(const std::string& title, ui::Window* view, int32_t kind, bool activate);
    bool AdoptView(std::unique_ptr<ui::Window> view, const std::string& title);
    bool MoveViewsTo(CQXTabManagerView& target);
    int ActivateTab(int index);
    bool ShowView(ui::Window* view);
    int IndexOfView(const ui::Window* view) const;
    bool RemoveTab(int index);
    int CloseActiveTab();
    int UpdateTabStrip(uint32_t flags);
    bool SetAnalysisUnitName(const std::string& text, const ui::Window* view);

    ui::Window* GetCurrentView() const { return current_; }
    int GetCurrentIndex() const { return currentIndex_; }
    int ViewCount() const { return int(views_.size()); }
    bool TabsOnTop() const { return tabsOnTop_; }

    // Handlers of the strip's two messages and of the keys.
    int RunMenuItem(ui::WPARAM wParam, const TabNotifyRecord* record);
    int OnTabItemClick(ui::Window* view, int index, int32_t code);
    int OnTabRightClick(ui::WPARAM wParam, const TabNotifyRecord* record);
    void OnKey(ui::UINT key);

    // Whether a double click may close a tab (protected pages keep theirs).
    std::function<bool()> pageProtected;
    // Where the context menu's other commands go (the active page frame).
    std::function<ui::Window*()> activeFrame;
    // Whether the context menu beside the tabs is offered (split-view pages, or no page frame).
    std::function<bool()> offersContextMenu;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    // Where the strip and the shown view go; a page with its own strip rules replaces both.
    virtual void LayoutContent();
    virtual ui::Rect ContentRect() const;
    bool StripShown() const { return stripShown_; }
    void SetTabsOnTop(bool onTop);

  private:

    std::unique_ptr<CTavCoolTab> strip_;
    std::vector<std::unique_ptr<ui::Window>> views_;
    ui::Window* current_ = nullptr;
    ui::Window* lastCreated_ = nullptr;
    int currentIndex_ = -1;
    bool tabsOnTop_ = false;
    bool stripShown_ = false;
};
