// One order transaction round trip through the session manager to the test server on loopback:
// header and serial under the header lock, encoding, the Triple DES point, decoding, the log.
#include <benchmark/benchmark.h>

#include "session_manager_doubles.h"
#include "trading/log_writer.h"

namespace {

using trade_server::Port;

// Members are built in the order they are declared, so env exists before settings takes a
// reference to it. The manager comes last and is destroyed first, while the comm, log, settings
// and prompts it was given pointers to still exist.
struct OrderLoopback {
    OrderLoopback() : server(session_test::ServerKeys()) {
        session_test::WriteConfigIni();
        std::string error;
        server.Start(&error);
        server.On("4041", [](const trade_server::Request& r) {
            trade_server::Reply reply;
            // Echoes the serial of the request being answered, so each reply carries its own
            // order's number rather than a fixed one.
            reply.Add("client_serial_no", r.Param("client_serial_no")).Add("local_order_no", "L1");
            return reply;
        });
        log.Configure(session_test::ProgramPath("log\\bench\\"), 2, "orders", 0);
        log.Start();
        trading::SessionManagerServices services;
        services.comm = &comm;
        services.log = &log;
        services.settings = &settings;
        services.prompts = &prompts;
        manager = std::make_unique<trading::CTraderCpMgr>(services);
        manager->LoadNetSettings();
        // The short circuit keeps the transaction points closed when authentication returns
        // anything but 0, so ok means that both steps succeeded.
        ok = manager->Authenticate("C001", "pw", "127.0.0.1", server.port(Port::kAuth), "1",
                                   false) == 0 &&
             comm.OpenTransPoints() == 0;
    }
    session_test::TestEnv env;
    session_test::TestSettings settings{env};
    session_test::TestPrompts prompts;
    trading::CMyLogEx log;
    trading::CCommHandler comm;
    trade_server::TradeServer server;
    std::unique_ptr<trading::CTraderCpMgr> manager;
    bool ok = false;
};

OrderLoopback& SharedOrders() {
    // Built on the first call, which comes before the timed loop, so starting the server and
    // logging in are not measured.
    static OrderLoopback* loopback = new OrderLoopback();  // lives as long as the process
    return *loopback;
}

void BM_OrderRoundTripThroughSessionManager(benchmark::State& state) {
    OrderLoopback& lb = SharedOrders();
    if (!lb.ok) {
        state.SkipWithError("no session with the test server");
        return;
    }
    for (auto _ : state) {
        trading::Rsp4001Order response;
        if (lb.manager->Calls().Messages().Handle4001(response, "Au(T+D)", 300.0, 1, "4041", "0",
                                                      false) != 0)
            state.SkipWithError("order not answered");
        // The server outlives every pass, so it is cleared each time; this call is inside the
        // timed loop and counts towards the result.
        lb.server.ClearRequests();
    }
}
BENCHMARK(BM_OrderRoundTripThroughSessionManager)->Unit(benchmark::kMicrosecond);

}  // namespace
