/*
 * Runs the socket classes against each other, mostly over the loopback address, with a real event
 * loop. AsyncSocket results come as notifications once the loop runs, while BlockingSocket and the
 * timed Accept hold up the calling thread. Tests therefore start an operation, let the loop run
 * until a Recorder has seen the expected event, and then compare the recorded order. To show that
 * nothing more comes, they run the loop for a short fixed time. Errors are read from the thread's
 * last error right after the call.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/event_loop.h"
#include "net/async_socket.h"
#include "net/blocking_socket.h"
#include "net/listen_socket.h"
#include "net/socket_error.h"

namespace net {
namespace {

constexpr int64_t kPatience = 20000;  // ms; only a hang ever reaches it

// Records every notification as "connect:0", "receive:0", ... and runs an optional hook.
class Recorder : public AsyncSocket {
  public:
    std::vector<std::string> events;
    std::function<void()> onConnect, onReceive, onSend, onClose;
    std::string received;

    bool Saw(const std::string& event) const {
        for (const std::string& e : events)
            if (e == event) return true;
        return false;
    }
    // Reads what waits into `received`.
    void Drain() {
        char buf[4096];
        // The loop stops at 0 (end of stream) as well as at -1 (nothing waiting or an error), so a
        // caller cannot tell these apart from here.
        int n;
        while ((n = Receive(buf, sizeof(buf))) > 0) received.append(buf, n);
    }

  protected:
    void OnConnect(int e) override { Note("connect", e, onConnect); }
    void OnReceive(int e) override { Note("receive", e, onReceive); }
    void OnSend(int e) override { Note("send", e, onSend); }
    void OnClose(int e) override { Note("close", e, onClose); }

  private:
    void Note(const char* what, int e, const std::function<void()>& hook) {
        // Recorded before the hook runs, so a hook already finds its own event in the list.
        events.push_back(std::string(what) + ":" + std::to_string(e));
        if (hook) hook();
    }
};

class SocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        loop = base::EventLoop::Main();
        // Port 0 lets the system pick a free one, so parallel runs do not collide.
        ASSERT_TRUE(listener.Listen(0));
        ASSERT_NE(listener.GetPort(), 0);
    }
    bool RunUntil(const std::function<bool()>& done) { return loop->RunUntil(done, kPatience); }

    // Connects `client` on the loop and accepts the peer as a blocking socket.
    void ConnectTo(Recorder* client, BlockingSocket* peer, const char* host = "127.0.0.1") {
        ASSERT_TRUE(client->Create());
        // False with would-block is the normal start: the connect is under way and its result
        // comes through OnConnect.
        EXPECT_FALSE(client->Connect(host, listener.GetPort()));
        ASSERT_EQ(AsyncSocket::GetLastError(), kWsaEWouldBlock);
        // This blocks the loop's own thread, which works since the system completes the handshake
        // without the loop; the client's events wait for RunUntil below.
        ASSERT_TRUE(listener.Accept(peer, 10));
        ASSERT_TRUE(RunUntil([&] { return client->Saw("send:0"); }));
        ASSERT_GE(client->events.size(), 2u);
        EXPECT_EQ(client->events[0], "connect:0");
        EXPECT_EQ(client->events[1], "send:0");
    }

    base::EventLoop* loop = nullptr;
    ListenSocket listener;
};

TEST_F(SocketTest, ConnectSendAndReceiveOnTheLoopWithAnAcceptedEchoPeer) {
    Recorder served;
    // Echoes what came. The buffer is cleared after each echo, or the second message would send
    // the first again; a call that read nothing sends nothing.
    served.onReceive = [&] {
        served.Drain();
        if (!served.received.empty()) {
            EXPECT_EQ(served.Send(served.received.data(), int(served.received.size())),
                      int(served.received.size()));
            served.received.clear();
        }
    };
    // The accept happens inside the loop, so the server side needs no thread of its own.
    listener.NotifyOnLoop([&] { EXPECT_TRUE(listener.Accept(&served)); });

    Recorder client;
    client.onReceive = [&] { client.Drain(); };
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("localhost", listener.GetPort()));
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEWouldBlock);
    ASSERT_TRUE(RunUntil([&] { return client.Saw("send:0") && served.Saw("send:0"); }));
    EXPECT_EQ(client.events[0], "connect:0");
    EXPECT_EQ(client.events[1], "send:0");
    // An accepted socket is connected from the start: its first event is send, without a connect
    // before it.
    EXPECT_EQ(served.events[0], "send:0");
    EXPECT_TRUE(client.IsConnected());

    EXPECT_EQ(client.Send("hello", 5), 5);
    ASSERT_TRUE(RunUntil([&] { return client.received == "hello"; }));
    EXPECT_EQ(client.Send(" again", 6), 6);
    ASSERT_TRUE(RunUntil([&] { return client.received == "hello again"; }));

    // With nothing waiting, Receive reports would-block instead of waiting.
    char c;
    EXPECT_EQ(client.Receive(&c, 1), -1);
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEWouldBlock);
}

// Byte `offset` of the large transfer.
char PatternAt(size_t offset) { return static_cast<char>((offset % 251) ^ (offset >> 12)); }

TEST_F(SocketTest, LargeSendHitsWouldBlockAndCompletesThroughOnSend) {
    Recorder client;
    BlockingSocket peer;
    // An ASSERT inside ConnectTo returns from that helper alone; this wrapper ends the test too.
    ASSERT_NO_FATAL_FAILURE(ConnectTo(&client, &peer));

    size_t sent = 0, target = 0;
    bool blocked = false;
    int sendsAfterBlock = 0;
    std::vector<char> chunk(256 * 1024);
    // Sends from `sent` until `limit` or until the socket takes no more.
    auto pump = [&](size_t limit) {
        while (sent < limit) {
            size_t n = std::min(chunk.size(), limit - sent);
            // The value depends on the position in the whole transfer: offset 4096 gives 80 ^ 1 =
            // 81. Lost or shifted data thus shows up in the reader's comparison.
            for (size_t i = 0; i < n; ++i) chunk[i] = PatternAt(sent + i);
            int r = client.Send(chunk.data(), int(n));
            if (r < 0) {
                EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEWouldBlock);
                blocked = true;
                return;
            }
            sent += size_t(r);
            if (size_t(r) < n) {
                blocked = true;  // partial: OnSend re-armed as well
                return;
            }
        }
    };
    // Nobody reads yet: the buffers fill up.
    pump(size_t{1} << 30);
    // The 1 GiB limit above ends the loop should the socket take everything.
    ASSERT_TRUE(blocked) << "sent " << sent << " bytes without blocking";
    // Lies 3 * 262144 + 12345 = 798777 bytes past what has been sent, so the rest has to go out
    // through OnSend.
    target = sent + 3 * chunk.size() + 12345;

    // Set after the first block, so the send event of the connect is not counted. Once sent equals
    // target, a further call does nothing but count.
    client.onSend = [&] {
        ++sendsAfterBlock;
        pump(target);
    };
    std::atomic<bool> readerDone{false}, readerOk{false};
    std::thread reader([&] {
        std::vector<char> in(target);
        bool ok = peer.ReceiveAll(in.data(), in.size(), 30);
        for (size_t i = 0; ok && i < in.size(); ++i) ok = in[i] == PatternAt(i);
        readerOk = ok;
        readerDone = true;
        loop->Post([] {});  // wakes the loop so that it sees the flag
    });
    // The pump changes sent on this thread alone, so it needs no atomic. EXPECT rather than
    // ASSERT: returning before the join would destroy a joinable thread object, which ends the
    // program.
    EXPECT_TRUE(RunUntil([&] { return sent == target && readerDone; }));
    reader.join();
    EXPECT_TRUE(readerOk);
    EXPECT_GE(sendsAfterBlock, 1);
}

TEST_F(SocketTest, PeerThatClosesBringsItsLastDataThenOnClose) {
    Recorder client;
    client.onReceive = [&] { client.Drain(); };
    BlockingSocket peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(&client, &peer));
    ASSERT_TRUE(peer.SendAll("bye", 3, 5));
    peer.Close();
    ASSERT_TRUE(RunUntil([&] { return client.Saw("close:0"); }));
    EXPECT_EQ(client.received, "bye");
    EXPECT_EQ(client.events.back(), "close:0");
    ASSERT_GE(client.events.size(), 4u);
    EXPECT_EQ(client.events[client.events.size() - 2], "receive:0");
    char c;
    EXPECT_EQ(client.Receive(&c, 1), 0);  // end of stream
    // Nothing more comes once the peer is gone.
    size_t count = client.events.size();
    // The condition stays false, so this runs the loop for the full 50 ms.
    loop->RunUntil([] { return false; }, 50);
    EXPECT_EQ(client.events.size(), count);
}

TEST_F(SocketTest, PeerThatResetsBringsOnCloseWithTheResetError) {
    Recorder client;
    BlockingSocket peer;
    ASSERT_NO_FATAL_FAILURE(ConnectTo(&client, &peer));
    linger abort{1, 0};  // close with a reset
    ASSERT_EQ(setsockopt(peer.Handle(), SOL_SOCKET, SO_LINGER, &abort, sizeof(abort)), 0);
    peer.Close();
    ASSERT_TRUE(RunUntil([&] { return client.events.size() > 2; }));
    EXPECT_EQ(client.events.back(), "close:10054");
    EXPECT_EQ(client.Send("x", 1), -1);
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEConnReset);
}

TEST_F(SocketTest, RefusedConnectComesAsOnConnectWithTheError) {
    uint16_t port = listener.GetPort();
    listener.Close();  // nobody listens there now
    Recorder client;
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("127.0.0.1", port));
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEWouldBlock);
    ASSERT_TRUE(RunUntil([&] { return !client.events.empty(); }));
    // Extra time in which a wrong send or close event would appear; the list compared below must
    // hold the one event.
    loop->RunUntil([] { return false; }, 30);
    EXPECT_EQ(client.events, (std::vector<std::string>{"connect:10061"}));
    EXPECT_FALSE(client.IsConnected());

    BlockingSocket blocking;
    EXPECT_FALSE(blocking.Connect("127.0.0.1", port, 5));
    EXPECT_EQ(LastSocketError(), kWsaEConnRefused);
    EXPECT_FALSE(blocking.IsOpen());
}

TEST_F(SocketTest, ConnectThatFailsOnTheSpotStillReportsThroughOnConnect) {
    // The system refuses a stream connection to a multicast address at once.
    Recorder client;
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("224.0.0.1", 80));
    // The caller sees the same would-block as for a pending connect, so this failure too is
    // handled in OnConnect.
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEWouldBlock);
    ASSERT_TRUE(RunUntil([&] { return !client.events.empty(); }));
    loop->RunUntil([] { return false; }, 30);
    EXPECT_EQ(client.events, (std::vector<std::string>{"connect:10051"}));
}

TEST_F(SocketTest, UnknownHostFailsAtOnceWithoutNotifications) {
    Recorder client;
    ASSERT_TRUE(client.Create());
    EXPECT_FALSE(client.Connect("no-such-host.invalid", 80));
    // A failed lookup is different: the error is there when Connect returns, and OnConnect stays
    // silent.
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaHostNotFound);
    loop->RunUntil([] { return false; }, 30);
    EXPECT_TRUE(client.events.empty());

    BlockingSocket blocking;
    EXPECT_FALSE(blocking.Connect("no-such-host.invalid", 80, 5));
    EXPECT_EQ(LastSocketError(), kWsaHostNotFound);
}

TEST_F(SocketTest, CallsOutOfStateFailWithTheirErrors) {
    Recorder client;
    EXPECT_FALSE(client.Connect("127.0.0.1", listener.GetPort()));
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaENotSock);
    EXPECT_EQ(client.Send("x", 1), -1);
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaENotSock);
    ASSERT_TRUE(client.Create());
    EXPECT_EQ(client.Send("x", 1), -1);
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaENotConn);
    EXPECT_FALSE(client.Connect("127.0.0.1", listener.GetPort()));
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEWouldBlock);
    // The connect above is still pending, since the loop has not run to deliver its result.
    EXPECT_FALSE(client.Connect("127.0.0.1", listener.GetPort()));
    EXPECT_EQ(AsyncSocket::GetLastError(), kWsaEAlready);
    // Closing while the connect is under way: no notification ever comes.
    client.Close();
    loop->RunUntil([] { return false; }, 30);
    EXPECT_TRUE(client.events.empty());
}

// Deletes itself inside its own notification, as a session may.
class SelfDeleting : public AsyncSocket {
  public:
    // The flag lives in the test, because the object cannot be asked once it has deleted itself.
    explicit SelfDeleting(bool* gone) : gone_(gone) {}

  protected:
    void OnReceive(int) override {
        *gone_ = true;
        // Must stay last: gone_ is a member and cannot be used after this.
        delete this;
    }

  private:
    bool* gone_;
};

TEST_F(SocketTest, SocketDeletedInsideItsOwnNotification) {
    bool gone = false;
    auto* client = new SelfDeleting(&gone);
    ASSERT_TRUE(client->Create());
    client->Connect("127.0.0.1", listener.GetPort());
    BlockingSocket peer;
    ASSERT_TRUE(listener.Accept(&peer, 10));
    ASSERT_TRUE(peer.SendAll("data", 4, 5));
    ASSERT_TRUE(RunUntil([&] { return gone; }));
    loop->RunUntil([] { return false; }, 30);  // a stale event would touch freed memory here
}

TEST_F(SocketTest, AcceptWithoutAWaitingConnectionWouldBlock) {
    Recorder into;
    // The untimed overload returns at once; the timed one below waits its full second and reports
    // a time-out instead.
    EXPECT_FALSE(listener.Accept(&into));
    EXPECT_EQ(LastSocketError(), kWsaEWouldBlock);
    BlockingSocket blocking;
    EXPECT_FALSE(listener.Accept(&blocking, 1));
    EXPECT_EQ(LastSocketError(), kWsaETimedOut);
}

TEST_F(SocketTest, NotificationsArriveOnTheCreatingWorkerThreadsLoop) {
    std::atomic<bool> allOnWorker{true}, done{false};
    std::string got;
    std::vector<std::string> events;
    uint16_t port = listener.GetPort();
    std::thread worker([&] {
        // Called on the worker, so this is the worker's loop, and the client created below belongs
        // to it.
        base::EventLoop* mine = base::EventLoop::Current();
        Recorder client;
        auto check = [&] {
            // Goes from true to false and never back, so one event on a wrong thread is enough to
            // fail.
            if (!mine->IsLoopThread()) allOnWorker = false;
        };
        client.onConnect = check;
        client.onSend = check;
        client.onReceive = [&] {
            check();
            client.Drain();
        };
        client.Create();
        client.Connect("127.0.0.1", port);
        mine->RunUntil([&] { return client.received == "hi"; }, kPatience);
        got = client.received;
        events = client.events;
        done = true;
    });
    BlockingSocket peer;
    ASSERT_TRUE(listener.Accept(&peer, 10));
    ASSERT_TRUE(peer.SendAll("hi", 2, 5));
    // After the join the plain got and events can be read; before it the worker may still write
    // them.
    worker.join();
    EXPECT_EQ(got, "hi");
    EXPECT_TRUE(allOnWorker);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "connect:0");
}

// ---------------------------------------------------------------------------------------------

TEST_F(SocketTest, BlockingSocketSendsReceivesAndTimesOut) {
    BlockingSocket client, server;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.GetPort(), 5));
    ASSERT_TRUE(listener.Accept(&server, 5));

    char buf[16];
    EXPECT_EQ(client.Receive(buf, sizeof(buf), 1), -1);  // nothing comes within a second
    EXPECT_EQ(LastSocketError(), kWsaETimedOut);

    // A block that arrives in two sends.
    std::thread sender([&] {
        server.SendAll("abc", 3, 5);
        // The pause makes it likely that the first read gets three bytes, so ReceiveAll has to go
        // on for the other four.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.SendAll("defg", 4, 5);
    });
    ASSERT_TRUE(client.ReceiveAll(buf, 7, 5));
    sender.join();
    EXPECT_EQ(std::string(buf, 7), "abcdefg");

    ASSERT_TRUE(server.SendAll("xy", 2, 5));
    // Ends one direction; the client then reads the two bytes and after them the end of stream.
    ASSERT_TRUE(server.ShutDown(BlockingSocket::kSends));
    EXPECT_FALSE(client.ReceiveAll(buf, 3, 5));  // the peer ended after two of three bytes
    // An end of stream inside a block counts as a reset, since the block can no longer be
    // completed.
    EXPECT_EQ(LastSocketError(), kWsaEConnReset);
    EXPECT_EQ(client.Receive(buf, sizeof(buf), 5), 0);  // end of stream
}

TEST_F(SocketTest, BlockingSendAllTimesOutWhenThePeerNeverReads) {
    BlockingSocket client, server;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.GetPort(), 5));
    ASSERT_TRUE(listener.Accept(&server, 5));
    // Blocks of 1 MiB, at most 1024 of them: the buffers should fill long before 1 GiB.
    std::vector<char> block(1 << 20, 'z');
    bool failed = false;
    for (int i = 0; i < 1024 && !failed; ++i)
        failed = !client.SendAll(block.data(), block.size(), 1);
    ASSERT_TRUE(failed);
    EXPECT_EQ(LastSocketError(), kWsaETimedOut);
}

TEST_F(SocketTest, BlockingConnectGivesUpAfterItsTimeOut) {
    // A listener whose queue of unaccepted connections is full drops further connection
    // requests, so a connect to it stays pending until the time-out.
    ListenSocket full;
    ASSERT_TRUE(full.Listen(0, 0));
    std::vector<BlockingSocket> queued;
    bool timedOut = false;
    // How many connections fit beyond the requested queue length is up to the system, so up to
    // eight are tried.
    for (int i = 0; i < 8 && !timedOut; ++i) {
        BlockingSocket s;
        if (s.Connect("127.0.0.1", full.GetPort(), 1)) {
            // Moved into the vector, the socket stays open after s goes out of scope.
            queued.push_back(std::move(s));
            continue;
        }
        EXPECT_EQ(LastSocketError(), kWsaETimedOut);
        EXPECT_FALSE(s.IsOpen());
        timedOut = true;
    }
    EXPECT_TRUE(timedOut);

    // A non-routable address: a time-out where it is routed, an unreachable network where there
    // is no route; some sandboxes accept every outgoing connection, which proves nothing here.
    BlockingSocket far;
    // A success is passed over, so this part checks which error comes, not that one comes.
    if (!far.Connect("10.255.255.1", 81, 1)) {
        int e = LastSocketError();
        EXPECT_TRUE(e == kWsaETimedOut || e == kWsaENetUnreach || e == kWsaEHostUnreach ||
                    e == kWsaENetDown || e == kWsaEAcces)
            << e;
        EXPECT_FALSE(far.IsOpen());
    }
}

}  // namespace
}  // namespace net
