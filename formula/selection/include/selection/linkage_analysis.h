// The linkage analysis: groups of one company's A, B and H instruments side by side, one row
// per group, with the columns the user picks from the header's menu. The groups come from
// "UniteAnalyseStock.ini", the columns are kept in "UniteAnalyseColName.def" (settings folder).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "formula_manager/formula_chooser.h"
#include "selection/alarm_records.h"

struct CUniteLineData {
    StockUserInfo* a = nullptr;
    StockUserInfo* b = nullptr;
    StockUserInfo* h = nullptr;
};

struct UniteColData {
    uint16_t id = 0;
    std::string name;
};

struct DisplayLineData {
    std::vector<std::string> cells;
    int group = 0;
    int displayIndex = 0;
};

enum UniteColumnId : uint16_t {
    kUniteFirstA = 11223,
    kUniteCodeA = 11223,
    kUniteNameA = 11224,
    kUniteFirstB = 11237,
    kUniteCodeB = 11237,
    kUniteNameB = 11238,
    kUniteFirstH = 11251,
    kUniteCodeH = 11251,
    kUniteNameH = 11252,
    kUniteFirstOther = 11265,
    kUniteRatioAB = 11265,
    kUniteRatioAH = 11266,
    kUniteLastOther = 11270,
    kUniteDelete = 11271,
};

// The groups of the group file; reading stops at the first section without a complete pair.
std::vector<CUniteLineData> ReadUniteGroups(const std::string& path, const InstrumentLookup& lookup);
// The columns file: count, then per column a 16-bit id and its name. A damaged file gives the
// columns read before the damage.
std::vector<UniteColData> ParseUniteColumns(std::string_view bytes);
std::string UniteColumnsBytes(const std::vector<UniteColData>& columns);
// The cell of a row under a column. No market values are behind the figure columns yet, so
// they stay empty; codes and names are shown.
std::string UniteCellText(const CUniteLineData& group, uint16_t id);

class CDlgUniteAnalysis : public CTavBaseDialog {
  public:
    explicit CDlgUniteAnalysis(ui::Window* parent);
    ~CDlgUniteAnalysis() override;
    // A new modeless instance, shown.
    static CDlgUniteAnalysis* Open(ui::Window* parent);

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}

    // A command of the header's menu for the clicked column.
    void RunColumnCommand(uint16_t id);
    void SortBy(int column);
    void OpenRow(int row);

    const std::vector<UniteColData>& columns() const { return columns_; }
    const std::vector<DisplayLineData>& lines() const { return lines_; }
    const std::vector<CUniteLineData>& groups() const { return groups_; }
    CBaseListCtrl& list() { return list_; }
    void SetClickedColumn(int column) { clicked_ = column; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    void PostNcDestroy() override;

  private:
    void BuildColumns();
    void FillColumn(int column);
    void BuildRows();

    std::vector<CUniteLineData> groups_;
    std::vector<UniteColData> columns_;
    std::vector<DisplayLineData> lines_;
    int clicked_ = 0;
    std::string groupFile_;
    std::string columnFile_;
    int sortColumn_ = 255;
    bool descendingFlag_ = false;
    CBaseListCtrl list_;
};

void RegisterLinkageTemplate();
