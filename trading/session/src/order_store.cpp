/*
 * Keeps the session's orders, cancels and deals as they are pushed. A handler decodes the packet
 * into a local record, changes the maps of OrderStores under the session data lock, and then
 * passes a pointer to a local record to the windows. Orders are filed under their local number,
 * which is how a cancel finds its order; deals are filed under deal and order number together. A
 * repeated order push is merged into the kept order, whereas a repeated deal or cancel returns 0
 * early, with no refresh and no notice.
 */
#include "trading/order_store.h"

#include "trading/fee_estimate.h"
#include "trading/notice_queue.h"
#include "trading/order_codes.h"
#include "trading/push_dispatch.h"
#include "trading/session_data.h"
#include "trading/trade_messages.h"

namespace trading {

OrderCancelInfo DecodeCancel(const CPairPacket& packet) {
    // An absent parameter leaves its field as OrderCancelInfo initialises it, because
    // GetParameterVal writes only on success.
    OrderCancelInfo c;
    packet.GetParameterVal("orderNo", c.orderNo);
    packet.GetParameterVal("localOrderNo", c.localOrderNo);
    // Application orders are filed under localOrderID, so a cancel that carries only that key
    // still reaches its order in MarkCancelled.
    if (c.localOrderNo.empty()) packet.GetParameterVal("localOrderID", c.localOrderNo);
    packet.GetParameterVal("instID", c.instID);
    packet.GetParameterVal("amount", c.amount);
    packet.GetParameterVal("remainAmount", c.remainAmount);
    packet.GetParameterVal("price", c.price);
    packet.GetParameterVal("buyOrSell", c.buyOrSell);
    packet.GetParameterVal("offSetFlag", c.offSetFlag);
    return c;
}

// The separator keeps pairs apart that plain joining would mix: "12" with "3" and "1" with "23"
// would both read "123".
std::string MatchKey(const std::string& matchNo, const std::string& orderNo) {
    // A control character that no deal or order number holds (and no GBK trail byte is).
    return matchNo + '\x1F' + orderNo;
}

bool IsStateOCP3(const std::string& state) {
    return state == "o" || state == "c" || state == "p" || state == "3";
}

// Toggles one bit for each true argument. Because this is XOR, a bit already set is cleared: flags
// 1 with b0 true gives 0. Starting from flags 0 it simply sets the bits.
int ChangeFlags(int flags, bool b0, bool b1, bool b2, bool b3, bool b4) {
    if (b0) flags ^= 0x1;
    if (b1) flags ^= 0x2;
    if (b2) flags ^= 0x4;
    if (b3) flags ^= 0x8;
    if (b4) flags ^= 0x10;
    return flags;
}

void OrderStores::ClearForNewDay() {
    // Emptying the deal and cancel maps also resets the duplicate check, so a number used again on
    // the next day is taken as new.
    spotMatches.clear();
    forwardMatches.clear();
    deferMatches.clear();
    deliveryMatches.clear();
    spotOrders.clear();
    forwardOrders.clear();
    deferOrders.clear();
    deliveryAppOrders.clear();
    middleAppOrders.clear();
    otherCancels.clear();
    spotForwardCancels.clear();
}

namespace {
// *found is written only on a hit, so the caller must start it at false. The return value alone
// cannot tell an unknown order from a finished one.
template <class Store>
bool FindOpen(const Store& store, const std::string& key, bool* found) {
    auto it = store.find(key);
    if (it == store.end()) return false;
    *found = true;
    return !IsOrderFinished(it->second.status, it->second.remainAmount);
}
}  // namespace

// The first store that holds the number decides, even when the order there is finished; an unknown
// number is not open. The argument has to be the local number, since the push handlers file orders
// under that. No lock is taken here, although the handlers change the same maps under the session
// data lock.
bool OrderStores::IsOrderOpen(const std::string& orderNo) const {
    bool found = false;
    bool open = FindOpen(spotOrders, orderNo, &found);
    if (!found) open = FindOpen(forwardOrders, orderNo, &found);
    if (!found) open = FindOpen(deferOrders, orderNo, &found);
    if (!found) open = FindOpen(deliveryAppOrders, orderNo, &found);
    if (!found) open = FindOpen(middleAppOrders, orderNo, &found);
    return found && open;
}

}  // namespace trading

// ---- push handlers of orders, cancels and deals --------------------------------------------
// Each updates its store under the session data lock, releases it, then calls the refresh,
// stop-loss and notice services and notifies the windows: no lock but the dispatch lock is held
// while a window handles a notice.

namespace trading {
namespace {

// Stores the pushed order under its key, or merges it into the kept one; the kept order.
template <class Order>
Order& StoreOrder(std::map<std::string, Order>& store, const std::string& key,
                  const Order& pushed) {
    // The first push is copied in whole and later ones go through MergeOrderUpdate. The returned
    // reference points into the map, so callers use or copy it before they release the lock.
    auto it = store.find(key);
    if (it == store.end()) return store.emplace(key, pushed).first->second;
    MergeOrderUpdate(it->second, pushed);
    return it->second;
}

}  // namespace

int CPushDispatch::HandleSpotOrder(CBroadcastPacket* packet, int kind) {
    SpotOrderInfo rec;
    DecodeRecord(rec, *packet);
    int side = 0;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        // The side comes from the kept order after the merge and is copied into an int, so nothing
        // refers to the map once the lock is gone.
        side =
            DirectionToInt(StoreOrder(t_.data->orders.spotOrders, rec.localOrderNo, rec).buyOrSell);
    }
    if (s_.refresh) s_.refresh->RequestAfterSpotOrder(side);
    // The pointer is to a local record that ends with this method, so a window that needs the data
    // later must copy it.
    t_.windows->PostToWndList(kind, kMsgSpotOrder, ui::PackPtr<ui::WPARAM>(&rec), 0, false);
    return 0;
}

int CPushDispatch::HandleForwardOrder(CBroadcastPacket* packet, int kind) {
    ForwardOrderInfo rec;
    DecodeRecord(rec, *packet);
    // Zeroed so that an order stored for the first time counts as unbooked in the check below.
    rec.fundsFrozen = 0;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        ForwardOrderInfo& kept = StoreOrder(t_.data->orders.forwardOrders, rec.localOrderNo, rec);
        // An order's frozen funds are booked once, when it reaches a booked state.
        if (!kept.fundsFrozen && IsStateOCP3(kept.status) && t_.estimates) {
            // The result doubles as the mark that booking is done: a zero result leaves the order
            // open to another try at its next push in such a state. The write goes into the map,
            // so it has to stay inside the lock.
            kept.fundsFrozen =
                t_.estimates->FreezeForOrder(rec.instID, rec.buyOrSell == "b" ? "4021" : "4022",
                                             rec.price, rec.amount, true, kept.localOrderNo);
        }
    }
    int mask = 1;
    t_.windows->PostToWndList(kind, kMsgForwardOrder, ui::PackPtr<ui::WPARAM>(&rec),
                              ui::PackPtr(&mask), false);
    return 0;
}

int CPushDispatch::HandleDeferOrder(CBroadcastPacket* packet, int kind) {
    DeferOrderInfo rec;
    DecodeRecord(rec, *packet);
    {
        CSessionData::Lock lock = t_.data->Acquire();
        StoreOrder(t_.data->orders.deferOrders, rec.localOrderNo, rec);
    }
    if (s_.refresh) s_.refresh->RequestAfterDeferOrder(OpenCloseFlagToCode(rec.offSetFlag));
    t_.windows->PostToWndList(kind, kMsgDeferOrder, ui::PackPtr<ui::WPARAM>(&rec), 0, false);
    return 0;
}

int CPushDispatch::HandleDeferDeliveryAppOrder(CBroadcastPacket* packet, int kind) {
    AppOrderInfo rec;
    DecodeRecord(rec, *packet);
    AppOrderInfo kept;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        // The windows get the merged order here, not the bare push. It is copied under the lock
        // because they read it after the release.
        kept = StoreOrder(t_.data->orders.deliveryAppOrders, rec.localOrderID, rec);
    }
    if (s_.refresh) s_.refresh->RequestAfterApplication();
    t_.windows->PostToWndList(kind, kMsgDeliveryAppOrder, ui::PackPtr<ui::WPARAM>(&kept), 0, false);
    return 0;
}

int CPushDispatch::HandleMiddleAppOrder(CBroadcastPacket* packet, int kind) {
    AppOrderInfo rec;
    DecodeRecord(rec, *packet);
    // Without a local number, unrelated applications would merge into one entry under the empty
    // key.
    if (rec.localOrderID.empty()) return -1;
    AppOrderInfo kept;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        kept = StoreOrder(t_.data->orders.middleAppOrders, rec.localOrderID, rec);
    }
    if (s_.refresh) s_.refresh->RequestAfterApplication();
    t_.windows->PostToWndList(kind, kMsgMiddleAppOrder, ui::PackPtr<ui::WPARAM>(&kept), 0, false);
    return 0;
}

namespace {

// Stores a cancel seen for the first time; false when it was seen before.
bool StoreCancel(std::map<std::string, OrderCancelInfo>& store, const OrderCancelInfo& c) {
    // emplace leaves an existing entry alone, so the first cancel is the one kept.
    return store.emplace(c.localOrderNo, c).second;
}

// Marks the cancelled order; a pointer to it, or null when the order is unknown.
template <class Order>
Order* MarkCancelled(std::map<std::string, Order>& store, const std::string& key) {
    // The pointer returned goes into the map and may be used only while the caller holds the lock.
    auto it = store.find(key);
    if (it == store.end()) return nullptr;
    // State "d" is not among the open states of IsOrderFinished, so the order counts as finished
    // even though its remainAmount is left as it was.
    it->second.status = "d";
    return &it->second;
}

}  // namespace

int CPushDispatch::HandleSpotCancel(CBroadcastPacket* packet, int kind) {
    const OrderCancelInfo c = DecodeCancel(*packet);
    bool found = false;
    int side = 0;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        // Spot and forward cancels share this map, so a local number already cancelled through
        // either handler stops here.
        if (!StoreCancel(t_.data->orders.spotForwardCancels, c)) return 0;
        if (SpotOrderInfo* o = MarkCancelled(t_.data->orders.spotOrders, c.localOrderNo)) {
            found = true;
            side = DirectionToInt(o->buyOrSell);
        }
    }
    // The side is known only from a stored order, so a cancel of an unknown one skips the refresh
    // but still reaches the windows.
    if (found && s_.refresh) s_.refresh->RequestAfterSpotCancel(side);
    t_.windows->PostToWndList(kind, kMsgSpotForwardCancel, ui::PackPtr<ui::WPARAM>(&c), 0, false);
    return 0;
}

int CPushDispatch::HandleForwardCancel(CBroadcastPacket* packet, int kind) {
    const OrderCancelInfo c = DecodeCancel(*packet);
    int mask = 0;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        if (!StoreCancel(t_.data->orders.spotForwardCancels, c)) return 0;
        if (MarkCancelled(t_.data->orders.forwardOrders, c.localOrderNo) && t_.estimates) {
            // Funds are released only for an order in the store, and the duplicate check above
            // keeps a repeated push from releasing them twice.
            const bool released =
                t_.estimates->ReleaseOnCancel(c.instID, c.remainAmount, c.localOrderNo);
            mask = ChangeFlags(mask, released, false, false, false, false);
        }
    }
    t_.windows->PostToWndList(kind, kMsgSpotForwardCancel, ui::PackPtr<ui::WPARAM>(&c),
                              ui::PackPtr(&mask), false);
    return 0;
}

int CPushDispatch::HandleDeferCancel(CBroadcastPacket* packet, int kind) {
    const OrderCancelInfo c = DecodeCancel(*packet);
    // The local number is the duplicate key: after one cancel with an empty number, later ones
    // would look like repeats.
    if (c.localOrderNo.empty()) return -1;
    bool found = false;
    int openClose = 0;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        // This map is shared with the delivery and middle application cancels, so a number seen by
        // one of the three handlers counts as a repeat in the others.
        if (!StoreCancel(t_.data->orders.otherCancels, c)) return 0;
        if (DeferOrderInfo* o = MarkCancelled(t_.data->orders.deferOrders, c.localOrderNo)) {
            found = true;
            openClose = OpenCloseFlagToCode(o->offSetFlag);
        }
    }
    if (found && s_.refresh) s_.refresh->RequestAfterDeferCancel(openClose);
    t_.windows->PostToWndList(kind, kMsgDeferCancel, ui::PackPtr<ui::WPARAM>(&c), 0, false);
    return 0;
}

int CPushDispatch::HandleDeferDeliveryAppCancel(CBroadcastPacket* packet, int kind) {
    const OrderCancelInfo c = DecodeCancel(*packet);
    if (c.localOrderNo.empty()) return -1;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        if (!StoreCancel(t_.data->orders.otherCancels, c)) return 0;
        // The result is not needed: refresh and notice follow even when the application is not in
        // the store.
        MarkCancelled(t_.data->orders.deliveryAppOrders, c.localOrderNo);
    }
    if (s_.refresh) s_.refresh->RequestAfterApplication();
    t_.windows->PostToWndList(kind, kMsgDeliveryAppCancel, ui::PackPtr<ui::WPARAM>(&c), 0, false);
    return 0;
}

int CPushDispatch::HandleMiddleAppCancel(CBroadcastPacket* packet, int kind) {
    const OrderCancelInfo c = DecodeCancel(*packet);
    if (c.localOrderNo.empty()) return -1;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        if (!StoreCancel(t_.data->orders.otherCancels, c)) return 0;
        MarkCancelled(t_.data->orders.middleAppOrders, c.localOrderNo);
    }
    if (s_.refresh) s_.refresh->RequestAfterApplication();
    t_.windows->PostToWndList(kind, kMsgMiddleAppCancel, ui::PackPtr<ui::WPARAM>(&c), 0, false);
    return 0;
}

namespace {

// Stores a deal seen for the first time; false when it was seen before.
template <class Match>
bool StoreMatch(std::map<std::string, Match>& store, const std::string& key, const Match& m) {
    return store.emplace(key, m).second;
}

}  // namespace

int CPushDispatch::onRecvRtnSpotMatch(CBroadcastPacket* packet) {
    SpotMatchInfo m;
    DecodeRecord(m, *packet);
    // Both numbers form the key of the duplicate check, so a deal lacking either is refused before
    // it can be filed.
    if (m.matchNo.empty() || m.orderNo.empty()) return -1;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        if (!StoreMatch(t_.data->orders.spotMatches, MatchKey(m.matchNo, m.orderNo), m)) return 0;
    }
    if (s_.refresh) s_.refresh->RequestAfterSpotMatch();
    t_.windows->PostToWndList(wndkind::kSpotMatch, kMsgSpotMatch, ui::PackPtr<ui::WPARAM>(&m), 0,
                              false);
    return 0;
}

int CPushDispatch::onRecvRtnForwardMatch(CBroadcastPacket* packet) {
    ForwardMatchInfo m;
    DecodeRecord(m, *packet);
    if (m.matchNo.empty() || m.orderNo.empty()) return -1;
    const bool buy = m.buyOrSell == "b";
    const std::string side = buy ? "4021" : "4022";
    {
        CSessionData::Lock lock = t_.data->Acquire();
        // This check has to come before the estimate and the position, or a deal pushed twice
        // would count its volume twice.
        if (!StoreMatch(t_.data->orders.forwardMatches, MatchKey(m.matchNo, m.orderNo), m)) {
            return 0;
        }
        if (t_.estimates) {
            double amount = 0.0;
            t_.estimates->BookMatch(m.instID, side, m.price, m.volume, amount, m.localOrderNo);
        }
        // operator[] creates an empty position at the instrument's first deal, and the next line
        // then names it.
        DeferPosiInfo& posi = t_.data->forwardPositions[m.instID];
        if (posi.prod_code.empty()) posi.prod_code = m.instID;
        PosiSide& half = buy ? posi.longSide : posi.shortSide;
        // A deal adds to its own side and nets nothing against the other. With prev_amt 10 and
        // day_open 2, a buy of 3 gives day_open 5 and amt 15 on the long side.
        half.day_open += m.volume;
        half.can_use += m.volume;
        half.fills.push_back({std::string(), 0.0, m.price, m.volume, m.volume});
        half.amt = half.prev_amt + half.day_open;
    }
    if (WantsMatchNotice(m.localOrderNo) && t_.tips) {
        NotifyMatch(*t_.tips, t_.windows->MainWnd(), m.instID, m.price, m.volume, side, m.orderNo);
    }
    // Gives 13 for a buy (bits 0, 2 and 3) and 5 for a sell (bits 0 and 2).
    int mask = ChangeFlags(0, true, false, true, buy, false);
    t_.windows->PostToWndList(wndkind::kForwardMatch, kMsgForwardMatch, ui::PackPtr<ui::WPARAM>(&m),
                              ui::PackPtr(&mask), false);
    return 0;
}

int CPushDispatch::onRecvRtnDeferMatch(CBroadcastPacket* packet) {
    DeferMatchInfo m;
    DecodeRecord(m, *packet);
    if (m.matchNo.empty() || m.orderNo.empty()) return -1;
    // Derived before the deal is stored, so that the filed copy, the notice and the windows carry
    // the same code.
    m.exchCode = DeferExchCode(m.offsetFlag, m.buyOrSell);
    {
        CSessionData::Lock lock = t_.data->Acquire();
        if (!StoreMatch(t_.data->orders.deferMatches, MatchKey(m.matchNo, m.orderNo), m)) return 0;
    }
    if (WantsMatchNotice(m.localOrderNo) && t_.tips) {
        NotifyMatch(*t_.tips, t_.windows->MainWnd(), m.instID, m.price, m.volume, m.exchCode,
                    m.orderNo);
    }
    // These two codes come from offset flag "0"; other deals skip the stop-loss service. The
    // second argument is true for a buy. A repeated deal has already returned above and does not
    // get here.
    if ((m.exchCode == "4041" || m.exchCode == "4042") && s_.stopPL) {
        s_.stopPL->HandleOpenPosiMatch(m, m.exchCode == "4041");
    }
    if (s_.refresh) s_.refresh->RequestAfterDeferMatch();
    t_.windows->PostToWndList(wndkind::kDeferMatch, kMsgDeferMatch, ui::PackPtr<ui::WPARAM>(&m), 0,
                              false);
    return 0;
}

int CPushDispatch::onRecvRtnDeferDeliveryAppMatch(CBroadcastPacket* packet) {
    DeliveryMatchInfo m;
    DecodeRecord(m, *packet);
    if (m.matchNo.empty() || m.orderNo.empty()) return -1;
    {
        CSessionData::Lock lock = t_.data->Acquire();
        if (!StoreMatch(t_.data->orders.deliveryMatches, MatchKey(m.matchNo, m.orderNo), m)) {
            return 0;
        }
    }
    if (WantsMatchNotice(m.LocalOrderNo) && t_.tips) {
        const bool buy = m.buyOrSell == "b";
        // Middle flag "0" selects 4045 or 4046, other values 4047 or 4048. The notice is given 0.0
        // as its price.
        const char* code = m.middleFlag == "0" ? (buy ? "4045" : "4046") : (buy ? "4047" : "4048");
        NotifyMatch(*t_.tips, t_.windows->MainWnd(), m.instID, 0.0, m.volume, code, m.orderNo);
    }
    if (s_.refresh) s_.refresh->RequestAfterApplication();
    t_.windows->PostToWndList(wndkind::kDeliveryMatch, kMsgDeliveryMatch,
                              ui::PackPtr<ui::WPARAM>(&m), 0, false);
    return 0;
}

}  // namespace trading
