/*
 * Checks how refresh requests turn into queries on a worker thread, how failed items are retried,
 * and how the active-order mark is reported to a window. Requests posted to the delay handler are
 * merged into one waiting item, and the query function set beforehand receives the merged flags on
 * the handler's thread. Tests therefore wait for a recorded query instead of expecting it right
 * after the post, then sleep briefly where an extra query would be an error. Start sets the delay
 * and decides whether event refreshes are accepted; explicit requests are queued either way.
 */
#include "trading/req_handler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "session_test_support.h"

namespace trading {
namespace {

// One handler per test; the process-wide instance is the program's.
class DelayHandlerTest : public ::testing::Test {
  protected:
    // The function runs on the handler's thread, so it records under the mutex. Each query becomes
    // a text of flags in the order fund, defer, storage, customer info, surplus, then after the
    // slash forward and large: "10000/01" asks for fund and large.
    void SetUp() override {
        handler_.SetQueryFunction([this](const CustInfoRefresh& r) {
            std::lock_guard<std::mutex> lock(mutex_);
            queries_.push_back(r.qry_fund + r.qry_defer + r.qry_storage + r.qry_cust_info +
                               r.qry_surplus + "/" + r.qry_forward + r.qry_large);
        });
    }
    // Returns a copy made under the lock, so the caller can compare it while the handler thread
    // goes on recording.
    std::vector<std::string> Queries() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queries_;
    }
    // Waits for at least n queries, for up to 5 seconds, so surplus queries don't fail here; tests
    // that forbid them compare the full list or its size.
    bool WaitQueries(size_t n) {
        return session_test::WaitFor([&] { return Queries().size() >= n; }, 5000);
    }

    CDelayReqHandler handler_;
    std::mutex mutex_;
    std::vector<std::string> queries_;
};

TEST_F(DelayHandlerTest, ABurstBecomesOneMergedQuery) {
    handler_.Start("700");
    handler_.RequestAfterSpotMatch();
    handler_.RequestAfterDeferMatch();
    handler_.RequestAfterSpotOrder(2);  // a sell asks for storage only
    // Three posts leave one queued item because their flags are united: fund, defer and storage
    // are set, and the sell's storage flag adds nothing new.
    EXPECT_EQ(handler_.QueueSize(), 1u);
    ASSERT_TRUE(WaitQueries(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Queries(), std::vector<std::string>{"11100/01"});
}

TEST_F(DelayHandlerTest, LoginRefreshAskedBeforeTheStartWaitsForTheThread) {
    handler_.RequestAll();
    handler_.RequestAfterSpotMatch();  // not started: dropped
    // Only the full refresh is kept before the start. The dropped spot match could not be seen in
    // the query text, since its flags would merge into the full one, so the queue size is checked
    // as well.
    EXPECT_EQ(handler_.QueueSize(), 1u);
    handler_.Start("0");
    // A configured "0" does not mean an immediate query: it falls back to 700.
    EXPECT_EQ(handler_.Delay(), 700u);
    ASSERT_TRUE(WaitQueries(1));
    EXPECT_EQ(Queries(), std::vector<std::string>{"11110/01"});
}

TEST_F(DelayHandlerTest, ANegativeDelayDisablesTheEventRefreshes) {
    handler_.Start("-1");
    EXPECT_EQ(handler_.Delay(), 700u);
    EXPECT_FALSE(handler_.IsActive());
    handler_.RequestAfterSpotMatch();
    handler_.RequestAfterDeferOrder(2);
    handler_.RequestAfterApplication();
    EXPECT_EQ(handler_.QueueSize(), 0u);
    // An explicit request still works with the event refreshes off, so the thread must be running
    // even though IsActive is false.
    handler_.RequestFund();
    ASSERT_TRUE(WaitQueries(1));
    EXPECT_EQ(Queries(), std::vector<std::string>{"10000/01"});
}

TEST_F(DelayHandlerTest, EventsAskForTheirParts) {
    struct Case {
        std::function<void(CDelayReqHandler&)> post;
        std::string query;
    } cases[] = {
        {[](CDelayReqHandler& h) { h.RequestAfterSpotOrder(1); }, "10000/01"},
        {[](CDelayReqHandler& h) { h.RequestAfterSpotCancel(0); }, "00100/01"},
        {[](CDelayReqHandler& h) { h.RequestAfterDeferOrder(2); }, "10000/01"},
        {[](CDelayReqHandler& h) { h.RequestAfterDeferCancel(3); }, "01000/01"},
        {[](CDelayReqHandler& h) { h.RequestAfterApplication(); }, "11100/01"},
    };
    handler_.Start("700");
    size_t n = 0;
    // Each case waits for its own query before the next is posted; otherwise the requests would
    // merge and the flags could not be told apart.
    for (const Case& c : cases) {
        c.post(handler_);
        ASSERT_TRUE(WaitQueries(++n));
        EXPECT_EQ(Queries().back(), c.query);
    }
}

TEST_F(DelayHandlerTest, StartingTwiceKeepsOneThreadAndTakesTheNewDelay) {
    handler_.Start("700");
    handler_.Start("900");  // a second login on the running handler
    EXPECT_EQ(handler_.Delay(), 900u);
    handler_.RequestAll();
    ASSERT_TRUE(WaitQueries(1));
    // Leaves time for a second thread, if the second Start had made one, to show itself by another
    // query.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Queries().size(), 1u);
    handler_.EndThread();  // the stop ends the wait at once
}

TEST(DelayHandler, RemovingTheQueryWaitsForTheOneThatRuns) {
    CDelayReqHandler handler;
    base::Event entered{true, false};
    base::Event release{true, false};
    handler.SetQueryFunction([&](const CustInfoRefresh&) {
        entered.Set();
        // The limit keeps the handler thread from hanging for good if the test fails before
        // release is set.
        release.Wait(5000);
    });
    handler.Start("700");
    handler.RequestAll();
    ASSERT_EQ(entered.Wait(5000), base::kWaitObject0);
    std::atomic<bool> removed{false};
    // SetQueryFunction blocks until the running query returns, so it needs a thread of its own;
    // called here directly, it would keep release.Set() from being reached.
    std::thread owner([&] {
        handler.SetQueryFunction(nullptr);
        removed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(removed.load());  // the owner may not go away while its query runs
    release.Set();
    owner.join();
    EXPECT_TRUE(removed.load());
}

TEST(RealTimeHandler, AFailedItemIsTriedAgainUntilItsTriesRunOut) {
    struct Counting : CRealTimeReqBase {
        // The thread must end in this destructor: later, m and tries are gone and HandleOne no
        // longer reaches this class.
        ~Counting() override { EndThread(); }
        int HandleOne(ReqHandlerItem& item) override {
            std::lock_guard<std::mutex> lock(m);
            tries.push_back(item.kind);
            return item.kind == 9 ? -1 : 0;
        }
        std::mutex m;
        std::vector<int> tries;
    } handler;
    ReqHandlerItem failing;
    failing.kind = 9;
    ReqHandlerItem ok;
    // Both are queued before the thread starts, so the retry order does not depend on timing.
    handler.PostRequest(failing);
    handler.PostRequest(ok);
    handler.BeginThread();
    ASSERT_TRUE(session_test::WaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(handler.m);
            return handler.tries.size() >= 3;
        },
        3000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(handler.m);
    // Item 9 fails and goes behind the waiting item, whose default kind is 1, then fails again and
    // is given up: 9, 1, 9. The sleep above would let a third try show.
    EXPECT_EQ(handler.tries, (std::vector<int>{9, 1, 9}));
}

TEST(ShowActiveOrder, OnlyChangesAreSent) {
    struct Window : ActiveOrderWindow {
        bool IsAlive() const override { return alive; }
        bool HasParent() const override { return true; }
        void SendToParent(unsigned message, intptr_t lParam) override {
            sent.emplace_back(message, lParam);
        }
        bool alive = true;
        std::vector<std::pair<unsigned, intptr_t>> sent;
    } window;
    struct List : CShowActiveOrderInterface {
        void RefreshActiveMark() override {}
        bool HasActiveOrders(const std::string&) override { return false; }
    } list;
    list.ShowActiveOrder(&window, false);  // the first state is 0: nothing to say
    list.ShowActiveOrder(&window, true);
    list.ShowActiveOrder(&window, true);
    list.ShowActiveOrder(&window, false);
    window.alive = false;
    list.ShowActiveOrder(&window, true);
    list.ShowActiveOrder(nullptr, true);
    // Five of the seven calls send nothing: the initial false, the repeated true, the dead window
    // and the null window among them. Only the two real changes arrive, with the new state in
    // lParam.
    EXPECT_EQ(window.sent, (std::vector<std::pair<unsigned, intptr_t>>{{2037, 1}, {2037, 0}}));
}

}  // namespace
}  // namespace trading
