// The timed message box (closing itself, answered by the user, its countdown text, its timer
// map) and the gradient progress bar's picture.
#include "common/ui/progress_bar.h"
#include "common/ui/timed_message_box.h"

#include <chrono>

#include "ui/message_box.h"
#include "ui/system.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using namespace ui;

// Runs the timed message box with a hook in the user's place, then renders a progress bar and
// checks single pixels of the picture. The box can end in two ways: a hook result of 0 lets it run
// until its own timer ends it, while a button id counts as the user's answer. The hook outlives a
// test body, so the fixture clears it after each test.
class TimedBoxTest : public UiTest {
  protected:
    void TearDown() override {
        // The first test's hook captures locals by reference; left in place, it would write to a
        // destroyed vector when a later box opens.
        test::SetMessageBoxHook(nullptr);
        UiTest::TearDown();
    }
};

TEST_F(TimedBoxTest, TheBoxClosesItselfWithTheCommandAndReportsNotAnswered) {
    for (const char* format : {"\n%i秒后自动关闭", ""}) {
        SCOPED_TRACE(format);
        std::vector<std::string> shown;
        test::SetMessageBoxHook([&](const test::MessageBoxCall& c) {
            shown.push_back(c.text);
            return 0;  // the box shows and runs
        });
        // Neither of the two reported values, so a call that leaves it unwritten fails the check
        // below.
        int answered = -1;
        const auto t0 = std::chrono::steady_clock::now();
        const int r = TimedMessageBox(MB_YESNO | MB_ICONQUESTION, "按老板键可恢复窗口", "提示", 1200, IDYES,
                                      format, host.m_hWnd, &answered);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - t0)
                            .count();
        EXPECT_EQ(r, IDYES);
        EXPECT_EQ(answered, 0);
        // The bound sits 100 ms under the timeout to allow for a slightly early timer. There is no
        // upper bound, so a slow machine cannot fail the test.
        EXPECT_GE(ms, 1100);
        ASSERT_EQ(shown.size(), 1u);
        // 1200 ms left is shown as 1 whole second. An empty format leaves the text without a
        // countdown.
        EXPECT_EQ(shown[0], std::string("按老板键可恢复窗口") + (*format ? "\n1秒后自动关闭" : ""));
        EXPECT_EQ(CDlgTimedMessageBox::RunningCount(), 0);  // its timer left the map
    }
}

TEST_F(TimedBoxTest, AnAnswerByTheUserReportsAnswered) {
    test::SetMessageBoxHook([](const test::MessageBoxCall&) { return IDNO; });
    int answered = -1;
    // The hook's IDNO differs from the timeout command IDYES, so the result can only be the user's
    // answer.
    EXPECT_EQ(TimedMessageBox(MB_YESNO, "文本", "标题", 5000, IDYES, "\n%i", host.m_hWnd, &answered), IDNO);
    EXPECT_EQ(answered, 1);
}

TEST_F(TimedBoxTest, TheTickKeepsTheCountdownTextWhileTheBoxRuns) {
    test::SetMessageBoxHook(nullptr);
    CDlgTimedMessageBox box(host.m_hWnd, "数据下载中", "提示", MB_OK, 2500, IDOK, "(%i)");
    // Read the box's state from inside its modal loop.
    static CDlgTimedMessageBox* watched;
    // Static because the timer callback is a lambda without captures, passed as a plain function,
    // and cannot reach the test's locals.
    static std::vector<std::string> seen;
    static int running;
    watched = &box;
    seen.clear();
    running = 0;
    // A timer without a window is served by the box's own modal loop. At 1300 of 2500 ms, 1200 ms
    // remain, which reads as 1. The callback kills its timer, so one sample is taken.
    const std::uintptr_t t = SetTimer(0, 0, 1300, [](HWND, UINT, std::uintptr_t id, std::uint32_t) {
        seen.push_back(watched->GetCurrentText());
        running = CDlgTimedMessageBox::RunningCount();
        KillTimer(0, id);
    });
    ASSERT_NE(t, 0u);
    EXPECT_EQ(box.ShowMessageBox(), IDOK);
    EXPECT_FALSE(box.WasAnswered());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "数据下载中(1)");
    EXPECT_EQ(running, 1);
}

class ProgressTest : public UiTest {};

TEST_F(ProgressTest, GradientEndsOnABandEdgeAndThePercentShows) {
    CTavProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, Rect(10, 10, 310, 30), &host, 9));
    Pump();
    auto img = test::RenderWindow(bar.m_hWnd);
    // At the start position the whole bar is one colour: no fill and no percent text.
    EXPECT_EQ(ColoursIn(img, Rect(0, 0, 300, 20)), std::set<COLORREF>{GetSysColor(COLOR_BTNFACE)});

    bar.SetPos(0.5f);
    Pump();
    img = test::RenderWindow(bar.m_hWnd);
    test::SavePng(img, PicturePath("progress_half"));
    EXPECT_EQ(img.Pixel(0, 2), RGB(255, 0, 0));
    // Half of 300 is 150, and going on to the next band edge adds less than 1.18 px, so the edge
    // is 150 or 151. It is exclusive: the last filled pixel is edge - 1.
    const int edge = bar.FilledEdge(300);
    EXPECT_GE(edge, 150);
    EXPECT_LT(edge, 152);  // bands are 300 / 255 px wide
    EXPECT_EQ(img.Pixel(edge, 2), GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(img.Pixel(edge - 1, 2), GetSysColor(COLOR_BTNFACE));
    ExpectTextIn(img, Rect(120, 0, 180, 20), RGB(255, 255, 255));

    bar.SetPos(1.0f);
    Pump();
    img = test::RenderWindow(bar.m_hWnd);
    test::SavePng(img, PicturePath("progress_full"));
    // Pixel 299 lies in band 299 * 255 / 300 = 254, so red has fallen from 255 to 1 and blue has
    // risen to 254.
    EXPECT_EQ(img.Pixel(299, 2), RGB(1, 0, 254));
    ExpectTextIn(img, Rect(110, 0, 190, 20), RGB(255, 255, 255));
}

}  // namespace
}  // namespace uitest
