// "大单级别设置": the size band of the big orders the big-order panel counts, in hundreds of
// lots: at least the lower bound and below the upper bound, within 4 to 30000.
#pragma once

#include <cstdint>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kBigOrderLevelDialogId = 10104;
inline constexpr int kBigOrderLowerEdit = 10266;
inline constexpr int kBigOrderUpperEdit = 10267;
inline constexpr int kBigOrderMinimum = 4;
inline constexpr int kBigOrderMaximum = 30000;

class CDlgMassSetting : public CTavBaseDialog {
  public:
    explicit CDlgMassSetting(ui::Window* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;

    int32_t lowerBound = 0;
    int32_t upperBound = 0;
    // Receives the lower and the upper bound on OK, when set.
    uint16_t* output = nullptr;
};
