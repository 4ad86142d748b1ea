/*
 * Routes server pushes to handlers by command name and delivers messages to registered windows.
 * OnPush copies the packet, looks its name up in a constant table and calls the matching member
 * function under pushLock_, so pushes are handled one at a time; the thin market handlers add a
 * window kind and pass the packet to a shared body. The registry guards its lists with a mutex of
 * its own, which it releases before messaging. The refresh class passes its requests to the delay
 * handler of the session that was current when it was constructed.
 */
#include "trading/push_dispatch.h"

#include <algorithm>

#include "trading/log_writer.h"
#include "trading/req_handler.h"
#include "trading/session_context.h"
#include "trading/session_data.h"
#include "trading/trade_messages.h"
#include "ui/message_queue.h"

namespace trading {

// ---- window registry -----------------------------------------------------------------------

void PostToWndList(const std::vector<ui::HWND>& handles, ui::UINT message, ui::WPARAM wParam,
                   ui::LPARAM lParam, bool post) {
    // Works on the caller's list alone, without the registry's lock, shutdown test or membership
    // test. Zero entries are skipped.
    for (size_t i = 0; i < handles.size(); ++i) {
        if (handles[i] == 0) continue;
        // A handle whose window is gone makes the call fail quietly.
        if (post) {
            ui::PostMessage(handles[i], message, wParam, lParam);
        } else {
            ui::SendMessage(handles[i], message, wParam, lParam);
        }
    }
}

void CWindowRegistry::RegisterWnd(int kind, ui::HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ui::HWND>& list = wndLists_[kind];
    // A window is listed once per kind, so registering twice does not deliver a message twice, and
    // one UnregisterWnd is enough to remove it. Windows are messaged in the order in which they
    // registered.
    if (std::find(list.begin(), list.end(), hwnd) == list.end()) list.push_back(hwnd);
}

void CWindowRegistry::UnregisterWnd(int kind, ui::HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<ui::HWND>& list = wndLists_[kind];
    auto it = std::find(list.begin(), list.end(), hwnd);
    // Removing a window that is not listed has no effect.
    if (it != list.end()) list.erase(it);
}

// Returns a copy, which stays valid while other threads change the list. Asking for an unknown
// kind creates an empty list for it, which is why this method is not const.
std::vector<ui::HWND> CWindowRegistry::Handles(int kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    return wndLists_[kind];
}

// Uses find where Handles uses the index operator, so a query adds no entry for an unknown kind.
bool CWindowRegistry::Holds(int kind, ui::HWND hwnd) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = wndLists_.find(kind);
    return it != wndLists_.end() &&
           std::find(it->second.begin(), it->second.end(), hwnd) != it->second.end();
}

// With post set, messages are queued and the call does not wait; otherwise each window handles the
// message before the next one gets it.
void CWindowRegistry::PostToWndList(int kind, ui::UINT message, ui::WPARAM wParam,
                                    ui::LPARAM lParam, bool post) {
    if (IsShuttingDown()) return;
    // The handles are copied under the lock and messaged outside it: a window that registers
    // while the sender waits for another window must not wait for the sender.
    const std::vector<ui::HWND> handles = Handles(kind);
    for (ui::HWND hwnd : handles) {
        // Tested again for each window, because a sent message can take long enough for shutdown
        // to begin in the meantime.
        if (IsShuttingDown()) return;
        if (hwnd == 0) continue;  // a null handle would post to the sending thread itself
        // With A, B and C copied, a handler in A that unregisters B causes B to be skipped and C
        // to be served. A window that registers during the loop is not in the copy and gets the
        // next message, not this one.
        if (!Holds(kind, hwnd)) continue;  // left the kind while an earlier window handled it
        if (post) {
            ui::PostMessage(hwnd, message, wParam, lParam);
        } else {
            ui::SendMessage(hwnd, message, wParam, lParam);
        }
    }
}

// One window is held per id and a later call replaces the earlier one. Storing 0 has the same
// effect for FindWnd as never having set the id.
void CWindowRegistry::SetSingleWnd(int id, ui::HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    singleWnds_[id] = hwnd;
}

ui::HWND CWindowRegistry::FindWnd(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = singleWnds_.find(id);
    return it == singleWnds_.end() ? 0 : it->second;
}

// ---- refresh requests ----------------------------------------------------------------------

DelayReqRefresh::DelayReqRefresh() : handler_(&CurrentSession().delayHandler()) {}

// These methods keep no state of their own. They use the handler found at construction, so an
// object must not be used after that session's delay handler is gone.
void DelayReqRefresh::RequestAll() { handler_->RequestAll(); }
void DelayReqRefresh::RequestFund() { handler_->RequestFund(); }
void DelayReqRefresh::RequestAfterApplication() { handler_->RequestAfterApplication(); }
void DelayReqRefresh::RequestAfterSpotOrder(int side) { handler_->RequestAfterSpotOrder(side); }
void DelayReqRefresh::RequestAfterSpotCancel(int side) { handler_->RequestAfterSpotCancel(side); }
void DelayReqRefresh::RequestAfterDeferOrder(int openClose) {
    handler_->RequestAfterDeferOrder(openClose);
}
void DelayReqRefresh::RequestAfterDeferCancel(int openClose) {
    handler_->RequestAfterDeferCancel(openClose);
}
void DelayReqRefresh::RequestAfterSpotMatch() { handler_->RequestAfterSpotMatch(); }
void DelayReqRefresh::RequestAfterDeferMatch() { handler_->RequestAfterDeferMatch(); }

// ---- push table ----------------------------------------------------------------------------

using D = CPushDispatch;
// Names are compared exactly, including case. Rows with IgnorePush list commands that are known
// but need no action; the result is the same as for a name that is not listed. The answer and the
// return push of a middle application share one handler, so both arrive under one window kind. The
// array size is declared separately, so a new row also needs a matching kPushTableRows.
const CPushDispatch::PushHandlerEntry CPushDispatch::kPushTable[kPushTableRows] = {
    {"onForceLogout", &D::onForceLogout},
    {"onNewBourseBulletin", &D::onNewBourseBulletin},
    {"onNewMemberBulletin", &D::onNewMemberBulletin},
    {"onSessionKey", &D::IgnorePush},
    {"onRiskNotify", &D::onRiskNotify},
    {"onSysInit", &D::onSysInit},
    {"onSysStatChange", &D::onSysStatChange},
    {"onBaseTableUpdate", &D::IgnorePush},
    {"onAcctCapitalAccess", &D::IgnorePush},
    {"onCustInfoChange", &D::IgnorePush},
    {"onCustRiskDegreeChange", &D::onCustRiskDegreeChange},
    {"onWindVane", &D::onWindVane},
    {"onRecvSpotQuotation", &D::onRecvSpotQuotation},
    {"onRecvForwardQuotation", &D::onRecvForwardQuotation},
    {"onRecvDeferQuotation", &D::onRecvDeferQuotation},
    {"onRecvDeferDeliveryQuotation", &D::onRecvDeferDeliveryQuotation},
    {"onRecvRtnSpotInstStateUpdate", &D::onRecvRtnSpotInstStateUpdate},
    {"onRecvRtnForwardInstStateUpdate", &D::onRecvRtnForwardInstStateUpdate},
    {"onRecvRtnDeferInstStateUpdate", &D::onRecvRtnDeferInstStateUpdate},
    {"onRecvRtnSpotMarketStateUpdate", &D::IgnorePush},
    {"onRecvRtnForwardMarketStateUpdate", &D::IgnorePush},
    {"onRecvRtnDeferMarketStateUpdate", &D::IgnorePush},
    {"ReqSpotOrder", &D::ReqSpotOrder},
    {"onRecvRtnSpotOrder", &D::onRecvRtnSpotOrder},
    {"onRecvRspSpotOrder", &D::onRecvRspSpotOrder},
    {"ReqDeferOrder", &D::ReqDeferOrder},
    {"onRecvRtnDeferOrder", &D::onRecvRtnDeferOrder},
    {"onRecvRspDeferOrder", &D::onRecvRspDeferOrder},
    {"ReqForwardOrder", &D::ReqForwardOrder},
    {"onRecvRspForwardOrder", &D::onRecvRspForwardOrder},
    {"onRecvRtnForwardOrder", &D::onRecvRtnForwardOrder},
    {"ReqDeferDeliveryAppOrder", &D::ReqDeferDeliveryAppOrder},
    {"onRecvRtnDeferDeliveryAppOrder", &D::onRecvRtnDeferDeliveryAppOrder},
    {"onRecvRspDeferDeliveryAppOrder", &D::onRecvRspDeferDeliveryAppOrder},
    {"ReqMiddleAppOrder", &D::ReqMiddleAppOrder},
    {"onRecvRtnMiddleAppOrder", &D::onRecvRtnMiddleAppOrder},
    {"onRecvRspMiddleAppOrder", &D::onRecvRtnMiddleAppOrder},
    {"onRecvRtnSpotOrderCancel", &D::onRecvRtnSpotOrderCancel},
    {"onRecvRspSpotOrderCancel", &D::onRecvRspSpotOrderCancel},
    {"onRecvRtnDeferOrderCancel", &D::onRecvRtnDeferOrderCancel},
    {"onRecvRspDeferOrderCancel", &D::onRecvRspDeferOrderCancel},
    {"onRecvRtnForwardOrderCancel", &D::onRecvRtnForwardOrderCancel},
    {"onRecvRspForwardOrderCancel", &D::onRecvRspForwardOrderCancel},
    {"onRecvRtnDeferDeliveryAppOrderCancel", &D::onRecvRtnDeferDeliveryAppOrderCancel},
    {"onRecvRspDeferDeliveryAppOrderCancel", &D::onRecvRspDeferDeliveryAppOrderCancel},
    {"onRecvRtnMiddleAppOrderCancel", &D::onRecvRtnMiddleAppOrderCancel},
    {"onRecvRspMiddleAppOrderCancel", &D::onRecvRspMiddleAppOrderCancel},
    {"onRecvRtnSpotMatch", &D::onRecvRtnSpotMatch},
    {"onRecvRtnForwardMatch", &D::onRecvRtnForwardMatch},
    {"onRecvRtnDeferMatch", &D::onRecvRtnDeferMatch},
    {"onRecvRtnDeferDeliveryAppMatch", &D::onRecvRtnDeferDeliveryAppMatch},
};

CPushDispatch::CPushDispatch(PushTargets targets, PushServices services)
    : t_(targets), s_(services) {}

// Returns -1 only for a packet of the wrong type. A stopped dispatcher, an unknown name and a
// handler's own result all give 0, so the return value does not tell whether anything was handled.
int CPushDispatch::OnPush(CPacket& packet) {
    if (stopped_.load()) return 0;
    // Held until the handler returns. The mutex is not recursive, so a handler must not lead back
    // into OnPush on the same thread, for example through a window message that is sent and waited
    // for.
    std::lock_guard<std::mutex> lock(pushLock_);
    auto* push = dynamic_cast<CBroadcastPacket*>(&packet);
    if (push == nullptr) {
        if (s_.log) s_.log->WriteTitled("广播报文", "不是广播报文，已丢弃");
        return -1;
    }
    // Handlers receive a pointer they may write through; the copy keeps such changes away from the
    // caller's packet.
    CBroadcastPacket copy(*push);
    // The setting is checked before printing, so the text is not built for each push when logging
    // is off.
    if (s_.settings && s_.settings->PushPrint() && s_.log) {
        // The printed form masks secret values (session ids and keys never reach the log).
        const std::string text = copy.Print("#", "=");
        if (!text.empty()) s_.log->WriteTitled("广播报文", text);
    }
    const std::string name = copy.GetCmdID();
    // The search goes on after a match, so two rows with the same name would both run, in table
    // order, on the same copy. A change made by the first handler would be visible to the second.
    for (const PushHandlerEntry& row : kPushTable) {
        if (name != row.name) continue;
        // A matching row without a handler ends the search.
        if (row.handler == nullptr) break;
        (this->*row.handler)(&copy);
    }
    return 0;
}

int CPushDispatch::IgnorePush(CBroadcastPacket*) { return 0; }

// Thin handlers: one body per market, the window kind by the push.
int D::ReqSpotOrder(CBroadcastPacket* p) { return HandleSpotOrder(p, wndkind::kReqSpotOrder); }
// Request, return and answer of an order differ only in the window kind they pass on. A change to
// how spot orders are processed therefore belongs in the shared body, while a change of receiving
// windows belongs here.
int D::onRecvRtnSpotOrder(CBroadcastPacket* p) {
    return HandleSpotOrder(p, wndkind::kRtnSpotOrder);
}
int D::onRecvRspSpotOrder(CBroadcastPacket* p) {
    return HandleSpotOrder(p, wndkind::kRspSpotOrder);
}
int D::ReqDeferOrder(CBroadcastPacket* p) { return HandleDeferOrder(p, wndkind::kReqDeferOrder); }
int D::onRecvRtnDeferOrder(CBroadcastPacket* p) {
    return HandleDeferOrder(p, wndkind::kRtnDeferOrder);
}
int D::onRecvRspDeferOrder(CBroadcastPacket* p) {
    return HandleDeferOrder(p, wndkind::kRspDeferOrder);
}
int D::ReqForwardOrder(CBroadcastPacket* p) {
    return HandleForwardOrder(p, wndkind::kReqForwardOrder);
}
int D::onRecvRspForwardOrder(CBroadcastPacket* p) {
    return HandleForwardOrder(p, wndkind::kRspForwardOrder);
}
int D::onRecvRtnForwardOrder(CBroadcastPacket* p) {
    return HandleForwardOrder(p, wndkind::kRtnForwardOrder);
}
int D::ReqDeferDeliveryAppOrder(CBroadcastPacket* p) {
    return HandleDeferDeliveryAppOrder(p, wndkind::kReqDeliveryAppOrder);
}
int D::onRecvRtnDeferDeliveryAppOrder(CBroadcastPacket* p) {
    return HandleDeferDeliveryAppOrder(p, wndkind::kRtnDeliveryAppOrder);
}
int D::onRecvRspDeferDeliveryAppOrder(CBroadcastPacket* p) {
    return HandleDeferDeliveryAppOrder(p, wndkind::kRspDeliveryAppOrder);
}
int D::ReqMiddleAppOrder(CBroadcastPacket* p) {
    return HandleMiddleAppOrder(p, wndkind::kReqMiddleAppOrder);
}
// Serves two table rows, the return push and the answer, which is why its kind is the general
// kMiddleAppOrder. Splitting them would need a second handler and a change in the table.
int D::onRecvRtnMiddleAppOrder(CBroadcastPacket* p) {
    return HandleMiddleAppOrder(p, wndkind::kMiddleAppOrder);
}
// Cancels follow the same pattern as orders, with a body of their own per market and separate
// kinds for return and answer.
int D::onRecvRtnSpotOrderCancel(CBroadcastPacket* p) {
    return HandleSpotCancel(p, wndkind::kRtnSpotCancel);
}
int D::onRecvRspSpotOrderCancel(CBroadcastPacket* p) {
    return HandleSpotCancel(p, wndkind::kRspSpotCancel);
}
int D::onRecvRtnDeferOrderCancel(CBroadcastPacket* p) {
    return HandleDeferCancel(p, wndkind::kRtnDeferCancel);
}
int D::onRecvRspDeferOrderCancel(CBroadcastPacket* p) {
    return HandleDeferCancel(p, wndkind::kRspDeferCancel);
}
int D::onRecvRtnForwardOrderCancel(CBroadcastPacket* p) {
    return HandleForwardCancel(p, wndkind::kRtnForwardCancel);
}
int D::onRecvRspForwardOrderCancel(CBroadcastPacket* p) {
    return HandleForwardCancel(p, wndkind::kRspForwardCancel);
}
int D::onRecvRtnDeferDeliveryAppOrderCancel(CBroadcastPacket* p) {
    return HandleDeferDeliveryAppCancel(p, wndkind::kRtnDeliveryAppCancel);
}
int D::onRecvRspDeferDeliveryAppOrderCancel(CBroadcastPacket* p) {
    return HandleDeferDeliveryAppCancel(p, wndkind::kRspDeliveryAppCancel);
}
int D::onRecvRtnMiddleAppOrderCancel(CBroadcastPacket* p) {
    return HandleMiddleAppCancel(p, wndkind::kRtnMiddleAppCancel);
}
int D::onRecvRspMiddleAppOrderCancel(CBroadcastPacket* p) {
    return HandleMiddleAppCancel(p, wndkind::kRspMiddleAppCancel);
}
int D::onRecvSpotQuotation(CBroadcastPacket* p) {
    return HandleQuotation(p, wndkind::kSpotQuotation, false);
}
int D::onRecvForwardQuotation(CBroadcastPacket* p) {
    return HandleQuotation(p, wndkind::kForwardQuotation, false);
}
// Deferred quotations are the only ones of the three that pass true; spot and forward pass false
// to the same body.
int D::onRecvDeferQuotation(CBroadcastPacket* p) {
    return HandleQuotation(p, wndkind::kDeferQuotation, true);
}
// The instrument state pushes of the three markets share one body and differ only in the window
// kind.
int D::onRecvRtnSpotInstStateUpdate(CBroadcastPacket* p) {
    return HandleInstState(p, wndkind::kSpotInstState);
}
int D::onRecvRtnForwardInstStateUpdate(CBroadcastPacket* p) {
    return HandleInstState(p, wndkind::kForwardInstState);
}
int D::onRecvRtnDeferInstStateUpdate(CBroadcastPacket* p) {
    return HandleInstState(p, wndkind::kDeferInstState);
}

// Tells whether a match deserves a notice: the user's option must be on and the order number must
// be among the listed orders. Missing settings count as switched off.
bool CPushDispatch::WantsMatchNotice(const std::string& localOrderNo) const {
    if (!s_.settings || !s_.settings->NoticeOn(NoticeOption::OrderMatch)) return false;
    // Taken only after the option check, so that session data is not locked when notices are off.
    // The lock is held until return because listed is a reference into the shared data, not a
    // copy.
    CSessionData::Lock lock = t_.data->Acquire();
    const auto& listed = t_.data->listedOrders;
    return std::find(listed.begin(), listed.end(), localOrderNo) != listed.end();
}

}  // namespace trading
