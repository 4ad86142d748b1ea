/*
 * Shows the deals of the session as a list with the latest on top. Spot, forward, deferred and
 * delivery matches have their own record types; the ViewOf overloads bring them to one MatchView,
 * and OnMatchNotice turns that into a row. Rows come from two sources, RefillRows reading the
 * session data and OnPageMessage taking single notices, so the same deal can arrive twice and is
 * recognised by its key in keys_.
 */
#include "trading/orders/match_flow_page.h"

#include <cstdio>

#include "trading/code_lookup.h"
#include "trading/order_codes.h"
#include "trading/orders/trade_codes.h"
#include "trading/push_dispatch.h"
#include "trading/session_data.h"
#include "trading/shell/shell_session.h"
#include "trading/trade_messages.h"

namespace trading::orders {

namespace {

constexpr ui::UINT kMsgMatchColumnsSaved = 1132;

// The kinds name the same four sorts of match, plus the system initialisation, that HandlesMessage
// accepts. A new sort of match needs an entry here, a place in HandlesMessage and its own case in
// OnPageMessage, whose default empties the list.
PageLayout MatchFlowDesc() {
    PageLayout s;
    s.columnSet = "MatchFlow";
    s.optionsPage = "成交流水";
    s.columns = {{"matchNo", "成交编号", 90, 0}, {"orderNo", "报单号", 80, 0},
                 {"instID", "合约代码", 70, 0},  {"exchType", "交易类型", 70, 0},
                 {"price", "成交价格", 70, 1},   {"volume", "成交数量", 60, 1},
                 {"matchTime", "成交时间", 70, 0}};
    s.kinds = {wndkind::kSpotMatch, wndkind::kForwardMatch, wndkind::kDeferMatch,
               wndkind::kDeliveryMatch, wndkind::kSysInit};
    s.reloadMessage = kMsgMatchColumnsSaved;
    return s;
}

}  // namespace

MatchView ViewOf(const SpotMatchInfo& m) {
    return {m.matchNo, m.orderNo, m.instID, SpotExchCode(m.buyOrSell), m.price, m.volume, m.matchTime};
}
MatchView ViewOf(const ForwardMatchInfo& m) {
    return {m.matchNo, m.orderNo, m.instID, ForwardExchCode(m.buyOrSell), m.price, m.volume,
            m.matchTime};
}
// Deferred deals need the offset flag as well as the side, since opening and closing have
// different exchange codes.
MatchView ViewOf(const DeferMatchInfo& m) {
    return {m.matchNo, m.orderNo, m.instID, DeferExchCode(m.offsetFlag, m.buyOrSell), m.price,
            m.volume, m.matchTime};
}
MatchView ViewOf(const DeliveryMatchInfo& m) {
    // The price is fixed at 0.0 for deliveries, so the list shows 0.00 for them.
    return {m.matchNo, m.orderNo, m.instID, DeliveryAppExchCode(m.middleFlag, m.buyOrSell), 0.0,
            m.volume, m.matchTime};
}

CTradeForm_R0_Tab4Dlg::CTradeForm_R0_Tab4Dlg() : COrderListPage(MatchFlowDesc()) {}

void CTradeForm_R0_Tab4Dlg::OnMatchNotice(const MatchView& m) {
    // Rows are told apart by the deal and the order number; the columns may be hidden, so the
    // pair is kept in the row's text columns only when shown and in the row data always.
    const std::string key = MatchKey(m.matchNo, m.orderNo);
    // A repeated deal is dropped here and the existing row left as it is. The count comes before
    // the index operator because that operator would add an empty entry for an unknown id.
    for (int i = 0; i < grid.GetItemCount(); ++i)
        if (keys_.count(grid.GetItemData(i)) && keys_[grid.GetItemData(i)] == key) return;
    const int row = grid.InsertItem(0, "");
    // A running number, not the row index: each insertion at 0 shifts the older rows down, while
    // the id stays with its row. It is not reset on a refill, so an id is not used twice.
    const std::uintptr_t id = nextId_++;
    grid.SetItemData(row, id);
    keys_[id] = key;
    char price[32];
    std::snprintf(price, sizeof price, "%.2f", m.price);
    grid.SetItemTextById(row, "matchNo", m.matchNo);
    grid.SetItemTextById(row, "orderNo", m.orderNo);
    grid.SetItemTextById(row, "instID", m.instID);
    grid.SetItemTextById(row, "exchType", GetExchCodeName(shell::SessionManager().Refs(), m.exchCode));
    grid.SetItemTextById(row, "price", price);
    grid.SetItemTextById(row, "volume", std::to_string(m.volume));
    grid.SetItemTextById(row, "matchTime", m.matchTime);
}

// Copies the matches inside Read and fills the grid only after it has returned. Since every row
// goes in at the top, the result runs backwards: delivery deals come first and spot deals last.
void CTradeForm_R0_Tab4Dlg::RefillRows() {
    grid.DeleteAllItems();
    keys_.clear();
    std::vector<MatchView> matches;
    shell::SessionManager().Data().Read([&](const CSessionData& d) {
        for (const auto& [k, m] : d.orders.spotMatches) matches.push_back(ViewOf(m));
        for (const auto& [k, m] : d.orders.forwardMatches) matches.push_back(ViewOf(m));
        for (const auto& [k, m] : d.orders.deferMatches) matches.push_back(ViewOf(m));
        for (const auto& [k, m] : d.orders.deliveryMatches) matches.push_back(ViewOf(m));
        return 0;
    });
    for (const MatchView& m : matches) OnMatchNotice(m);
}

bool CTradeForm_R0_Tab4Dlg::HandlesMessage(ui::UINT m) const {
    // The range test relies on the four match messages having consecutive numbers; one moved
    // outside the range would no longer reach the page.
    return (m >= kMsgSpotMatch && m <= kMsgDeliveryMatch) || m == kMsgSysInit;
}

void CTradeForm_R0_Tab4Dlg::OnPageMessage(ui::UINT m, ui::WPARAM w, ui::LPARAM) {
    switch (m) {
        case kMsgSpotMatch:
            // The message number alone decides which type w is unpacked as, so sender and case
            // must agree on it.
            OnMatchNotice(ViewOf(*ui::UnpackPtr<SpotMatchInfo>(w)));
            break;
        case kMsgForwardMatch:
            OnMatchNotice(ViewOf(*ui::UnpackPtr<ForwardMatchInfo>(w)));
            break;
        case kMsgDeferMatch:
            OnMatchNotice(ViewOf(*ui::UnpackPtr<DeferMatchInfo>(w)));
            break;
        case kMsgDeliveryMatch:
            OnMatchNotice(ViewOf(*ui::UnpackPtr<DeliveryMatchInfo>(w)));
            break;
        default:
            // System initialisation lands here. Rows and keys are dropped together, because a key
            // is only found through the id stored in a row.
            grid.DeleteAllItems();
            keys_.clear();
            break;
    }
}

}  // namespace trading::orders
