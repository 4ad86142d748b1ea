// The fourteen paged query windows: each names its query, lays out its filters, turns them into
// conditions and has its caption, export title and column page. One form class reads its
// description from the table of forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "trading/reports/query_base.h"
#include "trading/shell/base_dialog.h"

namespace trading::reports {

enum class FilterKind {
    kInstrument,      // 1091 "合约代码"
    kExchCode,        // 1139
    kOffsetFlag,      // 1140 "开平标志"
    kLongShort,       // 1151 "持仓方向"
    kAccessWay,       // 1150 "存取方向"
    kVariety,         // 1105 "交割品种代码"
    kFeeCode,         // 1103 "费用代码"
    kSubFeeCode,      // 1104 "子费用代码"
    kOrderNo,         // 1382 "报单号"
    kStartDate,       // 1086 "开始日期"
    kEndDate,         // 1088 "结束日期"
};

struct QueryFilter {
    FilterKind kind;
    const char* label;
    const char* key;  // the condition's key
};

enum class InstrumentList { kNone, kAllActive, kDeferred, kOrderPanelDeferred };

struct QueryFormDesc {
    const char* className;
    ui::UINT templateId;
    const char* queryId;
    const char* caption;
    const char* columnPage;
    const char* exportTitle;
    ui::UINT command;
    InstrumentList instruments;
    bool twoRows;
    std::vector<QueryFilter> filters;
};

const std::vector<QueryFormDesc>& QueryFormDescs();
const QueryFormDesc* FindQueryForm(ui::UINT command);

// The transfers a day's transfer reply reports as credited: one (serial, amount, money in) per row
// whose in_account_flag is "1", only when serial_no, exch_bal and in_account_flag are all shown.
struct CreditedTransfer {
    std::string serial;
    std::string amount;
    bool incoming = false;
};
std::vector<CreditedTransfer> CreditedTransfers(const ArrayListMsg& viewFields,
                                                const ArrayListMsg& rows);

class CQueryFormDlg : public shell::CBaseDialog, public CHJQueryBase {
  public:
    CQueryFormDlg(const QueryFormDesc& desc, ui::Window* parent);
    ~CQueryFormDlg() override;

    // Creates the window modelessly (tests); DoModal runs it modally.
    bool CreateModeless(ui::Window* parent);

    std::string GetQueryId() const override { return desc_.queryId; }
    void FillConditions(QueryConditions& list) override;
    void FillInstrumentCombo(ui::ComboBox& combo, const std::string& marketId) override;
    void OnResultShown(const Req6002Query& request, const Rsp6002Query& reply) override;

    const QueryFormDesc& Desc() const { return desc_; }
    ui::ComboBox* Combo(int id);
    ui::DateTimeCtrl* Picker(int id);

  protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    bool OnCommand(ui::WPARAM wParam, ui::LPARAM lParam) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void PostNcDestroy() override;

  private:
    ui::DialogTemplate Template() const;
    void Layout(int cx, int cy);
    void OnQueryButton();
    bool HasFilter(FilterKind kind) const;

    const QueryFormDesc& desc_;
    std::vector<std::unique_ptr<ui::ComboBox>> combos_;
    std::vector<int> comboIds_;
    ui::DateTimeCtrl start_, end_;
    std::string orderNo_;  // taken from the field at each press of the query button
    bool registered_ = false;
};

// Opens the form of a main-window command modally; false when the command has no form.
bool OpenQueryForm(ui::UINT command, ui::Window* parent);

}  // namespace trading::reports
