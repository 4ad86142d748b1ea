// The intraday trend's title line: the average line's legend and each overlay's name in its
// colour (a click selects an overlay by its legend, the legend's menu removes it), the quote on a
// compact page, and the day or instrument of an embedded trend.
#include "regions/stock_trend.h"

#include <gtest/gtest.h>

#include <cstring>

#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "figures/draw_tip.h"
#include "figures/linear_scale.h"
#include "trend_region_fixture.h"
#include "ui/menu.h"

namespace {

using LegendsTest = trend_test::TrendRegionFixture<>;

// Goes the whole way from adding overlays to removing one: request, answers, paint, a click on a
// legend, then its menu. The later steps depend on the selection made by the click.
TEST_F(LegendsTest, OverlayLegendsSelectAndTheirMenuRemovesTheOverlay) {
    // The simulated clock stands at 10:30, which is 37800 seconds into the day.
    regions_test::SimulatedExchange exchange(10 * 3600 + 30 * 60);
    auto region = Open(exchange, "AU9999");
    // AU9995 is added first although it sorts after AG9999, so the order of the legends tells
    // adding order from code order.
    for (const char* code : {"AU9995", "AG9999"})
        ASSERT_NE(region->AddOverlay(exchange.Instrument(trend_test::kSpot, code), &view_), nullptr);
    // Read before the request, so that the wait below is for a new one and not for those Open
    // made.
    const int before = exchange.sent;
    region->RequestData();
    ASSERT_TRUE(exchange.WaitForRequests(before + 1));
    exchange.DeliverAnswers(&view_);

    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    // Draws the visible figures, then the overlays' figures, then the region itself with its title
    // line. The legends and their places are read only after this.
    auto paint = [&] {
        for (const auto& f : region->Figures())
            if (f->IsVisible()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
        for (const auto& [code, o] : region->Overlays()) o.figure->Draw(canvas.dc(), page_);
        region->Draw(canvas.dc(), page_);
    };
    paint();
    const auto& legends = region->TitleLegends();
    ASSERT_EQ(legends.size(), 3u);
    EXPECT_EQ(legends[0].text, "均线");
    EXPECT_EQ(legends[0].overlay, nullptr);
    // The overlays in the order they were added (their numbers and colours), not by code.
    EXPECT_EQ(legends[1].text, exchange.Instrument(trend_test::kSpot, "AU9995")->GetName());
    const ui::Rect title = region->GetPriceFigure()->Scale()->GetTitleRect();
    // Starts at 1 because entry 0 is the average line, which belongs to no overlay.
    for (size_t i = 1; i < legends.size(); ++i) {
        EXPECT_GT(legends[i].width, 0);
        EXPECT_GT(legends[i].left, legends[i - 1].left + legends[i - 1].width);  // in a row
        EXPECT_NE(legends[i].overlay, nullptr);
    }

    // A click on the second overlay's legend selects it; one beside the legends selects none.
    CDrawTStockTrendAdd::SetSelectedIndex(-1);
    // The middle of the legend, held as a copied point, so it can still be used for the right
    // click after another paint.
    const ui::Point second(legends[2].left + legends[2].width / 2, title.top + 4);
    EXPECT_EQ(region->SelectOverlayLegend(second.x, second.y), legends[2].overlay);
    EXPECT_TRUE(legends[2].overlay->IsSelected());
    EXPECT_EQ(region->SelectOverlayLegend(title.right - 2, title.top + 4), nullptr);
    // Painted again so that the picture shows the selected state.
    paint();
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), trend_test::OutPath("regions_trend_legends.png")));

    // Its menu holds the one removal, which removes the selected overlay only.
    std::vector<std::string> items;
    // Takes the place of the open menu: it notes the text of the removal entry and returns its
    // command as if the user had chosen it. It captures a local by reference and is therefore
    // taken away right after the click.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        items.push_back(ui::GetMenuString(call.menu, kCmdTrendDeleteOverlays, ui::MF_BYCOMMAND));
        return ui::UINT(kCmdTrendDeleteOverlays);
    });
    const ui::Rect plot = region->GetPriceFigure()->Scale()->GetScaleRect();
    region->HitTest(plot.left + 20, plot.top + 20, &view_, 0);
    EXPECT_EQ(region->OnRButtonUp(0, second.x, second.y, &view_), 1);
    ui::test::SetMenuTrackHook(nullptr);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0], "删除叠加\t(Del键删除所有叠加)");
    // AG9999 was the selected one, so AU9995 must be what is left.
    ASSERT_EQ(region->GetOverlayCount(), 1);
    EXPECT_EQ(region->Overlays().begin()->second.figure->GetStock()->GetCode(), "AU9995");
    // Off the legends the release is not the region's.
    EXPECT_EQ(region->OnRButtonUp(0, plot.left + 20, plot.top + 20, &view_), 0);
}

}  // namespace

namespace {

// Gives the title tests one instrument with a previous close of 2000, shown as 20.00, from which
// the changes and percentages in the titles are reckoned.
class TrendTitlesTest : public trend_test::TrendRegionFixture<> {
  protected:
    void SetUp() override {
        TrendRegionFixture::SetUp();
        regions_test::AddTestMarket({"AU01"});
        const CodeInfo key(regions_test::kTestMarket, "AU01");
        instrument_ = FindStock(&key, false);
        ASSERT_NE(instrument_, nullptr);
        instrument_->prevClose = 2000;
    }
    // Keeps the texts alone, so a whole title can be compared in one step; colours are checked on
    // the items themselves.
    std::vector<std::string> Texts(const std::vector<CCutStockTrend::TitleLegend>& items) {
        std::vector<std::string> texts;
        for (const auto& item : items) texts.push_back(item.text);
        return texts;
    }
    StockUserInfo* instrument_ = nullptr;
};

TEST_F(TrendTitlesTest, ACompactPageTitlesTheTrendWithTheQuote) {
    // The page parameter is copied, changed and set back before the region is built, so the region
    // finds a compact page from the start.
    StockSourceItem compact = *view_.GetPageParam();
    compact.word = 2;
    view_.SetPageParam(compact);
    CCutStockTrend region(page_, &view_, instrument_, 0);
    region.AttachView(&view_, 1);
    region.RecalcLayout(page_, &view_, 0);
    // With no quote yet, dashes stand for the values. The order differs too: the hand comes third
    // here but last once there is a quote, so an index into the items means something else before
    // and after.
    EXPECT_EQ(Texts(region.CompactTitleItems()),
              (std::vector<std::string>{" 价:", "-", " 现手:-", " -%", " -"}));

    // The answer's quote: latest 20.50 against 20.00, the last deal 300.
    std::vector<uint8_t> answer(kTrendAnswerPoints, 0);
    std::memcpy(answer.data() + 8, &instrument_->codeInfo, sizeof(CodeInfo));
    // Writes four bytes in place, so the offset must lie inside the header allocated above.
    const auto put = [&](size_t at, int32_t v) { std::memcpy(answer.data() + at, &v, sizeof v); };
    // The count must agree with the two pairs appended after the header.
    put(16, 2);
    put(24, 300);
    put(kTrendAnswerQuote + 4, 2060);
    put(kTrendAnswerQuote + 8, 1980);
    put(kTrendAnswerQuote + 12, 2050);
    for (int32_t v : {2010, 100, 2050, 300})
        answer.insert(answer.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
    ASSERT_TRUE(region.TakeTrendAnswer(answer.data(), answer.size()));
    // Volume is shown in hands, by whole division, so the expected text is worked out with the
    // region's own hand size.
    const std::string hand = " 现手:" + std::to_string(300 / region.GetHandSize());
    auto items = region.CompactTitleItems();
    // 2050 - 2000 = 50 gives 0.50, and 50 / 2000 gives 2.50%.
    EXPECT_EQ(Texts(items), (std::vector<std::string>{" 价:", "20.50", "0.50", "2.50%", hand}));
    EXPECT_EQ(items[1].colour, GetPublicData()->GetColor(kColorRise));
    // A push below the previous close turns the title to the fall.
    std::vector<uint8_t> entry(136, 0);
    std::memcpy(entry.data(), &instrument_->codeInfo, sizeof(CodeInfo));
    const auto set = [&](size_t at, int32_t v) { std::memcpy(entry.data() + at, &v, sizeof v); };
    set(8, 1);
    set(12, 500);
    set(36, 2060);
    set(40, 1980);
    set(44, 1990);
    set(48, 900);
    // The pushed price of 1990 replaces 2050: 1990 - 2000 = -10 gives -0.10 and -0.50%.
    region.TakeQuotePush(entry.data(), entry.size());
    // The items are a copy made before the push, so they have to be fetched again.
    items = region.CompactTitleItems();
    EXPECT_EQ(Texts(items)[2], "-0.10");
    EXPECT_EQ(Texts(items)[3], "-0.50%");
    EXPECT_EQ(items[3].colour, GetPublicData()->GetColor(kColorFall));

    // A compact page shows no data tips by the mouse.
    const ui::Rect plot = region.GetPriceFigure()->Scale()->GetScaleRect();
    // The point is inside the plot and the region reports a hit, yet the tip, though it exists,
    // keeps an empty text.
    EXPECT_EQ(region.HitTest(plot.left + 2, plot.top + 10, &view_, 1), 1);
    ASSERT_NE(region.GetTimeTip(), nullptr);
    EXPECT_TRUE(region.GetTimeTip()->GetText().empty());

    figures_test::MemoryCanvas canvas(page_.Width(), page_.Height());
    for (const auto& f : region.Figures())
        if (f->IsVisible()) static_cast<CQXDrawObj*>(f.get())->Draw(canvas.dc(), page_);
    region.Draw(canvas.dc(), page_);
    // After drawing, the title line holds the compact items, with the pushed price at index 1.
    EXPECT_EQ(Texts(region.TitleLegends())[1], "19.90");
    ASSERT_TRUE(ui::test::SavePng(canvas.Picture(), trend_test::OutPath("regions_trend_compact_title.png")));
}

// The style given at construction settles the caption, so neither a layout nor an answer is needed
// here.
TEST_F(TrendTitlesTest, AnEmbeddedTrendIsTitledWithItsDayOrItsInstrument) {
    CCutStockTrend small(page_, &view_, instrument_, kTrendStyleSmall);
    EXPECT_FALSE(small.GetDateText().empty());
    // The date is not fixed, so the caption is compared with the region's own date text.
    EXPECT_EQ(small.GetPriceFigure()->GetCaption().name, small.GetDateText());
    CCutStockTrend named(page_, &view_, instrument_, kTrendStyleSmall | kTrendStyleSmallTitle);
    // Code and name are joined by a dash; the test market's instrument has its code as its name,
    // hence the repetition.
    EXPECT_EQ(named.GetPriceFigure()->GetCaption().name, "AU01-AU01");
    CCutStockTrend day(page_, &view_, instrument_, 0);
    EXPECT_EQ(day.GetPriceFigure()->GetCaption().name, "AU01 分时");
}

}  // namespace
