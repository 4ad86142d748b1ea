/*
 * Computes backtest lines for one instrument from its locally stored day bars.
 * AnswerBacktestLines() checks the request, reads the days, lets BarsOfPeriod() merge them into
 * weeks or months and passes the result on with the price unit. Each way of failing before the
 * computation has its own return code.
 */
#include "frame/frame_backtest_lines.h"

#include <algorithm>
#include <ctime>
#include <mutex>

#include "common/market_rules.h"
#include "common/market_vocabulary.h"
#include "common/stock_manager.h"
#include "formula/backtest_request.h"
#include "formula/data_host.h"
#include "frame/quote_sender.h"
#include "qdata/init_packet_worker.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"
#include "qdata/qx_disk_comm.h"

namespace {

enum BacktestPeriod : int { kBarsDay = 6, kBarsWeek = 7, kBarsMonth = 8 };

// Monday-based week number of a yyyymmdd date (days since an epoch Monday, divided by 7).
long WeekOf(uint32_t date) {
    std::tm t{};
    t.tm_year = int(date / 10000) - 1900;
    t.tm_mon = int(date / 100 % 100) - 1;
    t.tm_mday = int(date % 100);
    t.tm_hour = 12;
    // timegm reads the fields as UTC, so the local time zone cannot move a date into another week.
    // Sunday 20240107 gives week 2817 and Monday 20240108 gives 2818.
    const std::time_t seconds = timegm(&t);
    // 1970-01-05 was a Monday.
    return long((seconds - 4 * 86400) / 86400 / 7);
}

}  // namespace

std::vector<StockDay> BarsOfPeriod(const std::vector<StockDay>& days, int periodCode) {
    if (periodCode == kBarsDay) return days;
    if (periodCode != kBarsWeek && periodCode != kBarsMonth) return {};
    std::vector<StockDay> out;
    long group = -1;
    for (const StockDay& d : days) {
        // The month's key is yyyymm: 20240131 gives 202401 and 20240201 gives 202402.
        const long g = periodCode == kBarsWeek ? WeekOf(d.date) : long(d.date / 100);
        // Only the previous day's group is compared, so the days must come in date order;
        // otherwise one week would split into several bars.
        if (out.empty() || g != group) {
            out.push_back(d);
            out.back().chain = nullptr;
            group = g;
            continue;
        }
        StockDay& bar = out.back();
        // The bar ends up with the date and close of its last day, while fields not touched here
        // keep the first day's values.
        bar.date = d.date;
        bar.high = std::max(bar.high, d.high);
        bar.low = std::min(bar.low, d.low);
        bar.close = d.close;
        bar.amount += d.amount;
        bar.volume += d.volume;
    }
    return out;
}

int AnswerBacktestLines(TCaclTemp* request) {
    if (!request || !request->key || !request->lines) return kBacktestCopyFailed;
    // A period the period table does not know is a bad request, not a lack of data.
    if (!GetPeriodTypeInfo(request->periodCode, nullptr, nullptr, nullptr, nullptr)) return kBacktestBadRequest;
    // The bars stay valid until the next request: the tester copies what it keeps.
    static std::vector<StockDay> bars;
    bars.clear();
    CQXDisk* store = CQXDiskCommunication::FindDisk(LocalStoreHandle());
    if (!store) return kBacktestNoBars;
    QuoteRequest quote;
    quote.head.code = *request->key;
    quote.code = *request->key;
    std::vector<StockDay> days;
    for (const StoredStockDay& s : store->ReadDayBars(reinterpret_cast<const char*>(&quote), sizeof quote))
        days.push_back(ToStockDay(s));
    // A period that the table knows but that is not day, week or month yields no bars, and the
    // computation then gets a count of 0.
    bars = BarsOfPeriod(days, request->periodCode);
    int unit = 1;
    {
        std::lock_guard<std::mutex> guard(qdata::GetInitPacketMutex());
        unit = GetStockPriceUnit(request->key);
    }
    // A unit below 1 is replaced by 1.
    return ComputeBacktestLines(request, bars.data(), int32_t(bars.size()), unit < 1 ? 1 : unit);
}
