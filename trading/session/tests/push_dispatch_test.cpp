// The window registry and the push dispatch: table rows by exact name, fan-out order and
// re-checks, a push decoded on another thread and delivered to a headless window, stores read
// while pushes arrive, and shut-down while the I/O thread waits for a window.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "base/base64.h"
#include "base/thread.h"
#include "session_doubles.h"
#include "trading/trade_messages.h"
#include "trading/utility.h"

namespace {

using namespace session_doubles;
using namespace trading;

// The compact form of (field, value-bytes) pairs, base64 as the push carries it.
std::string Zip(const std::vector<std::pair<int, uint64_t>>& fields) {
    std::string bytes;
    for (auto [field, v] : fields) {
        bytes.push_back(static_cast<char>((field << 2) | 1));  // 4 value bytes
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(v >> shift));
    }
    return base::Base64Encode(bytes);
}

class PushDispatchTest : public UiTest {
  protected:
    PushRig rig;
};

TEST_F(PushDispatchTest, RegistryKeepsOneEntryPerHandleInRegistrationOrder) {
    CWindowRegistry& w = rig.windows;
    EXPECT_TRUE(w.Handles(29).empty());  // looking a kind up makes an empty list
    w.RegisterWnd(29, 7);
    w.RegisterWnd(29, 5);
    w.RegisterWnd(29, 7);
    EXPECT_EQ(w.Handles(29), (std::vector<ui::HWND>{7, 5}));
    w.UnregisterWnd(29, 9);  // absent: no change
    w.UnregisterWnd(29, 7);
    EXPECT_EQ(w.Handles(29), (std::vector<ui::HWND>{5}));
    EXPECT_EQ(w.FindWnd(1), 0u);
    w.SetSingleWnd(1, 11);
    w.SetSingleWnd(1, 12);
    EXPECT_EQ(w.FindWnd(1), 12u);
}

TEST_F(PushDispatchTest, PushTableHasFiftyOneDistinctNames) {
    std::set<std::string> names;
    for (const auto& row : CPushDispatch::kPushTable) {
        ASSERT_NE(row.handler, nullptr);
        names.insert(row.name);
    }
    EXPECT_EQ(names.size(), 51u);
}

TEST_F(PushDispatchTest, NamesAreMatchedExactlyAndDroppedRowsHaveNoEffect) {
    Probe spot;
    ASSERT_TRUE(spot.Make());
    for (int kind = 0; kind <= wndkind::kLast; ++kind) rig.windows.RegisterWnd(kind, spot.m_hWnd);
    rig.settings.pushPrint = true;  // no log attached: must not matter

    for (const char* name :
         {"onSessionKey", "onBaseTableUpdate", "onAcctCapitalAccess", "onCustInfoChange",
          "onRecvRtnSpotMarketStateUpdate", "onRecvRtnForwardMarketStateUpdate",
          "onRecvRtnDeferMarketStateUpdate", "onrecvspotquotation", "noSuchPush"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rig.Push(name, {{"instID", "Au99.99"}, {"last", "300"}, {"x", "1"}}), 0);
    }
    ui::test::PumpUntilIdle(100);
    EXPECT_TRUE(spot.log.empty());
    EXPECT_TRUE(rig.data.quotations.empty());
    EXPECT_TRUE(rig.refresh.calls.empty());

    // A packet that is not a push is refused.
    CTradePacket notAPush;
    EXPECT_EQ(rig.dispatch.OnPush(notAPush), -1);
}

TEST_F(PushDispatchTest, MiddleAppResponseGoesToKind13LikeTheReturnReport) {
    Probe k12, k13;
    ASSERT_TRUE(k12.Make());
    ASSERT_TRUE(k13.Make());
    rig.windows.RegisterWnd(12, k12.m_hWnd);
    rig.windows.RegisterWnd(13, k13.m_hWnd);
    rig.Push("onRecvRspMiddleAppOrder", {{"localOrderID", "L1"}, {"status", "o"}});
    rig.Push("onRecvRtnMiddleAppOrder", {{"localOrderID", "L1"}, {"status", "c"}});
    EXPECT_EQ(k13.Count(kMsgMiddleAppOrder), 2u);
    EXPECT_TRUE(k12.log.empty());
}

TEST_F(PushDispatchTest, FanOutOrderAndWindowsThatLeaveWhileAnEarlierOneHandles) {
    Probe a, b, c;
    for (Probe* p : {&a, &b, &c}) ASSERT_TRUE(p->Make());
    std::vector<ui::HWND> order;
    for (Probe* p : {&a, &b, &c}) {
        p->onMessage = [&order, p](ui::UINT) { order.push_back(p->m_hWnd); };
        rig.windows.RegisterWnd(wndkind::kBourseBulletin, p->m_hWnd);
    }
    // A leaves while it handles the notice: B and C are not skipped.
    a.onMessage = [&](ui::UINT) {
        order.push_back(a.m_hWnd);
        rig.windows.UnregisterWnd(wndkind::kBourseBulletin, a.m_hWnd);
    };
    rig.Push("onNewBourseBulletin", {{"seq_no", "1"}});
    EXPECT_EQ(order, (std::vector<ui::HWND>{a.m_hWnd, b.m_hWnd, c.m_hWnd}));

    // B takes C out while it handles the notice: C is not messaged any more.
    order.clear();
    b.onMessage = [&](ui::UINT) {
        order.push_back(b.m_hWnd);
        rig.windows.UnregisterWnd(wndkind::kBourseBulletin, c.m_hWnd);
    };
    rig.Push("onNewBourseBulletin", {{"seq_no", "2"}});
    EXPECT_EQ(order, (std::vector<ui::HWND>{b.m_hWnd}));
}

TEST_F(PushDispatchTest, QuotationDecodedOnTheIoThreadReachesTheWindowOnTheUiThread) {
    Probe list;
    ASSERT_TRUE(list.Make());
    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread::id handledOn;
    list.capture = [&](ui::UINT m, ui::WPARAM w, ui::LPARAM) {
        handledOn = std::this_thread::get_id();
        // Registering while the I/O thread waits for this window must not block.
        rig.windows.RegisterWnd(wndkind::kForwardQuotation, list.m_hWnd);
        if (m != kMsgQuotation) return std::string();
        const auto* q = ui::UnpackPtr<const QuotationInfo>(w);
        return q->instID + "/" + std::to_string(q->last) + "/" + std::to_string(q->upDown);
    };
    rig.windows.RegisterWnd(wndkind::kSpotQuotation, list.m_hWnd);
    rig.windows.RegisterWnd(wndkind::kSpotQuotation, list.m_hWnd);  // twice: one message

    std::atomic<bool> done{false};
    std::thread io([&] {
        rig.Push("onRecvSpotQuotation",
                 {{"instID", "Au(T+D)"}, {"sZipBuff", Zip({{0, 299995}, {5, 301495}})}});
        done = true;
        ui::PostMessage(list.m_hWnd, ui::WM_NULL);  // wakes the pumping thread
    });
    ASSERT_TRUE(ui::test::PumpUntil([&] { return done.load(); }, 5000));
    io.join();

    ASSERT_EQ(list.Count(kMsgQuotation), 1u);
    EXPECT_EQ(list.Of(kMsgQuotation)[0].record, "Au(T+D)/30150/150");
    EXPECT_EQ(handledOn, uiThread);
    EXPECT_EQ(rig.data.FindQuotation("Au(T+D)")->last, 30150);
    EXPECT_TRUE(rig.triggers.quotes.empty());  // only deferred quotations reach the triggers
}

TEST_F(PushDispatchTest, StoresReadWhilePushesArriveStayConsistent) {
    // The I/O thread pushes quotations and deals while the user-interface thread reads copies:
    // every copy must be one whole record (upDown always matches last).
    constexpr int kPushes = 2000;
    std::atomic<bool> done{false};
    std::thread io([&] {
        for (int i = 1; i <= kPushes; ++i) {
            rig.Push("onRecvDeferQuotation",
                     {{"instID", "Ag(T+D)"},
                      {"sZipBuff", Zip({{0, 4000000}, {5, 4000000u + 10u * i}})}});
            rig.Push("onRecvRtnForwardMatch", {{"matchNo", std::to_string(i)},
                                               {"orderNo", "O1"},
                                               {"instID", "Au(T+5)"},
                                               {"buyOrSell", "b"},
                                               {"volume", "1"},
                                               {"price", "300"}});
        }
        done = true;
    });
    int reads = 0;
    while (!done.load()) {
        if (auto q = rig.data.FindQuotation("Ag(T+D)")) {
            ASSERT_EQ(q->upDown, q->last - q->lastSettle);
        }
        if (auto p = rig.data.FindForwardPosition("Au(T+5)")) {
            ASSERT_EQ(p->longSide.amt, static_cast<int>(p->longSide.fills.size()));
        }
        ++reads;
    }
    io.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(rig.data.FindQuotation("Ag(T+D)")->last, 400000 + kPushes);
    EXPECT_EQ(rig.data.FindForwardPosition("Au(T+5)")->longSide.amt, kPushes);
    EXPECT_EQ(rig.triggers.quotes.size(), static_cast<size_t>(kPushes));
}

TEST_F(PushDispatchTest, ShutdownWhileTheIoThreadWaitsForAWindowDoesNotDeadlock) {
    Probe slow;
    ASSERT_TRUE(slow.Make());
    rig.windows.RegisterWnd(wndkind::kRiskNotify, slow.m_hWnd);
    std::atomic<bool> sending{false};
    base::Thread io;
    ASSERT_TRUE(io.Start([&] {
        sending = true;
        for (int i = 0; i < 50; ++i) rig.Push("onRiskNotify", {{"acct_no", std::to_string(i)}});
    }));
    while (!sending.load()) std::this_thread::yield();
    // The closing program stops the notices, then waits for the I/O thread while it keeps
    // serving the send already waiting; no new one is made.
    rig.windows.BeginShutdown();
    rig.dispatch.Shutdown();
    EXPECT_TRUE(ui::test::PumpUntil([&] { return !io.IsRunning(); }, 10000));
    EXPECT_TRUE(io.Join(1000));
    const size_t got = slow.Count(kMsgRiskNotify);
    rig.Push("onRiskNotify", {{"acct_no", "late"}});
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(slow.Count(kMsgRiskNotify), got);
}

}  // namespace
