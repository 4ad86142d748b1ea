/*
 * Collects the contents of a single sheet in memory and writes them out as a spreadsheet through
 * libxlsxwriter. Range turns cell names into a CellRange, and the setters record text and styles
 * in cells_, with merges and sizes in containers of their own. Rows and columns are 1-based and
 * text stays GBK until Save, which shifts the indexes to 0-based and converts to UTF-8. Save
 * creates the library's objects afresh and applies sizes, then merges, then cells, an order the
 * merged borders depend on.
 */
#include "trading/reports/workbook.h"

#include <xlsxwriter.h>

#include <cctype>
#include <tuple>

#include "base/text.h"

namespace trading::reports {

namespace {

// "AB12" (letters in any case) into row and column; false for anything else.
bool ParseCell(const std::string& name, int* row, int* column) {
    // "AB12" gives column 1 * 26 + 2 = 28 and row 12. The outputs are written only on success.
    size_t i = 0;
    int col = 0;
    while (i < name.size() && std::isalpha(static_cast<unsigned char>(name[i]))) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(name[i])) - 'A' + 1);
        // Checking the sheet limits inside the loops, here and for rows, also stops a long name
        // from overflowing the int.
        if (col > 16384) return false;
        ++i;
    }
    if (i == 0 || i == name.size()) return false;
    int r = 0;
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
        r = r * 10 + (name[i] - '0');
        if (r > 1048576) return false;
    }
    // Rejects row 0, as in "A0", because rows count from 1.
    if (r < 1) return false;
    *row = r;
    *column = col;
    return true;
}

// Swaps the outer bytes and keeps green: 0x112233 becomes 0x332211. Bits above the low 24 are
// dropped.
uint32_t RgbOfBgr(uint32_t bgr) {
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

// The spreadsheet's line weights: 1 hairline, 2 thin, 3 medium, 4 thick.
uint8_t LineOf(int lineStyle, int weight) {
    // Style 0 means no line whatever the weight; other styles differ only by weight, and an
    // unlisted weight gives medium.
    if (lineStyle == 0) return LXW_BORDER_NONE;
    switch (weight) {
        case 1: return LXW_BORDER_HAIR;
        case 2: return LXW_BORDER_THIN;
        case 4: return LXW_BORDER_THICK;
        default: return LXW_BORDER_MEDIUM;
    }
}

}  // namespace

// Orders styles for the format map in Save. A style field left out of the key would make differing
// cells share one format. An unset fill compares as -1, which no 32-bit colour can equal.
bool Workbook::Style::operator<(const Style& o) const {
    auto key = [](const Style& s) {
        return std::make_tuple(s.align ? int(*s.align) : 0, s.bold, s.size,
                               s.fill ? int64_t(*s.fill) : int64_t(-1), s.border[0], s.border[1],
                               s.border[2], s.border[3], s.borderColour[0], s.borderColour[1],
                               s.borderColour[2], s.borderColour[3]);
    };
    return key(*this) < key(o);
}

bool Workbook::Range(const std::string& cell1, const std::string& cell2, CellRange* range) {
    CellRange r;
    if (!ParseCell(cell1, &r.row1, &r.col1) || !ParseCell(cell2, &r.row2, &r.col2)) return false;
    // Corners may come in any order: "C5" and "A2" give rows 2 to 5 and columns 1 to 3, as the
    // loops over a range need.
    if (r.row1 > r.row2) std::swap(r.row1, r.row2);
    if (r.col1 > r.col2) std::swap(r.col1, r.col2);
    *range = r;
    return true;
}

// Indexing cells_ creates the missing cells, so styling an empty range makes Save write a blank
// formatted cell for each position.
template <class F>
void Workbook::ForEach(const CellRange& range, F f) {
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c) f(r, c, cells_[{r, c}]);
}

void Workbook::SetCellText(int row, int column, const std::string& gbkText) {
    // Save subtracts 1 and casts to unsigned types, so an index below 1 would wrap to a huge one.
    if (row < 1 || column < 1) return;
    cells_[{row, column}].text = gbkText;
}

void Workbook::Merge(const CellRange& range) { merges_.push_back(range); }

void Workbook::SetHorizontalAlignment(const CellRange& range, HAlign align) {
    ForEach(range, [&](int, int, Cell& c) { c.style.align = align; });
}

void Workbook::SetColumnWidth(const CellRange& range, double width) {
    for (int c = range.col1; c <= range.col2; ++c) columnWidths_[c] = width;
}

void Workbook::SetRowHeight(const CellRange& range, double height) {
    for (int r = range.row1; r <= range.row2; ++r) rowHeights_[r] = height;
}

void Workbook::SetBold(const CellRange& range, bool bold) {
    ForEach(range, [&](int, int, Cell& c) { c.style.bold = bold; });
}

void Workbook::SetFontSize(const CellRange& range, double size) {
    ForEach(range, [&](int, int, Cell& c) { c.style.size = size; });
}

void Workbook::SetInteriorColor(const CellRange& range, uint32_t bgr) {
    ForEach(range, [&](int, int, Cell& c) { c.style.fill = bgr; });
}

// Touches only the outer edges: a corner cell gets two, a lone cell all four, and inner cells keep
// their borders. Line style 0 removes the edges.
void Workbook::BorderAround(const CellRange& range, int lineStyle, int weight, uint32_t bgr) {
    const int line = LineOf(lineStyle, weight);
    ForEach(range, [&](int r, int c, Cell& cell) {
        // Top, bottom, left, right: Save reads border and borderColour in this same order.
        const bool edges[4] = {r == range.row1, r == range.row2, c == range.col1, c == range.col2};
        for (int i = 0; i < 4; ++i) {
            if (!edges[i]) continue;
            cell.style.border[i] = line;
            cell.style.borderColour[i] = bgr;
        }
    });
}

// Styles stay, so the cleared cells keep their borders and fill.
void Workbook::ClearContents(const CellRange& range) {
    ForEach(range, [&](int, int, Cell& c) { c.text.clear(); });
}

std::string Workbook::Text(int row, int column) const {
    // find, unlike indexing, adds no cell for a position that was never set.
    auto it = cells_.find({row, column});
    return it == cells_.end() ? std::string() : it->second.text;
}

bool Workbook::Save(const std::string& nativePath) const {
    lxw_workbook_options options = {};
    // Constant-memory mode needs rows written in order, but the cells below return to rows the
    // merges have already written.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(nativePath.c_str(), &options);
    if (!book) return false;
    // A sheet name the spreadsheet refuses falls back to the first sheet's usual name.
    std::string name = base::Utf8FromGbk(sheetName_);
    if (name.empty() || workbook_validate_sheet_name(book, name.c_str()) != LXW_NO_ERROR)
        name = "sheet1";
    lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
    if (!sheet) {
        // workbook_close also frees the book, so this exit has to go through it.
        workbook_close(book);
        return false;
    }
    std::map<Style, lxw_format*> formats;
    // Creates one format per distinct style and reuses it. The formats belong to the book and are
    // gone once it is closed.
    auto formatOf = [&](const Style& s) -> lxw_format* {
        auto it = formats.find(s);
        if (it != formats.end()) return it->second;
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, "SimSun");
        if (s.align) {
            format_set_align(f, *s.align == HAlign::kCentre  ? LXW_ALIGN_CENTER
                                : *s.align == HAlign::kRight ? LXW_ALIGN_RIGHT
                                                             : LXW_ALIGN_LEFT);
        }
        // Vertical alignment is held apart from horizontal, so this second call does not undo the
        // first.
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.bold) format_set_bold(f);
        if (s.size > 0) format_set_font_size(f, s.size);
        if (s.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, RgbOfBgr(*s.fill));
        }
        if (s.border[0]) format_set_top(f, uint8_t(s.border[0]));
        if (s.border[1]) format_set_bottom(f, uint8_t(s.border[1]));
        if (s.border[2]) format_set_left(f, uint8_t(s.border[2]));
        if (s.border[3]) format_set_right(f, uint8_t(s.border[3]));
        if (s.border[0]) format_set_top_color(f, RgbOfBgr(s.borderColour[0]));
        if (s.border[1]) format_set_bottom_color(f, RgbOfBgr(s.borderColour[1]));
        if (s.border[2]) format_set_left_color(f, RgbOfBgr(s.borderColour[2]));
        if (s.border[3]) format_set_right_color(f, RgbOfBgr(s.borderColour[3]));
        formats.emplace(s, f);
        return f;
    };
    for (const auto& [column, width] : columnWidths_)
        worksheet_set_column(sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr);
    for (const auto& [row, height] : rowHeights_)
        worksheet_set_row(sheet, lxw_row_t(row - 1), height, nullptr);
    const Style plain;
    for (const CellRange& m : merges_) {
        // The library refuses to merge a single cell; its text and style are still written by the
        // cell loop.
        if (m.row1 == m.row2 && m.col1 == m.col2) continue;
        auto first = cells_.find({m.row1, m.col1});
        // The top-left cell supplies the text and style of the whole merged range.
        const Style& s = first == cells_.end() ? plain : first->second.style;
        const std::string text =
            first == cells_.end() ? std::string() : base::Utf8FromGbk(first->second.text);
        worksheet_merge_range(sheet, lxw_row_t(m.row1 - 1), lxw_col_t(m.col1 - 1),
                              lxw_row_t(m.row2 - 1), lxw_col_t(m.col2 - 1), text.c_str(),
                              formatOf(s));
    }
    // The cells after the merges: each keeps its own border edge inside a merged range.
    for (const auto& [at, cell] : cells_) {
        const lxw_row_t r = lxw_row_t(at.first - 1);
        const lxw_col_t c = lxw_col_t(at.second - 1);
        lxw_format* f = formatOf(cell.style);
        // Text is always written as a string, so digits such as "007" keep their leading zeros.
        if (cell.text.empty())
            worksheet_write_blank(sheet, r, c, f);
        else
            worksheet_write_string(sheet, r, c, base::Utf8FromGbk(cell.text).c_str(), f);
    }
    // The file is actually written here, so a path that cannot be written shows up as false at
    // this point.
    return workbook_close(book) == LXW_NO_ERROR;
}

}  // namespace trading::reports
