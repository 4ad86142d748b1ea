#include "trading/req_handler.h"

#include <cstdlib>

#include "base/clock.h"

namespace trading {

// ---- CReqHandlerBase ----------------------------------------------------------------------

CReqHandlerBase::~CReqHandlerBase() { EndThread(); }

void CReqHandlerBase::PostRequest(const ReqHandlerItem& item) {
    cond_.Lock();
    for (ReqHandlerItem& queued : queue_) {
        if (queued.kind == item.kind && Merge(queued, item)) {
            cond_.Unlock();
            return;
        }
    }
    queue_.push_back(item);
    cond_.Signal();
    cond_.Unlock();
}

bool CReqHandlerBase::Merge(ReqHandlerItem&, const ReqHandlerItem&) { return true; }

void CReqHandlerBase::HandleBatch(std::deque<ReqHandlerItem>&) {}

size_t CReqHandlerBase::QueueSize() {
    cond_.Lock();
    size_t n = queue_.size();
    cond_.Unlock();
    return n;
}

int CReqHandlerBase::Stop() {
    CThreadInferface::Stop();
    stopWake_.Set();
    cond_.Lock();
    cond_.Signal();
    cond_.Unlock();
    return 0;
}

void CReqHandlerBase::Run() {
    stopWake_.Reset();
    while (!IsStopRequested()) {
        cond_.Lock();
        while (queue_.empty()) {
            if (IsStopRequested()) {
                queue_.clear();
                cond_.Unlock();
                return;
            }
            cond_.Wait();
        }
        if (IsStopRequested()) {
            queue_.clear();
            cond_.Unlock();
            return;
        }
        cond_.Unlock();
        // Requests that come meanwhile join this batch. A stop cuts the wait short.
        stopWake_.Wait(delayMs_.load());
        if (IsStopRequested()) continue;
        std::deque<ReqHandlerItem> batch;
        cond_.Lock();
        batch.swap(queue_);
        cond_.Unlock();
        HandleBatch(batch);
    }
    cond_.Lock();
    queue_.clear();
    cond_.Unlock();
}

// ---- CDelayReqHandler ---------------------------------------------------------------------

CDelayReqHandler& CDelayReqHandler::Instance() {
    static CDelayReqHandler handler;
    return handler;
}

CDelayReqHandler::~CDelayReqHandler() { EndThread(); }

void CDelayReqHandler::SetQueryFunction(QueryFunction query) {
    std::lock_guard<std::mutex> lock(queryMutex_);
    query_ = std::move(query);
}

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
    cond_.Lock();
    queue_.push_back(item);
    cond_.Signal();
    cond_.Unlock();
}

int CRealTimeReqBase::Stop() {
    CThreadInferface::Stop();
    cond_.Lock();
    cond_.Signal();
    cond_.Unlock();
    return 0;
}

void CRealTimeReqBase::Run() {
    while (!IsStopRequested()) {
        cond_.Lock();
        while (queue_.empty()) {
            if (IsStopRequested()) {
                queue_.clear();
                cond_.Unlock();
                return;
            }
            cond_.Wait();
        }
        if (IsStopRequested()) {
            queue_.clear();
            cond_.Unlock();
            return;
        }
        ReqHandlerItem item = queue_.front();
        queue_.pop_front();
        cond_.Unlock();
        int result = HandleOne(item);
        ++item.tries;
        if (result != 0 && item.tries < item.maxTries) {
            cond_.Lock();
            queue_.push_back(item);
            cond_.Signal();
            cond_.Unlock();
        }
    }
}

CRealTimeReqHandler& CRealTimeReqHandler::Instance() {
    static CRealTimeReqHandler handler;
    return handler;
}

// ---- CShowActiveOrderInterface ------------------------------------------------------------

void CShowActiveOrderInterface::ShowActiveOrder(ActiveOrderWindow* window, bool state) {
    if (!window || !window->IsAlive() || !window->HasParent()) return;
    uint8_t s = state ? 1 : 0;
    if (s == lastState_) return;
    window->SendToParent(kMsgActiveOrderMark, s);
    lastState_ = s;
}

}  // namespace trading
