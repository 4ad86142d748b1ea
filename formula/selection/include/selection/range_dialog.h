// "设置": the instrument range and the date range of a stock-selection request, stored back into
// the owner's objects and into the library's profile.
#pragma once

#include "common/ui/base_dialog.h"
#include "formula/select_calc_param.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"

namespace selection {

class CDlgSetStockAndTime : public CTavBaseDialog {
  public:
    static constexpr ui::UINT kTemplateId = 7007;

    // `request` may be null: then only the range is edited and stored.
    CDlgSetStockAndTime(ui::Window* parent, StockAreaList* ranges, SelectCalcParam* request);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The names of the range as the dialog lists them.
    static std::string RangeText(const StockAreaList& ranges);
    // Writes "时间", "股票范围" and "选项" of the selection section.
    static void StoreProfile(const StockAreaList& ranges, const SelectCalcParam* request);

  private:
    void ToggleFlag(int id, uint16_t bit);
    // False (and a message) when the dates do not fit.
    bool Store();

    StockAreaList* ranges_;
    SelectCalcParam* request_;
    ui::DateTimeCtrl begin_, end_;
};

}  // namespace selection
