// "设置更改": the period (one date or a date range), the exact ex-rights switch and the
// instrument ranges of an analysis report. It ends with OK only when something changed.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/base_dialog.h"
#include "dialogs/period_ranking_dialog.h"

inline constexpr ui::UINT kSelDatetimeDialogId = 10088;

enum SelDatetimeControl : int {
    kPeriodCalculate = 10303,
    kPeriodFromLabel = 10302,
    kPeriodStart = 1021,
    kPeriodToLabel = 10304,
    kPeriodEnd = 1020,
    kPeriodRanges = 1364,
    kPeriodChoose = 1654,
    kPeriodExactExRights = 7106,
};

// The report's period record: the fields this dialog reads and writes.
struct ReportPeriodParam {
    uint16_t flags = 0;
    int32_t endDate = 0;    // yyyymmdd, or the only date
    int32_t startDate = 0;  // yyyymmdd; 0: one date only
};
inline constexpr uint16_t kPeriodExactExRightsFlag = 0x20;

class CDlgSelDatetime : public CTavBaseDialog {
  public:
    // The record and the ranges (may be null) stay the report's; the dialog works on a copy of
    // the ranges and hands it over on OK.
    CDlgSelDatetime(ui::Window* parent, ReportPeriodParam* period, std::vector<PhaseSortRange>* ranges);
    const std::vector<PhaseSortRange>& Ranges() const { return ranges_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    DECLARE_MESSAGE_MAP()
    void OnChooseRanges();
    ui::LRESULT OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam);
    bool StorePeriod();
    void ShowAreaList();

    ReportPeriodParam* period_;
    std::vector<PhaseSortRange>* reportRanges_;
    std::vector<PhaseSortRange> ranges_;
    bool changed_ = false;
};
