// The intraday trend region's keys, commands and lower-pane rules: the cursor keys, paging
// through instruments, the tick chart, the number of trading days shown and the 10 % scale.
#include "regions/stock_trend.h"
#include "compact_view.h"
#include "regions/view_messages.h"

#include <algorithm>

#include "base/live_objects.h"
#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "figures/draw_tip.h"
#include "figures/intraday_figures.h"
#include "figures/intraday_indicators.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_queue.h"
#include "ui/resources.h"

namespace {

// The top hex digit of a market number is its class, so the mask drops the rest: 0x8100 gives
// 0x8000 and counts as forex, 0x4100 gives 0x4000 and does not.
bool IsForexMarket(uint16_t market) { return (market & 0xF000) == 0x8000; }

}  // namespace

// ---- lower pane ----

void CCutStockTrend::SetIndicatorPane(TrendPane pane, bool request) {
    // The block pane cannot be chosen through this method: a request for it becomes the volume
    // pane, which then goes through the holding rule below.
    if (pane == TrendPane::Block) pane = TrendPane::Volume;
    if (pane == TrendPane::Volume && GetStock()) {
        // Futures and deferred contracts show the total holding by default.
        const uint16_t market = GetStock()->codeInfo.marketType;
        const uint16_t marketClass = market & 0xF000, bourse = market & 0xFF00;
        // Class 0x4000, 0x5000 and 0x6000 markets are redirected, except spot contracts and the
        // two bourses 0x6300 and 0x5100. A non-spot contract on 0x4100 asked for Volume gets
        // Holding, while one on 0x5100 keeps Volume.
        if ((marketClass == 0x4000 || marketClass == 0x5000 || marketClass == 0x6000) &&
            !IsSpotContract() && bourse != 0x6300 && bourse != 0x5100)
            pane = TrendPane::Holding;
    }
    pane_ = pane;
    // A trend page keeps the lower pane in its parameter's mode byte, so that it opens with it;
    // the byte of a page that holds a K-line's period there is left alone.
    if (StockSourceItem* param = view_ ? view_->GetPageParam() : nullptr) {
        const int mode = param->kind & 0xFF;
        // Only the low byte is replaced and the upper bits of kind stay. The digit test above
        // tells a pane byte from other contents, so pane values written here have to read back as
        // '0' to '4' to be updated next time.
        if (mode >= '0' && mode <= '4') param->kind = (param->kind & ~0xFF) | uint8_t(char(pane_));
    }
    // The layout is worked out after pane_ is set, and before the cursor is handed to the ratio or
    // buy/sell figure.
    RecalcLayout(rect_, view_, 0);
    wantBuySell_ = pane_ == TrendPane::BuySell;
    if (pane_ == TrendPane::Ratio && cursor_ >= 0) ratioFigure_->SetCursorMinute(cursor_, view_, nullptr);
    if (pane_ == TrendPane::BuySell) {
        if (cursor_ >= 0) buySellFigure_->SetCursorMinute(cursor_, view_, nullptr);
        // Only the buy/sell pane asks for data here. A caller that sends its own request
        // afterwards, such as Tab in OnKeyDown, passes false to avoid asking twice.
        if (request) RequestData();
    }
}

// Walks the panes as a ring: Volume, Holding (class 0x4000 only), BuySell, Ratio and back to
// Volume; backward runs the same ring in reverse. Tick charts, forex and the 0x5000 and 0x6000
// classes do not step, nor does a region without an instrument or a view.
void CCutStockTrend::StepPane(bool forward, CQXView* view) {
    const StockUserInfo* s = GetStock();
    if (!s || IsTickChart() || !(view ? view : view_)) return;
    const uint16_t market = s->codeInfo.marketType, marketClass = market & 0xF000;
    if (IsForexMarket(market) || marketClass == 0x5000 || marketClass == 0x6000) return;
    const bool futures = marketClass == 0x4000;
    TrendPane next = pane_;
    switch (pane_) {
    case TrendPane::Volume:
        next = forward ? (futures ? TrendPane::Holding : TrendPane::BuySell) : TrendPane::Ratio;
        break;
    case TrendPane::Holding: next = forward ? TrendPane::BuySell : TrendPane::Volume; break;
    case TrendPane::BuySell:
        // This has to mirror the forward step from Volume: if that one visits Holding, the way
        // back must too, or the two directions would pass through different panes.
        next = forward ? TrendPane::Ratio : (futures ? TrendPane::Holding : TrendPane::Volume);
        break;
    case TrendPane::Ratio: next = forward ? TrendPane::Volume : TrendPane::BuySell; break;
    // Block is not a member of the ring; either direction leaves it for Volume.
    case TrendPane::Block: next = TrendPane::Volume; break;
    }
    pane_ = next;
    RecalcLayout(rect_, view ? view : view_, 0);
    if (pane_ == TrendPane::Ratio) {
        // The ratio comes with the trend; nothing more is asked for.
        if (cursor_ >= 0) ratioFigure_->SetCursorMinute(cursor_, view_, nullptr);
        wantBuySell_ = wantHolding_ = false;
        return;
    }
    wantBuySell_ = pane_ == TrendPane::BuySell;
    // Volume and Holding both set the holding flag, so after a step exactly one of the two flags
    // is on, except for Ratio, which clears both. They are settled before RequestData is called.
    wantHolding_ = pane_ != TrendPane::BuySell;
    RequestData();
}

// ---- trading days ----

void CCutStockTrend::ShowDays(int days) {
    // The clamp keeps daysBack_ within the span of the day commands, so OnUpdateMenu can turn it
    // back into a command id by adding kCmdTrendDaysBase.
    daysBack_ = std::clamp(days, 0, int(kCmdTrendDaysLast - kCmdTrendDaysBase));
    cameFromTicks_ = IsTickChart();
    // Tick points are not minutes of a day, so the tick style, the history and the loaded series
    // are dropped before any day arithmetic is done.
    if (cameFromTicks_) {
        RemoveStyle(kTrendStyleTicks);
        ClearHistory();
        ResetForStock();
    }
    // All overlays go, and a pending one is cancelled as well. Data is requested here only when
    // the region shows a plain single day.
    DeleteOverlays(nullptr, !IsTickChart() && !IsMultiDay());
    const int loaded = int(history_.size());
    const int slot = dayPoints_ - 1;
    // Each past day occupies dayPoints_ - 1 points. With 5 days loaded, 3 wanted and a slot of
    // 240, (5 - 3) * 240 = 480 points leave the front. Nothing is dropped when the count would
    // exceed capacity_ or the slot is not positive.
    if (loaded > daysBack_ && slot > 0 && (loaded - daysBack_) * slot <= capacity_) {
        // The oldest days go, and their points with them.
        DropFrontPoints((loaded - daysBack_) * slot);
        // The day list must shrink by the same number of days as the points, because
        // PointDayMinute finds a point's date by dividing its index by the slot and looking up
        // history_.
        history_.erase(history_.begin(), history_.begin() + (loaded - daysBack_));
        HandSeriesToFigures(0, dayHigh_, dayLow_);
    }
    UpdateCaption();
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// Answers 1 for a command the region has carried out. Several key handlers go through here too, so
// keys and menu items share the same steps.
int CCutStockTrend::OnCommand(unsigned command, void* argument) {
    switch (command) {
    case kCmdTrendTenPercent:
        // A non-null argument turns the command into a question: it reports whether the 10 % scale
        // is on and changes nothing.
        if (argument) return sharedMode_ == 2;
        SetTrendScaleMode(&sharedValue_, &sharedMode_, 2);
        price_->MoveRect(price_->GetRect(), nullptr);
        invalid_ = rect_;
        if (view_) view_->InvalidateObject(this);
        return 1;
    case kCmdTrendToday:
        // This case does not call RequestData itself; Tab and Up in OnKeyDown do so after sending
        // the command.
        daysBack_ = 0;
        ClearHistory();
        RemoveStyle(kTrendStyleMultiDay);
        ResetForStock();
        return 1;
    case kCmdTrendPaneVolume: SetIndicatorPane(TrendPane::Volume, true); return 1;
    case kCmdTrendPaneBuySell: SetIndicatorPane(TrendPane::BuySell, true); return 1;
    case kCmdTrendPaneRatio: SetIndicatorPane(TrendPane::Ratio, true); return 1;
    case kCmdTrendPaneHolding:
        pane_ = TrendPane::Holding;
        RecalcLayout(rect_, view_, 0);
        RequestData();
        return 1;
    case kCmdTrendRangeStatistics:
        if (view_) view_->SendViewMessage(int(command), this);
        return 1;
    case kCmdTrendDeleteOverlays: {
        // The instruments are copied out first because DeleteOverlays erases from overlays_ and
        // destroys the figures, which would invalidate both the loop and the pointers taken from
        // it.
        std::vector<StockUserInfo> selected;
        for (const auto& [code, overlay] : overlays_)
            if (overlay.figure->IsSelected() && overlay.figure->GetStock())
                selected.push_back(*overlay.figure->GetStock());
        // Each removal passes false, so several selected overlays lead to one request at the end
        // rather than one each.
        for (const StockUserInfo& s : selected) DeleteOverlays(&s, false);
        CDrawTStockTrendAdd::SetSelectedIndex(-1);
        if (!selected.empty() && !IsTickChart() && !IsMultiDay()) RequestData();
        return 1;
    }
    default:
        break;
    }
    // kCmdTrendDaysBase itself is not a day command: base + 1 means one day back, base + 3 means
    // three.
    if (command > kCmdTrendDaysBase && command <= kCmdTrendDaysLast) {
        ShowDays(int(command - kCmdTrendDaysBase));
        return 1;
    }
    // The figure under the mouse takes what the region does not (its drawn lines' commands).
    return hit_ && hit_->IsVisible() ? hit_->OnCommand(command, argument) : 0;
}

// Adjusts the menu before it opens. The menu handle arrives in the pointer argument as a plain
// number, and zero is refused.
int CCutStockTrend::OnUpdateMenu(unsigned, void* menu) {
    const auto handle = ui::HMENU(reinterpret_cast<std::uintptr_t>(menu));
    if (!handle) return 0;
    // The holding item stays for class 0x4000 only. With no instrument the menu is left whole.
    if (GetStock() && (GetStock()->codeInfo.marketType & 0xF000) != 0x4000)
        ui::DeleteMenu(handle, kCmdTrendPaneHolding, ui::MF_BYCOMMAND);
    // Volume is the fallback, so it is also the marked item while the block pane is shown.
    unsigned paneItem = kCmdTrendPaneVolume;
    switch (pane_) {
    case TrendPane::BuySell: paneItem = kCmdTrendPaneBuySell; break;
    case TrendPane::Ratio: paneItem = kCmdTrendPaneRatio; break;
    case TrendPane::Holding: paneItem = kCmdTrendPaneHolding; break;
    default: break;
    }
    // The radio mark is cleared over the whole id range, so the pane commands must stay
    // contiguous, from Volume to Holding.
    ui::CheckMenuRadioItem(handle, kCmdTrendPaneVolume, kCmdTrendPaneHolding, paneItem,
                           ui::MF_BYCOMMAND);
    if (IsMultiDay()) {
        // Zero days maps to the Today command and three days to base + 3. Today has to lie before
        // the day commands for the single range below to cover both.
        const unsigned dayItem = daysBack_ == 0 ? kCmdTrendToday : kCmdTrendDaysBase + unsigned(daysBack_);
        ui::CheckMenuRadioItem(handle, kCmdTrendToday, kCmdTrendDaysLast, dayItem,
                               ui::MF_BYCOMMAND);
    }
    return 1;
}

// ---- context menu ----

void RegisterTrendBlockMenu(ui::ResourceModule* module) {
    std::vector<ui::MenuTemplateItem> items;
    // The series id doubles as the menu command id, which lets TrackBlockMenu use the chosen id
    // directly as a key of chosenBlocks_. The volume series and those before it are not offered.
    for (uint16_t id = kEtfSeriesVolume + 1; id < kEtfSeriesKinds; ++id)
        items.push_back(ui::MenuItem(GetEtfSeriesColour(id)->name, id));
    items.push_back(ui::MenuSeparator());
    items.push_back(ui::MenuItem("返回", kCmdTrendBlockSettings));
    ui::AddMenuTemplate(module, {kMenuTrendBlocks, {ui::Popup("设置当前显示板块", std::move(items))}});
}

int CCutStockTrend::GetContextMenuId(int x, int y) {
    // The block pane runs its own menu at once and returns kMenuHandled or -1 in place of a menu
    // id.
    if (pane_ == TrendPane::Block) return TrackBlockMenu();
    if (IsCompactView(view_)) {
        if (view_->PageObjectTestStyle(kPageStyleCompactBits)) return int(kMenuTrendCompactStyled);
        return compact_ == 1 ? int(kMenuTrendCompactSmall) : int(kMenuTrendCompact);
    }
    return CCutRegion::GetContextMenuId(x, y);
}

int CCutStockTrend::TrackBlockMenu() {
    const ui::HMENU bar = ui::LoadMenu(ui::GetResourceHandle(), kMenuTrendBlocks);
    if (!bar) return -1;
    const ui::HMENU popup = ui::GetSubMenu(bar, 0);
    if (!popup) {
        ui::DestroyMenu(bar);
        return -1;
    }
    // The ticks are set on a freshly loaded menu at every opening, so they follow chosenBlocks_
    // without being kept in step elsewhere.
    for (const auto& [id, series] : chosenBlocks_.Entries())
        ui::CheckMenuItem(popup, id, ui::MF_BYCOMMAND | ui::MF_CHECKED);
    ui::Point at;
    ui::GetCursorPos(&at);
    const ui::HWND owner = view_ ? view_->GetSafeHwnd() : 0;
    // TPM_RETURNCMD makes the call return the chosen id instead of posting a command; zero means
    // the menu was dismissed.
    const unsigned chosen = unsigned(ui::TrackPopupMenu(
        popup, ui::TPM_RETURNCMD | ui::TPM_LEFTALIGN | ui::TPM_RIGHTBUTTON, at.x, at.y, owner));
    // Destroying the bar also destroys its popup, so the bar is the only handle to release.
    ui::DestroyMenu(bar);
    if (chosen == 0) return kMenuHandled;
    if (chosen == kCmdTrendBlockSettings) {
        CQXBaseMainFrame* frame = GetBaseMainFrame(view_);
        if (frame && frame->GetFrameHwnd())
            ui::SendMessage(frame->GetFrameHwnd(), ui::WM_COMMAND, chosen, 0);
        return kMenuHandled;
    }
    const auto id = uint16_t(chosen);
    // Choosing a series toggles it: one already shown is taken away, another is added, and the
    // data is asked for again in both cases.
    if (chosenBlocks_.Lookup(id))
        chosenBlocks_.Remove(id);
    else
        AddChosenBlock(id);
    RequestData();
    return kMenuHandled;
}

// ---- keys ----

int CCutStockTrend::OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) {
    CQXView* v = view ? view : view_;
    // The figure under the mouse gets the key first, and any non-zero answer ends the handling
    // with that same value.
    if (hit_)
        if (const int taken = hit_->OnViewKeyDown(key, repeat, flags, v)) return taken;
    const bool ctrl = ui::GetKeyState(ui::VK_CONTROL) < 0;
    const bool cursorMode = cursor_ >= 0;
    const int last = count_ - 1;
    const int first = std::max(0, price_->GetFirstVisible());
    const int visible = visiblePoints_ > 0 ? visiblePoints_ : capacity_;
    // With the first visible point at 60, room for 120 and 150 points loaded, this is min(149,
    // 179) = 149, so the cursor does not land past the data.
    const int lastVisible = std::min(last, first + visible - 1);
    int index = -2;
    switch (key) {
    case ui::VK_RETURN: {
        if (ui::GetKeyState(ui::VK_SHIFT) < 0) {
            CQXBaseMainFrame* frame = GetBaseMainFrame(v);
            if (frame && frame->GetFrameHwnd())
                ui::SendMessage(frame->GetFrameHwnd(), ui::WM_COMMAND, kCmdTrendShiftEnter, 0);
            return 1;
        }
        if (ctrl) return 2;
        // Nothing typed to open (the page took a typed instrument before): Enter is the
        // page's F5, the K-line of the instrument.
        if (!v) return 0;
        ViewKeyRecord f5{ui::VK_F5};
        return v->SendViewMessage(kViewMessageKeyDown, &f5) ? 1 : 0;
    }
    case ui::VK_ESCAPE:
        if (!cursorMode) return 0;
        // An index of -1 stands for no cursor, since cursor mode is recognised by cursor_ >= 0.
        MoveCursorTo(-1, 0, v);
        return 1;
    case ui::VK_DELETE:
        DeleteOverlays(nullptr, true);
        invalid_ = rect_;
        if (v) v->InvalidateObject(this);
        return 1;
    case ui::VK_END:
        if (!cursorMode) return 0;
        // End and Home stay within the visible part; with Ctrl they go to the ends of the whole
        // series.
        index = ctrl ? last : lastVisible;
        break;
    case ui::VK_HOME:
        if (!cursorMode) return 0;
        index = ctrl ? 0 : first;
        break;
    case ui::VK_LEFT:
        if (!cursorMode) {
            if (count_ < 1) return 0;
            // Without a cursor, Left enters at the right edge of the visible part and Right at the
            // left edge, so the first press already shows a point on screen.
            index = lastVisible;
            break;
        }
        // Ctrl moves a quarter of the visible width: 60 points of 240. The minimum of 1 keeps the
        // cursor moving when fewer than four points are visible.
        index = cursor_ - (ctrl ? std::max(1, visible / 4) : 1);
        if (index < 0) {
            // At the very first point the key is reported as not taken. A Ctrl step from 10 that
            // would reach -50 stops at 0 instead.
            if (first == 0 && cursor_ == 0) return 0;
            index = 0;
        }
        break;
    case ui::VK_RIGHT:
        if (!cursorMode) {
            if (count_ < 1) return 0;
            index = first;
            break;
        }
        index = std::min(last, cursor_ + (ctrl ? std::max(1, visible / 4) : 1));
        break;
    default:
        return 0;
    }
    // An empty series gives last = -1, so Home, End and Right can yield an index outside the
    // points; this test leaves the cursor alone then.
    if (index >= 0 && index < count_) {
        // The cross-hair's level follows the price of the point the keys reach.
        ui::Point at;
        if (GetValuePoint(price_, index, &at)) cursorPoint_ = at;
        MoveCursorTo(index, at.y, v);
    }
    // The tips belong to the mouse: a cursor moved by the keys leaves them behind.
    for (CDrawTip* tip : {GetTimeTip(), GetValueTip()})
        if (tip) tip->ShowObject(false, v);
    return 1;
}

int CCutStockTrend::OnKeyDown(unsigned key, unsigned, unsigned, CQXView* view) {
    CQXView* v = view ? view : view_;
    switch (key) {
    case ui::VK_TAB:
        if (IsHistorical()) return 1;
        // Ticks and several days exclude each other here, so the multi-day view is closed before
        // the tick style is toggled.
        if (IsMultiDay()) OnCommand(kCmdTrendToday, nullptr);
        if (IsTickChart())
            RemoveStyle(kTrendStyleTicks);
        else
            AddStyle(kTrendStyleTicks);
        // The style is switched before the pane is chosen and the series reset. Passing false
        // leaves the one request to the end of this case.
        SetIndicatorPane(TrendPane::Volume, false);
        ResetForStock();
        DeleteOverlays(nullptr, false);
        RequestData();
        return 1;
    case ui::VK_END:
    case ui::VK_MULTIPLY:
    case ui::VK_DECIMAL:
    case ui::VK_OEM_PERIOD:
        StepPane(true, v);
        return 1;
    case ui::VK_HOME:
    case ui::VK_DIVIDE:
    case ui::VK_OEM_2:
        StepPane(false, v);
        return 1;
    case ui::VK_UP:
        if (!IsMultiDay()) return 1;
        // Three days become two through the day command; from one day the region goes back to
        // today alone.
        if (daysBack_ >= 2) {
            OnCommand(kCmdTrendDaysBase + unsigned(daysBack_ - 1), nullptr);
        } else {
            RemoveStyle(kTrendStyleMultiDay);
            daysBack_ = 0;
            OnCommand(kCmdTrendToday, nullptr);
            RequestData();
        }
        return 1;
    case ui::VK_DOWN: {
        // A single-day chart counts as zero whatever daysBack_ holds, so the first press of Down
        // shows one past day.
        const int days = IsMultiDay() ? daysBack_ : 0;
        if (days >= kTrendMaxDaysBack) return 1;
        // The style goes on before the command, because ShowDays tests IsMultiDay when it drops
        // the overlays.
        AddStyle(kTrendStyleMultiDay);
        OnCommand(kCmdTrendDaysBase + unsigned(days + 1), nullptr);
        RequestData();
        return 1;
    }
    case ui::VK_PRIOR:
    case ui::VK_NEXT:
        // A past day's trend pages through the days of the frame's history review.
        if (IsHistorical()) {
            // The history window's page belongs to no page frame: the program's frame steps.
            CQXBaseMainFrame* frame = GetBaseMainFrame(v);
            if (!frame) frame = GetBaseMainFrame(nullptr);
            if (frame) frame->StepHistoryDay(key == ui::VK_NEXT);
            return 1;
        }
        break;
    default:
        return 0;
    }
    // Only Page Up and Page Down reach this point; every other key has returned inside the switch.
    StockUserInfo* held = GetStock();
    if (!held) return 1;
    StockUserInfo* next = nullptr;
    // The page's own list decides the order when it has entries; otherwise the neighbour is looked
    // up by code and market.
    if (v && v->GetPageStockList() && !v->GetPageStockList()->empty()) {
        next = v->GetNextPageStock(held, key == ui::VK_NEXT);
    } else {
        const std::string code = held->GetCode();
        const uint16_t market = held->codeInfo.marketType;
        next = key == ui::VK_NEXT ? GetNextStock(code.c_str(), market, kFindByCode)
                                  : GetPrevStock(code.c_str(), market, kFindByCode);
    }
    if (!next) return 1;
    // The neighbour is copied before ChangeStock runs, so the change does not depend on the found
    // pointer staying valid.
    const StockUserInfo copy = *next;
    if (IsMultiDay()) {
        // The next instrument keeps the number of days shown.
        const int days = daysBack_;
        ChangeStock(&copy);
        AddStyle(kTrendStyleMultiDay);
        // At least one day is asked for because base + 0 is not a day command and would not reach
        // ShowDays.
        OnCommand(kCmdTrendDaysBase + unsigned(std::max(days, 1)), nullptr);
        // This must follow the command, since ShowDays overwrites cameFromTicks_.
        cameFromTicks_ = true;
        RequestData();
        return 1;
    }
    ChangeStock(&copy);
    // Keys held down page quickly: only the instrument they rest on is asked for.
    const ui::HWND window = v ? v->GetSafeHwnd() : 0;
    if (!window) {
        RequestData();
        return 1;
    }
    // The earlier timer is stopped on the window it was started on, which may differ from the
    // present one. Its id is the region's requester key, so each region has a single pending
    // refresh.
    if (timerWindow_) ui::KillTimer(timerWindow_, GetRequesterKey());
    timerWindow_ = window;
    ui::SetTimer(window, GetRequesterKey(), kTrendRefreshDelayMs, &OnRefreshTimer);
    return 1;
}

void CCutStockTrend::OnRefreshTimer(ui::HWND hwnd, ui::UINT, std::uintptr_t id, std::uint32_t) {
    // A window timer repeats until it is killed, so stopping it first makes the refresh happen
    // once.
    ui::KillTimer(hwnd, id);
    // The timer carries the region's live key: a region gone since is not found.
    if (auto* region = dynamic_cast<CCutStockTrend*>(base::LookupLive<CQXBase>(uint32_t(id)))) {
        // With the window forgotten, the next paging does not try to kill a timer that has already
        // run.
        region->timerWindow_ = 0;
        region->RequestData();
    }
}
