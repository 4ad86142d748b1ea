/*
 * Answers the data host's questions from the market tables, the local day-bar store and the
 * finance and ex-rights data. Table lookups hold the tables' mutex for the length of the call.
 * Bars and finance records are handed out from per-thread storage, so a caller has to copy what it
 * needs before asking again on the same thread. One static host object serves the whole process
 * once it is installed.
 */
#include "frame/formula_data_host.h"

#include <mutex>
#include <string>
#include <vector>

#include "chart/frame_host.h"
#include "common/finance_data.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "frame/quote_sender.h"
#include "qdata/init_packet_worker.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"
#include "qdata/qx_disk_comm.h"

namespace {

// The tables are rebuilt by the initialisation workers; lookups take their mutex.
std::unique_lock<std::mutex> TablesLock() { return std::unique_lock<std::mutex>(qdata::GetInitPacketMutex()); }

QuotationDataHost g_host;

}  // namespace

const StockUserInfo* QuotationDataHost::FindStockByCode(std::string_view code) {
    if (code.empty()) return nullptr;
    // A string_view need not end in a zero, and the lookup takes a C string.
    const std::string text(code);
    auto lock = TablesLock();
    return ::FindStockByCode(text.c_str(), 0, kFindByCode, false);
}

int32_t QuotationDataHost::GetPriceUnit(const CodeInfo& code) {
    auto lock = TablesLock();
    return GetStockPriceUnit(&code);
}

int16_t QuotationDataHost::GetDecimals(const CodeInfo& code) {
    auto lock = TablesLock();
    return int16_t(GetStockDecimals(&code));
}

HostBarRecord QuotationDataHost::GetBars(const QuoteRequest& request) {
    thread_local std::vector<StockDay> bars;
    bars.clear();
    CQXDisk* store = CQXDiskCommunication::FindDisk(LocalStoreHandle());
    if (!store) return {};
    // The request's raw bytes are passed to the store as they stand, together with their size.
    const std::vector<StoredStockDay> stored =
        store->ReadDayBars(reinterpret_cast<const char*>(&request), sizeof request);
    bars.reserve(stored.size());
    for (const StoredStockDay& s : stored) bars.push_back(ToStockDay(s));
    // Without bars the record holds a null pointer and a count of 0.
    return {bars.empty() ? nullptr : bars.data(), int32_t(bars.size())};
}

const HisFinanceData* QuotationDataHost::GetFinanceRecord(const CodeInfo& code) {
    thread_local HisFinanceData record;
    const HisFinanceData* found = FindFinanceData(&code);
    if (!found) return nullptr;
    record = *found;
    return &record;
}

ExRightsArray QuotationDataHost::GetExRights(const CodeInfo& code) {
    ExRightsArray events;
    GetExRightsData(&code, &events);
    return events;
}

// This host has no quote records to give, so callers must handle null.
const StockQuoteRecord* QuotationDataHost::GetQuoteRecord(std::string_view) { return nullptr; }

const StockUserInfo* QuotationDataHost::FindStockOrCurrent(const CodeInfo& code) {
    auto lock = TablesLock();
    return ::FindStockOrCurrent(&code, 0);
}

void InstallFormulaDataHost() { SetFormulaDataHost(&g_host); }

void RemoveFormulaDataHost() {
    // Withdraws only its own object; a host installed later by someone else stays in place.
    if (GetFormulaDataHost() == &g_host) SetFormulaDataHost(nullptr);
}
