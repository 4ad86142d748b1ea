// Sessions of the library on loopback: throughput of framed, compressed packets through a session
// (queue, 1,024-byte chunks on write events, progress notifications) against a plain blocking
// copy of the same bytes, and the round trip of one request and its answer, with and without
// TCP_NODELAY on the session socket.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <thread>

#include "base/event_loop.h"
#include "comm/communication.h"
#include "comm/frame_parser.h"
#include "comm/session.h"
#include "quote_server/quote_server.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

using comm::Bytes;

namespace {

// Only whole 40-byte records are filled and the tail stays zero: 1024 bytes hold 25 records and 24
// zero bytes. The seed is fixed, so the same size gives the same bytes on each call and runs stay
// comparable.
Bytes QuoteLike(size_t size) {
    Bytes b(size);
    std::mt19937 rng(3);
    int32_t price = 350000;
    for (size_t i = 0; i + 40 <= size; i += 40) {
        // The remainder is 0 to 20, so the price moves by -10 to +10 per record. The cast comes
        // before the subtraction to keep the step signed.
        price += static_cast<int32_t>(rng() % 21) - 10;
        int32_t f[10] = {
            20240101 + static_cast<int32_t>(i / 40), price, price + 50, price - 40, price + 10,
            static_cast<int32_t>(rng() % 100000),    1000,  0,          0,          0};
        std::memcpy(&b[i], f, 40);
    }
    return b;
}

void EnsureUi() {
    // The initializer of a function-local static runs once, so the headless setup is not repeated
    // however many sessions are opened.
    static bool done = [] {
        ui::test::InitHeadless();
        return true;
    }();
    (void)done;
}

// A loopback peer that answers the login record and then counts the bytes it receives.
class Sink {
  public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back. The
    // thread starts last because Run uses the listener.
    Sink() {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sin;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        ::listen(listener_, 4);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&sin), &len);
        port_ = ntohs(sin.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // On Linux the shutdown makes a blocked accept return, and Run then leaves. The join also
    // waits for a connection still being read, so the client side must be closed before the sink
    // is destroyed.
    ~Sink() {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    uint16_t port() const { return port_; }
    uint64_t received() const { return received_; }
    // Wakes the loop of the calling thread once that many bytes have arrived (a wait on the loop
    // ends only on an event of its own thread).
    void WakeAt(uint64_t bytes) {
        // The loop is stored before the target, because Run tests the target first and then uses
        // the loop. No wake follows if no bytes arrive after this call, so the caller must test
        // received() itself as well.
        loop_ = base::EventLoop::Current();
        target_ = bytes;
    }
    // The next connection answers a framed login record first.
    std::atomic<bool> answerLogin{true};

  private:
    // Serves one connection at a time, reading until the peer closes or an error occurs, and only
    // then accepts the next.
    void Run() {
        while (!stop_) {
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) return;
            if (answerLogin) {
                uint8_t login[8 + 148];
                size_t got = 0;
                // TCP may deliver the login in pieces, so the loop collects all 156 bytes before
                // answering. They are not added to received_, which counts only what follows.
                while (got < sizeof login) {
                    ssize_t n = ::recv(c, login + got, sizeof login - got, 0);
                    if (n <= 0) break;
                    got += static_cast<size_t>(n);
                }
                Bytes answer = quote_server::Frame(quote_server::LoginAnswer(0x0102, false));
                ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            std::vector<uint8_t> buffer(1 << 16);
            for (;;) {
                ssize_t n = ::recv(c, buffer.data(), buffer.size(), 0);
                if (n <= 0) break;
                received_ += static_cast<uint64_t>(n);
                const uint64_t target = target_;
                if (target != 0 && received_ >= target && loop_ != nullptr) {
                    target_ = 0;
                    // The task is empty: its arrival alone ends the loop's wait, so that the
                    // waiting thread tests its condition again.
                    loop_.load()->Post([] {});
                }
            }
            ::close(c);
        }
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    // Runs on over all connections of this sink and is never reset, so waits compare it with a
    // cumulative total. Run's thread writes it while the benchmark thread reads it.
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> target_{0};
    std::atomic<base::EventLoop*> loop_{nullptr};
    std::thread thread_;
};

class Host : public ui::Window {
  public:
    ui::UINT message = ui::RegisterWindowMessage(kTavCommDataMessage);
    size_t packets = 0;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == message && w == 0) {
            const auto& r = *ui::UnpackPtr<const CommNotifyData>(l);
            // Progress notifications for a packet still under way are not counted, so the counter
            // rises once per completion notice.
            if (r.kind == kNotifyReceived && r.status == kProgressComplete) ++packets;
            return 0;
        }
        return ui::Window::WindowProc(m, w, l);
    }
};

struct Session {
    Host host;
    std::unique_ptr<CQXCommunication> comm;
    TavHandle handle = 0;

    // The window must exist before the record takes its handle. False means that Connect refused
    // or that the session did not come online in time.
    bool Open(uint16_t port, uint16_t flags, bool noDelay) {
        EnsureUi();
        host.CreateMessageOnly();
        comm = std::make_unique<CQXCommunication>();
        comm->SetNoDelay(noDelay);
        tagConnectParam r{};
        std::strcpy(r.address, "127.0.0.1");
        r.port = port;
        r.flags = static_cast<uint16_t>(flags | kFlagOwnLogin);
        std::strcpy(r.user, "user");
        std::strcpy(r.password, "abc123");
        r.notifyWindow = host.m_hWnd;
        r.serverKind = 0x0102;
        if (!comm->Connect(&r, false, nullptr, nullptr, 0, &handle)) return false;
        // A successful Connect does not yet mean online. The session works through events of this
        // thread, so they are pumped until IsConnect gives 1.
        return ui::test::PumpUntil([&] { return comm->IsConnect(handle) == 1; }, 5000);
    }
    ~Session() {
        // Destroying the communication object deletes its live sessions, which notify the host
        // window, so it goes before the window does.
        comm.reset();
        host.DestroyWindow();
    }
};

// Waiting once per batch spreads the cost of the wake-up over 16 packets; with 1 MiB payloads a
// round carries 16 MiB.
constexpr int kPacketsPerRound = 16;

// Framed packets through a session until the peer has all their bytes.
void SessionThroughput(benchmark::State& state) {
    const bool compress = state.range(1) != 0;
    Sink sink;
    Session s;
    if (!s.Open(sink.port(), compress ? 0 : kFlagNoCompress, true)) {
        state.SkipWithError("no session");
        return;
    }
    const Bytes payload = QuoteLike(static_cast<size_t>(state.range(0)));
    // The payload never changes, so one frame measured here gives the length of each. The
    // session's frames must match it, or the wait below would look for the wrong total.
    const size_t wire = comm::FrameOutgoing(payload.data(), payload.size(), compress).size();
    uint64_t expected = sink.received();
    for (auto _ : state) {
        for (int i = 0; i < kPacketsPerRound; ++i) {
            s.comm->SendData(s.handle, payload.data(), static_cast<int>(payload.size()));
        }
        // The target is cumulative: with a frame of 500 bytes, the first round waits for 8,000
        // bytes above the start and the second for 16,000.
        expected += wire * kPacketsPerRound;
        sink.WakeAt(expected);
        ui::test::PumpUntil([&] { return sink.received() >= expected; }, 20000);
    }
    // Counts payload bytes, not wire bytes, so that runs with and without compression can be
    // compared.
    state.SetBytesProcessed(state.iterations() * kPacketsPerRound *
                            static_cast<int64_t>(payload.size()));
    state.counters["wire_ratio"] = static_cast<double>(wire) / static_cast<double>(payload.size());
}

// The same framed (and packed) bytes written with plain blocking sends.
void PlainSocketCopy(benchmark::State& state) {
    const bool compress = state.range(1) != 0;
    Sink sink;
    // Must be cleared before connecting, since Run reads it right after accept. Otherwise the
    // first 156 bytes of frames would be taken as a login and left uncounted, and the wait for the
    // expected total would never end.
    sink.answerLogin = false;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;  // as the session's socket
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(sink.port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    const Bytes payload = QuoteLike(static_cast<size_t>(state.range(0)));
    uint64_t expected = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPacketsPerRound; ++i) {
            // Framing and packing are part of the work, as they are in the session.
            const Bytes frame = comm::FrameOutgoing(payload.data(), payload.size(), compress);
            size_t done = 0;
            // A send may take only part of the frame, so the rest is offered again from where it
            // stopped.
            while (done < frame.size()) {
                ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            expected += frame.size();
        }
        while (sink.received() < expected) std::this_thread::yield();
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * kPacketsPerRound *
                            static_cast<int64_t>(payload.size()));
}

// One request and its answer through a session to the test server, which echoes it.
void SessionRoundTrip(benchmark::State& state) {
    // Declared before the session, so it is destroyed after it and outlives the connection.
    quote_server::QuoteServer server;
    quote_server::Scenario scenario;
    scenario.checkLogin = false;
    server.SetScenario(scenario);
    server.Start();
    Session s;
    if (!s.Open(server.port(), kFlagNoCompress, state.range(1) != 0)) {
        state.SkipWithError("no session");
        return;
    }
    const Bytes request = QuoteLike(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Taken before sending, so that any higher count means an answer completed after this
        // request.
        const size_t before = s.host.packets;
        s.comm->SendData(s.handle, request.data(), static_cast<int>(request.size()));
        ui::test::PumpUntil([&] { return s.host.packets > before; }, 5000);
    }
    state.SetLabel(state.range(1) ? "TCP_NODELAY" : "Nagle");
}

}  // namespace

// Three sizes by two compression settings give six runs. Wall-clock time is used because part of
// the work happens on the sink's thread, which this thread's CPU time would miss.
BENCHMARK(SessionThroughput)
    ->ArgsProduct({{1024, 65536, 1 << 20}, {0, 1}})
    ->ArgNames({"bytes", "compress"})
    ->UseRealTime();
BENCHMARK(PlainSocketCopy)
    ->ArgsProduct({{1024, 65536, 1 << 20}, {0, 1}})
    ->ArgNames({"bytes", "compress"})
    ->UseRealTime();
BENCHMARK(SessionRoundTrip)
    ->ArgsProduct({{100, 65536}, {1, 0}})
    ->ArgNames({"bytes", "nodelay"})
    ->UseRealTime();
