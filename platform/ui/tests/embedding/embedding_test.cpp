// Between the programs of the suite: byte-payload messages to a second process, another
// process's window docked into ours under Xvfb, and the trading client's window modes.
//
// The test binary starts itself again as the peer (EmbedPeer.Run) and, under Xvfb, as the
// host (EmbedHost.Run); both run only when their environment variable is set.
#include "ui/embedding.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/child_processes.h"
#include "ui/copydata.h"
#include "window_test_util.h"

// Checks messages and window docking between real processes, each of them this binary run with a
// different test filter. The peer opens a window and publishes its handle through a file; the
// test, or a separate host process, reads the handle and works on that window. PeerWindow answers
// each kind of message with a number from its own range, so the reply shows both the route taken
// and the bytes received. For docking, the host asks the X server directly where the window is,
// and sends its verdict back through a second file.
extern char** environ;

namespace {

using namespace wintest;
using namespace xchild;

// What the peer answers for a payload: a digest of the bytes, -5 when the NUL is missing.
LRESULT Digest(WPARAM count, LPARAM data) {
    const char* p = reinterpret_cast<const char*>(data);
    if (!p) return -1;
    if (p[count] != '\0') return -5;
    // Each byte is weighted by its position, so swapped bytes change the sum: "AB" gives 14 + 65 +
    // 2*66 = 211, "BA" gives 14 + 66 + 2*65 = 210. The cast to unsigned char keeps bytes above
    // 0x7F positive.
    LRESULT h = 7 * LRESULT(count);
    for (WPARAM i = 0; i < count; ++i) h += LRESULT(i + 1) * static_cast<unsigned char>(p[i]);
    return h;
}
LRESULT Digest(const std::string& s) { return Digest(s.size(), LPARAM(s.c_str())); }

// The offset in the answer tells the route: the plain digest for WM_CODE_MESSAGE, 100000 more for
// the registered message, 500000 plus dwData for an ordinary WM_COPYDATA. "AU9999" sent by number
// gives 1303; by name it would give 101303.
class PeerWindow : public Window {
  public:
    UINT named = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_CODE_MESSAGE) return Digest(w, l);
        // While named is still 0 the test is skipped, otherwise message 0 would count as the
        // registered one.
        if (named && m == named) return 100000 + Digest(w, l);
        if (m == WM_COPYDATA) return 500000 + LRESULT(ui::UnpackPtr<COPYDATASTRUCT>(l)->dwData);
        // The quit message ends the loop of EmbedPeer.Run when the window is destroyed.
        if (m == WM_DESTROY) PostQuitMessage(0);
        return Window::WindowProc(m, w, l);
    }
};

// A reader polling for the file finds either nothing or the whole text, because rename puts the
// finished file in place in one step. Written directly, a handle 12345 could be read as 123.
void WriteFileAtomically(const std::string& file, const std::string& text) {
    std::string tmp = file + ".tmp";
    // The temporary stream closes at the end of this statement, so the text is written out before
    // the rename.
    std::ofstream(tmp) << text;
    std::rename(tmp.c_str(), file.c_str());
}

void PumpFor(int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        ui::test::PumpUntilIdle(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TEST(EmbedPeer, Run) {
    const char* file = std::getenv("PMSUITE_EMBED_PEER");
    if (!file) GTEST_SKIP() << "only as the peer of the embedding tests";
    ui::test::InitHeadless();
    // Names of our own first: our number for "WM_USER+6" differs from the test's.
    RegisterWindowMessage("EmbedPeerOnly.A");
    // Two names are taken before kCodeMessageName, which shifts the number it gets here. A sender
    // that passed on its own registered number would then miss the named branch of PeerWindow.
    RegisterWindowMessage("EmbedPeerOnly.B");
    // The channel is up before the handle is published, since the test may send as soon as it can
    // read the file.
    ASSERT_TRUE(StartCopyDataChannel());
    PeerWindow w;
    w.named = RegisterWindowMessage(kCodeMessageName);
    ASSERT_TRUE(MakeTop(w, 30, 30, 200, 150, WS_POPUP | WS_VISIBLE));
    ui::test::PumpUntilIdle(500);
    WriteFileAtomically(file, std::to_string(w.m_hWnd));
    // A time limit of its own, so that a peer whose parent died without killing it still ends.
    auto until = Clock::now() + std::chrono::seconds(40);
    MSG msg;
    while (Clock::now() < until) {
        // PeekMessage does not block, so the loop can check the clock and, when no message waits,
        // let the toolkit handle its own events.
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            DispatchMessage(&msg);
        } else {
            ui::test::PumpUntilIdle(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    StopCopyDataChannel();
}

HWND ReadHandle(const std::string& file, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        std::ifstream in(file);
        HWND h = 0;
        // Extraction fails while the file is missing, and the loop tries again; 0 after the
        // time-out means that no handle came.
        if (in >> h) return h;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// ---- the record

std::string Record(UINT message, const std::string& bytes) {
    std::string r;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so needs a void function.
    EXPECT_TRUE(EncodeBytePayload(message, bytes, &r));
    return r;
}

// Wraps the record in a COPYDATASTRUCT by hand, so a test can pair any tag with any bytes, which
// EncodeBytePayload would not produce.
bool Decode(std::uintptr_t tag, const std::string& record, UINT* m, std::string* bytes) {
    COPYDATASTRUCT cds;
    cds.dwData = tag;
    cds.cbData = std::uint32_t(record.size());
    cds.lpData = record.data();
    // A view does not own its bytes. They are copied into the caller's string because the record
    // is often a temporary that is gone after the call.
    std::string_view v;
    if (!DecodeBytePayload(cds, m, &v)) return false;
    *bytes = std::string(v);
    return true;
}

class EmbedTest : public UiTest {};

TEST_F(EmbedTest, RecordCarriesNumberOrNameAndRefusesTheRest) {
    const UINT named = RegisterWindowMessage(kCodeMessageName);
    UINT m = 0;
    std::string bytes;
    ASSERT_TRUE(Decode(kBytePayloadTag, Record(0x406, "AU9999"), &m, &bytes));
    EXPECT_EQ(m, 0x406u);
    EXPECT_EQ(bytes, "AU9999");
    std::string rec = Record(named, "Ag(T+D)");
    // Registered numbers can differ from one process to the next, so the record has to carry the
    // name for the receiver to look up.
    EXPECT_NE(rec.find("WM_USER+6"), std::string::npos);  // by name, not by our number
    ASSERT_TRUE(Decode(kBytePayloadTag, rec, &m, &bytes));
    EXPECT_EQ(m, named);
    EXPECT_EQ(bytes, "Ag(T+D)");
    ASSERT_TRUE(Decode(kBytePayloadTag, Record(0x406, ""), &m, &bytes));
    EXPECT_EQ(bytes, "");

    // Only the two messages, only whole records.
    std::string r;
    EXPECT_FALSE(EncodeBytePayload(WM_SETTEXT, "x", &r));
    // One byte over the limit, the smallest size that must be refused.
    EXPECT_FALSE(EncodeBytePayload(0x406, std::string(kMaxBytePayload + 1, 'x'), &r));
    // Each damaged record below differs from a valid one in one respect, so a wrongly accepted
    // record points to the check that let it through.
    const std::string good = Record(0x406, "AU9999");
    std::string otherNumber = good;
    // Both bytes of the number change: 0x406 with only its low byte set to 0x0C would be 0x040C,
    // not WM_SETTEXT.
    otherNumber[1] = char(WM_SETTEXT);  // form 0, message 0x0C
    otherNumber[2] = 0;
    std::string otherName = Record(named, "AU9999");
    // The new name has the same nine characters, so every length in the record still fits and only
    // the name can cause the refusal.
    otherName.replace(otherName.find("WM_USER+6"), 9, "WM_USER+7");
    std::string noNul = good;
    // The last byte is the closing NUL; overwriting it keeps the size right.
    noNul.back() = 'x';
    std::string bigCount = good;
    bigCount[5] = char(0x7F);  // count 0x7F06 bytes, far more than there are
    const struct {
        const char* what;
        std::uintptr_t tag;
        std::string record;
    } bad[] = {
        {"another tag", 12, good},
        {"another number", kBytePayloadTag, otherNumber},
        {"another name", kBytePayloadTag, otherName},
        {"truncated", kBytePayloadTag, good.substr(0, good.size() - 3)},
        {"bytes after the NUL", kBytePayloadTag, good + "zz"},
        {"no NUL", kBytePayloadTag, noNul},
        {"count past the end", kBytePayloadTag, bigCount},
        {"unknown form", kBytePayloadTag, std::string("\x07") + good.substr(1)},
        {"empty", kBytePayloadTag, ""},
    };
    for (const auto& b : bad) EXPECT_FALSE(Decode(b.tag, b.record, &m, &bytes)) << b.what;
}

TEST_F(EmbedTest, PayloadToAWindowOfThisProcess) {
    PeerWindow w;
    w.named = RegisterWindowMessage(kCodeMessageName);
    ASSERT_TRUE(MakeTop(w));
    LRESULT r = 0;
    // The same calls as for a foreign process must work inside one process: here by number (1303),
    // then by name (100000 + 2288 = 102288).
    ASSERT_TRUE(SendBytePayload(w.m_hWnd, 0x406, "AU9999", &r));
    EXPECT_EQ(r, Digest("AU9999"));
    ASSERT_TRUE(SendCodeToMainFrame(w.m_hWnd, "mAu(T+D)", true, &r));
    EXPECT_EQ(r, 100000 + Digest("mAu(T+D)"));
    EXPECT_FALSE(SendBytePayload(w.m_hWnd, WM_SETTEXT, "x"));
    EXPECT_FALSE(SendBytePayload(0, 0x406, "x"));
    // The number is kept before the window goes, so the last check really sends to a handle that
    // was once valid.
    HWND dead = w.m_hWnd;
    w.DestroyWindow();
    EXPECT_FALSE(SendBytePayload(dead, 0x406, "x"));
}

TEST_F(EmbedTest, TradingWindowModes) {
    Window w;
    // Starts with both the caption and the sizing frame, so their removal in mode 4 can be seen.
    ASSERT_TRUE(MakeTop(w, 10, 10, 200, 150, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE));
    ASSERT_TRUE(ApplyMainWindowMode(w.m_hWnd, 4));  // embedded
    EXPECT_EQ(w.GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
    // Mode 0 follows the embedded mode, which took the frame away, so it must put WS_THICKFRAME
    // back and not merely leave it alone. The caption stays off in both.
    for (int mode : {0, 1}) {
        ASSERT_TRUE(ApplyMainWindowMode(w.m_hWnd, mode));  // stand-alone
        EXPECT_EQ(w.GetStyle() & WS_CAPTION, 0u);
        EXPECT_EQ(w.GetStyle() & WS_THICKFRAME, WS_THICKFRAME);
    }
    for (int mode : {2, 3, 4, 9}) EXPECT_FALSE(IsStandAloneMode(mode));
}

// ---- with a second process

class EmbedPeerTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(StartCopyDataChannel());
        file_ = ::testing::TempDir() + "embed_peer_" + std::to_string(getpid());
        // Process ids are reused. A file left by an earlier run would give ReadHandle the handle
        // of a window long gone.
        std::remove(file_.c_str());
    }
    void TearDown() override {
        // The peer is ended before its file is removed, so it cannot write the file again
        // afterwards.
        peer_.Kill();
        std::remove(file_.c_str());
        StopCopyDataChannel();
        UiTest::TearDown();
    }
    // Gives 0 both when the start fails and when no handle appears within 10 s.
    HWND StartPeer() {
        if (!SpawnSelf(&peer_, "EmbedPeer.Run", {"PMSUITE_EMBED_PEER=" + file_})) return 0;
        return ReadHandle(file_, 10000);
    }
    Child peer_;
    std::string file_;
};

TEST_F(EmbedPeerTest, PayloadReachesTheOtherProcessAsItsOwnMessage) {
    const HWND peer = StartPeer();
    ASSERT_NE(peer, 0u);
    LRESULT r = 0;
    ASSERT_TRUE(SendBytePayload(peer, 0x406, "AU9999", &r));
    EXPECT_EQ(r, Digest("AU9999"));
    // Under the peer's own number for "WM_USER+6", which is not ours.
    ASSERT_TRUE(SendCodeToMainFrame(peer, "Ag(T+D)", true, &r));
    // 100000 + 1686 = 101686 is expected; 1686 alone would mean that the text came as the plain
    // numbered message.
    EXPECT_EQ(r, 100000 + Digest("Ag(T+D)"));
    // GBK bytes arrive unchanged.
    const std::string gbk = "黄金";
    ASSERT_TRUE(SendBytePayload(peer, 0x406, gbk, &r));
    EXPECT_EQ(r, Digest(gbk));
    // Ordinary records still arrive as WM_COPYDATA.
    COPYDATASTRUCT cds;
    std::string text = "1234 9997";
    cds.dwData = 12;
    cds.cbData = std::uint32_t(text.size());
    cds.lpData = text.data();
    // The 3000 ms limit turns a hanging peer into a failed test instead of a blocked one.
    ASSERT_TRUE(SendMessageTimeout(peer, WM_COPYDATA, 0, ui::PackPtr(&cds), SMTO_NORMAL, 3000, &r));
    EXPECT_EQ(r, 500012);
    // A damaged payload record reaches nobody.
    std::string junk = "\x01\x05WM_US";
    cds.dwData = kBytePayloadTag;
    cds.cbData = std::uint32_t(junk.size());
    cds.lpData = junk.data();
    // Clears the 500012 of the previous send; otherwise the last check could not tell an old
    // answer from a new one.
    r = 0;
    EXPECT_FALSE(
        SendMessageTimeout(peer, WM_COPYDATA, 0, ui::PackPtr(&cds), SMTO_NORMAL, 3000, &r));
    EXPECT_EQ(r, 0);
}

TEST_F(EmbedPeerTest, WithoutX11TheForeignWindowStaysTopLevel) {
    if (CanEmbedForeignWindows()) GTEST_SKIP() << "runs where the platform is not xcb";
    const HWND peer = StartPeer();
    ASSERT_NE(peer, 0u);
    Window site;
    ASSERT_TRUE(MakeTop(site));
    EmbedStatus st = EmbedForeignWindow(site.m_hWnd, peer);
    // Not being able to dock is a result of its own, with a reason to show, and differs from
    // kFailed, which the two calls with a zero handle must give.
    EXPECT_EQ(st.result, EmbedResult::kTopLevelBeside);
    EXPECT_NE(st.reason.find("top-level"), std::string::npos) << st.reason;
    EXPECT_EQ(GetEmbeddedWindow(site.m_hWnd), 0u);
    EXPECT_FALSE(ReleaseForeignWindow(site.m_hWnd));
    EXPECT_EQ(EmbedForeignWindow(site.m_hWnd, 0).result, EmbedResult::kFailed);
    EXPECT_EQ(EmbedForeignWindow(0, peer).result, EmbedResult::kFailed);
}

// ---- docking under Xvfb

// The X server's view of a window, through libxcb loaded at run time.
class XcbProbe {
  public:
    explicit XcbProbe(const char* display) {
        // If the library or one of its functions is missing, c_ stays null and ok() is false. The
        // query methods do not check this themselves, so ok() has to be asked first.
        lib_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        connect_ = reinterpret_cast<decltype(connect_)>(dlsym(lib_, "xcb_connect"));
        hasError_ = reinterpret_cast<decltype(hasError_)>(dlsym(lib_, "xcb_connection_has_error"));
        disconnect_ = reinterpret_cast<decltype(disconnect_)>(dlsym(lib_, "xcb_disconnect"));
        queryTree_ = reinterpret_cast<decltype(queryTree_)>(dlsym(lib_, "xcb_query_tree"));
        queryTreeReply_ =
            reinterpret_cast<decltype(queryTreeReply_)>(dlsym(lib_, "xcb_query_tree_reply"));
        geometry_ = reinterpret_cast<decltype(geometry_)>(dlsym(lib_, "xcb_get_geometry"));
        geometryReply_ =
            reinterpret_cast<decltype(geometryReply_)>(dlsym(lib_, "xcb_get_geometry_reply"));
        attrs_ = reinterpret_cast<decltype(attrs_)>(dlsym(lib_, "xcb_get_window_attributes"));
        attrsReply_ =
            reinterpret_cast<decltype(attrsReply_)>(dlsym(lib_, "xcb_get_window_attributes_reply"));
        if (!connect_ || !hasError_ || !disconnect_ || !queryTree_ || !queryTreeReply_ ||
            !geometry_ || !geometryReply_ || !attrs_ || !attrsReply_)
            return;
        c_ = connect_(display, nullptr);
        // xcb_connect reports failure through an error state on the connection it returns, and
        // even such a connection has to be disconnected.
        if (c_ && hasError_(c_)) {
            disconnect_(c_);
            c_ = nullptr;
        }
    }
    ~XcbProbe() {
        // Disconnect first: the function lives in the library that dlclose may unload.
        if (c_) disconnect_(c_);
        if (lib_) dlclose(lib_);
    }
    bool ok() const { return c_ != nullptr; }
    // Parent and root of a window; false when it does not exist.
    bool Tree(std::uint32_t w, std::uint32_t* parent, std::uint32_t* root) {
        // The reply call waits for the server's answer and gives null on an error, such as an
        // unknown window. The reply is allocated by xcb and freed by the caller.
        auto* r = queryTreeReply_(c_, queryTree_(c_, w), nullptr);
        if (!r) return false;
        *parent = r->parent;
        *root = r->root;
        free(r);
        return true;
    }
    bool Size(std::uint32_t w, int* width, int* height) {
        auto* r = geometryReply_(c_, geometry_(c_, w), nullptr);
        if (!r) return false;
        *width = r->width;
        *height = r->height;
        free(r);
        return true;
    }
    int MapState(std::uint32_t w) {
        auto* r = attrsReply_(c_, attrs_(c_, w), nullptr);
        // -1 lies outside the map states of X, which run from 0 to 2, so a missing window cannot
        // be taken for an unmapped one.
        if (!r) return -1;
        int s = r->map_state;
        free(r);
        return s;
    }

  private:
    void* lib_ = nullptr;
    xcb_connection_t* c_ = nullptr;
    // The types come from the xcb header through decltype, which does not evaluate its operand, so
    // these members need no linking against the library.
    decltype(&xcb_connect) connect_ = nullptr;
    decltype(&xcb_connection_has_error) hasError_ = nullptr;
    decltype(&xcb_disconnect) disconnect_ = nullptr;
    decltype(&xcb_query_tree) queryTree_ = nullptr;
    decltype(&xcb_query_tree_reply) queryTreeReply_ = nullptr;
    decltype(&xcb_get_geometry) geometry_ = nullptr;
    decltype(&xcb_get_geometry_reply) geometryReply_ = nullptr;
    decltype(&xcb_get_window_attributes) attrs_ = nullptr;
    decltype(&xcb_get_window_attributes_reply) attrsReply_ = nullptr;
};

// Pumps until cond holds or ms pass.
bool PumpUntilTrue(const std::function<bool()>& cond, int ms) {
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
        if (cond()) return true;
        ui::test::PumpUntilIdle(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last look, since the condition may have become true during the final pump or sleep. The
    // conditions also store what they saw, which the error texts then report.
    return cond();
}

// The host side under Xvfb: embeds the peer's window, checks it from the X server, releases
// it. Answers "OK" or what went wrong.
std::string DockAndRelease(HWND foreign) {
    if (!CanEmbedForeignWindows()) return "the platform is not xcb";
    XcbProbe x(std::getenv("DISPLAY"));
    if (!x.ok()) return "no connection to the X server";
    Window site;
    if (!MakeTop(site, 50, 50, 320, 240, WS_POPUP | WS_VISIBLE)) return "no site";
    ui::test::PumpUntilIdle(500);
    const std::uint64_t xid = GetNativeWindowId(foreign);
    if (!xid) return "no native id of the foreign window";
    EmbedStatus st = EmbedForeignWindow(site.m_hWnd, foreign);
    if (st.result != EmbedResult::kEmbedded) return "not embedded: " + st.reason;
    if (GetEmbeddedWindow(site.m_hWnd) != foreign) return "site does not name the window";
    const std::uint64_t container = GetEmbedContainerNativeId(site.m_hWnd);
    if (!container) return "no container";
    std::uint32_t parent = 0, root = 0;
    // Moving a window to another parent goes through the X server and takes time, so the state is
    // polled for up to 5 s rather than read once.
    if (!PumpUntilTrue(
            [&] { return x.Tree(std::uint32_t(xid), &parent, &root) && parent == container; },
            5000))
        return "the foreign window is not a child of the container (parent " +
               std::to_string(parent) + ", container " + std::to_string(container) + ")";
    int w = 0, h = 0;
    // 320x240 is the size the site was created with; the foreign window must take it over from its
    // own 200x150.
    if (!PumpUntilTrue([&] { return x.Size(std::uint32_t(xid), &w, &h) && w == 320 && h == 240; },
                       5000))
        return "the foreign window does not fill the site: " + std::to_string(w) + "x" +
               std::to_string(h);
    site.MoveWindow(50, 50, 400, 300);
    if (!PumpUntilTrue([&] { return x.Size(std::uint32_t(xid), &w, &h) && w == 400 && h == 300; },
                       5000))
        return "the foreign window does not follow the site: " + std::to_string(w) + "x" +
               std::to_string(h);
    if (!ReleaseForeignWindow(site.m_hWnd)) return "release refused";
    // Xvfb runs here without a window manager, so a top-level window is a direct child of the
    // root. A manager that adds frames would put its own window between them.
    if (!PumpUntilTrue([&] { return x.Tree(std::uint32_t(xid), &parent, &root) && parent == root; },
                       5000))
        return "the released window is not top-level again";
    // Being back under the root is not enough: a window can be there and still be unmapped.
    if (!PumpUntilTrue([&] { return x.MapState(std::uint32_t(xid)) == XCB_MAP_STATE_VIEWABLE; },
                       5000))
        return "the released window is not shown";
    if (GetEmbeddedWindow(site.m_hWnd) != 0) return "the site still names the window";
    if (ReleaseForeignWindow(site.m_hWnd)) return "released twice";
    site.DestroyWindow();
    // A fixed wait, not PumpUntilTrue: the window is already viewable, so that condition would
    // hold at once and miss an unmapping that comes a moment later.
    PumpFor(100);
    if (x.MapState(std::uint32_t(xid)) != XCB_MAP_STATE_VIEWABLE)
        return "the released window went with the site";

    // A site destroyed while it holds the window hands it back first.
    Window site2;
    if (!MakeTop(site2, 60, 60, 200, 100, WS_POPUP | WS_VISIBLE)) return "no second site";
    ui::test::PumpUntilIdle(500);
    st = EmbedForeignWindow(site2.m_hWnd, foreign);
    if (st.result != EmbedResult::kEmbedded) return "not embedded again: " + st.reason;
    const std::uint64_t container2 = GetEmbedContainerNativeId(site2.m_hWnd);
    if (!PumpUntilTrue(
            [&] { return x.Tree(std::uint32_t(xid), &parent, &root) && parent == container2; },
            5000))
        return "not a child of the second container";
    // No release call comes first. X destroys a window's children with it, so the foreign window
    // must leave the container before the container goes.
    site2.DestroyWindow();
    if (!PumpUntilTrue([&] { return x.Tree(std::uint32_t(xid), &parent, &root) && parent == root; },
                       5000))
        return "the window did not come back when its site was destroyed";
    if (!PumpUntilTrue([&] { return x.MapState(std::uint32_t(xid)) == XCB_MAP_STATE_VIEWABLE; },
                       5000))
        return "the window is not shown after its site was destroyed";
    if (!IsWindow(foreign)) return "the other program lost its window";
    return "OK";
}

TEST(EmbedHost, Run) {
    const char* out = std::getenv("PMSUITE_EMBED_HOST");
    const char* foreign = std::getenv("PMSUITE_EMBED_FOREIGN");
    if (!out || !foreign) GTEST_SKIP() << "only as the host of the docking test";
    ui::test::InitHeadless();
    ASSERT_TRUE(StartCopyDataChannel());
    const std::string result = DockAndRelease(HWND(std::strtoul(foreign, nullptr, 10)));
    // Written before the check below, so the parent learns the reason as well as the failed exit
    // status.
    WriteFileAtomically(out, result);
    StopCopyDataChannel();
    EXPECT_EQ(result, "OK");
}

TEST(EmbedUnderXvfb, DockedWindowIsAChildOfOurContainerAndComesBack) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    // Declared before the two children, so if an ASSERT leaves the test early, they are ended
    // first and the X server last.
    Xvfb x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start";
    const std::string display = "DISPLAY=:" + std::to_string(x.display);
    const std::string base = ::testing::TempDir() + "embed_xvfb_" + std::to_string(getpid());
    const std::string peerFile = base + ".peer", hostFile = base + ".host";
    std::remove(peerFile.c_str());
    std::remove(hostFile.c_str());

    // The toolkit's X11 side loads the session bus library, whose caches a leak checker
    // (sanitizer builds) would report at the children's exit.
    const std::string supp = base + ".lsan";
    std::ofstream(supp) << "leak:libdbus-1\n";
    const std::string lsan = "LSAN_OPTIONS=suppressions=" + supp;

    Child peer;
    ASSERT_TRUE(
        SpawnSelf(&peer, "EmbedPeer.Run",
                  {"PMSUITE_EMBED_PEER=" + peerFile, "QT_QPA_PLATFORM=xcb", display, lsan}));
    // The host needs this handle in its environment, so it cannot be started before the peer has
    // published it.
    const HWND foreign = ReadHandle(peerFile, 15000);
    ASSERT_NE(foreign, 0u) << "the peer did not start under Xvfb";

    Child host;
    ASSERT_TRUE(SpawnSelf(
        &host, "EmbedHost.Run",
        {"PMSUITE_EMBED_HOST=" + hostFile, "PMSUITE_EMBED_FOREIGN=" + std::to_string(foreign),
         "QT_QPA_PLATFORM=xcb", display, lsan}));
    const int status = host.Wait(60000);
    std::string result;
    // If the host wrote no file, the result stays empty and the comparison with "OK" fails.
    std::getline(std::ifstream(hostFile), result);
    EXPECT_EQ(result, "OK");
    EXPECT_EQ(status, 0) << (status < 0 ? "the host did not finish" : "the host failed");
    // Does nothing after a finished Wait; after a time-out it ends the host that is still running.
    host.Kill();
    peer.Kill();
    x.proc.Kill();
    std::remove(peerFile.c_str());
    std::remove(hostFile.c_str());
    std::remove(supp.c_str());
}

}  // namespace
