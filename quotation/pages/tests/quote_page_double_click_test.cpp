// A double click on a quote page: a maximisable pane toggles, a panning chart stops, and what the
// chart does not take switches between trend and technical analysis.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "pages/cut_page.h"
#include "pages/quick_actions.h"
#include "pages_fixture.h"
#include "test_regions.h"
#include "ui/keys.h"
#include "ui/messages.h"

namespace pagestest {
namespace {

// Plays the host of the page under test. It writes down each key the page offers and answers
// kQuickDone, so a test reads from keys what a double click was turned into; the two flags set
// what the page hears about maximising and bar maintenance.
struct ClickHost : CutPageHost {
    int OfferKey(const KeyOffer& offer) override {
        keys.push_back(offer.key);
        return kQuickDone;
    }
    bool ToggleMaximizedPane(CViewCutPage*) override { return maximizable; }
    bool IsBarMaintenanceOpen() override { return maintenanceOpen; }
    bool IsKeyDown(int) override { return false; }
    std::vector<int> keys;
    bool maximizable = false;
    bool maintenanceOpen = false;
};

class QuotePageDoubleClickTest : public PagesTest {
  protected:
    // Gives the page a new TestRegion on each call, so its double click count starts afresh.
    // ShowChart is checked with EXPECT_TRUE because a gtest ASSERT cannot stand in a function that
    // returns a value.
    CViewCutPage* QuotePage(int32_t kind, PageRole role = PageRole::kQuote) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host_);
        page->SetPageRole(role);
        StockSourceItem source;
        source.word = kind;
        source.code = CodeInfo(0x5100, "AU9999");
        EXPECT_TRUE(page->ShowChart(4, source, std::make_unique<TestRegion>("日K线", 5)));
        return page;
    }
    // The cast is unchecked: it holds only for a page whose chart came from QuotePage.
    TestRegion* RegionOf(CViewCutPage* page) { return static_cast<TestRegion*>(page->GetRegion()); }
    void DoubleClick(CViewCutPage* page) {
        page->SendMessage(ui::WM_LBUTTONDBLCLK, 0, ui::MAKELPARAM(40, 40));
    }
    ClickHost host_;
};

TEST_F(QuotePageDoubleClickTest, WhatTheChartLeavesSwitchesTheViewOrStaysTheChartsOwn) {
    struct Case {
        const char* what;
        int32_t kind;
        int regionTakes;
        bool maintenanceOpen;
        int interaction;
        bool f5;
    };
    // Each row after the first changes one input of the first, so a missing F5 can be put down to
    // that input alone.
    const Case cases[] = {
        {"technical analysis", kKindTechnical, 0, false, 1, true},
        {"the chart takes it", kKindTechnical, 1, false, 1, false},
        {"information page", kKindInformation, 0, false, 1, false},
        {"star chart", kKindStarChart, 0, false, 1, false},
        {"multi-day trend", kKindMultiDayTrend, 0, false, 1, false},
        {"Gann chart", kKindGann, 0, false, 1, false},
        {"bars being edited", kKindTechnical, 0, true, 1, false},
        {"interaction mode 2", kKindTechnical, 0, false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host is shared by all rows; without this the F5 of the first row would still be
        // there in the second.
        host_.keys.clear();
        host_.maintenanceOpen = c.maintenanceOpen;
        CViewCutPage* page = QuotePage(c.kind);
        page->SetInteractionMode(c.interaction);
        RegionOf(page)->doubleClickAnswer = c.regionTakes;
        DoubleClick(page);
        // The chart is asked first in every row, also where the page then offers no key.
        EXPECT_EQ(RegionOf(page)->doubleClicks, 1);
        EXPECT_EQ(host_.keys, c.f5 ? std::vector<int>{ui::VK_F5} : std::vector<int>{});
    }
}

TEST_F(QuotePageDoubleClickTest, AMaximisablePaneTogglesAndAPanningChartStops) {
    CViewCutPage* page = QuotePage(kKindTechnical);
    host_.maximizable = true;
    DoubleClick(page);
    // The toggle comes before the chart and ends the matter: the region hears nothing and no key
    // is offered.
    EXPECT_EQ(RegionOf(page)->doubleClicks, 0);
    EXPECT_TRUE(host_.keys.empty());

    host_.maximizable = false;
    RegionOf(page)->style = kRegionStylePanMode;
    DoubleClick(page);
    EXPECT_EQ(RegionOf(page)->doubleClicks, 0);
    EXPECT_EQ(host_.keys, std::vector<int>{ui::VK_ESCAPE});

    // Other pages leave the double click to the chart.
    host_.keys.clear();
    // The host still refuses to maximise, so this click gets as far as the chart.
    CViewCutPage* cut = QuotePage(kKindTechnical, PageRole::kCutPage);
    DoubleClick(cut);
    EXPECT_EQ(RegionOf(cut)->doubleClicks, 1);
    EXPECT_TRUE(host_.keys.empty());
}

}  // namespace
}  // namespace pagestest
