// Windows: handles and the registry, destruction order, creation refused, geometry and
// non-client bands, z-order, re-parenting, text, visibility and enabling.
#include <atomic>
#include <thread>

#include "core.h"
#include "ui/system.h"
#include "window_test_util.h"

namespace wintest {
namespace {

using WindowTest = UiTest;

// Bit 31 of a handle is clear and the bits from 22 up hold the process slot, which leaves 22 low
// bits to tell windows apart. In slot 1, for example, handles would start at 1 << 22 = 4194304.
// Each new handle is also compared with those already destroyed, so a recycled one would show up.
TEST_F(WindowTest, HandlesArePositiveCarryTheSlotAndAreNeverReused) {
    std::vector<HWND> seen;
    for (int i = 0; i < 5; ++i) {
        HWND h = CreateWindowEx(0, nullptr, "w", WS_POPUP, 0, 0, 10, 10, 0, 0);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(h & 0x80000000u, 0u);
        EXPECT_EQ(h >> 22, GetHandleProcessSlot());
        // SetWindowPos takes HWND_TOP and HWND_BOTTOM in the same argument as a real handle, so a
        // real one must lie above both.
        EXPECT_GT(h, HWND_BOTTOM);
        for (HWND s : seen) EXPECT_NE(s, h);
        seen.push_back(h);
        ASSERT_TRUE(DestroyWindow(h));
        EXPECT_FALSE(IsWindow(h));
    }
    // A message to a dead handle fails quietly.
    EXPECT_EQ(SendMessage(seen[0], WM_USER, 1, 2), 0);
    EXPECT_FALSE(PostMessage(seen[0], WM_USER, 1, 2));
}

// The worker writes plain variables. That is enough because they are read here after join, which
// orders the writes before the reads.
TEST_F(WindowTest, RegistryAnswersOtherThreads) {
    Probe w;
    ASSERT_TRUE(MakeTop(w));
    bool alive = false;
    std::uint32_t owner = 0, pid = 0;
    std::thread t([&] {
        alive = IsWindow(w.m_hWnd);
        owner = GetWindowThreadProcessId(w.m_hWnd, &pid);
    });
    t.join();
    EXPECT_TRUE(alive);
    EXPECT_EQ(owner, GetCurrentThreadId());
    EXPECT_EQ(pid, std::uint32_t(getpid()));
    // A window of another thread cannot be destroyed from here.
    HWND other = 0;
    // The thread ends without destroying its window, and the handle must be dead by the time join
    // returns.
    std::thread t2(
        [&] { other = CreateWindowEx(0, nullptr, "x", 0, 0, 0, 1, 1, HWND_MESSAGE, 0); });
    t2.join();
    EXPECT_FALSE(IsWindow(other));  // a thread's windows die with it
}

// Each thread remembers the windows it found: a window destroyed on one thread must be gone for
// another that found it before.
TEST_F(WindowTest, AWindowFoundByAnotherThreadIsGoneThereOnceDestroyed) {
    Probe mine;
    ASSERT_TRUE(MakeTop(mine));
    const HWND mineHwnd = mine.m_hWnd;
    // The two threads take turns through step: 1 means each window exists and the worker has
    // looked up the first, 2 that this thread destroyed its own, 3 that the worker made its checks
    // and destroyed its own.
    std::atomic<int> step{0};
    // Waiting spins without pumping messages, so nothing the other thread does meanwhile may
    // depend on an answer from the waiting one.
    auto waitFor = [&](int s) {
        while (step.load() < s) std::this_thread::yield();
    };
    std::atomic<HWND> theirs{0};
    bool mineSeen = false, mineGone = false, mineSendFails = false;
    std::thread worker([&] {
        theirs = CreateWindowEx(0, nullptr, "w", 0, 0, 0, 1, 1, HWND_MESSAGE, 0);
        // This early lookup is what gives the test its point: it lets the worker remember the
        // window, so that the check after step 2 would catch a stale entry.
        mineSeen = IsWindow(mineHwnd) && GetWindowThreadProcessId(mineHwnd, nullptr) != 0;
        step = 1;
        waitFor(2);
        mineGone = !IsWindow(mineHwnd) && GetWindowThreadProcessId(mineHwnd, nullptr) == 0;
        LRESULT r = 0;
        mineSendFails = !SendMessageTimeout(mineHwnd, WM_USER, 0, 0, SMTO_NORMAL, 200, &r);
        DestroyWindow(theirs);
        step = 3;
    });
    waitFor(1);
    // The same check in the other direction: this thread finds the worker's window now and must no
    // longer find it after step 3.
    EXPECT_TRUE(IsWindow(theirs));
    EXPECT_TRUE(mine.DestroyWindow());
    step = 2;
    waitFor(3);
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_FALSE(PostMessage(theirs, WM_USER, 0, 0));
    worker.join();
    EXPECT_TRUE(mineSeen);
    EXPECT_TRUE(mineGone);
    EXPECT_TRUE(mineSendFails);
}

// The window starts hidden at 50 x 50, so both the new rectangle and the visibility at the end
// must come from the worker's calls. The size handler records the thread it runs on, which has to
// be the owner.
TEST_F(WindowTest, ChangesFromAnotherThreadRunOnTheOwner) {
    Probe w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 50, 50, WS_POPUP));
    std::uint32_t sizedOn = 0;
    w.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_SIZE) sizedOn = GetCurrentThreadId();
        return std::nullopt;
    };
    std::atomic<bool> done{false};
    const std::uint32_t me = GetCurrentThreadId();
    std::thread t([&] {
        MoveWindow(w.m_hWnd, 5, 6, 70, 80, true);
        ShowWindow(w.m_hWnd, SW_SHOWNA);
        InvalidateRect(w.m_hWnd, nullptr, true);  // needs no owner: just marks
        done = true;
        PostThreadMessage(me, WM_NULL, 0, 0);
    });
    // The owner has to pump here before it joins. The worker's calls are carried out on this
    // thread, so joining first could leave both waiting for each other.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 2000));
    t.join();
    EXPECT_EQ(sizedOn, me);
    Rect r;
    w.GetWindowRect(&r);
    // MoveWindow takes a position and a size, while Rect holds edges: 5 + 70 = 75 and 6 + 80 = 86.
    EXPECT_EQ(r, Rect(5, 6, 75, 86));
    EXPECT_TRUE(w.IsWindowVisible());
}

// Logs WM_DESTROY / WM_NCDESTROY / PostNcDestroy with the window's name.
class Named : public Window {
  public:
    // The log is borrowed, not owned, and must outlive the window, since entries are still added
    // while the window is being destroyed.
    Named(std::string n, std::vector<std::string>* log) : name(std::move(n)), log_(log) {}
    std::string name;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_DESTROY) log_->push_back(name + ":DESTROY");
        if (m == WM_NCDESTROY) log_->push_back(name + ":NCDESTROY");
        return Window::WindowProc(m, w, l);
    }
    void PostNcDestroy() override { log_->push_back(name + ":final"); }

  private:
    std::vector<std::string>* log_;
};

// WM_DESTROY goes down the tree, each parent before its children: P, C1, G, C2. WM_NCDESTROY comes
// back up, children first: G, C1, C2, P. The final hook of a window directly follows its own
// WM_NCDESTROY, before the next window gets one.
TEST_F(WindowTest, DestroyRunsParentFirstThenChildrenThenFinalHooksInsideOut) {
    // Declared before the windows, so it is destroyed after them.
    std::vector<std::string> log;
    Named p("P", &log), c1("C1", &log), c2("C2", &log), g("G", &log), owned("O", &log);
    ASSERT_TRUE(MakeTop(p));
    ASSERT_TRUE(MakeChild(c1, p, Rect(0, 0, 50, 50), 1));
    ASSERT_TRUE(MakeChild(c2, p, Rect(50, 0, 100, 50), 2));
    ASSERT_TRUE(MakeChild(g, c1, Rect(0, 0, 10, 10), 3));
    // Without WS_CHILD the handle passed as parent makes p the owner. This window is therefore not
    // part of p's child tree and goes before that tree is touched.
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP, 0, 0, 10, 10, p.m_hWnd, 0));
    ASSERT_TRUE(p.DestroyWindow());
    const std::vector<std::string> want = {
        "O:DESTROY",    "O:NCDESTROY", "O:final",                     // owned windows first
        "P:DESTROY",    "C1:DESTROY",  "G:DESTROY",    "C2:DESTROY",  // parent first
        "G:NCDESTROY",  "G:final",     "C1:NCDESTROY", "C1:final",
        "C2:NCDESTROY", "C2:final",    "P:NCDESTROY",  "P:final"};
    EXPECT_EQ(log, want);
    EXPECT_EQ(p.m_hWnd, 0u);
    EXPECT_EQ(g.m_hWnd, 0u);
}

// Deletes itself in its final hook; asks for its own destruction inside a handler.
class SelfDeleting : public Window {
  public:
    // The flag lives outside the object so that the test can still read it once the object is
    // gone.
    explicit SelfDeleting(bool* deleted) : deleted_(deleted) {}
    ~SelfDeleting() override { *deleted_ = true; }
    int touchedAfterDestroy = 0;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_USER) {
            DestroyWindow();
            touchedAfterDestroy = 1;  // the object must still exist here
            // Reading deleted_ goes through this, so it relies on the deletion being held back
            // until the handler has returned. The 7 tells the sender that the object was still
            // there.
            return *deleted_ ? -1 : 7;
        }
        return Window::WindowProc(m, w, l);
    }
    // Requires an object made with new, and nothing may touch a member after this point.
    void PostNcDestroy() override { delete this; }

  private:
    bool* deleted_;
};

TEST_F(WindowTest, DestroyInsideOwnHandlerCompletesAfterTheHandlerReturns) {
    bool deleted = false;
    // The test never deletes this object, because PostNcDestroy does.
    auto* w = new SelfDeleting(&deleted);
    ASSERT_TRUE(MakeTop(*w));
    const HWND h = w->m_hWnd;
    // Destruction is put off only until the handler ends, not to a later turn of the message loop:
    // when SendMessage returns 7, the object and the handle are already gone.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 7);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(h));
}

// Answering -1 to WM_CREATE refuses the window. It has already had WM_NCCREATE, so it still gets
// the closing pair WM_DESTROY and WM_NCDESTROY, but no WM_SIZE. The Probe object outlives its
// window, so its log can be read afterwards.
TEST_F(WindowTest, CreateRefusedByOnCreateDestroysTheWindow) {
    Probe w;
    w.answer = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE) return -1;
        return std::nullopt;
    };
    EXPECT_FALSE(MakeTop(w));
    EXPECT_EQ(w.m_hWnd, 0u);
    EXPECT_EQ(w.Count(WM_NCCREATE), 1);
    EXPECT_EQ(w.Count(WM_DESTROY), 1);
    EXPECT_EQ(w.Count(WM_NCDESTROY), 1);
    EXPECT_EQ(w.Count(WM_SIZE), 0);
    // Children need a live parent; unknown classes fail.
    EXPECT_EQ(CreateWindowEx(0, nullptr, "c", WS_CHILD, 0, 0, 1, 1, 0x123, 1), 0u);
    EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "c", WS_POPUP, 0, 0, 1, 1, 0, 0), 0u);
}

TEST_F(WindowTest, CreationSendsSizeAndMoveAndWmCreateSeesNoVisibleBit) {
    Probe w;
    std::uint32_t styleAtCreate = 0;
    w.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The handler reads the style through w.m_hWnd, so the object must already hold its handle
        // when WM_CREATE arrives.
        if (m == WM_CREATE) styleAtCreate = GetWindowStyle(w.m_hWnd);
        return std::nullopt;
    };
    ASSERT_TRUE(MakeTop(w, 30, 40, 200, 100, WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(styleAtCreate & WS_VISIBLE, 0u);
    EXPECT_NE(w.GetStyle() & WS_VISIBLE, 0u);
    ASSERT_GE(w.Count(WM_SIZE), 1);
    // The low word holds the width and the high word the height: 200 + 100 * 65536 = 6553800. A
    // plain popup has no frame, so the client size equals the size asked for.
    EXPECT_EQ(w.Of(WM_SIZE)[0].lParam, MAKELPARAM(200, 100));
    EXPECT_EQ(w.Of(WM_MOVE)[0].lParam, MAKELPARAM(30, 40));
    EXPECT_EQ(w.Count(WM_SHOWWINDOW), 1);
}

TEST_F(WindowTest, RectanglesFollowTheNonClientBands) {
    Window top, child;
    const std::uint32_t style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "frame", style, 100, 50, 400, 300, 0, 0));
    Rect wr, cr;
    top.GetWindowRect(&wr);
    top.GetClientRect(&cr);
    EXPECT_EQ(wr, Rect(100, 50, 500, 350));
    // The window rectangle is the client rectangle grown as AdjustWindowRectEx says.
    Rect adj = cr;
    // The call turns a client rectangle into a window rectangle. The client one starts at (0, 0),
    // so the result has another origin than wr and only the sizes can be compared.
    ASSERT_TRUE(AdjustWindowRectEx(&adj, style, false, 0));
    EXPECT_EQ(adj.GetSize(), wr.GetSize());

    // A child with a border, a client edge and a vertical scroll bar.
    ASSERT_TRUE(MakeChild(child, top, Rect(10, 20, 110, 80), 5,
                          WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, WS_EX_CLIENTEDGE));
    child.GetClientRect(&cr);
    const int band = 1 + 2;  // border + client edge
    // The child is 100 x 60 outside. The band of 3 on both sides takes 6 from each direction, so
    // the height is 54, and the scroll bar narrows the width further.
    EXPECT_EQ(cr, Rect(0, 0, 100 - 2 * band - GetSystemMetrics(SM_CXVSCROLL), 60 - 2 * band));
    Point p(0, 0);
    child.ClientToScreen(&p);
    Point topOrigin(0, 0);
    top.ClientToScreen(&topOrigin);
    // The child sits at (10, 20) in the parent's client area and its own client area starts 3
    // further in, so its origin is 13 right of and 23 below the parent's.
    EXPECT_EQ(p, Point(topOrigin.x + 10 + band, topOrigin.y + 20 + band));
    Point back = p;
    child.ScreenToClient(&back);
    EXPECT_EQ(back, Point(0, 0));
    Point mapped(1, 2);
    MapWindowPoints(child.m_hWnd, top.m_hWnd, &mapped, 1);
    // The same offset applies here: (1, 2) in the child becomes (14, 25) in the parent.
    EXPECT_EQ(mapped, Point(1 + 10 + band, 2 + 20 + band));
    EXPECT_EQ(child.GetDlgCtrlID(), 5);
    EXPECT_EQ(top.GetDlgItem(5), &child);
}

TEST_F(WindowTest, MoveSendsSizeAndMoveOnlyForWhatChanged) {
    Window top;
    Probe c;
    ASSERT_TRUE(MakeTop(top));
    ASSERT_TRUE(MakeChild(c, top, Rect(0, 0, 50, 40)));
    // Creation logged a size and a move of its own, which would spoil the counts below.
    c.log.clear();
    c.MoveWindow(5, 6, 50, 40);
    EXPECT_EQ(c.Count(WM_SIZE), 0);
    ASSERT_EQ(c.Count(WM_MOVE), 1);
    EXPECT_EQ(c.Of(WM_MOVE)[0].lParam, MAKELPARAM(5, 6));
    c.log.clear();
    // SWP_NOMOVE makes the two zeros meaningless: the child stays at (5, 6), so no WM_MOVE may
    // follow.
    c.SetWindowPos(nullptr, 0, 0, 70, 30, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(c.Count(WM_MOVE), 0);
    ASSERT_EQ(c.Count(WM_SIZE), 1);
    EXPECT_EQ(c.Of(WM_SIZE)[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(c.Of(WM_SIZE)[0].lParam, MAKELPARAM(70, 30));
    // Removing a frame with SWP_FRAMECHANGED grows the client area.
    c.ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    Rect cr;
    c.GetClientRect(&cr);
    EXPECT_EQ(cr, Rect(0, 0, 68, 28));
    c.log.clear();
    c.ModifyStyle(WS_BORDER, 0, SWP_FRAMECHANGED);
    c.GetClientRect(&cr);
    EXPECT_EQ(cr, Rect(0, 0, 70, 30));
    EXPECT_EQ(c.Count(WM_STYLECHANGED), 1);
    // The outer size never changed here. The client area growing back to 70 x 30 is enough for a
    // WM_SIZE.
    EXPECT_EQ(c.Count(WM_SIZE), 1);
}

TEST_F(WindowTest, ChildrenStackInCreationOrderAndSetWindowPosReorders) {
    Window top, a, b, c;
    ASSERT_TRUE(MakeTop(top));
    ASSERT_TRUE(MakeChild(a, top, Rect(0, 0, 10, 10), 1));
    ASSERT_TRUE(MakeChild(b, top, Rect(0, 0, 10, 10), 2));
    ASSERT_TRUE(MakeChild(c, top, Rect(0, 0, 10, 10), 3));
    // The list runs from top to bottom, so a new child goes in below its older siblings.
    EXPECT_EQ(GetChildWindows(top.m_hWnd), (std::vector<HWND>{a.m_hWnd, b.m_hWnd, c.m_hWnd}));
    EXPECT_EQ(GetWindow(top.m_hWnd, GW_CHILD), a.m_hWnd);
    EXPECT_EQ(GetWindow(a.m_hWnd, GW_HWNDNEXT), b.m_hWnd);
    EXPECT_EQ(GetWindow(c.m_hWnd, GW_HWNDNEXT), 0u);
    EXPECT_EQ(GetWindow(b.m_hWnd, GW_HWNDLAST), c.m_hWnd);
    // Moving c to the top gives c, a, b, and then a to the bottom gives c, b, a.
    SetWindowPos(c.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(a.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetChildWindows(top.m_hWnd), (std::vector<HWND>{c.m_hWnd, b.m_hWnd, a.m_hWnd}));
    // A window given as the second argument is the one to be placed below, so a lands directly
    // under c.
    SetWindowPos(a.m_hWnd, c.m_hWnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetChildWindows(top.m_hWnd), (std::vector<HWND>{c.m_hWnd, a.m_hWnd, b.m_hWnd}));
}

TEST_F(WindowTest, SetParentNullMakesAPopupThatKeepsItsPlaceAndOwner) {
    Window owner, top, c;
    ASSERT_TRUE(MakeTop(owner, 0, 0, 50, 50));
    ASSERT_TRUE(
        top.CreateEx(0, nullptr, "t", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, owner.m_hWnd, 0));
    ASSERT_TRUE(MakeChild(c, top, Rect(20, 30, 60, 70)));
    Rect before;
    c.GetWindowRect(&before);
    EXPECT_EQ(GetParent(c.m_hWnd), top.m_hWnd);
    EXPECT_EQ(GetOwner(top.m_hWnd), owner.m_hWnd);
    EXPECT_EQ(GetParent(top.m_hWnd), owner.m_hWnd);  // a top-level window's parent is its owner
    // The answer is the previous parent. The style has to follow, with WS_POPUP replacing
    // WS_CHILD, while the screen rectangle stays as it was.
    EXPECT_EQ(c.SetParent(nullptr), &top);
    EXPECT_EQ(c.GetStyle() & (WS_CHILD | WS_POPUP), WS_POPUP);
    Rect after;
    c.GetWindowRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(IsChild(top.m_hWnd, c.m_hWnd));
    // And back under a new parent, still at the same screen place.
    EXPECT_EQ(SetParent(c.m_hWnd, owner.m_hWnd), 0u);
    EXPECT_TRUE(IsChild(owner.m_hWnd, c.m_hWnd));
    c.GetWindowRect(&after);
    EXPECT_EQ(after, before);
}

TEST_F(WindowTest, TextIsGbkAndNeverCutInsideACharacter) {
    Window w;
    ASSERT_TRUE(MakeTop(w));
    w.SetWindowText("中文abc");
    EXPECT_EQ(w.GetWindowTextLength(), 7);
    EXPECT_EQ(w.GetWindowText(), "中文abc");
    char buf[4];
    // Four bytes leave room for three and the terminator. That would take in half of the second
    // character, so the copy stops after 2 bytes.
    EXPECT_EQ(w.GetWindowText(buf, 4), 2);  // three bytes fit, but the third is a lead byte
    EXPECT_STREQ(buf, "中");
    char one[1];
    // A buffer of one byte has room for the terminator alone.
    EXPECT_EQ(w.GetWindowText(one, 1), 0);
    // From another thread the text is read through the owner.
    std::string seen;
    std::atomic<bool> done{false};
    const std::uint32_t me = GetCurrentThreadId();
    std::thread t([&] {
        seen = GetWindowText(w.m_hWnd);
        done = true;
        PostThreadMessage(me, WM_NULL, 0, 0);  // wakes the pumping thread
    });
    // The worker's read needs this thread to answer, so it pumps until done is set and joins only
    // then.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 2000));
    t.join();
    EXPECT_EQ(seen, "中文abc");
    w.SetFont(HFONT(0x1234));
    EXPECT_EQ(w.GetFont(), HFONT(0x1234));
}

TEST_F(WindowTest, VisibilityEnablingAndClassNames) {
    Probe top;
    Window c;
    ASSERT_TRUE(MakeTop(top, 0, 0, 100, 100, WS_POPUP));
    ASSERT_TRUE(MakeChild(c, top, Rect(0, 0, 10, 10)));
    EXPECT_FALSE(c.IsWindowVisible());  // the parent is hidden
    // ShowWindow answers whether the window was visible before the call: false for this first
    // show, true for the hide below. The child has had its visible bit all along and follows its
    // parent.
    EXPECT_FALSE(top.ShowWindow(SW_SHOW));
    EXPECT_TRUE(c.IsWindowVisible());
    EXPECT_TRUE(top.ShowWindow(SW_HIDE));
    EXPECT_FALSE(c.IsWindowVisible());
    EXPECT_EQ(top.Of(WM_SHOWWINDOW).size(), 2u);
    EXPECT_EQ(top.Of(WM_SHOWWINDOW)[1].wParam, 0u);

    EXPECT_FALSE(top.EnableWindow(false));  // answers whether it was disabled
    EXPECT_TRUE(top.EnableWindow(false) == true);
    EXPECT_FALSE(top.IsWindowEnabled());
    EXPECT_TRUE(top.EnableWindow(true));
    // Three calls but two messages: disabling a window that is already disabled changes nothing
    // and sends none.
    EXPECT_EQ(top.Count(WM_ENABLE), 2);

    EXPECT_EQ(c.GetClassName(), kDefaultWindowClass);
    WindowClass wc;
    wc.name = "TAVGridCtrl";
    wc.style = CS_DBLCLKS;
    ASSERT_TRUE(RegisterClass(wc));
    Window g;
    ASSERT_TRUE(g.CreateEx(0, "tavgridctrl", "", WS_CHILD, 0, 0, 5, 5, top.m_hWnd, 9));
    EXPECT_EQ(g.GetClassName(), "TAVGridCtrl");  // looked up without case, read back as named
}

TEST_F(WindowTest, MaximiseAndRestoreKeepTheNormalPlace) {
    Probe w;
    ASSERT_TRUE(MakeTop(w, 20, 30, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    w.log.clear();
    w.ShowWindow(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(w.IsZoomed());
    ASSERT_GE(w.Count(WM_SIZE), 1);
    EXPECT_EQ(w.Of(WM_SIZE).back().wParam, SIZE_MAXIMIZED);
    WINDOWPLACEMENT wp;
    ASSERT_TRUE(w.GetWindowPlacement(&wp));
    EXPECT_EQ(wp.showCmd, std::uint32_t(SW_SHOWMAXIMIZED));
    // The normal place is kept apart from the current one. It still reads 20 + 200 = 220 and 30 +
    // 100 = 130 while the window is maximised, and restoring goes back to it.
    EXPECT_EQ(wp.rcNormalPosition, Rect(20, 30, 220, 130));
    w.ShowWindow(SW_RESTORE);
    Rect r;
    w.GetWindowRect(&r);
    EXPECT_EQ(r, Rect(20, 30, 220, 130));
    EXPECT_EQ(w.Of(WM_SIZE).back().wParam, SIZE_RESTORED);
}

// A top-level window that loses its caption (a full-screen frame) loses the toolkit's
// decoration too and stays shown; the caption coming back brings the decoration back.
TEST_F(WindowTest, TheToolkitDecorationFollowsTheCaptionOnAFrameChange) {
    Probe w;
    ASSERT_TRUE(MakeTop(w, 0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    auto d = core::Find(w.m_hWnd);
    ASSERT_TRUE(d && d->widget);
    ASSERT_FALSE(d->widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    const std::uintptr_t style = std::uintptr_t(GetWindowLongPtr(w.m_hWnd, GWL_STYLE));
    // This only stores the new style bits. The decoration follows once SetWindowPos is called with
    // SWP_FRAMECHANGED, which lets a caller change several bits first.
    SetWindowLongPtr(w.m_hWnd, GWL_STYLE, std::intptr_t(style & ~WS_CAPTION));
    EXPECT_FALSE(d->widget->windowFlags().testFlag(Qt::FramelessWindowHint)) << "only on a frame change";
    SetWindowPos(w.m_hWnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_TRUE(d->widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt hides a widget when its window flags change, so it has to be shown again as part of the
    // frame change.
    EXPECT_TRUE(d->widget->isVisible());
    SetWindowLongPtr(w.m_hWnd, GWL_STYLE, std::intptr_t(style));
    SetWindowPos(w.m_hWnd, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    EXPECT_FALSE(d->widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(d->widget->isVisible());
}

TEST_F(WindowTest, MinMaxInfoLimitsWhatTheUserCanSizeTheWindowTo) {
    Probe w;
    w.answer = [](UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m != WM_GETMINMAXINFO) return std::nullopt;
        // The message carries a pointer to the sender's structure, so what is written here reaches
        // the sender directly.
        auto* mm = ui::UnpackPtr<MINMAXINFO>(l);
        EXPECT_EQ(mm->ptMaxTrackSize, Point(32767, 32767));  // the defaults come filled in
        mm->ptMinTrackSize = Point(517, 359);
        return 0;
    };
    ASSERT_TRUE(MakeTop(w, 0, 0, 600, 400, WS_POPUP | WS_THICKFRAME | WS_VISIBLE));
    auto d = core::Find(w.m_hWnd);
    ASSERT_TRUE(d && d->widget);
    const int frame = 2 * GetSystemMetrics(SM_CXFRAME);  // the window manager's part
    // The limit from the message counts the frame, the widget's minimum does not. With a frame
    // metric of 4, for example, 8 comes off each direction and the minimum is 509 x 351.
    EXPECT_EQ(d->widget->minimumSize(), QSize(517 - frame, 359 - frame));
}

// Such a window has a handle but no place on the screen: it is missing from the top-level list,
// and showing it must not make it visible.
TEST_F(WindowTest, MessageOnlyWindowsHaveNoSurfaceAndNoParent) {
    Window m;
    ASSERT_TRUE(m.CreateMessageOnly());
    EXPECT_EQ(GetWindowSurface(m.m_hWnd), nullptr);
    EXPECT_EQ(GetParent(m.m_hWnd), 0u);
    auto tops = GetTopLevelWindows();
    EXPECT_EQ(std::count(tops.begin(), tops.end(), m.m_hWnd), 0);
    EXPECT_FALSE(m.ShowWindow(SW_SHOW) && m.IsWindowVisible());
    EXPECT_FALSE(m.IsWindowVisible());
}

}  // namespace
}  // namespace wintest
