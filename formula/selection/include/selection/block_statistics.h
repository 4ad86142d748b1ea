// Block statistics: the blocks of one block group side by side, with member counts and user
// columns (an indicator formula that the client computes for every instrument of the group,
// aggregated over each block's members). The user columns live in "blockanalyse.def" (settings
// folder); a table can be saved as text (*.Bak).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/code_info.h"
#include "common/ui/base_dialog.h"
#include "formula/block_statistics_groups.h"
#include "formula_manager/formula_chooser.h"
#include "ui/controls.h"

// One column: 0 "板块名", 1 "股票数", then the user columns.
struct ListColHandName {
    enum Method : int32_t { kMean = 0, kWeightedMean = 1, kSum = 2 };
    std::string name;
    std::string formula;
    int32_t method = kMean;
    int32_t format = 1;
    int32_t width = 70;
};

// One row: the block's name; value 0 its member count, value k column k + 1.
struct LineDrowData {
    std::string name;
    std::vector<double> values;
    // A weighted mean over members whose weights sum to 0 has no value: its cell stays empty.
    std::vector<bool> empty;
};

struct ListDrowData {
    int columnCount = 2;
    std::vector<LineDrowData> lines;
};

// The look-up of a group's instruments by their full key.
class TabStockSortData {
  public:
    void Build(const std::vector<StockUserInfo*>& instruments);
    // The position in the group's instrument list, or -1.
    int Find(const CodeInfo& key) const;
    bool empty() const { return positions_.empty(); }

  private:
    std::map<std::pair<uint16_t, std::string>, int> positions_;
};

// "blockanalyse.def": user columns from the text / to the text.
std::vector<ListColHandName> ParseBlockColumns(std::string_view text);
std::string BlockColumnsText(const std::vector<ListColHandName>& userColumns);
// The cell text of a value in a column format.
std::string FormatBlockCell(double value, int format);
// The row of one block: member count, then the aggregated user columns.
LineDrowData AggregateBlock(const BlockTypeInfo& group, const BlockStatBlock& block,
                            const std::vector<ListColHandName>& columns, const TabStockSortData& lookup);
// The saved table (*.Bak) of one tab.
std::string BlockTableText(const std::vector<ListColHandName>& columns, const ListDrowData& rows);

enum BlockStatisticsControl : int {
    kIdBlockTabs = 1080,
    kIdBlockList = 1104,
    kIdBlockRun = 7036,
    kIdBlockAddColumn = 7037,
    kIdBlockSave = 7055,
    kIdBlockClose = 7057,
    kIdBlockHint = 7056,
};

// "Compile Data" requests of the statistics to the host.
enum BlockStatisticsRequest : ui::WPARAM {
    kBlockHostGroups = 10,
    kBlockHostCalculate = 11,
    kBlockHostForget = 12,
    kBlockHostProgress = 13,
    kBlockHostProgressDone = 14,
    kBlockHostRegister = 22,
};

class CDlgBlockAnalysis : public CTavBaseDialog {
  public:
    CDlgBlockAnalysis();
    ~CDlgBlockAnalysis() override;
    // The one instance, made on first use, shown.
    static CDlgBlockAnalysis* Show(ui::Window* parent);
    static CDlgBlockAnalysis* Instance();
    static void CloseInstance();

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}

    ui::LRESULT OnCompileData(ui::WPARAM type, ui::LPARAM lParam);
    void SelectTab(int tab);
    void Run();
    void AddColumn(const ListColHandName& column);
    void EditColumn(int index, const ListColHandName& column);
    void DeleteColumn(int index);
    void Sort(int column);
    // A double click on a cell of the current tab.
    void OpenCell(int row, int column);
    bool SaveTo(const std::string& path) const;

    const std::vector<ListColHandName>& columns() const { return columns_; }
    const ListDrowData& rows(int tab) const { return tabs_[size_t(tab)]; }
    int currentTab() const { return current_; }
    CBaseListCtrl& list() { return list_; }
    const std::string& columnFile() const { return columnFile_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnNotify(ui::WPARAM wParam, ui::LPARAM lParam, ui::LRESULT* result) override;
    void PostNcDestroy() override;

  private:
    void Layout();
    void BuildListColumns();
    void FillList();
    void MakeRows(int tab);
    void ResetTabs();
    void Publish();
    void EnableControls(bool on);
    void Aggregate(int tab);
    void RunAddDialog(int editIndex);

    std::vector<ListColHandName> columns_;
    BlockTypeInfos* groups_ = nullptr;
    std::vector<ListDrowData> tabs_;
    std::vector<TabStockSortData> lookups_;
    std::vector<bool> requested_;
    std::vector<std::string> formulaNames_;
    std::string columnFile_;
    int current_ = 0;
    int clickedColumn_ = -1;
    ui::TabCtrl tabStrip_;
    CBaseListCtrl list_;
};

// The column definition dialog ("增加项目").
class CDlgAddProjectToBlock : public CTavBaseDialog {
  public:
    CDlgAddProjectToBlock(ui::Window* parent, const ListColHandName& column, std::string title);
    bool OnInitDialog() override;
    void OnOK() override;
    ListColHandName column;

  protected:
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void UpdateOk();
    std::string title_;
    ui::ComboBox formats_;
    ui::ComboBox methods_;
};

// The distribution chart of one user column over a group and one of its blocks.
struct BlockChartData {
    double minimum = 99999.0;
    double maximum = -99999.0;
    int groupCounts[100] = {};
    int blockCounts[100] = {};
    int highestGroup = 0;
    int highestBlock = 0;
    std::vector<std::string> lines;  // "%s (%.3f)" per member found
    // The bucket of a value, or -1 when it lies in none.
    int BucketOf(double value) const;
};
BlockChartData ComputeBlockChart(const BlockTypeInfo& group, const TabStockSortData& lookup, int block,
                                 int valueIndex);
// The power of ten that brings both bounds to at most 99 in absolute value, and its text.
double BlockChartScale(double minimum, double maximum);
std::string BlockChartScaleText(double scale);

class CDlgBlockPicAnalysis : public CTavBaseDialog {
  public:
    CDlgBlockPicAnalysis(ui::Window* owner, const BlockTypeInfo* group, const TabStockSortData* lookup, int block,
                         int column);
    bool OnInitDialog() override;
    void OnCancel() override;
    // A double click on a line of the member list.
    void ChooseLine(int index);
    const BlockChartData& data() const { return data_; }
    int marked() const { return marked_; }

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    void PostNcDestroy() override;

  private:
    void Paint();
    const BlockTypeInfo* group_;
    const TabStockSortData* lookup_;
    int block_;
    int valueIndex_;
    BlockChartData data_;
    ui::Rect plot_;
    int marked_ = 0;
    ui::ListBox members_;
};

void RegisterBlockStatisticsTemplates();
