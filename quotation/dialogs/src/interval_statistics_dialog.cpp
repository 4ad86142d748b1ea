/*
 * Shows the range statistics dialog in one of two forms, chosen by the constructor: one for K-line
 * bars handed in by the caller, one for the trades of the day fetched from the quote server. In
 * the bar form the pickers or the preset range feed UpdateBarStatistics directly. In the trade
 * form RequestTicks sends a packet carrying key_, OnCommData accepts the answer with that key into
 * ticks_, and UpdateTickStatistics recomputes everything from there. SetRangeData must run before
 * DoModal, because OnInitDialog already computes the first figures. A child window laid over the
 * tab paints the pie and its legend.
 */
#include "dialogs/interval_statistics_dialog.h"

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "base/text.h"
#include "chart/data_requests.h"
#include "chart/public_data.h"
#include "common/comm_binding.h"
#include "common/finance_data.h"
#include "common/formula_cell.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "dialogs/period_ranking_dialog.h"
#include "dialogs/picker_dates.h"
#include "frame/quote_sender.h"
#include "pages/page_chart_region.h"
#include "shell/main_frame.h"
#include "shell/messages.h"
#include "shell/process_values.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/ddx.h"
#include "ui/dialog.h"
#include "ui/gdi.h"
#include "ui/keys.h"
#include "ui/message_box.h"
#include "ui/message_map.h"
#include "ui/styles.h"
#include "ui/system.h"

namespace {

constexpr int kThresholdSetting = 26177;
// In lots, since ComputeTickStatistics divides by the lot size before it compares.
constexpr int kDefaultThreshold = 500;
constexpr int kQuoteServer = 1;
constexpr int kHongKongServer = 5;
// The number of entries in kTickLabels, which follow the order of the texts from
// ComputeTickStatistics. The three must change together.
constexpr int kValueCount = 18;
constexpr const char* kBarLabels[] = {"起始价", "最高价", "最低价", "终止价", "成交量",
                                      "成交额", "加权均价", "区间涨幅", "区间振幅", "换手率"};
constexpr const char* kTickLabels[] = {"起始时间", "终止时间", "分钟数目", "起始价", "最高价", "最低价", "终止价",
                                       "区间均价", "每笔均量", "区间涨幅", "区间振幅", "区间内盘", "区间外盘", "分笔数目",
                                       "总成交量", "大单成交", "主买大单", "主卖大单"};
constexpr const char* kLegend[] = {"主买大单", "主买小单", "主卖大单", "主卖小单", "不明成交"};
// LayoutPie picks a colour by the position of the share and not of the slice, so an empty share
// does not shift the colours away from the legend.
const ui::COLORREF kPieColours[] = {ui::RGB(255, 0, 0),   ui::RGB(0, 255, 0),   ui::RGB(0, 0, 255),
                                    ui::RGB(255, 255, 0), ui::RGB(0, 255, 255), ui::RGB(255, 0, 255)};

// Answers find their dialog by this key.
std::atomic<uint32_t> g_nextKey{0x5A710000};

constexpr std::uint32_t kValueStyle = ui::SS_RIGHT | ui::SS_SUNKEN | ui::SS_CENTERIMAGE;

ui::DialogTemplate BarTemplate() {
    ui::DialogTemplate t;
    t.id = kBarStatisticsDialogId;
    t.caption = "区间统计";
    t.cx = 232;
    t.cy = 222;
    t.fontFace = "宋体";
    auto& items = t.items;
    items.push_back(ui::LText("起始时间", ui::IDC_STATIC, 8, 10, 40, 9));
    // Picker and text share one place; OnInitDialog hides the pair that is not in use.
    items.push_back(ui::Control("", kStatStartPicker, ui::DATETIMEPICK_CLASS, ui::WS_TABSTOP, 52, 8, 100, 13));
    items.push_back(ui::LText("", kStatStartText, 52, 8, 100, 13, kValueStyle));
    items.push_back(ui::LText("终止时间", ui::IDC_STATIC, 8, 27, 40, 9));
    items.push_back(ui::Control("", kStatEndPicker, ui::DATETIMEPICK_CLASS, ui::WS_TABSTOP, 52, 25, 100, 13));
    items.push_back(ui::LText("", kStatEndText, 52, 25, 100, 13, kValueStyle));
    items.push_back(ui::LText("K线数目", ui::IDC_STATIC, 8, 44, 40, 9));
    items.push_back(ui::LText("", kStatBarCount, 52, 42, 100, 13, kValueStyle));
    for (int i = 0; i < 10; ++i) {
        const int y = 62 + i * 15;
        items.push_back(ui::LText(kBarLabels[i], ui::IDC_STATIC, 8, y + 2, 42, 9));
        // Value controls have consecutive ids from kStatFirstValue, so the index of a text is also
        // the offset of its control.
        items.push_back(ui::LText("", kStatFirstValue + i, 52, y, 100, 13, kValueStyle));
    }
    items.push_back(ui::PushButton("阶段排名", kStatPhaseSort, 164, 8, 60, 14));
    items.push_back(ui::PushButton("关闭", ui::IDCANCEL, 164, 26, 60, 14));
    return t;
}

ui::DialogTemplate TickTemplate() {
    ui::DialogTemplate t;
    t.id = kTickStatisticsDialogId;
    t.caption = "区间统计";
    t.cx = 304;
    t.cy = 270;
    t.fontFace = "宋体";
    auto& items = t.items;
    for (int i = 0; i < 14; ++i) {
        const int y = 24 + i * 15;
        items.push_back(ui::LText(kTickLabels[i], ui::IDC_STATIC, 14, y + 2, 42, 9));
        items.push_back(ui::LText("", kStatFirstValue + i, 58, y, 86, 13, kValueStyle));
    }
    for (int i = 14; i < kValueCount; ++i) {
        const int y = 24 + (i - 14) * 15;
        items.push_back(ui::LText(kTickLabels[i], ui::IDC_STATIC, 152, y + 2, 42, 9));
        items.push_back(ui::LText("", kStatFirstValue + i, 196, y, 96, 13, kValueStyle));
    }
    items.push_back(ui::LText("区间统计:", ui::IDC_STATIC, 152, 88, 60, 9));
    // This control and the pie one below it serve as place holders: their rectangles are read to
    // size the painting window and to lay out what it draws.
    items.push_back(ui::LText("", kStatLegend, 152, 100, 140, 56, 0, ui::WS_VISIBLE));
    items.push_back(ui::LText("", kStatPie, 184, 158, 80, 80, 0, ui::WS_VISIBLE));
    // Covers the same area as the values. OnTabSelChanging shows either the list or the values.
    items.push_back(ui::Control("", kStatBigOrders, ui::WC_LISTVIEW,
                                ui::LVS_REPORT | ui::LVS_SINGLESEL | ui::WS_BORDER, 12, 22, 280, 216, 0,
                                ui::WS_VISIBLE));
    items.push_back(ui::LText("大单阀值", ui::IDC_STATIC, 10, 252, 36, 9));
    items.push_back(ui::EditText(kStatThreshold, 48, 250, 50, 12, ui::ES_AUTOHSCROLL | ui::ES_NUMBER | ui::WS_TABSTOP));
    items.push_back(ui::PushButton("修改", kStatApplyThreshold, 102, 249, 40, 14));
    items.push_back(ui::PushButton("关闭", ui::IDCANCEL, 242, 249, 56, 14));
    // Last: the tab lies under the values it frames.
    items.push_back(ui::Control("", kStatTabs, ui::WC_TABCONTROL, ui::WS_TABSTOP, 6, 4, 292, 240));
    return t;
}

// Gives minutes since midnight in local time, so 14:30 is 870. When the market's own table has no
// answer, the fixed session of FixedTickMinuteOfDay steps in.
int MinuteOfDay(uint16_t market, int index) {
    int64_t moment = 0;
    if (MinuteToTimeValue(&moment, market, index, false)) {
        const std::time_t seconds = std::time_t(moment);
        std::tm local{};
        localtime_r(&seconds, &local);
        return local.tm_hour * 60 + local.tm_min;
    }
    return FixedTickMinuteOfDay(index);
}

// Same lookup as MinuteOfDay, but in hhmm form, so 14:30 is 1430; the two forms must not be mixed.
int HhMmOfMinute(uint16_t market, int index, int fallback) {
    int64_t moment = 0;
    if (!MinuteToTimeValue(&moment, market, index, false)) return fallback;
    const std::time_t seconds = std::time_t(moment);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local.tm_hour * 100 + local.tm_min;
}

// An estimate of six pixels per character, made without a device context: "25%" counts as 18, so
// LayoutPie drops that label when the chord is shorter than 36.
int TextWidthOfPercent(int percent) {
    // The dialog's font is the same for every label: measured once per paint is enough.
    return int(base::Format("%d%%", percent).size()) * 6;
}

}  // namespace

// The legend and the pie, drawn over the tab that frames the statistics.
class StatisticsPieView : public ui::Window {
  public:
    // origin is the view's top left corner in the dialog's client coordinates. The dialog needs it
    // to shift its control rectangles into the view. The owner holds the view, so the plain
    // pointer back stays valid while the view lives.
    StatisticsPieView(CAreaStatisticsDlg* owner, ui::Point origin) : owner_(owner), origin_(origin) {}
    void OnPaint() {
        ui::PaintDC dc(m_hWnd);
        ui::Rect client;
        GetClientRect(&client);
        // The background is filled even when there is nothing to draw, which wipes a pie left over
        // from earlier figures.
        dc.FillSolidRect(client, ui::GetSysColor(ui::COLOR_BTNFACE));
        const TickStatistics& stats = owner_->tickStats_;
        if (stats.ticks && stats.hasPie) owner_->DrawPieAndLegend(dc, origin_);
    }

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    CAreaStatisticsDlg* owner_;
    ui::Point origin_;
};

BEGIN_MESSAGE_MAP(StatisticsPieView, ui::Window)
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CAreaStatisticsDlg, CTavBaseDialog)
ON_NOTIFY(ui::DTN_DATETIMECHANGE, kStatStartPicker, OnStartDateChange)
ON_NOTIFY(ui::DTN_DATETIMECHANGE, kStatEndPicker, OnEndDateChange)
ON_NOTIFY(ui::TCN_SELCHANGING, kStatTabs, OnTabSelChanging)
ON_COMMAND(kStatApplyThreshold, OnApplyThreshold)
ON_COMMAND(kStatPhaseSort, OnPhaseSort)
ON_REGISTERED_MESSAGE(shell::SuiteMessageRef(shell::SuiteMessage::kCommData), OnCommData)
END_MESSAGE_MAP()

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* instrument, const StockDay* bars, int barCount,
                                       bool pickers, ui::Window* parent)
    : template_(kBarStatisticsDialogId), bars_(bars), barCount_(barCount), pickers_(pickers), key_(++g_nextKey) {
    // The instrument is copied, the bars are not: the caller's array must outlive the dialog.
    // Without an instrument the figures stay empty.
    if (instrument) instrument_ = *instrument;
    InitModalIndirect(BarTemplate(), parent);
    shell::AddOpenDialog(this);
}

CAreaStatisticsDlg::CAreaStatisticsDlg(const StockUserInfo* instrument, ui::Window* parent)
    : template_(kTickStatisticsDialogId), key_(++g_nextKey) {
    if (instrument) instrument_ = *instrument;
    // A stored 0 is kept as it is; the default applies only when the setting does not exist.
    if (CPublicData* data = GetPublicData())
        if (TavSettingProperty* setting = data->GetSetting(kThresholdSetting)) threshold_ = int(std::atol(setting->value.c_str()));
    if (threshold_ == 0 && !GetPublicData()->GetSetting(kThresholdSetting)) threshold_ = kDefaultThreshold;
    InitModalIndirect(TickTemplate(), parent);
    shell::AddOpenDialog(this);
}

// Undoes the registration made at the end of either constructor.
CAreaStatisticsDlg::~CAreaStatisticsDlg() { shell::RemoveOpenDialog(this); }

// Bars use the first pair and trades the second. Negative times become 0, which
// ComputeTickStatistics reads as "no range", so the whole day counts.
void CAreaStatisticsDlg::SetRangeData(int32_t start, int32_t end, int32_t startTime, int32_t endTime) {
    if (template_ == kBarStatisticsDialogId) {
        rangeStart_ = start;
        rangeEnd_ = end;
    } else {
        startTime_ = std::max(0, startTime);
        endTime_ = std::max(0, endTime);
    }
}

// Leaves shareBase unset. UpdateBarStatistics adds it, as only the bar form shows a turnover.
StatisticsInstrument CAreaStatisticsDlg::Instrument() const {
    StatisticsInstrument in;
    if (!instrument_) return in;
    const CodeInfo& code = instrument_->codeInfo;
    in.market = code.marketType;
    in.priceUnit = std::max(1, GetStockPriceUnit(&code));
    in.decimals = GetStockDecimals(&code);
    in.lotSize = GetStockHandSize(&code, 0);
    in.isIndex = IsIndexMarket(code.marketType);
    return in;
}

bool CAreaStatisticsDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetWindowText((instrument_ ? instrument_->GetName() : std::string()) + " 区间统计");
    if (template_ == kBarStatisticsDialogId) {
        startPicker_.SubclassDlgItem(kStatStartPicker, this);
        endPicker_.SubclassDlgItem(kStatEndPicker, this);
        for (ui::DateTimeCtrl* picker : {&startPicker_, &endPicker_}) SetPickerDateRange(*picker);
        // Row 1 lists the texts and row 0 the pickers, so the index names the pair to hide.
        const int hidden[2][2] = {{kStatStartPicker, kStatEndPicker}, {kStatStartText, kStatEndText}};
        for (int id : hidden[pickers_ ? 1 : 0])
            if (ui::Window* w = GetDlgItem(id)) w->ShowWindow(ui::SW_HIDE);
        // Makes the first update load the range into the pickers before reading them back.
        pickersSet_ = false;
        UpdateBarStatistics();
        return true;
    }
    SetDlgItemInt(kStatThreshold, ui::UINT(threshold_), true);
    bigOrders_.SubclassDlgItem(kStatBigOrders, this);
    bigOrders_.SetExtendedStyle(ui::LVS_EX_GRIDLINES | ui::LVS_EX_FULLROWSELECT);
    ui::Rect list;
    bigOrders_.GetClientRect(&list);
    const int w = list.Width() / 5;
    const std::pair<const char*, int> columns[] = {{"方向", w}, {"成交价", w}, {"成交量", w + 10}, {"日期", w - 5}, {"时间", w - 5}};
    for (int i = 0; i < 5; ++i) bigOrders_.InsertColumn(i, columns[i].first, ui::LVCFMT_LEFT, columns[i].second);
    ui::DlgItemRef<ui::TabCtrl> tabs(this, kStatTabs);
    if (tabs) {
        tabs->InsertItem(0, "统计信息");
        tabs->InsertItem(1, "大单成交");
        tabs->SetCurSel(0);
    }
    ui::Rect area = ItemRect(kStatLegend);
    // One window spans legend and pie, so both are painted against a single origin.
    area.UnionRect(area, ItemRect(kStatPie));
    pieView_ = std::make_unique<StatisticsPieView>(this, area.TopLeft());
    // Without SWP_NOZORDER the null handle means the top of the z-order, which raises the view
    // above the tab. The zeros are ignored because of the other flags.
    if (pieView_->Create(nullptr, "", ui::WS_CHILD | ui::WS_VISIBLE, area, this, 0))
        pieView_->SetWindowPos(nullptr, 0, 0, 0, 0, ui::SWP_NOMOVE | ui::SWP_NOSIZE | ui::SWP_NOACTIVATE);
    // The answer comes later as a message. Until then ticks_ is empty, and the update that follows
    // leaves the values blank.
    RequestTicks();
    UpdateTickStatistics();
    return true;
}

// Without an instrument or an active child frame nothing is sent, and the dialog simply stays
// blank.
void CAreaStatisticsDlg::RequestTicks() {
    if (!instrument_ || !shell::GetActiveChildFrame()) return;
    const CodeInfo& code = instrument_->codeInfo;
    const std::vector<uint8_t> packet = BuildTickRequest(code, key_, uint8_t(NextRequestSequence(1)));
    const int server = GetMarketCategory(code.marketType) == kCategoryHongKong ? kHongKongServer : kQuoteServer;
    SendQuotePacket(packet.data(), int(packet.size()), 0, server);
}

ui::LRESULT CAreaStatisticsDlg::OnCommData(ui::WPARAM, ui::LPARAM lParam) {
    const auto* record = ui::UnpackPtr<const CommNotifyData>(lParam);
    // Eight bytes are enough to read the key; ReadTickAnswer checks the rest of the head itself.
    if (!record || record->status != kProgressComplete || !record->data || record->total < 8) return 0;
    const uint8_t* data = record->data;
    const uint32_t key = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    // Answers meant for other requesters pass through here too and must be left alone.
    if (key != key_) return 0;
    std::optional<std::vector<TickRecord>> ticks = ReadTickAnswer(data, record->total, key_);
    // The key fits but no trades could be read. The previous ticks_ stay in place, and the result
    // depends on whether the packet was of the trade type.
    if (!ticks) return uint16_t(data[0] | data[1] << 8) == 0x0601 ? 0 : 1;
    ticks_ = std::move(*ticks);
    UpdateTickStatistics();
    Invalidate(true);
    // The view is a window of its own and is invalidated separately from the dialog.
    if (pieView_ && pieView_->m_hWnd) pieView_->Invalidate(true);
    return 1;
}

void CAreaStatisticsDlg::UpdateBarStatistics() {
    if (!instrument_ || !bars_ || barCount_ < 1) return;
    int32_t start = rangeStart_, end = rangeEnd_;
    // No preset range means the whole series, from the first bar to the last.
    if (start < 1) {
        start = int32_t(bars_[0].date);
        end = int32_t(bars_[barCount_ - 1].date);
    }
    if (pickers_) {
        // Only the first call writes the pickers. Later calls come from the date handlers, and
        // writing again would throw away the date just chosen.
        if (!pickersSet_) {
            const ui::SYSTEMTIME from = PickerTime(start), to = PickerTime(end);
            startPicker_.SetTime(&from);
            endPicker_.SetTime(&to);
            pickersSet_ = true;
        }
        // Read back even after the first load, so the pickers alone decide the range from here on.
        start = PickerDate(startPicker_);
        end = PickerDate(endPicker_);
    } else {
        for (auto [id, v] : {std::pair{kStatStartText, start}, std::pair{kStatEndText, end}}) {
            // The remainder drops the year and leaves mmddhhmm: 3406151030 becomes 6151030 and is
            // shown as "06/15 10:30". The value has to be unsigned, since such numbers do not fit
            // into 31 bits.
            const uint32_t m = uint32_t(v) % 100000000;
            SetDlgItemText(id, base::Format("%02u/%02u %02u:%02u", m / 1000000, m % 1000000 / 10000, m % 10000 / 100, m % 100));
        }
    }
    StatisticsInstrument in = Instrument();
    // Without a finance record the turnover stays empty; a share base without a value is 0.
    if (const HisFinanceData* finance = FindFinanceData(&instrument_->codeInfo)) {
        const double base = GetShareBase(finance, &instrument_->codeInfo).value();
        in.shareBase = base == FormulaValueCell::kNoValue ? 0.0 : base;
    }
    barStats_ = ComputeBarStatistics(bars_, barCount_, start, end, in);
    SetDlgItemText(kStatBarCount, barStats_.countText);
    for (int i = 0; i < 10; ++i) SetDlgItemText(kStatFirstValue + i, barStats_.texts[size_t(i)]);
}

// Recomputes everything from ticks_ and the current threshold, so it can be called again at any
// time: at the start, after an answer and after a new threshold.
void CAreaStatisticsDlg::UpdateTickStatistics() {
    if (!instrument_) return;
    TickStatisticsInput in;
    in.instrument = Instrument();
    const uint16_t market = in.instrument.market;
    in.hongKong = GetMarketCategory(market) == kCategoryHongKong;
    const int16_t bourse = GetMarketBourse(market);
    // For these markets the start time is printed with yesterday's date and the end time with
    // today's.
    in.previousDayDate = bourse == 0x6100 || bourse == 0x6300 || GetMarketCategory(market) == kCategoryForex ||
                         GetMarketCategory(market) == kCategoryFutures2;
    in.threshold = threshold_;
    in.startHhmm = startTime_;
    in.endHhmm = endTime_;
    // Must come before closeHhmm, which uses the number of trading minutes as the index of the
    // last minute.
    if (const MarketTypeInfo* type = GetMarketTypeInfo(market)) in.tradingMinutes = type->totalMinutes;
    in.openHhmm = HhMmOfMinute(market, 0, 930);
    in.closeHhmm = HhMmOfMinute(market, in.tradingMinutes, 1500);
    const std::time_t now = std::time(nullptr), before = now - 86400;
    std::tm today{}, yesterday{};
    localtime_r(&now, &today);
    localtime_r(&before, &yesterday);
    in.month = today.tm_mon + 1;
    in.day = today.tm_mday;
    in.previousMonth = yesterday.tm_mon + 1;
    in.previousDay = yesterday.tm_mday;
    in.minuteOfDay = &MinuteOfDay;
    tickStats_ = ComputeTickStatistics(ticks_, in);
    for (int i = 0; i < kValueCount; ++i)
        SetDlgItemText(kStatFirstValue + i, tickStats_.ticks ? tickStats_.texts[size_t(i)] : std::string());
    // The list is rebuilt only on demand. The flag stays set while no trade has been counted, so
    // the first useful answer still fills the list, and it is then cleared until OnApplyThreshold
    // sets it again.
    if (refillList_ && bigOrders_.m_hWnd) {
        bigOrders_.DeleteAllItems();
        for (const BigTick& big : tickStats_.bigTicks) {
            const int row = bigOrders_.InsertItem(bigOrders_.GetItemCount(), big.direction.c_str());
            bigOrders_.SetItemText(row, 1, base::Format("%.2f", double(big.price) / std::max(1, big.priceUnit)).c_str());
            bigOrders_.SetItemText(row, 2, FormatQuantity(big.volume, 1, QuantityKind::kVolume).text.c_str());
            bigOrders_.SetItemText(row, 3, big.date.c_str());
            bigOrders_.SetItemText(row, 4, big.time.c_str());
        }
        refillList_ = tickStats_.ticks == 0;
    }
}

// Gives a control's place in the dialog's client coordinates, or a default rectangle if there is
// no such control.
ui::Rect CAreaStatisticsDlg::ItemRect(int id) {
    ui::Rect r;
    if (ui::Window* w = GetDlgItem(id)) {
        w->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

// The PaintDC is needed although nothing is drawn with it: creating it validates the update
// region, or the paint message would keep coming back. The view is then repainted, so that it ends
// up over whatever the dialog drew.
void CAreaStatisticsDlg::OnPaint() {
    ui::PaintDC dc(m_hWnd);
    if (pieView_ && pieView_->m_hWnd) pieView_->Invalidate(true);
}

void CAreaStatisticsDlg::DrawPieAndLegend(ui::DC& dc, ui::Point origin) {
    const ui::HGDIOBJ oldFont = dc.SelectObject(ui::HGDIOBJ(GetDialogFont()));
    dc.SetBkMode(ui::TRANSPARENT);
    // Rows as high as their Chinese labels, which stand taller than the digits.
    const int h = std::max(dc.GetTextExtent("188%").cy, dc.GetTextExtent(kLegend[0]).cy);
    const int boxWidth = dc.GetTextExtent("188%").cx;
    ui::Rect legend = ItemRect(kStatLegend);
    // ItemRect answers in dialog coordinates, while dc belongs to the view.
    legend.OffsetRect(-origin.x, -origin.y);
    int top = legend.top;
    for (int i = 0; i < 5; ++i) {
        // Label, share and colour go by the same index, in the order in which
        // ComputeTickStatistics fills shares.
        const std::string label = kLegend[i];
        const int labelWidth = dc.GetTextExtent(label).cx;
        ui::Rect text(legend.left, top, legend.left + labelWidth, top + h);
        dc.DrawText(label, &text, ui::DT_LEFT | ui::DT_SINGLELINE);
        ui::Rect share(legend.left + labelWidth + 2, top, legend.left + labelWidth + 2 + boxWidth, top + h);
        dc.DrawText(base::Format("%d%%", tickStats_.shares[size_t(i)]), &share, ui::DT_RIGHT | ui::DT_SINGLELINE);
        // A box of nine pixels centred in the row: with h = 15 it starts 3 pixels below top.
        const ui::Rect box(share.right + 5, top + (h - 9) / 2, share.right + 14, top + (h - 9) / 2 + 9);
        dc.Draw3dRect(box, ui::RGB(255, 255, 255), ui::RGB(255, 255, 255));
        dc.FillSolidRect(ui::Rect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1), kPieColours[i]);
        top += h + 1;
    }
    ui::Rect pie = ItemRect(kStatPie);
    pie.OffsetRect(-origin.x, -origin.y);
    // Dialog units differ in width and height, so the control need not be square in pixels.
    // LayoutPie works with one radius, so the left edge moves until width equals height.
    if (pie.Height() != pie.Width()) pie.left = pie.right - pie.Height();
    const std::vector<int> shares(tickStats_.shares.begin(), tickStats_.shares.end());
    const std::vector<ui::COLORREF> colours(std::begin(kPieColours), std::end(kPieColours));
    ui::Pen pen(ui::PS_SOLID, 1, ui::RGB(255, 255, 255));
    const ui::HGDIOBJ oldPen = dc.SelectObject(pen);
    for (const PieSlice& slice : LayoutPie(pie, shares, colours, &TextWidthOfPercent, h)) {
        ui::Brush brush(slice.colour);
        const ui::HGDIOBJ oldBrush = dc.SelectObject(brush);
        // Pie draws counterclockwise from start to end by default, the direction in which
        // LayoutPie lays out the slices.
        dc.Pie(pie.left, pie.top, pie.right, pie.bottom, slice.start.x, slice.start.y, slice.end.x, slice.end.y);
        // The old brush goes back before this one is destroyed at the end of the pass, because a
        // GDI object must not be deleted while selected. The pen and the font are put back below
        // in the same way.
        dc.SelectObject(oldBrush);
        if (slice.labelled) dc.TextOut(slice.label.x, slice.label.y, base::Format("%d%%", slice.percent));
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldFont);
}

void CAreaStatisticsDlg::OnStartDateChange(ui::NMHDR*, ui::LRESULT* result) {
    if (bars_ && barCount_ > 0) {
        const int32_t s = PickerDate(startPicker_), e = PickerDate(endPicker_);
        // A start after the end is pulled back to the end; otherwise a start before the first bar
        // moves up to it. The update below reads the pickers again and so sees the corrected date.
        if (e < s) {
            const ui::SYSTEMTIME t = PickerTime(e);
            startPicker_.SetTime(&t);
        } else if (uint32_t(s) < bars_[0].date) {
            const ui::SYSTEMTIME t = PickerTime(int32_t(bars_[0].date));
            startPicker_.SetTime(&t);
        }
        UpdateBarStatistics();
        Invalidate(true);
    }
    if (result) *result = 0;
}

void CAreaStatisticsDlg::OnEndDateChange(ui::NMHDR*, ui::LRESULT* result) {
    if (bars_ && barCount_ > 0) {
        const int32_t s = PickerDate(startPicker_), e = PickerDate(endPicker_);
        // Mirror image of OnStartDateChange: an end before the start moves up to the start, and
        // one past the last bar moves back to it.
        if (e < s) {
            const ui::SYSTEMTIME t = PickerTime(s);
            endPicker_.SetTime(&t);
        } else if (bars_[barCount_ - 1].date < uint32_t(e)) {
            const ui::SYSTEMTIME t = PickerTime(int32_t(bars_[barCount_ - 1].date));
            endPicker_.SetTime(&t);
        }
        UpdateBarStatistics();
        Invalidate(true);
    }
    if (result) *result = 0;
}

// The notice comes before the change: the page being left decides.
void CAreaStatisticsDlg::OnTabSelChanging(ui::NMHDR*, ui::LRESULT* result) {
    ui::DlgItemRef<ui::TabCtrl> tabs(this, kStatTabs);
    if (tabs && bigOrders_.m_hWnd) {
        // GetCurSel still names the page being left, so leaving page 0 means that the list is
        // coming up. This works only as long as there are exactly two pages.
        const bool showList = tabs->GetCurSel() == 0;
        bigOrders_.ShowWindow(showList ? ui::SW_SHOW : ui::SW_HIDE);
        for (int i = 0; i < kValueCount; ++i)
            if (ui::Window* w = GetDlgItem(kStatFirstValue + i)) w->ShowWindow(showList ? ui::SW_HIDE : ui::SW_SHOW);
        if (pieView_ && pieView_->m_hWnd) pieView_->ShowWindow(showList ? ui::SW_HIDE : ui::SW_SHOW);
    }
    Invalidate(true);
    UpdateWindow();
    // Zero lets the tab go ahead with the change.
    if (result) *result = 0;
}

// The new threshold is kept in threshold_ only; this handler does not write it to the setting that
// the constructor reads.
void CAreaStatisticsDlg::OnApplyThreshold() {
    bool ok = false;
    const int value = int(GetDlgItemInt(kStatThreshold, &ok, true));
    if (!ok) {
        ui::MessageBox(m_hWnd, "请输入一个整数。", "", ui::MB_OK | ui::MB_ICONEXCLAMATION);
        return;
    }
    threshold_ = value;
    // Must be set before the update, or the list would keep the rows chosen by the old threshold.
    refillList_ = true;
    UpdateTickStatistics();
    Invalidate(true);
    UpdateWindow();
}

// Hands the range on to the ranking dialog as plain dates in the form yyyymmdd.
void CAreaStatisticsDlg::OnPhaseSort() {
    if (template_ != kBarStatisticsDialogId) return;
    int32_t start = rangeStart_, end = rangeEnd_;
    if (pickers_) {
        start = PickerDate(startPicker_);
        end = PickerDate(endPicker_);
    } else {
        // Minute bars: (year - 1990) x 100000000 + mmddhhmm.
        auto day = [](int32_t v) {
            const uint32_t u = uint32_t(v);
            // 3406151030 gives (34 + 1990) x 10000 = 20240000, plus 6 x 100, plus 15, which is
            // 20240615. Hour and minute are dropped.
            return int32_t((u / 100000000 + 1990) * 10000 + u % 100000000 / 1000000 * 100 + u % 1000000 / 10000);
        };
        if (start < 1 && bars_ && barCount_ > 0) {
            start = int32_t(bars_[0].date);
            end = int32_t(bars_[barCount_ - 1].date);
        }
        start = day(start);
        end = day(end);
    }
    ui::Window* main = shell::GetMainFrame();
    // This dialog ends before the ranking opens, so the dates were read into locals beforehand,
    // and the main frame becomes the parent in place of this window.
    OnCancel();
    CPhaseSortItem ranking(main);
    ranking.SetDates(start, end);
    ranking.DoModal();
}

bool CAreaStatisticsDlg::PreTranslateMessage(ui::MSG* pMsg) {
    // Only "关闭" and the close box end the dialog.
    if (pMsg->message == ui::WM_KEYDOWN && (pMsg->wParam == ui::VK_RETURN || pMsg->wParam == ui::VK_ESCAPE)) return true;
    return CTavBaseDialog::PreTranslateMessage(pMsg);
}

// Bars in the request select the bar form; without them the trade form opens. The two spare fields
// of the range carry the start and end times in hhmm. DoModal returns only after the dialog has
// closed, so the request and its bars need to live no longer than this call.
void OpenRangeStatisticsDialog(const RangeStatisticsRequest& request) {
    ui::Window* parent = shell::GetActiveChildFrame();
    if (request.bars && request.barCount > 0) {
        CAreaStatisticsDlg dialog(request.instrument, request.bars, request.barCount, request.pickers, parent);
        dialog.SetRangeData(request.range.startDate, request.range.endDate, request.range.spare[0], request.range.spare[1]);
        dialog.DoModal();
        return;
    }
    CAreaStatisticsDlg dialog(request.instrument, parent);
    dialog.SetRangeData(request.range.startDate, request.range.endDate, request.range.spare[0], request.range.spare[1]);
    dialog.DoModal();
}
