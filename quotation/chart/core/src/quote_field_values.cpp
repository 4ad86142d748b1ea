// Column values of the star field's axes.
#include "chart/quote_field_values.h"

#include <cmath>

#include "common/finance_data.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"

namespace {

// The value is the smallest 32-bit integer, which a double holds exactly, so Valid can compare
// with ==.
constexpr double kInvalidFinance = -2147483648.0;

// 11171 lies inside the span but is left out, so it falls through to the quote switch and gives 0.
bool IsFinanceColumn(int column) {
    return (column >= 11151 && column <= 11170) || (column >= 11172 && column <= 11221);
}

// Both no-value markers become 0 here, so they cannot leak into a quotient as huge numbers.
double Valid(double value) {
    return value == kInvalidFinance || value == FormulaValueCell::kNoValue ? 0.0 : value;
}

double Divide(double a, double b) { return b == 0 ? 0.0 : a / b; }

}  // namespace

// Finance columns are answered before the quote is looked at, so they work for a stock that has no
// quote yet. Missing input and unknown columns both give 0, which a caller cannot tell from a real
// zero.
double GetStockColumnValue(const RealTimeQuoteFields* quote, const RealTimeExtFields* ext,
                           const StockUserInfo* stock, int priceUnit, int /*decimals*/,
                           int column) {
    if (!stock) return 0;
    const CodeInfo& key = stock->codeInfo;
    if (IsFinanceColumn(column)) {
        const HisFinanceData* finance = FindFinanceData(&key);
        if (!finance) return 0;
        return Valid(GetFinanceValue(finance, column).value());
    }
    if (!quote || !ext || priceUnit == 0) return 0;
    // Held as a double so that the divisions of integer prices below keep their fraction.
    const double u = priceUnit;
    const double close = stock->prevClose;
    const double h = GetStockHandSize(&key, quote->handField);
    const double latest = quote->latest;
    double bidSum = 0, askSum = 0;
    // Summed over five levels before the switch because both 10071 and 10072 use them.
    for (int i = 0; i < 5; ++i) {
        bidSum += quote->bids[i].volume;
        askSum += quote->asks[i].volume;
    }
    switch (column) {
        case 10048: return quote->open / u;
        case 10049: return latest / u;
        // A latest price of 0 would otherwise show as a fall of the whole previous close.
        case 10050: return quote->latest == 0 ? 0 : (latest - close) / u;
        case 10051: return Divide(quote->totalVolume, h);
        case 10052: return Divide(ext->currentVolume, h);
        case 10053: return quote->high / u;
        case 10054: return quote->low / u;
        case 10055: case 10061: case 10102: return quote->bids[0].price / u;
        case 10056: case 10063: case 10112: return quote->asks[0].price / u;
        case 10057:
            return quote->latest == 0 ? 0 : Divide((latest - close) * 100, close);
        case 10059: return close / u;
        // Volume so far, scaled to a full day, against the average volume, cut to two decimals.
        // With volume 1000, 240 points, average 3000 and 60 minutes, t is 133.33, truncated to
        // 133, giving 1.33. The + 1 keeps the first minute from dividing by zero.
        case 10060: {
            const double average = static_cast<uint32_t>(stock->avgVolume);
            const double minutes = GetElapsedMinutes(key.marketType) + 1;
            const double t = Divide(static_cast<double>(quote->totalVolume) * 100 *
                                        GetTrendPointCount(key.marketType),
                                    average * minutes);
            return std::trunc(t) / 100;
        }
        case 10062: case 10103: return Divide(quote->bids[0].volume, h);
        case 10064: case 10113: return Divide(quote->asks[0].volume, h);
        case 10065: return Divide(ext->innerVolume, h);
        case 10066: return Divide(ext->outerVolume, h);
        case 10067: return quote->amount / 10000.0;
        case 10069:
            return quote->totalVolume == 0
                       ? 0
                       : static_cast<double>(quote->amount / static_cast<float>(quote->totalVolume));
        case 10070: return Divide(quote->high - quote->low, close);
        case 10071:
            // Bids of 300 against asks of 100 give 200 * 10000 / 400 = 5000, returned as 50
            // percent.
            if (bidSum + askSum == 0 || bidSum == askSum) return 0;
            return std::trunc((bidSum - askSum) * 10000 / (bidSum + askSum)) / 100;
        case 10072: return Divide(bidSum - askSum, h);
        // Even columns are prices and odd ones volumes: 10104 maps to index 1 and 10110 to index
        // 4. Index 0 is served by 10102 and 10103 above.
        case 10104: case 10106: case 10108: case 10110:
            return quote->bids[(column - 10102) / 2].price / u;
        case 10105: case 10107: case 10109: case 10111:
            return Divide(quote->bids[(column - 10103) / 2].volume, h);
        case 10114: case 10116: case 10118: case 10120:
            return quote->asks[(column - 10112) / 2].price / u;
        case 10115: case 10117: case 10119: case 10121:
            return Divide(quote->asks[(column - 10113) / 2].volume, h);
        case 10122: {
            const HisFinanceData* finance = FindFinanceData(&key);
            const double s = finance ? Valid(GetShareBase(finance, &key).value()) : 0;
            // Covers a missing record, a no-value marker and a true zero alike.
            if (s == 0) return 0;
            const double turnover = s > 10000 ? quote->totalVolume / (s / 10000)
                                              : quote->totalVolume / s;
            return turnover / 10000;
        }
        case 10123: return static_cast<uint32_t>(stock->avgVolume);
        case 10124: {
            const HisFinanceData* finance = FindFinanceData(&key);
            if (!finance) return 0;
            // The latest price still carries the price unit, so the divisor is multiplied by it
            // too.
            return Divide(latest, Valid(GetFinanceValue(finance, 11195).value()) * u);
        }
        default: return 0;
    }
}
