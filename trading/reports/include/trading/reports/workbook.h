// The workbook of the exports: one sheet held in memory with the operations the exports use
// (cell texts, merges, horizontal alignment, column widths, row heights, bold and size, fill
// colour, a border around a range, clearing), written as an OOXML .xlsx file by libxlsxwriter.
// Rows and columns count from 1, as cell names do (A1 is row 1, column 1).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trading::reports {

// Horizontal alignment codes of the exports.
enum class HAlign : int { kLeft = 2, kCentre = 3, kRight = 4 };

struct CellRange {
    int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
};

class Workbook {
  public:
    void SetSheetName(const std::string& gbkName) { sheetName_ = gbkName; }
    const std::string& SheetName() const { return sheetName_; }

    // A range from two cell names ("a1", "AD1"); false when a name is no cell.
    static bool Range(const std::string& cell1, const std::string& cell2, CellRange* range);

    void SetCellText(int row, int column, const std::string& gbkText);
    void Merge(const CellRange& range);
    void SetHorizontalAlignment(const CellRange& range, HAlign align);
    void SetColumnWidth(const CellRange& range, double width);  // every column of the range
    void SetRowHeight(const CellRange& range, double height);   // every row of the range
    void SetBold(const CellRange& range, bool bold);
    void SetFontSize(const CellRange& range, double size);
    void SetInteriorColor(const CellRange& range, uint32_t bgr);  // 0xBBGGRR
    // A thin (weight 2) or medium (3) line of the colour around the range.
    void BorderAround(const CellRange& range, int lineStyle, int weight, uint32_t bgr);
    void ClearContents(const CellRange& range);

    // Writes the file (a native path); false when it cannot be written.
    bool Save(const std::string& nativePath) const;

    // What the tests read back without the file.
    std::string Text(int row, int column) const;

  private:
    struct Style {
        std::optional<HAlign> align;
        bool bold = false;
        double size = 0;  // 0: the default
        std::optional<uint32_t> fill;
        // Border lines (0 none, else the libxlsxwriter style) and colours: top, bottom, left, right.
        int border[4] = {0, 0, 0, 0};
        uint32_t borderColour[4] = {0, 0, 0, 0};
        bool operator<(const Style& o) const;
    };
    struct Cell {
        std::string text;
        Style style;
    };
    template <class F>
    void ForEach(const CellRange& range, F f);

    std::string sheetName_ = "sheet1";
    std::map<std::pair<int, int>, Cell> cells_;
    std::vector<CellRange> merges_;
    std::map<int, double> columnWidths_;
    std::map<int, double> rowHeights_;
};

}  // namespace trading::reports
