// Commands and mouse, wheel and key input of the right-bottom panels: each goes to the form or
// table of the current panel; the broker tables switch between names and codes.
#include "regions/right_panels.h"
#include "right_bottom_rules.h"

#include "chart/chart_view.h"
#include "figures/stock_form.h"
#include "figures/stock_title.h"
#include "figures/tick_list.h"
#include "regions/stock_trend.h"

// ---- broker names ----

int CCutRBottom::OnCommand(unsigned command, void*) {
    // Both name commands share this branch and differ only in the language. With a seat table
    // showing, the panel switches to names; otherwise the name tables already made change language
    // in place.
    if (command == kCmdBrokerNamesChinese || command == kCmdBrokerNamesEnglish) {
        const BrokerNameLanguage language = command == kCmdBrokerNamesChinese
                                                ? BrokerNameLanguage::Chinese
                                                : BrokerNameLanguage::English;
        if (current_ == kPanelBuyBrokerCodes || current_ == kPanelSellBrokerCodes) {
            // The seat table gives way to the name table of its side, which takes its queue.
            const int seats = current_;
            // Adding 2 keeps the side: 40014 (buy codes) leads to 40016 (buy names), 40015 to
            // 40017. HongKongTable makes the name table on first use and can return null, in which
            // case the copy is skipped but the panel still switches.
            auto* names = dynamic_cast<BrokerTableAccess*>(HongKongTable(seats + 2));
            if (names) {
                names->SetNameLanguage(language);
                names->CopyBrokerData(BrokerTable(seats));
            }
            SelectPanel(seats + 2);
            return 1;
        }
        // BrokerTable only looks a table up, so a name table that was not made yet is passed over
        // rather than created here. The command counts as handled even when neither exists.
        for (int id : {int(kPanelBuyBrokerNames), int(kPanelSellBrokerNames)}) {
            CQXDrawObj* table = BrokerTable(id);
            if (auto* names = dynamic_cast<BrokerTableAccess*>(table)) {
                names->SetNameLanguage(language);
                names->CopyBrokerData(table);
            }
        }
        return 1;
    }
    if (command == kCmdBrokerCodes) {
        // Switching back to codes applies only while a name table is current. On other panels the
        // 0 tells the caller that the command was not taken.
        if (current_ != kPanelBuyBrokerNames && current_ != kPanelSellBrokerNames) return 0;
        const int names = current_;
        if (auto* seats = dynamic_cast<BrokerTableAccess*>(HongKongTable(names - 2)))
            seats->CopyBrokerData(BrokerTable(names));
        SelectPanel(names - 2);
        return 1;
    }
    return 0;
}

// ---- input ----

int CCutRBottom::OnLButtonDown(unsigned flags, int x, int y, CQXView* view) {
    // The title is asked first, and a nonzero answer ends the search. It receives the current
    // panel id in the place of the mouse flags.
    if (title_ && title_->IsVisible())
        if (int r = title_->OnLButtonDown(unsigned(current_), x, y, view)) return r;
    CQXBase* form = mainForm_;
    unsigned formFlags = flags;
    // For this range of Hong Kong panels the table replaces the quote form as target and gets the
    // panel id as its flags. Its slot may still be null, so the test below covers both cases.
    if (current_ >= kPanelHongKongQuote && current_ <= kPanelHongKongStatic) {
        form = hongKongTables_[current_ - kPanelFirstHongKong];
        formFlags = unsigned(current_);
    }
    if (form && form->IsVisible())
        if (int r = form->OnLButtonDown(formFlags, x, y, view)) return r;
    if (tickPanel_ && tickPanel_->IsVisible()) return tickPanel_->OnLButtonDown(flags, x, y, view);
    return 0;
}

int CCutRBottom::OnLButtonUp(unsigned, int x, int y, CQXView* view) {
    // The lookup gives null for ids outside the four broker panels, so a button release elsewhere
    // returns 0.
    CQXDrawObj* table = BrokerTable(current_);
    return table ? table->OnLButtonUp(unsigned(current_), x, y, view) : 0;
}

int CCutRBottom::OnMouseMove(unsigned flags, int x, int y, CQXView* view) {
    if (mainForm_ && mainForm_->IsVisible())
        if (int r = mainForm_->OnMouseMove(flags, x, y, view)) return r;
    return tickPanel_ && tickPanel_->IsVisible() ? tickPanel_->OnMouseMove(flags, x, y, view) : 0;
}

int CCutRBottom::OnRButtonUp(unsigned flags, int x, int y, CQXView* view) {
    return mainForm_ && mainForm_->IsVisible() ? mainForm_->OnRButtonUp(flags, x, y, view) : 0;
}

int CCutRBottom::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    // While the view has a blocking object, a double click neither reaches a panel nor changes the
    // layout.
    if (v && v->GetBlockingObject()) return 0;
    const ui::Point point(x, y);
    auto inside = [&](CQXBase* o) { return o && o->IsVisible() && o->GetRect().PtInRect(point); };
    if (inside(mainForm_)) {
        // The form's own result is dropped. A hit on a stock form ends here, while other kinds of
        // form fall through to the expand toggle below.
        mainForm_->OnLButtonDblClk(flags, x, y, v);
        if (dynamic_cast<CDrawRStockForm*>(mainForm_)) return 1;
    }
    if ((current_ == kPanelTicks || current_ == kPanelTicksBelowTitle ||
         current_ == kPanelFuturesTicks) && inside(tickPanel_))
        tickPanel_->OnLButtonDblClk(flags, x, y, v);
    if (CQXDrawObj* broker = BrokerTable(current_))
        return broker->OnLButtonDblClk(unsigned(current_), x, y, v);
    const bool toggles = (current_ >= kPanelTicks && current_ <= kPanelIndexTrend &&
                          !(current_ == kPanelSmallTrend && IsHistoryPage(v))) ||
                         (current_ >= 40030 && current_ <= 40035);
    if (!toggles) return 0;
    // When the view shows all panels, the expanded state is not toggled, though the layout still
    // runs. Ids without a bit, such as 40033, give 0, and the exclusive or then leaves expanded_
    // as it was.
    if (!(v && v->TestOption(kViewOptionAllPanels))) expanded_ ^= ExpandedBit(current_);
    RecalcLayout(rect_, v, 0);
    return 1;
}

int CCutRBottom::OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) {
    CQXBase* object = nullptr;
    switch (current_) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: object = tickPanel_; break;
    case kPanelPriceLadder: object = priceLadder_; break;
    case kPanelSmallTrend: object = smallTrend_; break;
    case kPanelIndexTrend: object = indexTrend_; break;
    default: break;
    }
    // Only the current panel gets keys. A panel that was not made, or is no CQXDrawObj, fails the
    // cast and the key is reported as not handled.
    if (auto* drawn = dynamic_cast<CQXDrawObj*>(object)) return drawn->OnViewKeyDown(key, b, c, view);
    return 0;
}

int CCutRBottom::OnMouseWheel(unsigned flags, short delta, ui::Point point) {
    CQXBase* object = nullptr;
    switch (current_) {
    case kPanelTicks:
    case kPanelTicksBelowTitle:
    case kPanelFuturesTicks: object = tickPanel_; break;
    case kPanelPriceLadder: object = priceLadder_; break;
    case kPanelCostDistribution: object = userDefine_; break;
    case kPanelHongKongValue:
    case kPanelHongKongValue2: object = hongKongTables_[current_ - kPanelFirstHongKong]; break;
    case kPanelFuturesValue: object = futuresValue_; break;
    default: break;
    }
    return object ? object->OnMouseWheel(flags, delta, point) : 0;
}
