/*
 * Handles broadcast packets from the server: each is decoded into a record, the shared state it
 * concerns is updated, and the windows registered for its kind are told. Shared lists change under
 * the session data lock, which is released before a window is told, so a window may take it
 * itself. Many messages carry a pointer to a record on the handler's stack; it is valid until the
 * handler returns, and a window that needs the data longer must copy it. Others carry an index
 * into a shared list.
 */
#include "trading/notices.h"

#include "trading/cust_data_store.h"
#include "trading/log_writer.h"
#include "trading/push_dispatch.h"
#include "trading/risk_tips.h"
#include "trading/session_data.h"
#include "trading/trade_messages.h"
#include "ui/message_queue.h"

namespace trading {
namespace {

// Decodes the record and sends it to the kind.
template <class Rec>
int DecodeAndSend(CBroadcastPacket* packet, CWindowRegistry& windows, int kind, ui::UINT message) {
    Rec rec;
    DecodeRecord(rec, *packet);
    windows.PostToWndList(kind, message, ui::PackPtr<ui::WPARAM>(&rec), 0, false);
    return 0;
}

}  // namespace

// Uses SendMessage, which waits for the main window, so the record is still there while the window
// reads it. During shutdown, or without a main window, the packet is just logged.
int CPushDispatch::onForceLogout(CBroadcastPacket* packet) {
    ForceLogoutInfo rec;
    DecodeRecord(rec, *packet);
    if (s_.log) {
        // The session id is a secret: the log shows that one came, not its value.
        const std::string id = rec.session_id.empty() ? std::string() : std::string(kMaskedValue);
        s_.log->Write("接收强退广播：" + id + " " + rec.hint_msg);
        s_.log->Write("接收到签退广播，执行签退");
    }
    const ui::HWND main = t_.windows->MainWnd();
    if (main != 0 && !t_.windows->IsShuttingDown()) {
        ui::SendMessage(main, kMsgForceLogout, ui::PackPtr<ui::WPARAM>(&rec), 0);
    }
    return 0;
}

int CPushDispatch::onNewBourseBulletin(CBroadcastPacket* packet) {
    return DecodeAndSend<BourseBulletinInfo>(packet, *t_.windows, wndkind::kBourseBulletin,
                                             kMsgBourseBulletin);
}

int CPushDispatch::onNewMemberBulletin(CBroadcastPacket* packet) {
    return DecodeAndSend<MemberBulletinInfo>(packet, *t_.windows, wndkind::kMemberBulletin,
                                             kMsgMemberBulletin);
}

int CPushDispatch::onRiskNotify(CBroadcastPacket* packet) {
    const RiskNotifyInfo rec = DecodeRiskNotify(*packet);
    t_.windows->PostToWndList(wndkind::kRiskNotify, kMsgRiskNotify, ui::PackPtr<ui::WPARAM>(&rec),
                              0, false);
    return 0;
}

// Starts a new trading day. Orders and triggers of the old day are cleared before the refresh is
// requested; in the other order, fresh data could be wiped. The windows are told last and find the
// old orders gone.
int CPushDispatch::onSysInit(CBroadcastPacket* packet) {
    SysInitInfo rec;
    DecodeRecord(rec, *packet);
    if (s_.settings) s_.settings->SetLastExchDate(rec.old_exch_date);
    {
        CSessionData::Lock lock = t_.data->Acquire();
        t_.data->orders.ClearForNewDay();
    }
    if (s_.triggers) s_.triggers->Clear();
    if (s_.refresh) s_.refresh->RequestAll();
    t_.windows->PostToWndList(wndkind::kSysInit, kMsgSysInit, 0, 0, true);
    return 0;
}

int CPushDispatch::onSysStatChange(CBroadcastPacket* packet) {
    SysStateInfo rec;
    DecodeRecord(rec, *packet);
    // The settings change before the windows are told, so a window that reads them on this message
    // sees the new state and dates.
    if (s_.settings) {
        s_.settings->SetMarketState(rec.m_sys_stat);
        s_.settings->SetExchDate(rec.exch_date);
        s_.settings->SetSysDate(rec.sys_date);
    }
    t_.windows->PostToWndList(wndkind::kSysState, kMsgSysState, ui::PackPtr<ui::WPARAM>(&rec), 0,
                              false);
    return 0;
}

int CPushDispatch::onCustRiskDegreeChange(CBroadcastPacket* packet) {
    return DecodeAndSend<RiskDegreeInfo>(packet, *t_.windows, wndkind::kRiskDegree, kMsgRiskDegree);
}

int CPushDispatch::onWindVane(CBroadcastPacket* packet) {
    WindVaneData rec;
    DecodeRecord(rec, *packet);
    // Stored first, for the same reason: the message must not run ahead of the store.
    if (t_.vanes) t_.vanes->Update(rec);
    t_.windows->PostToWndList(wndkind::kWindVane, kMsgWindVane, ui::PackPtr<ui::WPARAM>(&rec), 0,
                              false);
    return 0;
}

// Keeps one record per contract. A known contract is replaced as a whole, a new one is appended,
// and the windows get its position: with three other contracts stored, a new one is sent as 3.
int CPushDispatch::onRecvDeferDeliveryQuotation(CBroadcastPacket* packet) {
    DeliveryQuoteInfo rec;
    DecodeRecord(rec, *packet);
    size_t index = 0;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        std::vector<DeliveryQuoteInfo>& list = t_.data->deliveryQuotes;
        // The list size stands for "not found" and is also the position a new record will get, so
        // index is right in both cases.
        index = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].instID == rec.instID) {
                index = i;
                break;
            }
        }
        if (index == list.size()) {
            list.push_back(rec);
        } else {
            list[index] = rec;
        }
    }
    // An index stays usable when a later append moves the vector's storage; a pointer to the
    // element would not.
    t_.windows->PostToWndList(wndkind::kDeliveryQuotation, kMsgDeliveryQuotation, index, 0, false);
    return 0;
}

// Works like the delivery quotations, but for a known contract it changes the trade state alone
// and keeps the other stored fields. It returns 1 where the other handlers return 0 on success.
int CPushDispatch::HandleInstState(CBroadcastPacket* packet, int kind) {
    InstStateInfo rec;
    DecodeRecord(rec, *packet);
    size_t index = 0;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        std::vector<InstStateInfo>& list = t_.data->instStates;
        index = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].instID == rec.instID) {
                index = i;
                break;
            }
        }
        if (index == list.size()) {
            list.push_back(rec);
        } else {
            list[index].tradeState = rec.tradeState;
        }
    }
    t_.windows->PostToWndList(kind, kMsgInstState, index, 0, false);
    return 1;
}

// Decoding works on the shared quotation store, so it runs under the lock, and the copy is taken
// before the lock goes because stored points into that store. If decoding yields nothing, the
// result is -1 and nobody is told.
int CPushDispatch::HandleQuotation(CBroadcastPacket* packet, int kind, bool deferred) {
    QuotationInfo copy;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        const QuotationInfo* stored = DecodeQuotation(*packet, t_.data->quotations);
        if (stored == nullptr) return -1;
        copy = *stored;
    }
    // Windows get a copy: they may read the store (and the I/O thread may change it) meanwhile.
    if (deferred) {
        // Customer data and price triggers follow deferred contracts alone; other quotations go
        // straight to the windows. Both run before the windows are told and outside the lock.
        if (t_.custData) t_.custData->OnDeferQuotation(copy);
        if (s_.triggers) s_.triggers->OnQuotation(copy.instID, copy.last);
    }
    t_.windows->PostToWndList(kind, kMsgQuotation, ui::PackPtr<ui::WPARAM>(&copy), 0, false);
    return 0;
}

}  // namespace trading
