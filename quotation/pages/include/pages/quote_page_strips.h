// The navigation tab strips of the quote page, one per page kind and made on demand: the trend
// pages list their lower charts, the technical-analysis pages the formulas of the current group
// (with a hidden second strip), the quote-table kinds the page's commands. A strip is filled
// again only when the page kind's strip is new or the market type changed.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/cool_tab.h"

// A tab of a navigation strip: its text and the command it runs.
struct NavigationTab {
    std::string text;
    int command = 0;
};
// The tabs of the trend menu (kinds 96, 113, 115) and of the chart menu (kinds 114, 116).
const std::vector<NavigationTab>& TrendMenuTabs();
const std::vector<NavigationTab>& ChartMenuTabs();
inline constexpr uint32_t kNavigationTabState = 0x200B;
inline constexpr int kFormulaTabCommand = 28827;

class QuotePageStrips {
  public:
    explicit QuotePageStrips(ui::Window* page) : page_(page) {}
    ~QuotePageStrips();

    // Shows the strip of the page kind for the market type; other kinds hide every strip. The
    // strip, or null when the kind has none.
    CTavCoolTab* ShowKindTabStrip(int pageKind, uint16_t marketType);
    // The strip of a kind (every other strip hidden and disabled), or null.
    CTavCoolTab* GetTabStrip(int pageKind);
    int FillCount() const { return fills_; }

    // The formula names of the current group (for kinds 36 and 105).
    std::function<std::vector<std::string>()> formulaNames;

  private:
    void Fill(CTavCoolTab& strip, int pageKind);
    void HideAll(const CTavCoolTab* except);

    ui::Window* page_;
    std::map<int16_t, std::unique_ptr<CTavCoolTab>> strips_;
    CTavCoolTab* lastStrip_ = nullptr;
    uint16_t lastMarket_ = 0;
    int fills_ = 0;
};
