// "阶段排序": the parameters of a period ranking (dates, ranking kind, instrument ranges, exact
// ex-rights), handed to the page frame, which opens the ranking report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"

class CExpression;

inline constexpr ui::UINT kPhaseSortDialogId = 398;

enum PhaseSortControl : int {
    kPhaseStartDate = 1781,
    kPhaseEndDate = 1782,
    kPhaseRanges = 1364,
    kPhaseFormula = 10299,
    kPhaseExactExRights = 10300,
    kPhaseChooseRange = 1654,
    kPhaseKindChange = 1336,  // the first of the ranking kinds' radio buttons
    kPhaseKindSwing = 1877,
    kPhaseKindTurnover = 1878,
    kPhaseKindVolumeRatio = 1370,
    kPhaseKindAmount = 1163,
    kPhaseKindCustom = 1164,
};

// One chosen range of instruments: a market word, -1 a block by name, -2 one code.
struct PhaseSortRange {
    std::string name;
    int32_t value = 0;
    bool operator==(const PhaseSortRange&) const = default;
};

// What the ranking report is handed ("Compile Data" 70; valid during the call).
struct PhaseSortRequest {
    int32_t endDate = 0;    // yyyymmdd
    int32_t startDate = 0;  // yyyymmdd
    int32_t command = 0;    // the report of the ranking kind
    int32_t exactExRights = 0;
    const std::vector<PhaseSortRange>* ranges = nullptr;
    const CExpression* formula = nullptr;
};

// The report command of a ranking kind (the radio button's index).
int32_t PhaseSortCommand(int kind);

class CPhaseSortItem : public CTavBaseDialog {
  public:
    explicit CPhaseSortItem(ui::Window* parent = nullptr);
    // Dates yyyymmdd; 0 leaves the pickers at the start of their range.
    void SetDates(int32_t start, int32_t end);
    // The ranges the dialog starts with (else those of the shown instrument's market).
    void SetRanges(std::vector<PhaseSortRange> ranges) { ranges_ = std::move(ranges); }
    const std::vector<PhaseSortRange>& Ranges() const { return ranges_; }
    // The request sent by the last OK.
    const PhaseSortRequest& LastRequest() const { return request_; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;

  private:
    DECLARE_MESSAGE_MAP()
    void OnSortTypeChange();
    void OnChooseRange();
    ui::LRESULT OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam);
    void ChooseCustomFormula();
    void ShowRanges();

    int32_t start_ = 0, end_ = 0;
    int kind_ = 0;
    int previousKind_ = 0;
    const CExpression* formula_ = nullptr;
    std::vector<PhaseSortRange> ranges_;
    PhaseSortRequest request_;
};
