// Small modal inputs of periods and days: the five interval lengths of the strength report
// ("参数设置"), the multi-period bar's kind and count ("请输入分析周期") and the day of the history
// order book ("选择日期").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kIntervalParameterId = 10101;
inline constexpr int kIntervalEditIds[5] = {10038, 10039, 10037, 10040, 10041};
inline constexpr int kIntervalSpinIds[5] = {10256, 10257, 10254, 10258, 10259};
inline constexpr int kIntervalLimits[5] = {20, 40, 80, 180, 360};
inline constexpr int kIntervalSpinLimits[5] = {20, 40, 80, 240, 360};
inline constexpr int kIntervalDefaults[5] = {3, 5, 10, 20, 60};
inline constexpr int kIntervalDefaultButton = 3;

class CTableParamSetting : public CTavBaseDialog {
  public:
    // `lengths`: the report's interval lengths (may be null); the dialog works on a copy.
    CTableParamSetting(ui::Window* parent, std::vector<int32_t>* lengths);

    bool OnInitDialog() override;
    // IDOK when a value changed (copied to the caller's array), IDCANCEL when none did.
    void OnOK() override;
    void OnDefaults();

    std::vector<int32_t> m_values;

  protected:
    DECLARE_MESSAGE_MAP()

  private:
    void EnsureFive();
    std::vector<int32_t>* m_lengths;
};
// "区间N设置错误，只能设置1~L之间的值!" for element i.
std::string IntervalRangeMessage(int element);

inline constexpr ui::UINT kMultiPeriodId = 7109;
inline constexpr int kMultiPeriodCountId = 10036;
inline constexpr int kMultiPeriodMinutesId = 10353;
inline constexpr int kMultiPeriodUnitId = 10354;
inline constexpr const char* kMultiPeriodSection = "多日线天数";

class CInputMultiPeriod : public CTavBaseDialog {
  public:
    explicit CInputMultiPeriod(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnMinuteSwitch();

    int32_t m_count = 10;
    int m_minutes = 0;

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

  private:
    void ReadCountForKind();
};

inline constexpr ui::UINT kHistoryDateId = 10109;
inline constexpr int kHistoryDatePickerId = 10268;

class CDlgHisBuySellSetDate : public CTavBaseDialog {
  public:
    explicit CDlgHisBuySellSetDate(ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // Seconds since the epoch (64 bits: days past 2038 are days like any other); 0 after
    // construction, set by the caller before DoModal.
    int64_t m_time = 0;
};

// A yyyymmdd day as the local midnight's seconds, and back; 0 for a day that is no date.
int64_t TimeOfDay(int32_t yyyymmdd);
int32_t DayOfTime(int64_t seconds);

void RegisterPeriodInputTemplates(ui::ResourceModule* module);
