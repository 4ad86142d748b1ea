/*
 * Collects refresh requests into delayed, merged queries, and runs other requests one by one with
 * retries. Producers post into a queue under a condition mutex; a handler thread takes items out
 * and works on them with that lock released, so a slow query does not hold up posting.
 * CDelayReqHandler maps trading events to five refresh flags, and its batches end in the installed
 * query function. CRealTimeReqBase keeps requests apart and in order of arrival.
 */
#include "trading/req_handler.h"

#include <cstdlib>
#include <mutex>

#include "base/clock.h"

namespace trading {

namespace {

using CondGuard = std::lock_guard<CCondMutex>;

// With the queue's lock held: waits until the queue holds an item. False, with the queue
// emptied, once the thread is asked to stop.
bool WaitForItems(CCondMutex& cond, std::deque<ReqHandlerItem>& queue,
                  const CThreadInferface& thread) {
    while (queue.empty() && !thread.IsStopRequested()) cond.Wait();
    // The loop also ends on a filled queue, so the stop is checked again here: a stop wins over
    // items still waiting.
    if (thread.IsStopRequested()) {
        queue.clear();
        return false;
    }
    return true;
}

}  // namespace

// ---- CReqHandlerBase ----------------------------------------------------------------------

CReqHandlerBase::~CReqHandlerBase() { EndThread(); }

// A merged item needs no signal, because the item it joined was signalled when it was pushed and
// is still in the queue.
void CReqHandlerBase::PostRequest(const ReqHandlerItem& item) {
    CondGuard guard(cond_);
    for (ReqHandlerItem& queued : queue_) {
        if (queued.kind == item.kind && Merge(queued, item)) return;
    }
    queue_.push_back(item);
    cond_.Signal();
}

// True means that the queued item now stands for the new one as well. This default therefore keeps
// the first request of a kind and drops later ones until the queue is taken.
bool CReqHandlerBase::Merge(ReqHandlerItem&, const ReqHandlerItem&) { return true; }

void CReqHandlerBase::HandleBatch(std::deque<ReqHandlerItem>&) {}

size_t CReqHandlerBase::QueueSize() {
    CondGuard guard(cond_);
    return queue_.size();
}

// The thread may be sleeping in either of two places, so both are woken: stopWake_ ends the
// batching delay, cond_ the wait for an item. The stop request comes first, or a woken thread
// would find no reason to leave.
int CReqHandlerBase::Stop() {
    CThreadInferface::Stop();
    stopWake_.Set();
    CondGuard guard(cond_);
    cond_.Signal();
    return 0;
}

// The delay starts once an item is there, not on a fixed beat, and is read anew for each batch, so
// a changed delay counts from the next one.
void CReqHandlerBase::Run() {
    stopWake_.Reset();
    while (!IsStopRequested()) {
        {
            CondGuard guard(cond_);
            if (!WaitForItems(cond_, queue_, *this)) return;
        }
        // Requests that come meanwhile join this batch. A stop cuts the wait short.
        stopWake_.Wait(delayMs_.load());
        if (IsStopRequested()) break;
        std::deque<ReqHandlerItem> batch;
        {
            CondGuard guard(cond_);
            // Swapping empties the shared queue in one short step. Requests posted from here on
            // start a new batch.
            batch.swap(queue_);
        }
        HandleBatch(batch);
    }
    CondGuard guard(cond_);
    queue_.clear();
}

// ---- CDelayReqHandler ---------------------------------------------------------------------

CDelayReqHandler::~CDelayReqHandler() { EndThread(); }

// Blocks while a query is running, so after it returns the former function is no longer in use.
// Calling it from inside the query function would deadlock, since the mutex is not recursive.
void CDelayReqHandler::SetQueryFunction(QueryFunction query) {
    std::lock_guard<std::mutex> lock(queryMutex_);
    query_ = std::move(query);
}

// The delay is at least 700: "1500" gives 1500, while "200" and text without a number give 700. A
// negative value clears enabled_ but still starts the thread, because RequestAll and RequestFund
// post without asking IsActive.
bool CDelayReqHandler::Start(const std::string& delayText) {
    int value = std::atoi(delayText.c_str());
    uint32_t delay;
    if (value < 0) {
        enabled_ = false;
        delay = 700;
    } else if (value < 700) {
        delay = 700;
    } else {
        delay = static_cast<uint32_t>(value);
    }
    SetDelay(delay);
    // A second login on a running handler must not start a second thread on the same queue.
    if (!IsStarted() || IsStopRequested()) BeginThread();
    return true;
}

void CDelayReqHandler::Request(const char* fund, const char* defer, const char* storage,
                               const char* cust, const char* surplus) {
    ReqHandlerItem item;
    item.created = base::TickCount();
    item.kind = 1;
    // Slot 0 is only a filler; the flags sit at 1 to 5 in the order that Merge and HandleBatch
    // read them. None of the pointers may be null, as they become strings.
    item.params = {"", fund, defer, storage, cust, surplus};
    PostRequest(item);
}

void CDelayReqHandler::RequestAll() { Request("1", "1", "1", "1", "0"); }

void CDelayReqHandler::RequestFund() { Request("1", "0", "0", "0", "0"); }

void CDelayReqHandler::RequestAfterApplication() {
    if (IsActive()) Request("1", "1", "1", "0", "0");
}

void CDelayReqHandler::RequestAfterSpotOrder(int side) {
    if (!IsActive()) return;
    // Side 1 refreshes the funds, any other value the storage. Both within one delay merge into a
    // single query with fund and storage set.
    if (side == 1) {
        Request("1", "0", "0", "0", "0");
    } else {
        Request("0", "0", "1", "0", "0");
    }
}

void CDelayReqHandler::RequestAfterSpotCancel(int side) { RequestAfterSpotOrder(side); }

void CDelayReqHandler::RequestAfterDeferOrder(int openClose) {
    if (!IsActive()) return;
    if (openClose == 2) {
        Request("1", "0", "0", "0", "0");
    } else {
        Request("0", "1", "0", "0", "0");
    }
}

void CDelayReqHandler::RequestAfterDeferCancel(int openClose) { RequestAfterDeferOrder(openClose); }

void CDelayReqHandler::RequestAfterSpotMatch() {
    if (IsActive()) Request("1", "0", "1", "0", "0");
}

void CDelayReqHandler::RequestAfterDeferMatch() {
    if (IsActive()) Request("1", "1", "0", "0", "0");
}

bool CDelayReqHandler::Merge(ReqHandlerItem& queued, const ReqHandlerItem& item) {
    if (queued.kind != 1) return false;
    if (queued.params.size() <= 5) return true;  // the new one is dropped
    for (size_t i = 1; i <= 5 && i < item.params.size(); ++i) {
        // With "0" and "1" as flags this is a logical or: 1,0,0,0,0 joined by 0,0,1,0,0 gives
        // 1,0,1,0,0. Equal flags stay as they are.
        if (queued.params[i] != item.params[i]) queued.params[i].assign(1, '1');
    }
    return true;
}

void CDelayReqHandler::HandleBatch(std::deque<ReqHandlerItem>& batch) {
    for (const ReqHandlerItem& item : batch) {
        if (item.kind != 1 || item.params.size() <= 5) continue;
        CustInfoRefresh r;
        r.qry_fund = item.params[1];
        r.qry_defer = item.params[2];
        r.qry_storage = item.params[3];
        r.qry_cust_info = item.params[4];
        r.qry_surplus = item.params[5];
        // Held while the query runs, so that whoever takes the function away waits for it.
        // Producers never take this lock.
        std::lock_guard<std::mutex> lock(queryMutex_);
        if (query_) query_(r);
    }
}

// ---- CRealTimeReqBase ---------------------------------------------------------------------

CRealTimeReqBase::~CRealTimeReqBase() { EndThread(); }

void CRealTimeReqBase::PostRequest(const ReqHandlerItem& item) {
    CondGuard guard(cond_);
    queue_.push_back(item);
    cond_.Signal();
}

int CRealTimeReqBase::Stop() {
    CThreadInferface::Stop();
    CondGuard guard(cond_);
    cond_.Signal();
    return 0;
}

void CRealTimeReqBase::Run() {
    while (!IsStopRequested()) {
        ReqHandlerItem item;
        {
            CondGuard guard(cond_);
            if (!WaitForItems(cond_, queue_, *this)) return;
            item = queue_.front();
            queue_.pop_front();
        }
        int result = HandleOne(item);
        ++item.tries;
        // A nonzero result counts as failure. With maxTries 3 an item runs at most three times;
        // with 0 or 1 it runs once. A retry goes to the back, behind requests that arrived
        // meanwhile.
        if (result != 0 && item.tries < item.maxTries) PostRequest(item);
    }
}

// ---- CShowActiveOrderInterface ------------------------------------------------------------

void CShowActiveOrderInterface::ShowActiveOrder(ActiveOrderWindow* window, bool state) {
    // lastState_ stays untouched here, so the mark is still sent once the window can take it.
    if (!window || !window->IsAlive() || !window->HasParent()) return;
    uint8_t s = state ? 1 : 0;
    if (s == lastState_) return;
    window->SendToParent(kMsgActiveOrderMark, s);
    lastState_ = s;
}

}  // namespace trading
