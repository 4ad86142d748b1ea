// WM_COPYDATA and friends between two processes: the test binary starts itself again as the
// peer (CopyDataPeer.Run with PMSUITE_COPYDATA_PEER set), which publishes its window handle in a
// file and answers until it is closed.
#include "ui/copydata.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "copydata_internal.h"
#include "window_test_util.h"

// The tests send window messages to a second process and check what arrives, what comes back and
// what is refused. The fixture starts the channel, spawns the peer and waits for its window handle
// to appear in a file. SendData then sends a code with some bytes, and the peer's window answers
// with a number that encodes what it saw, sometimes after calling back into the test's own window.
// After a test, any peer still running is killed and reaped before the channel stops.
extern char** environ;

namespace {

using namespace wintest;

constexpr std::uintptr_t kEcho = 1;      // answers 1000 + size, keeps the text
constexpr std::uintptr_t kCallBack = 2;  // sends the text reversed back to the sender (kReply)
constexpr std::uintptr_t kReply = 7;
constexpr std::uintptr_t kLastText = 3;  // sends the kept text back as kReply

// The size decides, not a terminator, so bytes after a NUL are kept, and lpData is not read when
// the size is 0.
std::string DataOf(const COPYDATASTRUCT* cds) {
    return cds->cbData ? std::string(static_cast<const char*>(cds->lpData), cds->cbData) : "";
}

// The record sits on the stack, which is enough because the call waits for the answer. The
// sender's handle travels as WPARAM so the peer can call back. A failed send returns 0, which
// could also be a real answer, so ok tells the two apart.
LRESULT SendData(HWND to, HWND from, std::uintptr_t code, const std::string& text,
                 bool* ok = nullptr, UINT timeoutMs = 3000) {
    COPYDATASTRUCT cds;
    cds.dwData = code;
    cds.cbData = std::uint32_t(text.size());
    cds.lpData = text.data();
    LRESULT r = 0;
    bool sent =
        SendMessageTimeout(to, WM_COPYDATA, from, ui::PackPtr(&cds), SMTO_NORMAL, timeoutMs, &r);
    if (ok) *ok = sent;
    return r;
}

// The peer's window.
class PeerWindow : public Window {
  public:
    std::string kept;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_COPYDATA) {
            auto* cds = ui::UnpackPtr<const COPYDATASTRUCT>(l);
            std::string text = DataOf(cds);
            if (cds->dwData == kEcho) {
                kept = text;
                return 1000 + LRESULT(cds->cbData);
            }
            if (cds->dwData == kCallBack || cds->dwData == kLastText) {
                std::string back =
                    cds->dwData == kLastText ? kept : std::string(text.rbegin(), text.rend());
                bool ok = false;
                // This runs while the original sender still waits for this window's answer. The
                // limit of 1500 ms is below the sender's usual 3000, so a failed call back can
                // still be reported as -1 in time.
                LRESULT r = SendData(HWND(w), m_hWnd, kReply, back, &ok, 1500);
                // Adding 100000 shows that the call back got through and carries its answer along:
                // a reply of 42 arrives as 100042.
                return ok ? 100000 + r : -1;
            }
            return 0;
        }
        if (m == WM_DESTROY) PostQuitMessage(0);
        return Window::WindowProc(m, w, l);
    }
};

TEST(CopyDataPeer, Run) {
    // In an ordinary run of the binary the variable is not set and this test skips itself.
    const char* file = std::getenv("PMSUITE_COPYDATA_PEER");
    if (!file) GTEST_SKIP() << "only as the peer of the channel tests";
    ui::test::InitHeadless();
    ASSERT_TRUE(StartCopyDataChannel());
    PeerWindow w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 50, 50, WS_POPUP));
    {
        // The handle is written to a side file, closed at the end of that statement, and then
        // renamed, so the waiting process finds either no file or a complete number.
        std::string tmp = std::string(file) + ".tmp";
        std::ofstream(tmp) << w.m_hWnd;
        std::rename(tmp.c_str(), file);
    }
    // The deadline ends a peer whose starter died without killing it. PeekMessage is used because
    // a blocking wait would never get to look at the clock.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG msg;
    while (std::chrono::steady_clock::now() < until) {
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            DispatchMessage(&msg);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    StopCopyDataChannel();
}

class CopyDataTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartCopyDataChannel());
        file_ = ::testing::TempDir() + "copydata_peer_" + std::to_string(getpid());
        std::remove(file_.c_str());
    }
    void TearDown() override {
        copydata::SetExpectedPeerUid(std::nullopt);
        // The check matters: kill with -1 would signal every process this user may signal. Tests
        // that reap the peer themselves set pid_ back to -1.
        if (pid_ > 0) {
            kill(pid_, SIGCONT);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::remove(file_.c_str());
        StopCopyDataChannel();
        UiTest::TearDown();
    }

    // Starts the peer; its window handle, or 0.
    HWND StartPeer() {
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=CopyDataPeer.Run";
        char* argv[] = {self.data(), filter.data(), nullptr};
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) envs.emplace_back(*e);
        envs.push_back("PMSUITE_COPYDATA_PEER=" + file_);
        std::vector<char*> envp;
        // The pointers refer into the strings of envs, so that vector has to be complete first;
        // growing it later could move them.
        for (auto& e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child's standard output is dropped so that its own test report does not mix with
        // this one.
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawn(&pid_, "/proc/self/exe", &fa, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) return 0;
        HWND h = 0;
        // Waits up to 2000 * 5 ms, about 10 seconds, and returns 0 if no handle was published by
        // then.
        for (int i = 0; i < 2000; ++i) {
            std::ifstream in(file_);
            if (in >> h) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return h;
    }

    std::string file_;
    pid_t pid_ = -1;
};

TEST_F(CopyDataTest, BothDirectionsWithDataIntact) {
    Probe me;
    std::string got;
    me.answer = [&](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_COPYDATA) return std::nullopt;
        auto* cds = ui::UnpackPtr<const COPYDATASTRUCT>(l);
        if (cds->dwData != kReply) return 0;
        got = DataOf(cds);
        return 42;
    };
    ASSERT_TRUE(MakeTop(me));
    HWND peer = StartPeer();
    ASSERT_NE(peer, 0u);
    // The bits from 22 upwards differ between the two processes, so equal low bits cannot make
    // handles collide.
    EXPECT_NE(peer >> 22, me.m_hWnd >> 22) << "handles of two processes never meet";
    EXPECT_TRUE(IsWindow(peer));

    // Code, size and bytes arrive as sent: GBK text and a NUL inside.
    const std::string text("600001 \xD6\xD0\xCE\xC4\0x", 12);
    bool ok = false;
    EXPECT_EQ(SendData(peer, me.m_hWnd, kEcho, text, &ok), 1012);
    EXPECT_TRUE(ok);
    EXPECT_EQ(SendData(peer, me.m_hWnd, kEcho, "", &ok), 1000);
    EXPECT_TRUE(ok);

    // The peer sends back to us while we wait for its answer.
    EXPECT_EQ(SendData(peer, me.m_hWnd, kCallBack, "abc\xB0\xA1", &ok), 100042);
    EXPECT_TRUE(ok);
    // The bytes are reversed one by one, which also swaps the GBK pair. The literal is split
    // because the letters c, b and a are hex digits and would be read as part of the escape.
    EXPECT_EQ(got,
              "\xA1\xB0"
              "cba");

    // A plain SendMessage reaches it too, and a posted WM_CLOSE ends it.
    COPYDATASTRUCT cds{kEcho, 3, "xyz"};
    EXPECT_EQ(SendMessage(peer, WM_COPYDATA, me.m_hWnd, ui::PackPtr(&cds)), 1003);
    EXPECT_TRUE(PostMessage(peer, WM_CLOSE));
    int status = 0;
    // Reaping the peer proves it left its loop by itself; pid_ is then cleared so TearDown does
    // not signal a number that may be in use again.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_EQ(SendData(peer, me.m_hWnd, kEcho, "x", &ok), 0);
    EXPECT_FALSE(ok);
}

TEST_F(CopyDataTest, HungOrDeadReceiverTimesOut) {
    Probe me;
    ASSERT_TRUE(MakeTop(me));
    HWND peer = StartPeer();
    ASSERT_NE(peer, 0u);
    // A stopped process still exists but handles no messages, so only the timeout can end the
    // send. The lower bound of 290 ms leaves a little slack under the 300 asked for.
    kill(pid_, SIGSTOP);
    auto t0 = std::chrono::steady_clock::now();
    bool ok = true;
    EXPECT_EQ(SendData(peer, me.m_hWnd, kEcho, "hung", &ok, 300), 0);
    EXPECT_FALSE(ok);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(290));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(3));
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    EXPECT_EQ(SendData(peer, me.m_hWnd, kEcho, "dead", &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_FALSE(PostMessage(peer, WM_USER + 6, 1, 2));
}

TEST_F(CopyDataTest, CallFromAnotherUserIsRefused) {
    Probe me;
    bool reached = false;
    me.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_COPYDATA) reached = true;
        return std::nullopt;
    };
    ASSERT_TRUE(MakeTop(me));
    HWND peer = StartPeer();
    ASSERT_NE(peer, 0u);
    bool ok = false;
    EXPECT_EQ(SendData(peer, me.m_hWnd, kEcho, "kept", &ok), 1004);
    // As if the peer ran as another user: its call back is dropped unread.
    copydata::SetExpectedPeerUid(getuid() + 1);
    // The setting affects calls coming in, not those going out: the peer is still reached and
    // answers, so ok is true, but its own call back fails and it reports -1.
    EXPECT_EQ(SendData(peer, me.m_hWnd, kLastText, "", &ok), -1);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(reached);
    copydata::SetExpectedPeerUid(std::nullopt);
    // The window's handler leaves the message to the default, which answers 0, so the result is
    // 100000 + 0.
    EXPECT_EQ(SendData(peer, me.m_hWnd, kLastText, "", &ok), 100000);
    EXPECT_TRUE(reached);
}

TEST_F(CopyDataTest, PointerMessagesDoNotCross) {
    HWND peer = StartPeer();
    ASSERT_NE(peer, 0u);
    // Starting from 7 shows that a refused send sets the result to 0.
    LRESULT r = 7;
    // LPARAM is an address in this process and means nothing in the other. Messages with plain
    // numbers, such as the last one here, do cross.
    EXPECT_FALSE(SendMessageTimeout(peer, WM_SETTEXT, 0, ui::PackPtr("x"), SMTO_NORMAL, 500, &r));
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(PostMessage(peer, WM_COPYDATA, 0, 0));
    EXPECT_TRUE(PostMessage(peer, WM_USER + 6, 1, 2));
}

TEST_F(CopyDataTest, MainWindowRecord) {
    Probe me;
    ASSERT_TRUE(MakeTop(me));
    ASSERT_TRUE(PublishMainWindow(me.m_hWnd, "Quotation", "\xD0\xD0\xC7\xE9"));
    auto rec = FindSuiteMainWindow();
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->hwnd, me.m_hWnd);
    EXPECT_EQ(rec->name, "Quotation");
    EXPECT_EQ(rec->title, "\xD0\xD0\xC7\xE9");
    WithdrawMainWindow(me.m_hWnd + 1);  // another window's withdrawal leaves it
    EXPECT_TRUE(FindSuiteMainWindow());
    me.DestroyWindow();
    EXPECT_FALSE(FindSuiteMainWindow()) << "a record of a window that died finds nothing";
}

}  // namespace
