// "区间统计": the statistics of a stretch of a K-line (its bars, with date pickers for day
// periods) or of the day's ticks of an intraday chart (fetched when it opens), with the big
// orders and a pie of the volume shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/stock_user_info.h"
#include "common/ui/base_dialog.h"
#include "dialogs/interval_statistics.h"
#include "ui/ctl_datetime.h"
#include "ui/ctl_listview.h"

inline constexpr ui::UINT kBarStatisticsDialogId = 10220;
inline constexpr ui::UINT kTickStatisticsDialogId = 21039;

enum StatisticsControl : int {
    kStatStartPicker = 10355,
    kStatEndPicker = 10356,
    kStatStartText = 10357,
    kStatEndText = 10358,
    kStatBarCount = 10359,
    kStatFirstValue = 21040,  // 21040 .. 21057: the values in order
    kStatLegend = 21058,
    kStatPie = 21059,
    kStatPhaseSort = 10070,
    kStatTabs = 10421,
    kStatApplyThreshold = 10422,
    kStatThreshold = 10423,
    kStatBigOrders = 10424,
};

class StatisticsPieView;

class CAreaStatisticsDlg : public CTavBaseDialog {
  public:
    // The bar form over the caller's bars (which outlive the dialog).
    CAreaStatisticsDlg(const StockUserInfo* instrument, const StockDay* bars, int barCount, bool pickers,
                       ui::Window* parent = nullptr);
    // The tick form: the day's ticks are asked for when the dialog opens.
    CAreaStatisticsDlg(const StockUserInfo* instrument, ui::Window* parent = nullptr);
    ~CAreaStatisticsDlg() override;

    // The range a chart marked: bar dates (bar form) or the start and end times hhmm (tick form).
    void SetRangeData(int32_t start, int32_t end, int32_t startTime, int32_t endTime);
    uint32_t RequestKey() const { return key_; }
    const TickStatistics& LastTickStatistics() const { return tickStats_; }
    const BarStatistics& LastBarStatistics() const { return barStats_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool PreTranslateMessage(ui::MSG* pMsg) override;

  private:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    void OnStartDateChange(ui::NMHDR*, ui::LRESULT* result);
    void OnEndDateChange(ui::NMHDR*, ui::LRESULT* result);
    void OnTabSelChanging(ui::NMHDR*, ui::LRESULT* result);
    void OnApplyThreshold();
    void OnPhaseSort();
    ui::LRESULT OnCommData(ui::WPARAM wParam, ui::LPARAM lParam);
    void RequestTicks();
    void UpdateBarStatistics();
    void UpdateTickStatistics();
    friend class StatisticsPieView;
    // Into a window whose client area begins at `origin` of the dialog's.
    void DrawPieAndLegend(ui::DC& dc, ui::Point origin);
    ui::Rect ItemRect(int id);
    StatisticsInstrument Instrument() const;

    ui::UINT template_;
    std::optional<StockUserInfo> instrument_;
    const StockDay* bars_ = nullptr;
    int barCount_ = 0;
    bool pickers_ = false;
    bool pickersSet_ = false;
    int32_t rangeStart_ = 0, rangeEnd_ = 0;
    int startTime_ = 0, endTime_ = 0;
    int threshold_ = 500;
    std::vector<TickRecord> ticks_;
    bool refillList_ = true;
    uint32_t key_;
    BarStatistics barStats_;
    TickStatistics tickStats_;
    ui::DateTimeCtrl startPicker_, endPicker_;
    ui::ListCtrl bigOrders_;
    std::unique_ptr<StatisticsPieView> pieView_;
};

// Opens the statistics for a chart's request (the pages' "区间统计" and "阶段统计").
struct RangeStatisticsRequest;
void OpenRangeStatisticsDialog(const RangeStatisticsRequest& request);
