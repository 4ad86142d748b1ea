// The layout of the fixed-form reports: the daily and monthly statements and the take-delivery
// form. The report holds its content as prepared texts, its layout parameters in logical units
// and the scales to device units; it measures itself, draws its tables with plain drawing calls
// and puts each page on a context. A view (print or screen) owns one and sets its parameters.
//
// Paged output breaks tables between rows over as many pages as they need, each page of a grid
// repeating its heading and header row, so that a printed statement never loses a row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trading/packet.h"
#include "ui/dc.h"
#include "ui/print_preview.h"

namespace trading::reports {

struct ReportPair {
    std::string label;
    std::string value;
    bool leftAlign = false;
};

struct ColumnDesc {
    int widthPercent = 0;
    bool wrapHeader = false;
    int wrapBytes = 0;
};

// The statement data reply of transaction 6007: each slot from its daily key and then, when
// the reply carries it, from its monthly key.
struct Rsp6007ReportData {
    std::string rsp_msg;
    std::string rsp_code;
    int oper_flag = 0;
    HashtableMsg title, risk, fund, fundDetail, storage, forward, defer, surplus, matchFlow,
        fundInOutFlow;
    template <class Self, class Visitor>
    static void VisitFields(Self& self, Visitor& visit) {
        visit("rsp_msg", self.rsp_msg);
        visit("oper_flag", self.oper_flag);
        visit("Title", self.title);
        visit("AcctSettleRisk", self.risk);
        visit("AcctSettleFund", self.fund);
        visit("AcctSettleFundDetail", self.fundDetail);
        visit("AcctSettleStorage", self.storage);
        visit("AcctSettleForward", self.forward);
        visit("AcctSettleDefer", self.defer);
        visit("AcctSettleSurplus", self.surplus);
        visit("AcctSettleMatchFlow", self.matchFlow);
        visit("AcctSettleFundInOutFlow", self.fundInOutFlow);
        visit("TitleMonth", self.title);
        visit("AcctSettleRiskMonth", self.risk);
        visit("AcctSettleFundMonth", self.fund);
        visit("AcctSettleFundDetailMonth", self.fundDetail);
        visit("AcctSettleStorageMonth", self.storage);
        visit("AcctSettleDeferMonth", self.defer);
        visit("AcctSettleSurplusMonth", self.surplus);
    }
};

enum class ReportKind : int { kDaily = 0, kMonthly = 1, kTakeDelivery = 2 };

// The parameters of one layout, logical units.
struct ReportLayout {
    int rowHeight, titleGap, tableWidth, tableLeft, tableRight, sectionGap, firstTableTop;
    int footerTop, secondPageTop, titleLeft, titleTop, titleRuleY, pairsPerRow, headerRowHeight;
    int customerLabelWidth, customerRows, fundLabelWidth, fundRows, fundDetailLabelWidth;
    int fundDetailRows, storageColumnCount, deferColumnCount, surplusColumnCount;
    int matchFlowColumnCount, fundFlowColumnCount, cellInsetX, cellInsetY, charCell;
    int formTitleTop, formTitleGap, weightRowHeight, weightTextTop;
};
// The print view's (1/600 inch) and the screen view's (96 pixels per inch) parameters.
ReportLayout PrintLayout();
ReportLayout ScreenLayout();

// One grid of a statement: the headings, then the data rows, row by row.
struct ReportGrid {
    std::vector<std::string> cells;
    std::vector<ColumnDesc> columns;
    int rows = 0;
};

class CReportBase {
  public:
    CReportBase();
    virtual ~CReportBase() = default;

    // The page footer; the base draws none.
    virtual void DrawPageFooter(ui::DC* dc, ui::PrintInfo* info);

    // The report's height in device units; decides the pages and the job's last page.
    void MeasureReport(ui::PrintInfo* info, int* totalHeight);
    // The job's current page, then its footer.
    void PrintPage(ui::DC* dc, ui::PrintInfo* info);

    // Drawing primitives; y in device units; the tables answer the next table's top.
    void DrawReportTitle(ui::DC* dc);
    int DrawPairTable(ui::DC* dc, int y, int rows, int p, int labelWidth,
                      const std::vector<ReportPair>& pairs, const std::string& sectionTitle,
                      const std::string& unit);
    int DrawCustomerTable(ui::DC* dc, int y, int rows, int p, int labelWidth,
                          const std::vector<ReportPair>& pairs, const std::string& sectionTitle,
                          const std::string& unit, const std::vector<int>& valueWidths);
    int DrawGridTable(ui::DC* dc, int y, int r, int c, const std::vector<std::string>& cells,
                      const std::string& sectionTitle, const std::string& unit,
                      const std::vector<ColumnDesc>& descs, int leftColumns, bool equalWidths);
    int DrawNetLine(ui::DC* dc, int y, const std::string& label, const std::string& value);

    // The statement's sections from the reply (kind set before).
    void BuildStatement(const Rsp6007ReportData& reply);
    // The take-delivery form from the first take-sheet record.
    void FillTakeDeliveryForm(const ArrayListMsg& takeSheets);
    void DrawTakeDeliveryForm(ui::DC* dc);

    int X(int v) const { return int(float(v) * xScale); }
    int Y(int v) const { return int(float(v) * yScale); }

    void SetLayout(const ReportLayout& l) { layout = l; }
    int PageCount() const { return pageCount; }
    // Data rows on each page (for the tests: every row lands on some page).
    int RowsOnPage(int grid, int page) const;

    std::vector<ReportPair> customerPairs, fundPairs, fundDetailPairs;
    std::string netAmount;
    ReportGrid storage, defer, surplus, matchFlow, fundFlow;
    std::vector<int> customerValueWidths;
    ui::PrintInfo screenPrintInfo;
    float xScale = 1.0f, yScale = 1.0f;
    std::vector<std::string> formValues, formExtras;
    std::string formVariety, formWeight, formTabulator;
    ReportKind kind = ReportKind::kDaily;
    std::string title;
    int pageCount = 1;
    bool pagedOutput = false;
    ReportLayout layout{};
    int pageHeight = 2339, pageWidth = 1654;
    // The organisation's display name (third customer pair) and the form's title names.
    std::string organisation;
    std::string exchangeNameCn, exchangeNameEn;

  private:
    struct Piece {
        enum Kind { kTitle, kCustomer, kFund, kFundDetail, kGrid, kForm } what;
        int page;
        int y;
        int grid = 0;       // 0 storage .. 4 cash in/out
        int firstRow = 0;   // grid pieces: the rows
        int rowCount = 0;
    };
    void LayOut();
    void DrawPiece(ui::DC* dc, const Piece& piece);
    const ReportGrid& GridOf(int index) const;

    void BuildCustomerSection(const Rsp6007ReportData& reply);
    void BuildFundSection(const Rsp6007ReportData& reply);
    void BuildFundDetailSection(const Rsp6007ReportData& reply);
    void BuildGrids(const Rsp6007ReportData& reply);

    std::vector<Piece> pieces_;
};

// The grids' titles, units, left columns and width kind, by index (storage .. cash in/out).
struct GridSection {
    const char* title;
    const char* unit;
    int leftColumns;
    bool equalWidths;
};
const GridSection& GridSectionOf(int index);

// " ID card" and the others after a value that is exactly one of the four texts.
void AppendEnglishTerm(std::string& value);

}  // namespace trading::reports
