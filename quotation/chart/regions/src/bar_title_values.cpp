/*
 * Turns one chart bar into the rows of a title box, each with a label, a text and a colour.
 * BuildTitleBoxFill drives the work: the market type gives a set of kind flags, prices are scaled
 * and coloured against the previous close, and AmountText chooses the amount's unit and may add a
 * flag. The combined flags then decide whether the volume and amount rows appear.
 */
#include "regions/bar_title_values.h"

#include <cmath>
#include <cstdio>

#include "chart/public_data.h"

namespace {

constexpr uint16_t kClassStock = 0x1000;
constexpr uint16_t kClassFutures = 0x4000;
constexpr uint16_t kClassGold = 0x6000;
constexpr uint16_t kClassForex = 0x8000;
constexpr uint16_t kBourseGoldFutures = 0x6200;
constexpr uint16_t kBourseForeignMetals = 0x6300;

// The top four bits select the class and the top eight the bourse, so 0x6312 has class 0x6000 and
// bourse 0x6300.
uint16_t ClassOf(const CodeInfo& code) { return code.marketType & 0xF000; }
uint16_t BourseOf(const CodeInfo& code) { return code.marketType & 0xFF00; }

// Gold contracts that trade by amount as received: the deferred and futures contracts.
bool TradesAsReceived(const CodeInfo& code) {
    if (ClassOf(code) == kClassFutures) return true;
    if (ClassOf(code) == kClassGold && !IsSpotGoldContract(code) &&
        BourseOf(code) != kBourseForeignMetals)
        return true;
    // Still needed after the class test: a code on this bourse that matches a spot name fails the
    // test above but counts as futures here.
    return BourseOf(code) == kBourseGoldFutures;
}

std::string Printf(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Price(int32_t value, const TitleTextContext& c) {
    char text[48];
    // A unit of zero or less becomes 1, which keeps the division defined. With unit 1000 and two
    // decimals, 12340 becomes "12.34".
    const int unit = c.priceUnit > 0 ? c.priceUnit : 1;
    std::snprintf(text, sizeof text, "%.*f", c.decimals > 0 ? c.decimals : 0,
                  double(value) / unit);
    return text;
}

ui::COLORREF Against(double value, double reference) {
    CPublicData* data = GetPublicData();
    if (value > reference) return data->GetColor(kColorRise);
    if (value < reference) return data->GetColor(kColorFall);
    return data->GetColor(kColorFlat);
}

std::string VolumeText(double v) {
    // Whole volumes below a million print without decimals and fractional ones with two; 1234567
    // takes the next branch and becomes "123.46万".
    if (v < 1000000) return Printf(v == std::floor(v) ? "%.0f" : "%.2f", v);
    if (v < 1000000000) return Printf("%.2f万", v / 10000);
    return Printf("%.2f亿", v / 100000000);
}

// The amount text by market; the kind gains the bit of the market's amount form.
std::string AmountText(int32_t amount, const CodeInfo& code, uint32_t* kind) {
    const double a = amount;
    if (ClassOf(code) == kClassStock) {
        *kind |= kTitleAmountRow;
        if (a > 100000) return Printf("%.2f亿", a / 100000);
        if (a > 10) return Printf("%.2f万", a / 10);
        return Printf("%.0f", a * 100);
    }
    if (ClassOf(code) == kClassForex) {
        *kind |= kTitleNoAmount;
        return std::string();
    }
    // This test comes before the gold exchange one, so a gold contract that trades as received
    // keeps its plain number and never reaches the scaled form.
    if (TradesAsReceived(code)) {
        *kind |= kTitleFutures;
        return Printf("%.0f", a);
    }
    if (BourseOf(code) == uint16_t(kBourseGoldExchange)) {
        *kind |= kTitleGoldExchange;
        if (a > 100000) return Printf("%.2f亿", a / 100000);
        return Printf("%.2f万", a / 10);
    }
    // The largest unit is tested first. An amount of 250000 fails this test, passes the next and
    // prints "2.50亿".
    if (a > 99999999) return Printf("%.2f千亿", a / 100000000);
    if (a > 99999) return Printf("%.2f亿", a / 100000);
    if (a > 9) return Printf("%.2f万", a / 10);
    return Printf("%.0f", a);
}

std::string Percent(double value) { return Printf("%.2f%%", value); }

}  // namespace

// The whole code must match, including case; a longer code that merely starts with one of these
// names is not spot gold.
bool IsSpotGoldContract(const CodeInfo& code) {
    const std::string text = code.GetCode();
    for (const char* c : {"AG999", "AG9999", "AU100", "AU50", "AU9995", "AU9999", "PT9995"})
        if (text == c) return true;
    return false;
}

uint32_t TitleKindOfMarket(const CodeInfo& code) {
    if (ClassOf(code) == kClassStock) return kTitleBarRows | kTitleAmountRow;
    if (TradesAsReceived(code)) return kTitleBarRows | kTitleFutures;
    if (BourseOf(code) == uint16_t(kBourseGoldExchange)) return kTitleBarRows | kTitleGoldExchange;
    return kTitleBarRows | kTitleNoAmount;
}

TitleBoxFill BuildTitleBoxFill(const TitleBarValues& bar, const CodeInfo& code,
                               const TitleTextContext& c) {
    TitleBoxFill fill;
    fill.kind = TitleKindOfMarket(code);
    const double reference = bar.prevClose ? bar.prevClose : 0;
    auto add = [&](const char* label, std::string text, ui::COLORREF colour) {
        fill.items.push_back({label, std::move(text), colour});
    };
    const ui::COLORREF plain = GetPublicData()->GetColor(kColorFlat);
    // Day dates show as yymmdd, minute dates as mmddhhmm.
    const uint32_t shown = bar.date / 100000000u < 11 ? bar.date % 1000000u : bar.date % 100000000u;
    add(bar.date / 100000000u < 11 ? "日期" : "时间", std::to_string(shown), plain);
    for (auto [label, value] : {std::pair{"开盘", bar.open}, std::pair{"最高", bar.high},
                                std::pair{"最低", bar.low}, std::pair{"收盘", bar.close}})
        add(label, Price(value, c), Against(value, reference ? reference : value));

    uint32_t amountKind = 0;
    std::string amount = AmountText(bar.amount, code, &amountKind);
    fill.kind |= amountKind;
    if ((fill.kind & kTitleBarRows) && (fill.kind & kTitleVolumeKinds)) {
        double volume = bar.volume;
        if (BourseOf(code) == uint16_t(kBourseGoldExchange))
            volume = std::floor((volume * (c.contractUnit / 1000) + 0.005) * 100) / 100;
        add("成交量", VolumeText(volume), plain);
        add("金额", std::move(amount), plain);
    }
    // A zero previous close gives a change of 0 instead of a division by zero. From 10000 to 10250
    // the change is 2.50%.
    const double change = bar.prevClose ? (bar.close - bar.prevClose) * 100.0 / bar.prevClose : 0;
    add("涨幅", Percent(change), Against(change, 0));
    if (bar.prevClose) {
        // A range is never negative; its colour still tells a falling bar from a rising one.
        const double amplitude = std::fabs(bar.high - bar.low) * 100.0 / bar.prevClose;
        add("振幅", Percent(amplitude), Against(change, 0));
    }
    if (!c.cursorValue.empty()) add("", " " + c.cursorValue, plain);
    return fill;
}
