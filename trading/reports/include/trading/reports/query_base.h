// The base of the paged server query windows: the result grid built from the query's column
// file, one page of rows asked for with the generic query 6002 (the window's filters as extra
// keys), codes, dates and money turned into display texts, page navigation, the workbook export
// and the entry into the column settings. A query runs only when the user asks for it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "trading/packet.h"
#include "trading/shell/list_grid.h"
#include "trading/trans_records.h"
#include "ui/controls.h"
#include "ui/ctl_datetime.h"
#include "ui/window.h"

namespace trading::reports {

enum QueryControl : int {
    kQueryGrid = 1045,
    kPageSizeList = 1050,
    kQueryButton = 1089,
    kPageList = 1141,
    kFirstPageButton = 1142,
    kPrevPageButton = 1143,
    kNextPageButton = 1144,
    kLastPageButton = 1145,
    kExportButton = 1146,
    kColumnsButton = 1149,
};

// Sent to every window of the query kind after a column page stored a changed choice.
inline constexpr ui::UINT kMsgColumnsChanged = 1119;
inline constexpr int kQueryWindowKind = 56;
// The wait limit of one query attempt.
inline constexpr int kQueryWaitLimit = 20;

struct QueryCondition {
    std::string key;
    std::string value;
};
using QueryConditions = std::vector<QueryCondition>;

// The display text of a reply value under the field id `key` of query `queryId`.
std::string QueryCellText(const std::string& key, const std::string& value,
                          const std::string& queryId);
// The list-column format of an alignment code: 1 left, 3 right, anything else centred.
int ColumnFormatOfAlign(int align);
// The most pages the page list offers: a reply's page count is the server's word, and a
// damaged one must not fill memory with entries nobody can page through.
inline constexpr int kMaxListedPages = 10000;
// "第%d页" entries 1 .. count and the position to select (current - 1, kept inside the list);
// a count below 1 keeps the single first page, one above kMaxListedPages lists that many.
std::vector<std::string> PageEntries(int count);

class CHJQueryBase {
  public:
    virtual ~CHJQueryBase() = default;

    virtual std::string GetQueryId() const { return {}; }
    virtual void FillConditions(QueryConditions&) {}
    virtual std::string GetSpareText() const { return {}; }
    virtual void OnResultShown(const Req6002Query&, const Rsp6002Query&) {}
    virtual void FillInstrumentCombo(ui::ComboBox& combo, const std::string& marketId);

    // Takes the grid and the two page lists of `dialog` (its controls 1045, 1141, 1050).
    void AttachQueryControls(ui::Window* dialog);

    void BuildColumns();
    void ResetPageList();
    void FillPageSizeList();
    void RunQuery();
    void QueryWithDateCheck(const ui::DateTimeCtrl& start, const ui::DateTimeCtrl& end);
    void FirstPage();
    void PrevPage();
    void NextPage();
    void LastPage();
    void OnPageSizeChanged();
    void ExportGrid(const std::string& title);
    void OpenColumnSettings(const std::string& pageName);
    void ClearGrid();
    static void AddCondition(QueryConditions& list, const std::string& key,
                             const std::string& value) {
        list.push_back({key, value});
    }

    // Filter lists: every fill empties the list and starts it with an empty entry.
    static std::string GetComboText(const ui::ComboBox& combo);
    static void FillExchCodeCombo(ui::ComboBox& combo);
    static std::string GetExchCode(const ui::ComboBox& combo);
    static void FillCodeCombo(ui::ComboBox& combo, const std::string& codeType);
    // The code id of the selected entry by position (the list keeps the code list's order).
    static std::string GetCodeByPosition(const ui::ComboBox& combo, const std::string& codeType);
    static void FillVarietyCombo(ui::ComboBox& combo);
    static std::string GetVarietyId(const ui::ComboBox& combo);
    static void FillSubFeeCodeCombo(ui::ComboBox& subFees, const ui::ComboBox& fees);
    static std::string GetSubFeeCode(const ui::ComboBox& combo);
    // The trade types of the instrument selected in `instruments` (all but 4061 without one).
    static void FillTradeTypesOfInstrument(ui::ComboBox& types, const ui::ComboBox& instruments);

    shell::CGuiGridCtrl& Grid() { return grid; }
    ui::ComboBox& PageList() { return pageList; }
    ui::ComboBox& PageSizeList() { return pageSizeList; }
    const ArrayListMsg& ViewFields() const { return viewFields; }
    const std::vector<int>& ChosenColumns() const { return chosenColumns; }

    // The options opener (tests replace it).
    static void (*openOptions)(ui::Window* parent, const std::string& page);

  protected:
    bool SendQuery(const QueryConditions& conditions, int rowsPerPage, int page,
                   Req6002Query& request, Rsp6002Query& reply);
    void ShowResult(const Req6002Query& request, const Rsp6002Query& reply);
    void FillPageList(int count, int current);
    std::vector<int> GetShownAligns() const;
    std::string ColumnFilePath() const;
    ui::HWND OwnerWindow() const { return owner_ ? owner_->m_hWnd : 0; }

    shell::CGuiGridCtrl grid;
    ui::ComboBox pageList;
    ui::ComboBox pageSizeList;
    std::vector<int> chosenColumns;
    ArrayListMsg viewFields;

  private:
    void BuildViewFields();
    ui::Window* owner_ = nullptr;
};

}  // namespace trading::reports
