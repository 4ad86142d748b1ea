// The statement's workbook: the frame and fixed labels of the statement sheet's top part
// written by us, the values into their fixed cells, then each grid below as a table of merged,
// aligned and framed cells.
#include <string>
#include <vector>

#include "trading/reports/list_export.h"
#include "trading/reports/statement_windows.h"

namespace trading::reports {

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kMedium = 3;

// Turns two corner names such as "B7" and "AX8" into the numeric range the workbook calls take.
CellRange RangeOf(const std::string& a, const std::string& b) {
    CellRange r;
    Workbook::Range(a, b, &r);
    return r;
}

// Reads column letters as base 26 with A as 1: "AX" is 1 * 26 + 24 = 50 and "BA" is 2 * 26 + 1 =
// 53. It expects capital letters only; an empty string gives 0.
int Col(const std::string& letters) {
    int n = 0;
    for (char c : letters) n = n * 26 + (c - 'A' + 1);
    return n;
}

// For a merged block, name its top left cell, as the title does with B2.
void Put(Workbook& book, const std::string& cell, const std::string& text) {
    CellRange r = RangeOf(cell, cell);
    book.SetCellText(r.row1, r.col1, text);
}

// The sheet's own look: narrow columns, the section headings, the labels and the frames of
// the customer, fund and fund-movement tables.
void WriteTemplate(Workbook& book) {
    // Ranges are row, column, row, column, so this covers columns A to BA. The narrow columns act
    // as a fine grid: each table merges its own number of them to get its widths.
    book.SetColumnWidth({1, 1, 1, 53}, 2.6);
    const CellRange title = RangeOf("B2", "AX3");
    book.Merge(title);
    book.SetHorizontalAlignment(title, HAlign::kCentre);
    book.SetFontSize(title, 16);
    book.SetBold(title, true);
    Put(book, "B6", "客户信息");
    Put(book, "AR6", "金额:元");
    static const char* const kCustomer[][2] = {{"B7", "交易编码"}, {"Q7", "客户名称"},
                                               {"AH7", "会员单位"}, {"B8", "银行账号"},
                                               {"Q8", "风险度"}, {"AH8", "追缴资金"}};
    for (const auto& c : kCustomer) Put(book, c[0], c[1]);
    book.BorderAround(RangeOf("B7", "AX8"), 1, kMedium, kBlack);
    Put(book, "B10", "资金信息");
    Put(book, "AR10", "单位:元");
    book.BorderAround(RangeOf("B11", "AX15"), 1, kMedium, kBlack);
    Put(book, "B17", "资金发生明细");
    Put(book, "AR17", "单位:元");
    // The closing empty entry fills the 24th place of a grid of 8 rows by 3 columns. The order
    // matters, since the values are later placed by position alone.
    static const char* const kMovements[] = {
        "存入金额", "转出金额", "买入金额", "卖出金额", "本期盈亏", "交易手续费", "交割手续费",
        "质押登记费", "租借登记费", "溢短金额", "品种升贴水", "条块升贴水", "品牌升贴水",
        "白银滞纳金", "白银罚款", "仓储费", "运保费", "超期费", "递延费", "违约金", "入账利息",
        "出入库费", "询价交易手续费", ""};
    const char* const labelColumns[] = {"B", "Q", "AH"};
    // Fills row by row: i = 4 gives column Q (4 % 3 = 1) and row 18 + 4 / 3 = 19. The last label
    // row is 25, which leaves 26 for the net amount.
    for (int i = 0; i < 24; ++i)
        Put(book, labelColumns[i % 3] + std::to_string(18 + i / 3), kMovements[i]);
    Put(book, "B26", "轧差");
    book.BorderAround(RangeOf("B18", "AX26"), 1, kMedium, kBlack);
}

// The rest of the template from row `first` on, cleared and without its lines.
void BlankTemplateRest(Workbook& book, int first) {
    const CellRange rest{first, 1, 25, Col("AU")};
    book.ClearContents(rest);
    book.SetInteriorColor(rest, kWhite);
    // BorderAround draws the outline of the range it gets, so the lines between cells are whitened
    // one cell at a time.
    for (int r = first; r <= 25; ++r)
        for (int c = 1; c <= 52; ++c) book.BorderAround({r, c, r, c}, 1, kMedium, kWhite);
}

// Moves the caller's row on by one, so the table that follows starts below the gap.
void AddSpacerRow(Workbook& book, int& row) {
    book.SetRowHeight({row, 2, row, 2}, 10);
    ++row;
}

// Writes a title line, a header line and the data lines from row on, then leaves row just past the
// table. The grid's cells are one flat list, row after row with the header first, so starts must
// have one entry per grid column and aligns at least as many.
void WriteSectionTable(Workbook& book, int& row, const std::vector<std::string>& starts,
                       const std::string& title, const std::string& unit,
                       const std::vector<HAlign>& aligns, const std::string& endLetter,
                       const ReportGrid& grid) {
    const int r0 = row;
    const int n = grid.rows;
    const int columns = int(starts.size());
    CellRange t = RangeOf("B" + std::to_string(r0), "V" + std::to_string(r0));
    book.Merge(t);
    book.SetRowHeight(t, 20);
    CellRange u = RangeOf("W" + std::to_string(r0), "AX" + std::to_string(r0));
    book.Merge(u);
    book.SetHorizontalAlignment(u, HAlign::kRight);
    // Pass 0 formats the header and passes 1 to n the data rows, hence n + 1 passes.
    for (int i = 0; i <= n; ++i) {
        const int r = r0 + 1 + i;
        for (int j = 0; j < columns; ++j) {
            const int from = Col(starts[size_t(j)]);
            // A cell runs up to the column before the next start, and endLetter is likewise the
            // first column not used. In the storage table the first cell is B to C, and the last
            // runs from AR (44) to AX (50) because its end is AY (51).
            const int to = (j + 1 < columns ? Col(starts[size_t(j + 1)]) : Col(endLetter)) - 1;
            const CellRange cell{r, from, r, to};
            book.Merge(cell);
            book.SetHorizontalAlignment(cell, i == 0 ? HAlign::kCentre : aligns[size_t(j)]);
            if (i == 0) {
                book.SetBold(cell, true);
                book.SetInteriorColor(cell, 0xC0C0C0);
            } else {
                book.SetFontSize(cell, 9);
            }
            book.BorderAround(cell, 1, kMedium, kBlack);
        }
        book.SetRowHeight({r, 1, r, 1}, i == 0 ? 28.25 : 20.25);
    }
    book.SetCellText(r0, 2, title);
    // Column 23 is W, the first cell of the merged unit block.
    book.SetCellText(r0, 23, unit);
    for (int j = 0; j < columns; ++j) {
        const size_t i = size_t(j);
        // A cell list shorter than the grid leaves blanks instead of being read past its end.
        book.SetCellText(r0 + 1, Col(starts[i]), i < grid.cells.size() ? grid.cells[i] : "");
    }
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < columns; ++j) {
            // The + 1 skips the header entries. With 3 columns, k = 1 and j = 2 read entry 3 * 2 +
            // 2 = 8, the last cell of the second data row.
            const size_t i = size_t(columns * (k + 1) + j);
            book.SetCellText(r0 + 2 + k, Col(starts[size_t(j)]),
                             i < grid.cells.size() ? grid.cells[i] : "");
        }
    // With r0 = 28 and 3 data rows, the title is on 28, the header on 29, the data on 30 to 32,
    // and row becomes 33.
    row = r0 + 2 + n;
}

// Pairs cells and values by position and stops at the shorter list, so surplus values are dropped
// and surplus cells keep what the template put there.
void WriteValues(Workbook& book, const std::vector<std::string>& cells,
                 const std::vector<std::string>& values) {
    for (size_t i = 0; i < cells.size() && i < values.size(); ++i) Put(book, cells[i], values[i]);
}

}  // namespace

// Fills the sheet from top to bottom. The first empty block among customer, fund and fund movement
// data ends the work: the template is blanked from that block's heading on, and the grids are not
// written either.
Workbook StatementWorkbook(const CReportBase& report) {
    Workbook book;
    WriteTemplate(book);
    book.SetSheetName(report.kind == ReportKind::kDaily ? "日结单" : "月结单");
    Put(book, "B2", report.title);
    if (report.customerPairs.empty()) {
        BlankTemplateRest(book, 6);
        return book;
    }
    std::vector<std::string> values;
    for (const ReportPair& p : report.customerPairs) values.push_back(p.value);
    // The pairs carry no cell of their own, so their order must follow the template's labels: E7
    // beside B7, U7 beside Q7, and so on.
    WriteValues(book, {"E7", "U7", "AM7", "E8", "U8", "AM8"}, values);
    if (report.fundPairs.empty()) {
        BlankTemplateRest(book, 10);
        return book;
    }
    const std::vector<std::string> labelCells = {"C11", "Q11", "AH11", "C12", "Q12", "AH12", "C13",
                                                 "Q13", "AH13", "C14", "Q14", "AH14", "C15", "Q15"};
    const std::vector<std::string> valueCells = {"H11", "Y11", "AQ11", "H12", "Y12", "AQ12", "H13",
                                                 "Y13", "AQ13", "H14", "Y14", "AQ14", "H15", "Y15"};
    std::vector<std::string> labels;
    values.clear();
    // There are 14 places in this block. Its labels come from the report, unlike the fixed ones of
    // the customer and movement blocks, so label and value are taken from the same pair.
    for (size_t i = 0; i < 14 && i < report.fundPairs.size(); ++i) {
        labels.push_back(report.fundPairs[i].label);
        values.push_back(report.fundPairs[i].value);
    }
    WriteValues(book, labelCells, labels);
    WriteValues(book, valueCells, values);
    if (report.fundDetailPairs.empty()) {
        BlankTemplateRest(book, 17);
        return book;
    }
    std::vector<std::string> detailCells;
    // Builds the 24 cells in the order WriteTemplate laid out the movement labels, so the nth
    // value lands beside the nth label.
    for (int r = 18; r <= 25; ++r)
        for (const char* c : {"G", "Y", "AO"}) detailCells.push_back(c + std::to_string(r));
    values.clear();
    for (const ReportPair& p : report.fundDetailPairs) values.push_back(p.value);
    WriteValues(book, detailCells, values);
    Put(book, "G26", report.netAmount);

    const HAlign L = HAlign::kLeft, R = HAlign::kRight;
    // The grid pointer refers into the report, which outlives this local table. The end column is
    // exclusive, and aligns needs one entry per start.
    struct Section {
        const ReportGrid* grid;
        const char* title;
        const char* unit;
        std::vector<std::string> starts;
        const char* end;
        std::vector<HAlign> aligns;
    };
    const Section sections[] = {
        {&report.storage, "库存信息", "单位：克",
         {"B", "D", "J", "N", "S", "W", "AA", "AD", "AJ", "AN", "AR"}, "AY",
         {L, R, R, R, R, R, R, R, R, R, R}},
        {&report.defer, "延期持仓信息", "数量:手  金额:元",
         {"B", "F", "K", "R", "V", "Z", "AC", "AI", "AP", "AT"}, "BA",
         {L, L, R, R, R, R, R, R, R, R}},
        {&report.surplus, "本期盈亏信息", "单位:元", {"B", "L", "AK"}, "AZ", {L, R, R}},
        {&report.matchFlow, "成交流水", "数量:手  金额:元",
         {"B", "I", "M", "T", "AB", "AF", "AL", "AS"}, "AX", {L, L, L, L, R, R, R, R}},
        {&report.fundFlow, "出入金流水", "", {"B", "G", "N", "U", "AA", "AJ"}, "AP",
         {L, L, L, R, L, R}},
    };
    // The template's last row is 26, so the tables begin right below it.
    int row = 27;
    for (const Section& s : sections) {
        // An empty grid is skipped before the spacer is added, so it leaves no gap. A first table
        // with 2 data rows takes the spacer on 27 and rows 28 to 31, and the next spacer goes on
        // 32.
        if (s.grid->rows <= 0) continue;
        AddSpacerRow(book, row);
        WriteSectionTable(book, row, s.starts, s.title, s.unit, s.aligns, s.end, *s.grid);
    }
    return book;
}

}  // namespace trading::reports
