// The modal loop: idle messages, ending by result, nesting, WM_QUIT, showing on idle,
// exceptions; and the main loop's idle hook and pre-translation through the parents.
#include <stdexcept>

#include "window_test_util.h"

namespace wintest {
namespace {

using ModalTest = UiTest;

// The dialog answers idle kicks, a timer posts WM_USER, and that handler ends the loop with 7. A
// second run with other flags checks that the idle messages can be switched off.
TEST_F(ModalTest, IdleMessagesThenTheResultOfEndModalLoop) {
    Probe owner, dlg;
    ASSERT_TRUE(MakeTop(owner));
    // Created without WS_VISIBLE, so that the visibility check after the loop proves
    // MLF_SHOWONIDLE showed it. The owner passed here is the window that receives WM_ENTERIDLE.
    ASSERT_TRUE(dlg.CreateEx(0, nullptr, "dlg", WS_POPUP, 0, 0, 50, 50, owner.m_hWnd, 0));
    int kicks = 0;
    dlg.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_KICKIDLE) return ++kicks < 3 ? 1 : 0;  // the third answer ends idling
        if (m == WM_USER) {
            dlg.EndModalLoop(7);
            return 0;
        }
        return std::nullopt;
    };
    PostMessage(dlg.m_hWnd, WM_NULL, 0, 0);  // wakes once: a second idle stretch follows
    SetTimer(dlg.m_hWnd, 1, 20, nullptr);
    // The init capture copies the present handler before the assignment replaces it. Capturing
    // dlg.answer by reference instead would make the new handler call itself without end. Both
    // copies still count in the same kicks variable.
    dlg.answer = [&, inner = dlg.answer](UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_TIMER) {
            dlg.KillTimer(1);
            PostMessage(dlg.m_hWnd, WM_USER, 0, 0);
            return 0;
        }
        return inner(m, w, l);
    };
    EXPECT_EQ(dlg.RunModalLoop(MLF_SHOWONIDLE), 7);
    EXPECT_TRUE(dlg.IsWindowVisible());  // shown at the first idle moment
    EXPECT_EQ(dlg.m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL), 0u);
    ASSERT_GE(owner.Count(WM_ENTERIDLE), 1);
    EXPECT_EQ(owner.Of(WM_ENTERIDLE)[0].wParam, MSGF_DIALOGBOX);
    EXPECT_EQ(owner.Of(WM_ENTERIDLE)[0].lParam, LPARAM(dlg.m_hWnd));
    auto k = dlg.Of(WM_KICKIDLE);
    // An ASSERT, because the indexing below would read past the end of a shorter list.
    ASSERT_GE(k.size(), 3u);
    EXPECT_EQ(k[0].lParam, 0);  // the idle count
    EXPECT_EQ(k[1].lParam, 1);
    // The flags leave the idle messages out.
    owner.log.clear();
    dlg.log.clear();
    // Queued before the loop starts, since RunModalLoop blocks until something ends it. The
    // chained handler is still installed and passes WM_USER on to the one that ends with 7.
    PostMessage(dlg.m_hWnd, WM_USER, 0, 0);
    EXPECT_EQ(dlg.RunModalLoop(MLF_NOIDLEMSG | MLF_NOKICKIDLE), 7);
    EXPECT_EQ(owner.Count(WM_ENTERIDLE), 0);
    EXPECT_EQ(dlg.Count(WM_KICKIDLE), 0);
}

// The outer handler runs the inner loop from within its own dispatch, so the inner result is
// pushed first: 3, then 5.
TEST_F(ModalTest, NestedLoopsEndInnermostFirstAndQuitEndsThemAll) {
    Probe outer, inner;
    ASSERT_TRUE(outer.CreateMessageOnly());
    ASSERT_TRUE(inner.CreateMessageOnly());
    std::vector<int> results;
    outer.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) {
            PostMessage(inner.m_hWnd, WM_USER + 1, 0, 0);
            results.push_back(inner.RunModalLoop(MLF_NOKICKIDLE));
            outer.EndModalLoop(5);
            return 0;
        }
        return std::nullopt;
    };
    inner.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) inner.EndModalLoop(3);
        return std::nullopt;
    };
    PostMessage(outer.m_hWnd, WM_USER, 0, 0);
    results.push_back(outer.RunModalLoop(MLF_NOKICKIDLE));
    EXPECT_EQ(results, (std::vector<int>{3, 5}));

    // WM_QUIT inside the inner loop: both end with -1, and the quit stays for the main loop.
    results.clear();
    // Neither replacement handler calls EndModalLoop, so only the quit can end the two loops.
    inner.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1) PostQuitMessage(9);
        return std::nullopt;
    };
    outer.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) {
            PostMessage(inner.m_hWnd, WM_USER + 1, 0, 0);
            results.push_back(inner.RunModalLoop(MLF_NOKICKIDLE));
        }
        return std::nullopt;
    };
    PostMessage(outer.m_hWnd, WM_USER, 0, 0);
    results.push_back(outer.RunModalLoop(MLF_NOKICKIDLE));
    EXPECT_EQ(results, (std::vector<int>{-1, -1}));
    // Returns the code given to PostQuitMessage, which shows that both modal loops passed the quit
    // on.
    EXPECT_EQ(RunMessageLoop(), 9);
}

TEST_F(ModalTest, AHandlersExceptionEndsTheLoopWithTheResultSoFar) {
    Probe w;
    ASSERT_TRUE(w.CreateMessageOnly());
    w.answer = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) {
            // Set directly, without EndModalLoop, so the exception alone has to end the loop,
            // which then returns this 12.
            w.m_nModalResult = 12;
            throw std::runtime_error("handler failed");
        }
        return std::nullopt;
    };
    PostMessage(w.m_hWnd, WM_USER, 0, 0);
    EXPECT_EQ(w.RunModalLoop(MLF_NOKICKIDLE), 12);
    EXPECT_TRUE(w.IsWindow());
}

TEST_F(ModalTest, MainLoopIdleCountsAndPreTranslationWalksUpToTheTopLevel) {
    // The pre-translation chain: a key for the child is offered to the child, then the parent.
    class Eater : public Probe {
      public:
        std::vector<HWND>* seen = nullptr;
        bool eat = false;
        bool PreTranslateMessage(MSG* m) override {
            if (m->message != WM_KEYDOWN) return false;
            seen->push_back(m_hWnd);
            return eat;
        }
    };
    std::vector<HWND> seen;
    Eater top, child;
    // One shared list records the order across both windows. The child declines the key and the
    // top window eats it, so the list reads child, then top.
    top.seen = child.seen = &seen;
    top.eat = true;
    ASSERT_TRUE(MakeTop(top));
    ASSERT_TRUE(MakeChild(child, top, Rect(0, 0, 20, 20)));
    int filtered = 0;
    const int filter = AddInputFilter([&](MSG* m) {
        if (m->message == WM_KEYDOWN) ++filtered;
        // False lets the key go on to pre-translation; the filter only counts it.
        return false;
    });
    std::vector<long> counts;
    SetIdleHook([&](long count) {
        counts.push_back(count);
        if (count == 2) PostQuitMessage(0);
        // Counts 0 and 1 ask for another idle call; count 2 posts the quit and stops.
        return count < 2;
    });
    PostMessage(child.m_hWnd, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(RunMessageLoop(), 0);
    // The hook and the filter capture locals by reference, so both must be removed before the test
    // returns.
    SetIdleHook(nullptr);
    RemoveInputFilter(filter);
    EXPECT_EQ(seen, (std::vector<HWND>{child.m_hWnd, top.m_hWnd}));
    EXPECT_EQ(child.Count(WM_KEYDOWN), 0);  // the parent consumed it
    EXPECT_EQ(filtered, 1);
    EXPECT_EQ(counts.front(), 0);
    EXPECT_EQ(counts.back(), 2);
}

}  // namespace
}  // namespace wintest
