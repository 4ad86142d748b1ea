// The alarm analysis: the alarm manager's recorded hits filtered by condition, instrument and
// date, and their export as tab-separated text. It reads the hits and never changes them.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "selection/alarm_records.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"
#include "ui/ctl_listview.h"

enum AlarmAnalysisControl : int {
    kIdAnalysisConditions = 1349,
    kIdAnalysisStocks = 1335,
    kIdAnalysisFrom = 1019,
    kIdAnalysisTo = 1020,
    kIdAnalysisList = 1104,
    kIdAnalysisExport = 3,
    kIdAnalysisCopy = 1748,
    kIdAnalysisAnalyse = 10081,
};

inline constexpr const char* kAllConditionsText = "所有条件";
inline constexpr const char* kAllStocksText = "所有股票";

class CDlgAlarmAnalysis : public CTavBaseDialog {
  public:
    CDlgAlarmAnalysis(AlarmHits* hits, ui::Window* parent, const std::string* conditionName);
    bool OnInitDialog() override;

    // Refills the list; -1 leaves a bound open.
    void Fill(const std::string& condition, const std::string& stock, int32_t from, int32_t to);
    // What closing a picker does (first: the first-day picker).
    void OnPickerClosed(bool first);
    // Writes the listed rows, header first; false when the file cannot be written.
    bool ExportTo(const std::string& path) const;
    void Export();

    ui::ListCtrl& list() { return list_; }
    const std::vector<int>& rows() const { return rows_; }
    int32_t from() const { return from_; }
    int32_t to() const { return to_; }
    ui::ComboBox& conditionFilter() { return conditions_; }
    ui::ComboBox& stockFilter() { return stocks_; }
    ui::DateTimeCtrl& firstPicker() { return first_; }
    ui::DateTimeCtrl& lastPicker() { return last_; }

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;

  private:
    void ReadPickers(int32_t* from, int32_t* to) const;
    void SetPickers(int32_t from, int32_t to);

    AlarmHits* hits_;
    std::string condition_;
    std::string stock_ = kAllStocksText;
    int32_t from_ = -1;
    int32_t to_ = -1;
    std::vector<int> rows_;
    ui::ComboBox conditions_;
    ui::ComboBox stocks_;
    ui::DateTimeCtrl first_;
    ui::DateTimeCtrl last_;
    ui::ListCtrl list_;
};

void RegisterAlarmAnalysisTemplate();
// The description as one cell: line feeds become ";", carriage returns blanks.
std::string AlarmDescriptionCell(const std::string& description);
