// The test quote server as a program: the exchange simulator on 127.0.0.1 until its standard
// input closes. It prints "port N" once it listens.
//   quote_server [--port N] [--seed N] [--instruments N] [--push-ms N] [--date YYYYMMDD]
//                [--start HH:MM[:SS]] [--frozen-clock] [--user U --password P] [--heartbeat]
//   quote_server --echo [--port N] [--user U] [--password P] [--heartbeat] [--refuse TEXT]
//                [--no-check]      the plain test server that echoes every request
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "quote_server/exchange_simulator.h"
#include "quote_server/quote_server.h"

namespace {

int EchoArguments(int argc, char** argv, quote_server::Scenario* scenario, uint16_t* port) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--echo") {
        } else if (arg == "--port") {
            *port = static_cast<uint16_t>(std::stoi(value()));
        } else if (arg == "--user") {
            scenario->check.user = value();
        } else if (arg == "--password") {
            scenario->check.password = value();
        } else if (arg == "--heartbeat") {
            scenario->reply = quote_server::LoginReply::kAcceptHeartbeat;
        } else if (arg == "--no-check") {
            scenario->checkLogin = false;
        } else if (arg == "--refuse") {
            scenario->reply = quote_server::LoginReply::kRefuse;
            scenario->refuseText = value();
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint16_t port = 0;
    quote_server::QuoteServer server;
    std::unique_ptr<quote_server::ExchangeSimulator> simulator;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--echo") != args.end()) {
        quote_server::Scenario scenario;
        if (int rc = EchoArguments(argc, argv, &scenario, &port)) return rc;
        server.SetScenario(scenario);
    } else {
        quote_server::SimulatorSettings settings;
        std::string error;
        if (!quote_server::ParseSimulatorArguments(args, &settings, &port, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        simulator = std::make_unique<quote_server::ExchangeSimulator>(settings);
        simulator->Install(server);
    }
    if (!server.Start(port)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    std::printf("port %u\n", server.port());
    std::fflush(stdout);
    char buf[256];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    server.Stop();
    return 0;
}
