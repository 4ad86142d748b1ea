// The test quote server as a program: serves the default scenario (or the few switches below) on
// 127.0.0.1 until its standard input closes.
//   quote_server [--port N] [--user U] [--password P] [--heartbeat] [--refuse TEXT] [--no-check]
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "quote_server/quote_server.h"

int main(int argc, char** argv) {
    quote_server::Scenario scenario;
    uint16_t port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--port")
            port = static_cast<uint16_t>(std::stoi(value()));
        else if (arg == "--user")
            scenario.check.user = value();
        else if (arg == "--password")
            scenario.check.password = value();
        else if (arg == "--heartbeat")
            scenario.reply = quote_server::LoginReply::kAcceptHeartbeat;
        else if (arg == "--no-check")
            scenario.checkLogin = false;
        else if (arg == "--refuse") {
            scenario.reply = quote_server::LoginReply::kRefuse;
            scenario.refuseText = value();
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    quote_server::QuoteServer server;
    server.SetScenario(scenario);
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
