/*
 * Plays an exchange to the clients of a quote server: it checks the login, then answers requests
 * and sends timed pushes until the connection ends or the server stops. Install gives the server a
 * script that runs Serve once per connection. Serve keeps the subscription and push timer as
 * locals, while the settings, the model and the answers built on it are members shared by all
 * connections, which run on threads of their own. ParseSimulatorArguments turns the command line
 * into the settings and must run before the simulator is constructed from them.
 */
#include "quote_server/exchange_simulator.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace quote_server {

namespace {

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the low byte first, so bytes 05 09 give 0x0905. The caller must have checked that offset +
// 1 lies inside the payload.
uint16_t Word(const Bytes& p, size_t offset) {
    return static_cast<uint16_t>(p[offset] | (p[offset + 1] << 8));
}

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The parse must reach the end of the text, so "12x" is refused, and *out stays untouched on
    // failure.
    if (*end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

}  // namespace

// answers_ is built from model_, so the model must be declared before it in the class; members are
// initialised in that order.
ExchangeSimulator::ExchangeSimulator(const SimulatorSettings& settings)
    : settings_(settings), model_(settings.market), answers_(model_) {}

void ExchangeSimulator::Install(QuoteServer& server) {
    // The script keeps a bare this pointer, so the simulator must outlive every connection thread
    // that runs it.
    server.SetScript([this](Connection& c) { Serve(c); });
}

void ExchangeSimulator::Serve(Connection& c) {
    Scenario scenario;
    scenario.check = settings_.check;
    scenario.reply = settings_.reply;
    // An empty user switches the check off: the login is still read, but a mismatch no longer
    // leads to a refusal.
    const bool check = !settings_.check.user.empty();
    LoginResult login;
    const bool ok = c.ExpectLogin(settings_.check, check, &login);
    if (!login.seen) return;
    if (!ok && check) {
        c.SendFrame(RefuseAnswer(login.serverKind, 1, "login check failed: " + login.failure));
        return;
    }
    if (!c.SendLoginAnswer(scenario, login.serverKind)) return;

    Subscription subscription;
    const int interval = std::max(50, settings_.pushIntervalMs);
    int64_t nextPush = SteadyMs() + interval;
    Message m;
    while (!c.closed() && !c.stopping()) {
        // An overdue push still gives a 1 ms read, and the cap of 200 makes the loop look at its
        // exit conditions regularly.
        const int64_t wait = std::max<int64_t>(1, nextPush - SteadyMs());
        if (c.ReadMessage(&m, static_cast<int>(std::min<int64_t>(wait, 200)))) {
            const Bytes& p = m.payload;
            if (p.size() == 4 && Word(p, 0) == 0x0905 && Word(p, 2) == 0) {
                c.SendFrame(p);  // heartbeat answer
            } else if (p.size() == 4 && Word(p, 0) == 0 && Word(p, 2) == 0) {
                // the keep-alive without heartbeat wants no answer
            } else if (m.kind != Message::Kind::kJunk) {
                // The same subscription object goes to the answers by pointer and to Pushes below.
                for (const Bytes& a : answers_.Answer(p, model_.NowSecond(), &subscription)) {
                    if (!c.SendFrame(a)) return;
                }
            }
        } else if (c.closed() || c.stopping()) {
            return;
        }
        if (SteadyMs() >= nextPush) {
            for (const Bytes& push : answers_.Pushes(subscription, model_.NowSecond())) {
                if (!c.SendFrame(push)) return;
            }
            // Keeps a steady beat unless sending ran late. With interval 1000 and a push due at
            // 5000, finishing at 5100 gives 6000, but finishing at 7000 gives 7500, so missed
            // pushes are not sent in a burst.
            nextPush = std::max(nextPush + interval, SteadyMs() + interval / 2);
        }
    }
}

bool ParseSimulatorArguments(const std::vector<std::string>& args, SimulatorSettings* s,
                             uint16_t* port, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        const std::string value = hasValue ? args[i + 1] : "";
        int64_t n = 0;
        // Steps over the value and leaves it in n, or sets the error text.
        auto number = [&](int64_t low, int64_t high) {
            ++i;
            if (hasValue && ParseNumber(value, low, high, &n)) return true;
            *error = arg + " wants a number from " + std::to_string(low) + " to " +
                     std::to_string(high);
            return false;
        };
        if (arg == "--port") {
            if (!number(0, 65535)) return false;
            *port = static_cast<uint16_t>(n);
        } else if (arg == "--seed") {
            if (!number(0, INT64_MAX)) return false;
            s->market.seed = static_cast<uint64_t>(n);
        } else if (arg == "--instruments") {
            if (!number(0, 27020)) return false;
            s->market.instruments = static_cast<int>(n);
        } else if (arg == "--push-ms") {
            if (!number(50, 3600000)) return false;
            s->pushIntervalMs = static_cast<int>(n);
        } else if (arg == "--date") {
            if (!number(19900101, 20991231)) return false;
            s->market.date = static_cast<int32_t>(n);
        } else if (arg == "--start") {
            ++i;
            int h = -1, m = -1, sec = 0;
            if (!hasValue || std::sscanf(value.c_str(), "%d:%d:%d", &h, &m, &sec) < 2 || h < 0 ||
                h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) {
                *error = "--start wants HH:MM or HH:MM:SS";
                return false;
            }
            // Seconds may be left out because sec starts at 0: "9:30" gives 9 * 3600 + 30 * 60 =
            // 34200.
            s->market.startSecond = h * 3600 + m * 60 + sec;
        } else if (arg == "--frozen-clock") {
            s->market.liveClock = false;
        } else if (arg == "--user") {
            ++i;
            s->check.user = value;
        } else if (arg == "--password") {
            ++i;
            s->check.password = value;
        } else if (arg == "--heartbeat") {
            s->reply = LoginReply::kAcceptHeartbeat;
        } else {
            *error = "unknown argument " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace quote_server
