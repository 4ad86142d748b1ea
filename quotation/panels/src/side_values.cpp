/*
 * Turns finance figures and server records into the texts of the side panels. Two decoders check
 * length and type before copying fields out of raw packets; the row builders then make pairs of
 * name and text from the decoded values and the context's unit, decimals and share base. Finance
 * items take a separate path, from item id to name and from raw value to scaled text. The
 * functions keep no state besides the fixed id list, so the caller has to hold decoded values
 * between packets.
 */
#include "panels/side_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "chart/text_format.h"
#include "grid/column_dictionary.h"

namespace {

template <typename T>
T At(const uint8_t* p, size_t offset) {
    // memcpy reads a field at any offset without needing an aligned pointer. Nothing is checked
    // here: the caller must have tested the length.
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

std::string Printf(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string PrintInt(const char* format, long long v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// A number piece of the ex-rights text without trailing zeros or a bare point.
std::string Short(double v) {
    // Three decimals hide float noise: 0.3f * 10.0 is about 3.00000012 and ends up as "3".
    std::string t = Printf("%.3f", v);
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}

}  // namespace

const std::vector<int>& FinanceItemIds() {
    static const std::vector<int> ids = {11151, 11157, 11199, 11182, 11183, 11190, 11194, 11152,
                                         11153, 11154, 11155, 11156, 11158, 11159, 11172, 11173,
                                         11174, 11175, 11176, 11177, 11178, 11179, 11180, 11181,
                                         11184, 11185, 11186, 11187, 11188, 11189, 11191, 11192,
                                         11193, 11195, 11196, 11197, 11198};
    return ids;
}

std::string FinanceItemName(int id) {
    switch (id) {
        case 11151: return "总股本";
        case 11172: return "总资产";
        case 11180: return "每股公积金";
        default: return GetColumnName(uint16_t(id));
    }
}

std::string FinanceValueText(int id, double v) {
    if (v == 0 || std::trunc(v) == -2147483648.0) return std::string();
    double divisor = 1;
    const char* unit = "元";
    if (id >= 11151 && id <= 11159) {
        // These values count in 万, so 10000 of them make one 亿: 98765.4 becomes 9.87654 亿, while
        // 5000 stays 5000 万.
        const bool big = v >= 10000 || v <= -10000;
        divisor = big ? 10000 : 1;
        unit = big ? "亿" : "万";
    } else if ((id >= 11172 && id <= 11179) || (id >= 11181 && id <= 11193)) {
        // Here the base is 1000 元: 5000 / 10 gives 500 万, and 250000 / 100000 gives 2.5 亿. The
        // ranges leave out 11180, a per-share figure, which keeps 元.
        const bool big = v >= 100000 || v <= -100000;
        divisor = big ? 100000 : 10;
        unit = big ? "亿" : "万";
    } else if (id == 11198 || id == 11199) {
        unit = "％";
    }
    const double w = v / divisor;
    // For a finite value this format has a decimal point, which stops the zero stripping below:
    // 5000.00000 becomes "5000." and not "5".
    std::string t = Printf("%16.5f", w);
    t.erase(0, t.find_first_not_of(' '));
    while (!t.empty() && t.back() == '0') t.pop_back();
    // A positive value too small for five decimals leaves "0." and so an empty text without a
    // unit.
    if (t == "0.") {
        t.clear();
    } else if (!t.empty() && t.back() == '.') {
        t.pop_back();
    } else if (w * 100 > 1 || w * 100 < -1) {
        // Two decimals, cut rather than rounded.
        const size_t point = t.find('.');
        // With the point at index 1, "9.87654" is cut to 4 characters, "9.87"; "5.004" is cut to
        // "5.00" and then loses the ".00".
        if (point != std::string::npos && t.size() > point + 3) t.resize(point + 3);
        if (t.size() >= 3 && t.compare(t.size() - 3, 3, ".00") == 0) t.resize(t.size() - 3);
    }
    if (v < 0) t.insert(0, " ");
    if (w != 0 && !t.empty()) t += unit;
    return t;
}

bool DecodeSideValues(const uint8_t* packet, size_t length, SideValues* out) {
    // The length test comes before the type is read, and a rejected packet leaves *out as it was.
    if (!packet || !out || length < kSideValuesSize || At<uint16_t>(packet, 0) != kSideValuesType)
        return false;
    SideValues v;
    v.minutes = At<int32_t>(packet, 16);
    v.volume = At<uint32_t>(packet, 20);
    v.amount = At<float>(packet, 24);
    v.last = At<int32_t>(packet, 28);
    v.deals = At<int32_t>(packet, 32);
    for (int k = 0; k < 3; ++k) v.means[k] = At<int32_t>(packet, 36 + 4 * size_t(k));
    for (int k = 0; k < 4; ++k) v.highsLows[k] = At<int32_t>(packet, 48 + 4 * size_t(k));
    *out = v;
    return true;
}

bool DecodeLimitPrices(const uint8_t* packet, size_t length, CodeInfo* code, float* up, float* down) {
    if (!packet || length < kLimitPriceSize || At<uint16_t>(packet, 0) != kLimitPriceType) return false;
    if (code) std::memcpy(code, packet + 20, 8);
    if (up) *up = At<float>(packet, 28);
    if (down) *down = At<float>(packet, 32);
    return true;
}

std::vector<std::pair<std::string, std::string>> SideValueRows(const SideValues& v,
                                                               const SideValueContext& ctx) {
    std::vector<std::pair<std::string, std::string>> rows;
    const int32_t unit = ctx.unit < 1 ? 1 : ctx.unit;
    const double e = ctx.earningsPerShare * unit;
    // The unit cancels out of the ratio and is put back for the formatter, which divides by it:
    // last 56000, unit 100 and earnings 20 give 56000 / 2000 * 100 = 2800, that is a ratio of 28.
    rows.emplace_back("市盈率", e > 0 && v.last != 0
                                    ? FormatValueTextF(double(v.last) / e * unit, 0, unit, 2, kValueNoPlus)
                                    : GetNoValueText());
    const double s = ctx.shareBase;
    const bool invalid = s == SideValueContext::kInvalidShareBase;
    double t = 0;
    if (!invalid && s > 0.0001) t = s > 10000 ? v.volume / (s / 10000) : v.volume / s;
    rows.emplace_back("换手率", t != 0 ? FormatValueTextF(t, 0, 10000, 2, kValueNoPlus | kValuePercent)
                                       : GetNoValueText());
    if (invalid)
        rows.emplace_back("流通盘", GetNoValueText());
    else if (s > 10000)
        rows.emplace_back("流通盘", FormatValueTextF(s, 0, 1000000, 2, kValueNoPlus) + "亿");
    else
        rows.emplace_back("流通盘", FormatValueTextF(s * 1000, 0, 1000, 2, kValueNoPlus) + "万");
    rows.emplace_back("总金额", Printf("%.2f", v.amount / 10000.0) + "万");
    rows.emplace_back("成交笔数", PrintInt("%lld", v.deals) + "笔");
    const uint32_t n = uint32_t(v.deals);
    rows.emplace_back("每笔均量", (n ? PrintInt("%lld", v.volume / n / 100) : std::string("0")) + "手");
    rows.emplace_back("每笔均额", (n ? Printf("%.2f", v.amount / double(n) / 10000) : std::string("0")) + "万");
    const int32_t m = v.minutes;
    // The divisor is minutes + 1, so -1 would make it zero and the total stands instead. With
    // minutes 49 and volume 100000, 100000 / 50 / 100 gives 20.
    rows.emplace_back("分钟均量", PrintInt("%lld", m != -1 ? v.volume / (uint32_t(m) + 1u) / 100 : v.volume / 100) + "手");
    rows.emplace_back("分钟均额", Printf("%.2f", m != -1 ? v.amount / (double(m) + 1) / 10000 : v.amount / 10000.0) + "万");
    const char* names[] = {"10天均值", "20天均值", "50天均值", "一个月最高", "一个月最低", "一年最高", "一年最低"};
    const int32_t fields[] = {v.means[0], v.means[1], v.means[2], v.highsLows[0], v.highsLows[1],
                              v.highsLows[2], v.highsLows[3]};
    // Each price is signed against the last one; with no deals they read "0".
    for (int k = 0; k < 7; ++k)
        rows.emplace_back(names[k], n ? FormatValueText(fields[k], v.last, unit, ctx.decimals, 0) : std::string("0"));
    return rows;
}

std::vector<std::pair<std::string, std::string>> LimitPriceRows(float up, float down, int32_t prevClose,
                                                                const SideValueContext& ctx) {
    const int32_t unit = ctx.unit < 1 ? 1 : ctx.unit;
    return {{"涨停价", FormatValueTextF(up, prevClose, unit, ctx.decimals, 0)},
            {"跌停价", FormatValueTextF(down, prevClose, unit, ctx.decimals, 0)}};
}

std::string ExRightsText(int32_t date, float bonus, float rights, float rightsPrice, float dividend) {
    char text[32];
    // 20080615 splits into 2008 % 100, 200806 % 100 and 15, which gives "08/06/15".
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", (date / 10000) % 100, (date / 100) % 100, date % 100);
    std::string t = text;
    // Bonus, rights and dividend come per share and are shown per ten; the rights price is not
    // scaled. Terms of zero are left out.
    if (bonus != 0) t += " 10送" + Short(bonus * 10.0);
    if (rights != 0) t += " 10配" + Short(rights * 10.0);
    if (rightsPrice != 0) t += " 配价" + Short(rightsPrice) + "元";
    if (dividend != 0) t += " 10派" + Short(dividend * 10.0) + "元";
    return t;
}
