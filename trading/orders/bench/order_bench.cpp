// Order entry against the test trading server on loopback, and the trigger list's checks.
//   One order from the panel's send to its deal push through the session and the server.
//   1,000 local conditional orders checked against a burst of 10,000 price pushes.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/trading_orders_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <thread>

#include "shell_test_support.h"
#include "trading/orders/cond_order_list.h"
#include "trading/orders/order_entry.h"
#include "trading/session_data.h"
#include "trading/shell/shell_session.h"

namespace {

using namespace shell_test;
using namespace trading::orders;

// Constructor failures don't throw: each early return leaves ok false, and the benchmark turns
// that into a skip message. The server is a member, so it runs as long as this object lives.
struct LoggedIn {
    std::unique_ptr<trade_server::TradeServer> server;
    bool ok = false;
    LoggedIn() {
        // The final 0 keeps a platform already set in the environment, so a run can still be
        // pointed at a real display.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!Folder().ok) return;
        server = StartServer();
        if (!server) return;
        trade_server::DemoAccount account;
        account.balance = 1e12;
        account.instruments = {{"Au(T+D)", "黄金延期", "02", "AU", 0.01, 1000}};
        server->KeepDemoAccount(account, 1);
        // The order matters here: the server must be running before its login address can be
        // written, and the settings must be in place before SessionManager() is first called,
        // because the manager is built over them.
        WriteConfig(LoginIp(*server));
        PrepareSettings();
        trading::CTraderCpMgr& mgr = trading::shell::SessionManager();
        mgr.LoadNetSettings();
        bool email = false;
        // The steps short-circuit, so a refused authentication attempts no login. The last one
        // waits until the server counts one push login; without it the first order could be dealt
        // before there is a connection to push the deal on.
        ok = mgr.Authenticate(kUser, kPassword, "127.0.0.1",
                              server->port(trade_server::Port::kAuth), "1", false) == 0 &&
             mgr.UserLogin(email, "1") == 0 && server->WaitForPushLogins(1, 5000);
    }
};

size_t DeferDeals() {
    return trading::shell::SessionManager().Data().Read(
        [](const trading::CSessionData& d) { return d.orders.deferMatches.size(); });
}

void BM_OrderToDealPush(benchmark::State& state) {
    // The library calls this function several times while it settles the iteration count. Being
    // static, the session logs in once, on the first call, and all later calls share it.
    static LoggedIn session;
    if (!session.ok) {
        // The number in the message is how many 8001 requests the server recorded; 99 means that
        // there was no server at all.
        state.SkipWithError(("no session with the test server: " +
                             std::to_string(session.server ? session.server->RequestsOf("8001").size() : 99)).c_str());
        return;
    }
    trading::CTraderCpMgr& mgr = trading::shell::SessionManager();
    for (auto _ : state) {
        // Counted before the send, since the push may arrive while SendOrder is still returning. A
        // count taken afterwards could already include the deal, and the loop below would then
        // wait until its deadline.
        const size_t before = DeferDeals();
        if (mgr.Calls().SendOrder("Au(T+D)", "300.00", "1", "4041", "0", true) != 0) {
            state.SkipWithError("order refused");
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (DeferDeals() == before) {
            if (std::chrono::steady_clock::now() > deadline) {
                state.SkipWithError("no deal push");
                return;
            }
            // Yielding instead of sleeping keeps a timer's wake-up delay out of the measured time.
            std::this_thread::yield();
        }
    }
}
// Wall-clock time is used because the round trip includes work outside the benchmark's own thread.
BENCHMARK(BM_OrderToDealPush)->Unit(benchmark::kMillisecond)->UseRealTime();

// Quotations from a map, sends counted.
struct BenchEnv : CondOrderEnv {
    std::map<std::string, trading::QuotationInfo> quotes;
    int sent = 0;
    std::optional<trading::QuotationInfo> Quotation(const std::string& i) override {
        // A lookup with find leaves the map unchanged for an unknown instrument, where operator[]
        // would insert an empty quotation.
        auto it = quotes.find(i);
        if (it == quotes.end()) return std::nullopt;
        return it->second;
    }
    std::string TradeState(const std::string&) override { return "3"; }
    std::optional<trading::ProdCodeInfo> FindProd(const std::string&) override {
        trading::ProdCodeInfo p;
        p.tick = 0.01;
        return p;
    }
    std::string ExchCodeName(const std::string& c) override { return c; }
    int SendOrder(const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&) override {
        ++sent;
        return 0;
    }
    void NotifyListWindows(int32_t, int) override {}
    bool PreOrderTipOn() override { return false; }
    void AddTradeTip(const std::string&, const std::string&) override {}
    void Log(const std::string&) override {}
};

// The list holds 900 price orders and 100 stop-losses. Stop-losses fall on multiples of 10, whose
// remainder by 4 is 0 or 2, so they are split evenly between Au(T+D) and Au99.99.
void BM_ConditionalOrdersAgainstPriceBurst(benchmark::State& state) {
    const char* instruments[] = {"Au(T+D)", "Ag(T+D)", "Au99.99", "mAu(T+D)"};
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh environment and list for each iteration keep one burst's trailing stops from
        // carrying into the next. The list refers to env, so env is declared first and destroyed
        // last.
        BenchEnv env;
        CondOrderList list(env);
        for (int i = 0; i < 1000; ++i) {
            CondOrder r;
            r.kind = i % 10 == 0 ? kCondStopLoss : kCondPrice;
            r.instrument = instruments[i % 4];
            r.exchCode = "4041";
            r.lots = 1;
            r.compare = kCmpGreaterEqual;
            r.triggerPrice = 1e6;  // never reached: every record is checked on every pass
            if (r.kind == kCondStopLoss) {
                // A long position's stop fires at or below its price, which trails the rises
                // below the market: it never fires here either.
                r.compare = kCmpLessEqual;
                // Trigger prices are in currency while the quotation and LossParam prices are in
                // ticks: 290.0 at a tick of 0.01 is the 29000 below.
                r.triggerPrice = 290.0;
                auto loss = std::make_unique<LossParam>();
                loss->isLong = true;
                loss->referencePrice = 30000;
                loss->trailingStopPrice = 29000;
                r.params = std::move(loss);
            }
            list.Add(r);
        }
        // Filling the map before the clock resumes means the burst only overwrites existing
        // entries. The limits enclose its whole range, 30000 to 30049.
        for (const char* i : instruments) {
            trading::QuotationInfo& q = env.quotes[i];
            q.lowLimit = 100;
            q.highLimit = 100000;
        }
        state.ResumeTiming();
        for (int push = 0; push < 10000; ++push) {
            const char* inst = instruments[push % 4];
            const int last = 30000 + push % 50;
            // The stored quotation changes before the list is told, so a lookup through env during
            // the check sees the same price as the push.
            env.quotes[inst].last = last;
            list.OnQuotation(inst, last);
            benchmark::DoNotOptimize(list.CheckTriggers());
        }
    }
    // An item is one price push, so the reported rate is pushes per second, each with a full
    // trigger check.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ConditionalOrdersAgainstPriceBurst)->Unit(benchmark::kMillisecond);

}  // namespace

// A hand-written main is needed because the hooks must be installed before the first benchmark
// reaches the session manager.
int main(int argc, char** argv) {
    // The session's windows and the order entry's hooks, as Korvane installs them.
    InstallOrderEntry();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
