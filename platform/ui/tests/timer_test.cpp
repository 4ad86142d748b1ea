// Timers: per (window, pointer-sized id), replaced and re-armed, callbacks, killed inside their
// handler, on hidden and message-only windows, thread timers with fresh ids, gone with the window.
#include <chrono>
#include <thread>

#include "window_test_util.h"

namespace wintest {
namespace {

using namespace std::chrono_literals;
using TimerTest = UiTest;

std::vector<std::pair<HWND, std::uintptr_t>> g_fired;
void Callback(HWND h, UINT message, std::uintptr_t id, std::uint32_t) {
    if (message == WM_TIMER) g_fired.push_back({h, id});
}

TEST_F(TimerTest, WindowTimersByPointerSizedIdOnHiddenAndMessageOnlyWindows) {
    Probe hidden, mo;
    ASSERT_TRUE(MakeTop(hidden, 0, 0, 10, 10, WS_POPUP));
    ASSERT_TRUE(mo.CreateMessageOnly());
    const auto idA = reinterpret_cast<std::uintptr_t>(&hidden);  // object addresses as ids
    const auto idB = reinterpret_cast<std::uintptr_t>(&mo);
    EXPECT_EQ(hidden.SetTimer(idA, 5), idA);
    EXPECT_EQ(mo.SetTimer(idB, 5), idB);
    ASSERT_TRUE(
        PumpUntil([&] { return hidden.Count(WM_TIMER) >= 3 && mo.Count(WM_TIMER) >= 3; }, 3000));
    EXPECT_EQ(hidden.Of(WM_TIMER)[0].wParam, idA);
    EXPECT_EQ(mo.Of(WM_TIMER)[0].wParam, idB);
    EXPECT_TRUE(hidden.KillTimer(idA));
    EXPECT_FALSE(hidden.KillTimer(idA));
    const int before = hidden.Count(WM_TIMER);
    PumpUntil([] { return false; }, 30);
    EXPECT_EQ(hidden.Count(WM_TIMER), before);
    // A window of another thread cannot be given a timer from here.
    std::uintptr_t foreign = 1;
    std::thread t([&] { foreign = SetTimer(mo.m_hWnd, 1, 5, nullptr); });
    t.join();
    EXPECT_EQ(foreign, 0u);
}

TEST_F(TimerTest, SettingAnExistingIdReplacesAndRearms) {
    Probe w;
    ASSERT_TRUE(w.CreateMessageOnly());
    w.SetTimer(1, 10000);
    w.SetTimer(1, 5);  // the same (window, id): now every 5 ms, one timer
    ASSERT_TRUE(PumpUntil([&] { return w.Count(WM_TIMER) >= 2; }, 2000));
    w.KillTimer(1);
    EXPECT_FALSE(w.KillTimer(1));
}

TEST_F(TimerTest, CallbacksAndKillInsideTheHandler) {
    g_fired.clear();
    Probe w;
    ASSERT_TRUE(w.CreateMessageOnly());
    w.SetTimer(3, 2, &Callback);
    ASSERT_TRUE(PumpUntil([] { return g_fired.size() >= 2; }, 2000));
    EXPECT_EQ(g_fired[0], std::make_pair(w.m_hWnd, std::uintptr_t(3)));
    EXPECT_EQ(w.Count(WM_TIMER), 0);  // the callback instead of the window
    w.KillTimer(3);

    int ticks = 0;
    w.answer = [&](UINT m, WPARAM id, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER && id == 4) {
            ++ticks;
            w.KillTimer(4);
            if (ticks == 1) w.SetTimer(4, 1);  // killed and set again inside the handler
            return 0;
        }
        return std::nullopt;
    };
    w.SetTimer(4, 1);
    PumpUntil([&] { return ticks >= 2; }, 2000);
    PumpUntil([] { return false; }, 20);
    EXPECT_EQ(ticks, 2);
}

TEST_F(TimerTest, ThreadTimersGetFreshIdsAndWindowTimersDieWithTheWindow) {
    g_fired.clear();
    const std::uintptr_t a = SetTimer(0, 0, 2, &Callback);
    const std::uintptr_t b = SetTimer(0, 0, 2, &Callback);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    ASSERT_TRUE(PumpUntil(
        [&] {
            bool sa = false, sb = false;
            for (auto& f : g_fired) {
                sa |= f.second == a;
                sb |= f.second == b;
            }
            return sa && sb;
        },
        2000));
    EXPECT_EQ(g_fired[0].first, 0u);
    KillTimer(0, a);
    KillTimer(0, b);

    auto* w = new Probe;
    ASSERT_TRUE(w->CreateMessageOnly());
    const HWND h = w->m_hWnd;
    w->SetTimer(9, 1, &Callback);
    w->DestroyWindow();
    delete w;
    g_fired.clear();
    std::this_thread::sleep_for(5ms);
    PumpUntil([] { return false; }, 20);
    for (auto& f : g_fired) EXPECT_NE(f.first, h);
}

}  // namespace
}  // namespace wintest
