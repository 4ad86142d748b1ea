// Input made from the toolkit's events: mouse messages with client coordinates and key flags,
// double clicks by class style, the wheel, virtual keys and characters (GBK, input method),
// key state, focus, capture and its loss, the capture sub-loop, and pointer clamping.
#include "ui/keys.h"
#include "window_test_util.h"

namespace wintest {
namespace {

namespace t = ui::test;

// Sets up a top window with one child and injects input through the test helpers. The injected
// events wait in a queue until Pump dispatches them; the Probe windows then hold a log of the
// messages they received, which the tests count and take apart. Logs are cleared after creation so
// that only the injected input is seen. Keyboard, capture, focus and cursor clipping belong to the
// process and not to a window, so what a test changes there must be put back.
class InputTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(MakeTop(top, 100, 100, 300, 200));
        ASSERT_TRUE(MakeChild(child, top, Rect(50, 40, 150, 120), 3));
        // Messages caused by creating and showing the windows have to be handled first, or they
        // would arrive after the logs are cleared.
        t::PumpUntilIdle();
        top.log.clear();
        child.log.clear();
    }
    void TearDown() override {
        // A test that stops early can leave a modifier down, which would change the flags in the
        // next one. The releases are queued, so they are pumped while the windows still exist.
        for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) {
            if (GetAsyncKeyState(vk)) t::KeyUp(vk);
        }
        t::PumpUntilIdle();
        UiTest::TearDown();
    }
    // Dispatches what waits, translating keys as the main loop does.
    void Pump() { t::PumpUntilIdle(); }
    Probe top, child;
};

TEST_F(InputTest, MouseMessagesCarryClientCoordinatesAndKeyFlags) {
    t::MouseMove(child.m_hWnd, Point(10, 20));
    t::KeyDown(VK_SHIFT);
    t::MouseDown(child.m_hWnd, Point(11, 21));
    t::MouseUp(child.m_hWnd, Point(11, 21));
    t::MouseDown(child.m_hWnd, Point(-5, 3), t::Button::Right);  // negative coordinates survive
    t::MouseUp(child.m_hWnd, Point(-5, 3), t::Button::Right);
    t::KeyUp(VK_SHIFT);
    Pump();
    // The presses at other points do not add moves of their own.
    ASSERT_EQ(child.Count(WM_MOUSEMOVE), 1);
    EXPECT_EQ(child.Of(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(10, 20));
    ASSERT_EQ(child.Count(WM_LBUTTONDOWN), 1);
    // The flags include the button just pressed. On release that button is already gone, so only
    // MK_SHIFT remains.
    EXPECT_EQ(child.Of(WM_LBUTTONDOWN)[0].wParam, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(child.Of(WM_LBUTTONUP)[0].wParam, WPARAM(MK_SHIFT));
    ASSERT_EQ(child.Count(WM_RBUTTONDOWN), 1);
    // Each coordinate travels as 16 bits, so -5 is stored as 0xFFFB; the macros extend the sign,
    // where a plain LOWORD would read 65531.
    const LPARAM lp = child.Of(WM_RBUTTONDOWN)[0].lParam;
    EXPECT_EQ(GET_X_LPARAM(lp), -5);
    EXPECT_EQ(GET_Y_LPARAM(lp), 3);
    EXPECT_EQ(child.Of(WM_RBUTTONDOWN)[0].wParam, MK_RBUTTON | MK_SHIFT);
    // The right button's release opens the context menu of the default processing, which the
    // child passes to its parent, in screen coordinates.
    ASSERT_EQ(top.Count(WM_CONTEXTMENU), 1);
    Point s(-5, 3);
    child.ClientToScreen(&s);
    EXPECT_EQ(top.Of(WM_CONTEXTMENU)[0].lParam, MAKELPARAM(std::uint16_t(s.x), std::uint16_t(s.y)));
    Point cursor;
    GetCursorPos(&cursor);
    // The cursor stays where the last mouse event put it; the key release after it does not
    // matter.
    EXPECT_EQ(cursor, s);
    EXPECT_GE(child.Count(WM_SETCURSOR), 1);
    EXPECT_GE(child.Count(WM_NCHITTEST), 1);
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
    WindowClass plain;
    plain.name = "UiTestNoDblClk";
    // Without CS_DBLCLKS in its style the class does not ask for double clicks.
    plain.style = 0;
    ASSERT_TRUE(RegisterClass(plain));
    Probe noDbl;
    ASSERT_TRUE(noDbl.CreateEx(0, "UiTestNoDblClk", "", WS_CHILD | WS_VISIBLE, 0, 0, 40, 30,
                               top.m_hWnd, 4));
    for (Probe* w : {&child, &noDbl}) {
        t::MouseDown(w->m_hWnd, Point(1, 1));
        t::MouseUp(w->m_hWnd, Point(1, 1));
        t::DoubleClick(w->m_hWnd, Point(1, 1));
        t::MouseUp(w->m_hWnd, Point(1, 1));
    }
    Pump();
    // The three left button messages have consecutive values, so this range picks out exactly
    // them.
    auto buttons = [](const Probe& p) {
        std::vector<UINT> v;
        for (auto& g : p.log) {
            if (g.message >= WM_LBUTTONDOWN && g.message <= WM_LBUTTONDBLCLK)
                v.push_back(g.message);
        }
        return v;
    };
    EXPECT_EQ(buttons(child),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    // The same input reaches both windows, but here the second press arrives as an ordinary one.
    EXPECT_EQ(buttons(noDbl),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(InputTest, WheelGoesToTheFocusInUnitsOf120AndUpToTheParent) {
    child.SetFocus();
    t::KeyDown(VK_CONTROL);
    // The pointer is over the parent and outside the child, so only the focus can bring the
    // message to the child. -240 is two notches towards the user.
    t::Wheel(top.m_hWnd, Point(5, 5), -240);
    t::KeyUp(VK_CONTROL);
    Pump();
    ASSERT_EQ(child.Count(WM_MOUSEWHEEL), 1);
    const Got g = child.Of(WM_MOUSEWHEEL)[0];
    // HIWORD is unsigned and gives 65296; the cast turns it back into -240.
    EXPECT_EQ(std::int16_t(HIWORD(g.wParam)), -240);
    EXPECT_EQ(LOWORD(g.wParam), MK_CONTROL);
    // Unlike mouse moves, the wheel reports its point in screen coordinates.
    Point s(5, 5);
    top.ClientToScreen(&s);
    EXPECT_EQ(g.lParam, MAKELPARAM(std::uint16_t(s.x), std::uint16_t(s.y)));
    EXPECT_EQ(top.Count(WM_MOUSEWHEEL), 1);  // unhandled: passed to the parent
}

TEST_F(InputTest, KeysBecomeVirtualKeysAndCharacters) {
    child.SetFocus();
    // An empty string means that the key must produce no WM_CHAR at all, as for function and arrow
    // keys.
    struct Case {
        int vk;
        const char* chars;  // WM_CHAR bytes the key should give
    };
    const Case cases[] = {
        {'A', "a"},        {'7', "7"},          {VK_F5, ""},        {VK_LEFT, ""},
        {VK_NUMPAD3, "3"}, {VK_ADD, "+"},       {VK_OEM_PLUS, "="}, {VK_OEM_MINUS, "-"},
        {VK_RETURN, "\r"}, {VK_ESCAPE, "\x1b"}, {VK_DELETE, ""},    {VK_F12, ""},
    };
    for (const Case& c : cases) {
        child.log.clear();
        t::KeyPress(c.vk);
        Pump();
        SCOPED_TRACE(c.vk);
        ASSERT_EQ(child.Count(WM_KEYDOWN), 1);
        EXPECT_EQ(child.Of(WM_KEYDOWN)[0].wParam, WPARAM(c.vk));
        EXPECT_EQ(child.Count(WM_KEYUP), 1);
        std::string chars;
        for (auto& g : child.Of(WM_CHAR)) chars.push_back(char(g.wParam));
        EXPECT_EQ(chars, c.chars);
        // Cut to 32 unsigned bits, so that the shifts below bring in zeros and not copies of a
        // sign bit.
        const auto lp = std::uint32_t(child.Of(WM_KEYDOWN)[0].lParam);
        EXPECT_EQ(lp & 0xFFFF, 1u);                                        // repeat count
        EXPECT_EQ(lp >> 31, 0u);                                           // a press
        EXPECT_EQ(std::uint32_t(child.Of(WM_KEYUP)[0].lParam) >> 30, 3u);  // released, was down
    }
    // The arrows are extended keys.
    child.log.clear();
    t::KeyPress(VK_UP);
    Pump();
    // Bit 24 marks an extended key.
    EXPECT_NE(std::uint32_t(child.Of(WM_KEYDOWN)[0].lParam) & (1u << 24), 0u);
}

TEST_F(InputTest, KeyStateIsThatOfTheMessageBeingHandled) {
    child.SetFocus();
    short shiftDuringChar = 0, shiftDuringUp = 0;
    // Samples the state from inside the dispatch; returning nothing leaves the message to its
    // usual processing. The test for 'B' keeps out the release of Shift itself.
    child.answer = [&](UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CHAR) shiftDuringChar = GetKeyState(VK_SHIFT);
        if (m == WM_KEYUP && w == 'B') shiftDuringUp = GetKeyState(VK_SHIFT);
        return std::nullopt;
    };
    // All of these are queued before anything is dispatched. GetAsyncKeyState already sees the
    // final state, while GetKeyState moves along with the messages as they are handled.
    t::KeyDown(VK_SHIFT);
    t::KeyPress('B');
    t::KeyUp(VK_SHIFT);
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT), 0);  // the keyboard now
    Pump();
    // A key that is down sets the high bit, which makes the short negative.
    EXPECT_LT(shiftDuringChar, 0);  // down while the character was handled
    EXPECT_LT(shiftDuringUp, 0);
    EXPECT_EQ(child.Of(WM_CHAR).back().wParam, WPARAM('B'));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    {
        // While this object lives, both queries report Ctrl as down without any key event; the end
        // of the block restores the real state.
        KeyStateOverride noCtrl(VK_CONTROL, true);
        EXPECT_LT(GetKeyState(VK_CONTROL), 0);
        EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0);
    }
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(InputTest, AltCombinationsAreSystemKeys) {
    child.SetFocus();
    t::KeyDown(VK_MENU);
    t::KeyPress('X');
    t::KeyUp(VK_MENU);
    t::KeyPress(VK_F10);
    Pump();
    std::vector<WPARAM> sysDown;
    for (auto& g : child.Of(WM_SYSKEYDOWN)) sysDown.push_back(g.wParam);
    // Alt itself comes first, then X under Alt. F10 is a system key even though Alt was released
    // before it.
    EXPECT_EQ(sysDown, (std::vector<WPARAM>{VK_MENU, 'X', VK_F10}));
    ASSERT_EQ(child.Count(WM_SYSCHAR), 1);
    EXPECT_EQ(child.Of(WM_SYSCHAR)[0].wParam, WPARAM('x'));
    // Index 1 is the X; bit 29 says that Alt was held when it was pressed.
    EXPECT_NE(std::uint32_t(child.Of(WM_SYSKEYDOWN)[1].lParam) & (1u << 29), 0u);  // Alt context
    EXPECT_EQ(child.Count(WM_CHAR), 0);
}

TEST_F(InputTest, InputMethodTextArrivesAsGbkCharacters) {
    child.SetFocus();
    t::CommitInputMethod("中a");
    Pump();
    // Only the double-byte character comes as WM_IME_CHAR; the letter goes straight to WM_CHAR.
    ASSERT_EQ(child.Count(WM_IME_CHAR), 1);
    // The lead byte 0xD6 is in the upper half and the trail byte 0xD0 in the lower.
    EXPECT_EQ(child.Of(WM_IME_CHAR)[0].wParam, 0xD6D0u);
    // Its default processing gives the two bytes, lead first, then the ASCII character.
    std::vector<WPARAM> chars;
    for (auto& g : child.Of(WM_CHAR)) chars.push_back(g.wParam);
    EXPECT_EQ(chars, (std::vector<WPARAM>{0xD6, 0xD0, 'a'}));
}

TEST_F(InputTest, FocusMessagesNameTheOtherWindow) {
    Probe other;
    ASSERT_TRUE(MakeChild(other, top, Rect(0, 0, 10, 10), 8));
    child.SetFocus();
    child.log.clear();
    // SetFocus returns the window object that had the focus before.
    EXPECT_EQ(other.SetFocus(), &child);
    ASSERT_EQ(child.Count(WM_KILLFOCUS), 1);
    // The loser is told who gains the focus, and the winner below is told who lost it.
    EXPECT_EQ(child.Of(WM_KILLFOCUS)[0].wParam, WPARAM(other.m_hWnd));
    ASSERT_EQ(other.Count(WM_SETFOCUS), 1);
    EXPECT_EQ(other.Of(WM_SETFOCUS)[0].wParam, WPARAM(child.m_hWnd));
    EXPECT_EQ(GetFocus(), other.m_hWnd);
    // Keys follow the focus.
    t::KeyPress('Q');
    Pump();
    EXPECT_EQ(other.Count(WM_KEYDOWN), 1);
    EXPECT_EQ(child.Count(WM_KEYDOWN), 0);
    // Disabling the focus window takes the focus away.
    other.EnableWindow(false);
    // The focus goes to no window; neither the parent nor the sibling inherits it.
    EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(InputTest, CaptureGetsThePointerOutsideAndHearsItsLoss) {
    child.SetCapture();
    EXPECT_EQ(GetCapture(), child.m_hWnd);
    // A move over the parent goes to the capture, in the capture's client coordinates.
    t::MouseMove(top.m_hWnd, Point(1, 2));
    Pump();
    ASSERT_EQ(child.Count(WM_MOUSEMOVE), 1);
    // The child starts at (50, 40) in its parent, so the mapped point is negative and has to be
    // cut to 16 bits for the comparison.
    Point p(1, 2);
    MapWindowPoints(top.m_hWnd, child.m_hWnd, &p, 1);
    EXPECT_EQ(child.Of(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(std::uint16_t(p.x), std::uint16_t(p.y)));
    EXPECT_EQ(top.Count(WM_MOUSEMOVE), 0);
    // Another window takes the capture: the loser hears who took it.
    top.SetCapture();
    // The message is sent at once, so no pumping is needed before this check.
    ASSERT_EQ(child.Count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(child.Of(WM_CAPTURECHANGED)[0].lParam, LPARAM(top.m_hWnd));
    ReleaseCapture();
    ASSERT_EQ(top.Count(WM_CAPTURECHANGED), 1);
    // When the capture is merely released there is no new owner, hence 0.
    EXPECT_EQ(top.Of(WM_CAPTURECHANGED)[0].lParam, 0);
    // Destroying the capture window releases it.
    child.SetCapture();
    child.DestroyWindow();
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(InputTest, ANonActivatingPopUpLeavesTheActivationAndTheCapture) {
    // There has to be an activation and a capture in place before the pop-up can be shown to leave
    // them alone.
    t::Activate(top.m_hWnd);
    Pump();
    child.SetCapture();
    // What a drag shows beside the cursor: shown and moved, it takes neither.
    ui::Window image;
    ASSERT_TRUE(image.CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, nullptr, "",
                               WS_POPUP, 0, 0, 40, 16, top.m_hWnd, 0));
    // The zero size is ignored because of SWP_NOSIZE. Both the window style and this flag ask for
    // no activation.
    image.SetWindowPos(nullptr, 150, 150, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // Gives a delayed activation the chance to arrive before the checks.
    Pump();
    EXPECT_TRUE(image.IsWindowVisible());
    EXPECT_EQ(GetActiveWindow(), top.m_hWnd);
    EXPECT_EQ(GetCapture(), child.m_hWnd);
    EXPECT_EQ(child.Count(WM_CAPTURECHANGED), 0);
    image.DestroyWindow();
    ReleaseCapture();
}

TEST_F(InputTest, CaptureSubLoopReturnsRawInputAndDispatchesTheRest) {
    child.SetCapture();
    // The timer may fire during the first loop, which dispatches it without returning it.
    child.SetTimer(5, 1);
    t::MouseMove(child.m_hWnd, Point(1, 1));
    t::MouseMove(child.m_hWnd, Point(2, 2));  // a run of moves keeps only the newest
    t::KeyPress(VK_ESCAPE);
    t::MouseMove(top.m_hWnd, Point(290, 190));  // far outside the child
    PostMessage(child.m_hWnd, WM_USER, 0, 0);
    std::vector<UINT> raw;
    std::vector<LPARAM> moves;
    MSG m;
    while (GetInputMessage(child.m_hWnd, &m)) {
        raw.push_back(m.message);
        if (m.message == WM_MOUSEMOVE) moves.push_back(m.lParam);
        // Nothing more is queued after the second move, so another call would wait for input.
        if (moves.size() == 2) break;
    }
    // Moves merge only while they follow each other directly: the first two become one, but the
    // key events keep the last one separate. The keys come untranslated, without a WM_CHAR.
    EXPECT_EQ(raw, (std::vector<UINT>{WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYUP, WM_MOUSEMOVE}));
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], MAKELPARAM(2, 2));
    Point far(290, 190);
    MapWindowPoints(top.m_hWnd, child.m_hWnd, &far, 1);
    EXPECT_EQ(moves[1], MAKELPARAM(std::uint16_t(far.x), std::uint16_t(far.y)));
    EXPECT_EQ(child.Count(WM_MOUSEMOVE), 0);  // returned, not dispatched
    // Posted last, yet already handled by the time the second move is returned.
    EXPECT_EQ(child.Count(WM_USER), 1);       // everything else was dispatched
    // Timers go on meanwhile; losing the capture ends the loop.
    child.answer = [&](UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // The capture is given up inside a dispatch made by the loop itself, which must notice
        // this and return false instead of waiting on.
        if (msg == WM_TIMER) ReleaseCapture();
        return std::nullopt;
    };
    EXPECT_FALSE(GetInputMessage(child.m_hWnd, &m));
    EXPECT_GE(child.Count(WM_TIMER), 1);
    EXPECT_EQ(child.Count(WM_CAPTURECHANGED), 1);
    child.KillTimer(5);
}

TEST_F(InputTest, ClipCursorClampsTheReportedPoints) {
    Rect box(0, 0, 20, 10);
    child.ClientToScreen(&box);
    ClipCursor(&box);
    // The injected point is outside the child, so the capture makes sure that the child gets the
    // move.
    child.SetCapture();
    t::MouseMove(child.m_hWnd, Point(100, -50));
    Pump();
    ASSERT_EQ(child.Count(WM_MOUSEMOVE), 1);
    // The box is 20 wide and its right edge is outside, so x = 100 is held at 19; y = -50 is held
    // at the top edge, 0.
    EXPECT_EQ(child.Of(WM_MOUSEMOVE)[0].lParam, MAKELPARAM(19, 0));
    Point cur;
    GetCursorPos(&cur);
    EXPECT_EQ(cur, Point(box.right - 1, box.top));
    // The limit applies to the cursor everywhere, so it has to be lifted for the tests that
    // follow.
    ClipCursor(nullptr);
}

TEST_F(InputTest, DisabledWindowsTakeNoInput) {
    // Only the parent is disabled, yet the child takes no input either.
    top.EnableWindow(false);
    t::MouseDown(child.m_hWnd, Point(1, 1));
    t::MouseUp(child.m_hWnd, Point(1, 1));
    Pump();
    EXPECT_EQ(child.Count(WM_LBUTTONDOWN), 0);
    top.EnableWindow(true);
}

TEST_F(InputTest, MouseLeaveAfterTracking) {
    // The pointer has to be over the child before tracking starts, since leaving is measured from
    // there.
    t::MouseMove(child.m_hWnd, Point(2, 2));
    Pump();
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = child.m_hWnd;
    tme.dwHoverTime = 1;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // The hover comes from a timer, so the loop pumps until it arrives or two seconds have passed.
    ASSERT_TRUE(PumpUntil([&] { return child.Count(WM_MOUSEHOVER) == 1; }, 2000));
    t::MouseMove(top.m_hWnd, Point(1, 1));  // the pointer moves to another window
    Pump();
    // The leave request from the same call is still in force after the hover was reported.
    EXPECT_EQ(child.Count(WM_MOUSELEAVE), 1);
}

}  // namespace
}  // namespace wintest
