// Message boxes: the script hook, the real box driven by keys (buttons, default button, Esc),
// the owner disabled, the countdown, and a box asked for from another thread.
#include <gtest/gtest.h>

#include <thread>

#include "dlg_test_util.h"
#include "ui/message_box.h"

namespace dlgtest {
namespace {

// Installs no hook of its own, so a box asked for here is really shown and runs its own loop until
// a key, or the countdown, ends it. Keys therefore come from a Script started before the call.
class MessageBoxTest : public wintest::UiTest {
  protected:
    // Only looks the class up and registers nothing, so without a button control the tests are
    // skipped rather than failed. TearDown still runs after a skip.
    void SetUp() override {
        if (!FindClass("Button")) GTEST_SKIP() << "the button control is not built";
    }
    void TearDown() override {
        // The hooks capture locals of the test by reference, and those are gone by now. A hook
        // left in place would write to them at the next box.
        ui::test::SetMessageBoxHook(nullptr);
        wintest::UiTest::TearDown();
    }
    // The box window of this thread that is up now, or 0.
    static HWND OpenBox() {
        // The match is by dialog class name alone, so the first visible dialog of the thread
        // counts, message box or not. Tests keep one dialog up at a time.
        for (HWND h : GetTopLevelWindows()) {
            if (GetClassName(h) == "#32770" && IsWindowVisible(h)) return h;
        }
        return 0;
    }
};

TEST_F(MessageBoxTest, TheHookAnswersAndSeesWhatWouldShow) {
    GetResourceModule("BoxTest")->AddString(kAppTitleStringId, "行情分析");
    ResourceScope scope(GetResourceModule("BoxTest"));
    std::vector<ui::test::MessageBoxCall> calls;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& c) {
        calls.push_back(c);
        // A non-zero answer is returned to the caller as the button pressed, and no box appears.
        // Zero would let the box show.
        return IDNO;
    });
    wintest::Probe owner;
    ASSERT_TRUE(wintest::MakeTop(owner));
    EXPECT_EQ(MessageBox(owner.m_hWnd, "  两边的空格 & 保留  ", "", MB_YESNO | MB_ICONQUESTION),
              IDNO);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "  两边的空格 & 保留  ");
    EXPECT_EQ(calls[0].caption, "行情分析");  // the application title for an empty caption
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[0].owner, owner.m_hWnd);
    EXPECT_EQ(OpenBox(), 0u);
}

TEST_F(MessageBoxTest, KeysAnswerTheRealBox) {
    wintest::Probe owner;
    ASSERT_TRUE(wintest::MakeTop(owner, 10, 10, 300, 200, WS_POPUP | WS_VISIBLE | WS_CAPTION));
    struct Case {
        UINT type;
        std::vector<int> keys;  // pressed one per step; 'A'..'Z' with Alt
        int result;
    };
    // Worked case: with three buttons and MB_DEFBUTTON3 the focus starts on Ignore, Tab wraps
    // round to Abort, and Enter presses that. With MB_OK alone, Esc gives IDOK because there is no
    // other answer.
    const Case cases[] = {
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNO, {VK_ESCAPE, 'Y'}, IDYES},  // no Cancel: Esc does nothing
        {MB_OKCANCEL | MB_ICONEXCLAMATION, {VK_ESCAPE}, IDCANCEL},
        {MB_OK, {VK_ESCAPE}, IDOK},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {VK_RETURN}, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONHAND, {VK_TAB, VK_RETURN}, IDABORT},
        {MB_RETRYCANCEL | MB_DEFBUTTON4, {VK_RETURN}, IDRETRY},  // past the last: the first
    };
    for (const Case& c : cases) {
        Script s;
        bool ownerWasDisabled = false;
        s.WaitFor([] { return OpenBox() != 0; });
        // Has to be read while the box is up, since the owner is enabled again by the time
        // MessageBox returns.
        s.Then([&] { ownerWasDisabled = !owner.IsWindowEnabled(); });
        for (int k : c.keys) {
            // k is captured by value because the step runs long after this loop has ended. Esc,
            // Enter and Tab have codes below 'A', so only letters go out with Alt, as button
            // mnemonics.
            s.Then([k] {
                if (k >= 'A' && k <= 'Z') {
                    AltKey(k);
                } else {
                    Key(k);
                }
            });
        }
        // Must come before MessageBox, which does not return until the box is answered; the timer
        // then fires inside the box's own loop.
        s.Start();
        EXPECT_EQ(MessageBox(owner.m_hWnd, "继续吗？", "提示", c.type), c.result) << c.type;
        EXPECT_TRUE(ownerWasDisabled);
        EXPECT_TRUE(owner.IsWindowEnabled());
        // Catches a box that closed too early: had Esc ended the MB_YESNO box, the 'Y' step would
        // still be queued.
        EXPECT_TRUE(s.Done());
    }
}

TEST_F(MessageBoxTest, ABoxLaidOutForItsTextAndButtons) {
    Script s;
    Rect box;
    std::vector<int> ids;
    s.WaitFor([] { return OpenBox() != 0; }).Then([&] {
        const HWND h = OpenBox();
        GetClientRect(h, &box);
        // Collected while the box is open, because its child windows go with it.
        for (HWND c : GetChildWindows(h)) ids.push_back(GetDlgCtrlID(c));
        EXPECT_EQ(GetWindowText(h), "提示");
        EXPECT_EQ(GetWindowText(GetDlgItem(h, IDYES)), "是(&Y)");
        Key(VK_ESCAPE);
    });
    s.Start();
    // There is no blank to break at, so keeping the width within 600 cannot rely on word breaks.
    const std::string longText(600, 'W');
    EXPECT_EQ(MessageBox(0, longText, "提示", MB_YESNOCANCEL | MB_HELP | MB_ICONASTERISK),
              IDCANCEL);
    // Exactly the four buttons, in display order: the text and the icon are not child windows of
    // the box.
    EXPECT_EQ(ids, (std::vector<int>{IDYES, IDNO, IDCANCEL, IDHELP}));
    EXPECT_LE(box.Width(), 600);  // long texts wrap
    EXPECT_GE(box.Height(), 70);
}

TEST_F(MessageBoxTest, TheCountdownClosesTheBoxAndSaysSo) {
    MessageBoxOptions o;
    o.timeoutMs = 250;
    o.timeoutResult = IDYES;
    o.countdownFormat = "\n%d 秒后自动关闭";
    // Starts as the opposite of what is expected, so the check below proves that the call wrote
    // it.
    bool answered = true;
    o.answered = &answered;
    std::vector<ui::test::MessageBoxCall> calls;
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& c) {
        calls.push_back(c);
        return 0;  // show it
    });
    // No script runs here: nothing but the timeout can end this box, and its result is
    // timeoutResult.
    EXPECT_EQ(MessageBox(0, "隐藏窗口", "", MB_YESNO | MB_ICONQUESTION, o), IDYES);
    EXPECT_FALSE(answered);
    ASSERT_EQ(calls.size(), 1u);
    // The hook sees the text with the formatted countdown already appended. 250 ms is less than
    // one whole second, hence the 0.
    EXPECT_EQ(calls[0].text, "隐藏窗口\n0 秒后自动关闭");

    // Answered before the time runs out.
    o.timeoutMs = 5000;
    Script s;
    s.WaitFor([] { return OpenBox() != 0; }).Then([] { AltKey('N'); });
    s.Start();
    // The hook is still installed and returns 0, so this box shows as well. Alt+N arrives well
    // within the 5000 ms.
    EXPECT_EQ(MessageBox(0, "隐藏窗口", "", MB_YESNO, o), IDNO);
    EXPECT_TRUE(answered);

    // One "确定" whatever the type.
    o.timeoutMs = 0;
    // timeoutResult is still IDYES, so the IDOK expected below can only come from the button, not
    // from the clock.
    o.singleOkButton = true;
    std::vector<int> ids;
    Script s2;
    s2.WaitFor([] { return OpenBox() != 0; }).Then([&] {
        for (HWND c : GetChildWindows(OpenBox())) ids.push_back(GetDlgCtrlID(c));
        Key(VK_ESCAPE);
    });
    s2.Start();
    EXPECT_EQ(MessageBox(0, "请确认", "", MB_YESNO, o), IDOK);
    EXPECT_EQ(ids, std::vector<int>{IDOK});
}

TEST_F(MessageBoxTest, ABoxFromAWorkerShowsOnTheUiThread) {
    wintest::Probe main;
    ASSERT_TRUE(wintest::MakeTop(main, 10, 10, 300, 200, WS_POPUP | WS_VISIBLE | WS_CAPTION));
    SetMainWindow(main.m_hWnd);
    // -1 is no button id, so it marks a box not yet answered. Both values are atomic because the
    // worker and the UI thread share them.
    std::atomic<int> result{-1};
    std::atomic<std::uint32_t> boxThread{0};
    const std::uint32_t ui = GetCurrentThreadId();
    // The box runs inside the UI thread's handling of the worker's request: a script drives it.
    Script s;
    s.WaitFor([] { return OpenBox() != 0; }).Then([&] {
        boxThread = GetWindowThreadProcessId(OpenBox());
        Key(VK_RETURN);
    });
    s.Start();
    std::thread worker(
        [&] { result = MessageBox(main.m_hWnd, "来自工作线程", "提示", MB_OKCANCEL); });
    // This thread has to keep pumping, because the box is shown here. Joining the worker first
    // would block both threads for good.
    ASSERT_TRUE(ui::test::PumpUntil([&] { return result.load() != -1; }, 5000));
    worker.join();
    EXPECT_EQ(result.load(), IDOK);
    EXPECT_EQ(boxThread.load(), ui);
    // Undone before the local window goes, so that no later test finds a dead main window.
    SetMainWindow(0);
}

}  // namespace
}  // namespace dlgtest
