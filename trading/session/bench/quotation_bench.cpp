// Decoding quotation pushes: 10,000 pushes in the compact form and in the plain form, into the
// quotation store and through the whole push dispatch (no window registered).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/base64.h"
#include "trading/cust_data_store.h"
#include "trading/fee_estimate.h"
#include "trading/notice_queue.h"
#include "trading/push_dispatch.h"
#include "trading/quotation.h"
#include "trading/reference_data.h"
#include "trading/risk_tips.h"
#include "trading/session_data.h"
#include "trading/utility.h"

namespace {

using namespace trading;

// All packets are built before the clock runs, so the timings cover decoding and dispatch but not
// the making of test data. One benchmark body serves both packet forms through a template
// parameter naming the maker function. The dispatch benchmark wires a real dispatcher to real data
// objects and uses stub settings and parameters that give fixed answers. Each benchmark reports
// pushes as items, which makes their rates comparable.
constexpr int kPushes = 10000;
// Packet i goes to instrument i % 40, so each instrument gets 250 of the 10,000 pushes.
constexpr int kInstruments = 40;

// A compact quotation as the servers send it: prices, five levels each side, volume, turnover
// and time, every value in 4 bytes.
CBroadcastPacket CompactPush(int i) {
    std::string bytes;
    // A field is one tag byte, the number shifted left by two with the low bits set to 1, then the
    // value with its high byte first. Field 28 gives the tag 113; numbers up to 63 fit into the
    // byte.
    auto field = [&bytes](int number, uint32_t v) {
        bytes.push_back(static_cast<char>((number << 2) | 1));
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(v >> shift));
    };
    // The price moves with the packet, from 3000000 up to 3009960, before it repeats after 997
    // packets.
    const uint32_t base = 3000000 + static_cast<uint32_t>(i % 997) * 10;
    for (int f = 0; f <= 7; ++f) field(f, base + f);
    // Each level fills a price and an amount on both sides: level 0 writes fields 8, 9, 18 and 19,
    // level 4 writes 16, 17, 26 and 27. Prices fall by 10 per level on one side and rise by 10 on
    // the other.
    for (int level = 0; level < 5; ++level) {
        field(8 + 2 * level, base - 10u * level);
        field(9 + 2 * level, 1000u * (level + 1));
        field(18 + 2 * level, base + 10u * level);
        field(19 + 2 * level, 1000u * (level + 2));
    }
    field(28, 123000);
    field(34, 987654321);
    field(37, 101530);
    CBroadcastPacket p("onRecvSpotQuotation");
    p.AddParameter("instID", "Au" + std::to_string(i % kInstruments));
    // The bytes are binary, so they travel as Base64 text; undoing that is part of the decoding
    // being timed.
    p.AddParameter("sZipBuff", base::Base64Encode(bytes));
    return p;
}

// This form carries 16 values with three levels a side, against 31 values with five levels in the
// compact one. The two timings therefore compare whole pushes, not the cost per field.
CBroadcastPacket PlainPush(int i) {
    CBroadcastPacket p("onRecvSpotQuotation");
    p.AddParameter("instID", "Au" + std::to_string(i % kInstruments));
    // Prices run from 300.25 to 396.25 and are sent as text.
    const std::string price = std::to_string(300 + i % 97) + ".25";
    for (const char* key : {"open", "high", "low", "last", "lastClose", "lastSettle", "bid1",
                            "ask1", "bid2", "ask2", "bid3", "ask3", "average"}) {
        p.AddParameter(key, price);
    }
    p.AddParameter("volume", "1234");
    p.AddParameter("turnOver", "98765432100");
    p.AddParameter("quoteTime", "10:15:30");
    return p;
}

// The maker is a template argument, so the benchmarks below can name the packet form in their
// registration.
template <CBroadcastPacket (*Make)(int)>
std::vector<CBroadcastPacket> Pushes() {
    std::vector<CBroadcastPacket> out;
    out.reserve(kPushes);
    for (int i = 0; i < kPushes; ++i) out.push_back(Make(i));
    return out;
}

template <CBroadcastPacket (*Make)(int)>
void BM_DecodeIntoStore(benchmark::State& state) {
    const std::vector<CBroadcastPacket> pushes = Pushes<Make>();
    for (auto _ : state) {
        // A new store for each iteration, so filling it from empty, and releasing it, is timed
        // every time.
        QuotationMap store;
        for (const CBroadcastPacket& p : pushes)
            benchmark::DoNotOptimize(DecodeQuotation(p, store));
    }
    // Counted per push and not per pass, so the report gives pushes per second.
    state.SetItemsProcessed(state.iterations() * kPushes);
}
BENCHMARK_TEMPLATE(BM_DecodeIntoStore, CompactPush)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DecodeIntoStore, PlainPush)->Unit(benchmark::kMillisecond);

// Answers without any file or login behind it: empty texts, every option off, setters that do
// nothing. The price scale is the one real value.
class NoSettings : public TradeSettings {
  public:
    std::string AccountId() const override { return {}; }
    std::string UserId() const override { return {}; }
    std::string PublicIp() const override { return {}; }
    double PriceScale() const override { return 100.0; }
    bool PushPrint() const override { return false; }
    bool NoticeOn(NoticeOption) const override { return false; }
    std::string NoticeSound(NoticeOption) const override { return {}; }
    void SetExchDate(const std::string&) override {}
    void SetLastExchDate(const std::string&) override {}
    void SetSysDate(const std::string&) override {}
    void SetMarketState(const std::string&) override {}
    std::string ServerDataIni() const override { return {}; }
    std::string TipsIni() const override { return {}; }
    std::string QueryConfigPath(const std::string&) const override { return {}; }
};
// Hands back the caller's default, as if no parameter were set.
class NoParams : public SystemParams {
  public:
    std::string GetParaValue(const std::string&, const std::string& def) override { return def; }
};

// The whole push path of a quotation: dispatch lock, copy of the packet, table walk, decoding
// under the session data lock, the copy handed to the (here empty) fan-out.
void BM_DispatchCompactPushes(benchmark::State& state) {
    const std::vector<CBroadcastPacket> pushes = Pushes<CompactPush>();
    NoSettings settings;
    NoParams params;
    // The objects the dispatcher points to are declared before it. They are destroyed in reverse
    // order, so it goes first and is not left with dangling pointers.
    CSessionData data;
    CReferenceData refs;
    // Left without windows, so handing a quotation on costs no window work.
    CWindowRegistry windows;
    CCustDataStore custData(refs, data, windows);
    CWindVaneMgr vanes;
    CTradeTipQueue tips;
    CTradeEstimates estimates(data, refs, settings, params);
    CPushDispatch dispatch(PushTargets{&data, &windows, &custData, &vanes, &tips, &estimates},
                           PushServices{&settings, nullptr, nullptr, nullptr, nullptr});
    for (auto _ : state) {
        for (const CBroadcastPacket& p : pushes) {
            // The dispatcher gets its own copy, which keeps the prepared packets unchanged for the
            // next pass; the cost of copying is inside the timing. Unlike the store above, the
            // session data lives on between passes.
            CBroadcastPacket copy(p);
            dispatch.OnPush(copy);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPushes);
}
BENCHMARK(BM_DispatchCompactPushes)->Unit(benchmark::kMillisecond);

}  // namespace
