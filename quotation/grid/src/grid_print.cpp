// Printing of the grid (paper-width scaling, pages by height, title, column headings and footer
// on every page) and its exports: tab-separated text, comma-separated text and a bitmap.
#include <algorithm>
#include <cstdio>

#include "base/clock.h"
#include "base/file.h"
#include "chart/public_data.h"
#include "common/gdi_helpers.h"
#include "common/ui/print_preview_window.h"
#include "grid/grid_ctrl.h"
#include "grid/print_bands.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"
#include "ui/print_dc.h"
#include "ui/resources.h"

namespace {
constexpr const char* kMeasureText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
// This count sets both how much of the text is measured and what the width is divided by, so
// charWidth comes out as an average per character.
constexpr int kMeasureChars = 52;

ui::HFONT PrintFont(int16_t id) { return GetPublicData()->GetFont(id); }

// One CSV field: quoted only when it holds a separator, a quote or a line break.
std::string CsvField(const std::string& text) {
    // Most fields leave here unchanged, so a plain price or name gets no quotes.
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        // An embedded quote is doubled, so a"b becomes "a""b" and a reader does not take the inner
        // quote as the end of the field.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Printing

bool CQXGridCtrl::PrintGrid() {
    ui::PrintDialog dialog(false,
                           ui::PD_NOSELECTION | ui::PD_NOPAGENUMS |
                               ui::PD_USEDEVMODECOPIESANDCOLLATE | ui::PD_HIDEPRINTTOFILE,
                           this);
    // Cancelling returns false just as a failed print does, but without a message.
    if (dialog.DoModal() != ui::IDOK) return false;
    std::unique_ptr<ui::PrinterDC> printer = dialog.CreatePrinterDC();
    if (!printer || !printer->IsValid()) {
        ui::MessageBox(m_hWnd, "装入打印机失败！", "", ui::MB_OK);
        return false;
    }
    // PrintDocument gives the page count or -1, so only a finished job of at least one page counts
    // as success.
    return PrintDocument(printer.get()) > 0;
}

// Runs one print job and returns the pages printed, or -1. OnBeginPrinting and OnEndPrinting
// bracket the pages, and the job ends in either EndDoc or AbortDoc, not both.
int CQXGridCtrl::PrintDocument(ui::PrinterDC* printer) {
    printer->SetPrinting(true);
    ui::DOCINFO info;
    // The job is named from the string resource; the grid's own title stands in when that string
    // cannot be loaded.
    if (!ui::LoadString(57344, &info.docName)) info.docName = GetTitle();
    if (printer->StartDoc(info) <= 0) return -1;
    // Has to come before the loop, because it computes m_print.pageCount, which is the loop's
    // limit.
    OnBeginPrinting(printer);
    bool failed = false;
    int printed = 0;
    for (int page = 1; page <= m_print.pageCount && !failed; ++page) {
        if (printer->StartPage() <= 0) {
            failed = true;
            break;
        }
        // OnPrint picks its rows from this number and PrintFooter passes it on, so it must be set
        // before either runs.
        m_print.currentPage = page;
        OnPrint(printer);
        if (printer->EndPage() <= 0)
            failed = true;
        else
            ++printed;
    }
    // Reached after a failed page as well, so whatever OnBeginPrinting set up is wound down before
    // the job is aborted.
    OnEndPrinting(printer);
    if (failed) {
        printer->AbortDoc();
        return -1;
    }
    printer->EndDoc();
    return printed;
}

// Returns the row after the last one that fits on a page starting at firstRow. With a body height
// of 100 and rows of 30, the sums are 30, 60, 90 and 120, so the fourth row stops the loop and
// three rows are printed.
int CQXGridCtrl::PageOfRowsEnd(int firstRow) const {
    int height = 0;
    int r = firstRow;
    for (; r < m_nRows; ++r) {
        height += m_rowHeights[r];
        // The first row is accepted even when it is taller than the body; otherwise the result
        // would equal firstRow and paging would not advance.
        if (height > m_print.bodyHeight && r > firstRow) break;
    }
    return r;
}

// Fills m_print for the whole job. The character size is taken from the device before OnPrint
// changes the mapping mode, and OnPrint then uses these figures as logical units.
void CQXGridCtrl::OnBeginPrinting(ui::DC* dc) {
    m_print = PrintMetrics();
    // A grid without data rows still prints one page with its title and headings.
    m_print.pageCount = 1;
    m_print.currentPage = 1;
    ui::HGDIOBJ old = 0;
    if (ui::HFONT font = PrintFont(2016)) old = dc->SelectObject(font);
    const ui::Size ext = dc->GetTextExtent(std::string_view(kMeasureText, kMeasureChars));
    // The floor of 1 here and below keeps the margins above zero and protects the division by
    // pageWidth.
    m_print.charWidth = std::max(1, ext.cx / kMeasureChars);
    m_print.charHeight = std::max(1, ext.cy);
    m_print.pageWidth = std::max(1, dc->GetDeviceCaps(ui::HORZRES));
    m_print.pageHeight = std::max(1, dc->GetDeviceCaps(ui::VERTRES));
    CellRange range;
    ui::Rect extent;
    GetVisibleCellRange(&range, &extent);
    // The page is as wide as the columns to print plus eight characters, four of which form the
    // left margin. Columns of 800 and a character width of 10 give 880.
    m_print.logicalWidth = extent.Width() + 8 * m_print.charWidth;
    // The logical page keeps the paper's proportions, so both axes scale alike: 880 wide on paper
    // of 4000 by 6000 gives 1320. The product is formed in 64 bits because it could overflow an
    // int.
    m_print.logicalHeight =
        int(int64_t(m_print.logicalWidth) * m_print.pageHeight / m_print.pageWidth);
    // The six character heights are three above the headings, two for the footer and one blank
    // line between rows and footer. A height of 1320 with headings of 40 and characters of 20
    // leaves 1160.
    m_print.bodyHeight = m_print.logicalHeight - GetFixedRowHeight() - 6 * m_print.charHeight;
    int running = 0;
    for (int r = m_nFixedRows; r < m_nRows; ++r) {
        running += m_rowHeights[r];
        if (running > m_print.bodyHeight) {
            ++m_print.pageCount;
            // The row that overflowed opens the next page, so the new sum starts from its height
            // and not from zero.
            running = m_rowHeights[r];
        }
    }
    if (old) dc->SelectObject(old);
}

// Draws page m_print.currentPage. It moves the window origin for each band, so title, headings,
// rows and footer can all draw from their own zero point. It needs the metrics from
// OnBeginPrinting.
void CQXGridCtrl::OnPrint(ui::DC* dc) {
    CellRange range;
    ui::Rect extent;
    GetVisibleCellRange(&range, &extent);
    const PrintMetrics& m = m_print;
    const int printWidth = std::min(extent.Width(), m.logicalWidth);
    ui::HGDIOBJ oldFont = 0;
    if (ui::HFONT font = PrintFont(2016)) oldFont = dc->SelectObject(font);
    // The mode has to be set before the two extents, since GDI ignores them in the fixed-scale
    // modes.
    dc->SetMapMode(ui::MM_ANISOTROPIC);
    dc->SetWindowExt(m.logicalWidth, m.logicalHeight);
    dc->SetViewportExt(m.pageWidth, m.pageHeight);
    PrintOffsets* offsets = GetPrintOffsets();
    const int left = (offsets ? offsets->nLeft : 0) + 4 * m.charWidth;
    const int top = offsets ? offsets->nTop : 0;
    // A negative origin moves the output right, so x = 0 lands on the left margin.
    dc->SetWindowOrg(-left, 0);
    PrintHeader(dc, ui::Rect(0, top, m.logicalWidth - 4 * m.charWidth, top + 2 * m.charHeight));
    // The title takes two character heights and a third stays blank, so the headings start three
    // down.
    dc->SetWindowOrg(-left, -3 * m.charHeight);
    PrintColumnHeadings(dc);
    dc->SetWindowOrg(-left, -3 * m.charHeight - GetFixedRowHeight());

    // Rows of the earlier pages.
    int row = m_nFixedRows;
    // Nothing is carried over from the previous page; the earlier breaks are worked out again from
    // the first data row. For page 3, PageOfRowsEnd runs twice to find where to start.
    for (int page = 1; page < m.currentPage && row < m_nRows; ++page) row = PageOfRowsEnd(row);
    // When the rows have run out, end equals row and the loop below draws nothing.
    const int end = row < m_nRows ? PageOfRowsEnd(row) : row;
    // This is a stock pen, so it is deselected afterwards but must not be deleted.
    ui::HPEN pen = HasStyle(GRIDSTYLE_BOTHLINES | GRIDSTYLE_HORZLINES | GRIDSTYLE_VERTLINES)
                       ? ui::HPEN(ui::GetStockObject(ui::BLACK_PEN))
                       : 0;
    ui::HGDIOBJ oldPen = pen ? dc->SelectObject(pen) : 0;
    int y = 0;
    for (int r = row; r < end; ++r) {
        const int h = m_rowHeights[r];
        int x = 0;
        // Draws the bottom and right edges of a cell. Neighbours supply the other two, except on
        // the page's first row, which needs a top edge, and in column 0, which needs a left one.
        auto lines = [&](int c, int x0, int x1) {
            if (HorzLinesOn()) {
                // Starting one unit to the left joins the line to the previous cell's right edge,
                // which lies at x0 - 1.
                dc->MoveTo(c == 0 ? x0 : x0 - 1, y + h - 1);
                dc->LineTo(x1, y + h - 1);
                if (r == row) {
                    dc->MoveTo(c == 0 ? x0 : x0 - 1, y);
                    dc->LineTo(x1, y);
                }
            }
            if (VertLinesOn()) {
                // Below the first row, the line starts one unit higher to meet the bottom line of
                // the row above.
                dc->MoveTo(x1, r == row ? y : y - 1);
                dc->LineTo(x1, y + h);
                if (c == 0) {
                    dc->MoveTo(x0, y);
                    dc->LineTo(x0, y + h);
                }
            }
        };
        for (int c = 0; c < m_nFixedCols; ++c) {
            const int w = m_colWidths[c];
            // Fixed columns stop once they pass the printable width, but column 0 is printed
            // whatever its width.
            if (x + left > printWidth + left && c > 0) break;
            DrawFixedCell(dc, r, c, ui::Rect(x, y, x + w - 1, y + h - 1), false, kPaintInner);
            lines(c, x, x + w - 1);
            x += w;
        }
        // x carries on from the fixed columns, so columns scrolled out in between leave no gap.
        // maxCol itself is not drawn.
        for (int c = range.minCol; c < range.maxCol; ++c) {
            const int w = m_colWidths[c];
            DrawCell(dc, r, c, ui::Rect(x, y, x + w - 1, y + h - 1), false, kPaintInner);
            lines(c, x, x + w - 1);
            x += w;
        }
        y += h;
    }
    if (oldPen) dc->SelectObject(oldPen);
    // A grid with headings only has no data row to test for, so the second condition gives its
    // single page a footer.
    if (row < m_nRows || m_nRows == m_nFixedRows) {
        // Puts y = 0 two character heights above the bottom edge; for a height of 1320 and
        // characters of 20 that is 1280.
        dc->SetWindowOrg(-left, 2 * m.charHeight - m.logicalHeight);
        PrintFooter(dc, ui::Rect(0, 0, m.logicalWidth - 4 * m.charWidth, 2 * m.charHeight));
    }
    dc->SetWindowOrg(0, 0);
    if (oldFont) dc->SelectObject(oldFont);
}

// Draws from the origin that OnPrint has set, and walks the columns in the same order with the
// same widths, so each heading stands over its cells.
void CQXGridCtrl::PrintColumnHeadings(ui::DC* dc) {
    CellRange range;
    GetVisibleCellRange(&range);
    ui::HGDIOBJ oldFont = 0;
    if (ui::HFONT font = PrintFont(2016)) oldFont = dc->SelectObject(font);
    int y = 0;
    for (int r = 0; r < m_nFixedRows; ++r) {
        const int h = m_rowHeights[r];
        int x = 0;
        // x is shared by both loops below, so the scrolling columns follow directly after the
        // fixed ones.
        auto draw = [&](int c) {
            const int w = m_colWidths[c];
            DrawFixedCell(dc, r, c, ui::Rect(x, y, x + w - 1, y + h - 1), false, kPaintInner);
            x += w;
        };
        for (int c = 0; c < m_nFixedCols; ++c) draw(c);
        for (int c = range.minCol; c < range.maxCol; ++c) draw(c);
        y += h;
    }
    if (oldFont) dc->SelectObject(oldFont);
}

void CQXGridCtrl::PrintHeader(ui::DC* dc, const ui::Rect& rect) {
    PrintOffsets* offsets = GetPrintOffsets();
    // A title given in the print offsets wins over the grid's own, unless it is empty.
    PrintHeaderBand(*dc, rect, offsets && !offsets->strTitle.empty() ? offsets->strTitle : GetTitle(),
                    GetSubTitle());
}

void CQXGridCtrl::PrintFooter(ui::DC* dc, const ui::Rect& rect) {
    // The clock is read again for each page, so pages of a long job can be given different times.
    PrintFooterBand(*dc, rect, m_print.currentPage, m_print.pageCount, std::time(nullptr),
                    m_print.charHeight);
}

// ---------------------------------------------------------------------------------------------
// Export

std::string CQXGridCtrl::BuildTabText() {
    std::string text;
    for (int r = 0; r < m_nRows; ++r) {
        // Column 0 is left out, while the heading rows are included. Every field gets a tab, the
        // last one too, so three columns give two fields and two tabs.
        for (int c = 1; c < m_nCols; ++c) {
            text += GetItemText(r, c);
            text += '\t';
        }
        // The line end is spelled out in full because SaveAsText writes in binary mode.
        text += "\r\n";
    }
    return text;
}

std::string CQXGridCtrl::BuildCsvText() {
    std::string text;
    for (int r = 0; r < m_nRows; ++r) {
        for (int c = 0; c < m_nCols; ++c) {
            text += CsvField(GetItemText(r, c));
            // A bare line feed is enough here, since SaveAsCsv writes in text mode, which turns it
            // into CR LF.
            text += c + 1 < m_nCols ? "," : "\n";
        }
    }
    return text;
}

// Returns 1 when the file is written and 0 after an error that has already been shown to the user,
// so callers need no message of their own.
int CQXGridCtrl::WriteExport(const std::string& path, const std::string& text, bool textMode) {
    base::File file;
    base::FileError error;
    const unsigned mode = base::File::modeCreate | base::File::modeWrite |
                          (textMode ? base::File::typeText : base::File::typeBinary);
    if (!file.Open(path, mode, &error)) {
        ui::FileErrorBox(m_hWnd, path, error.Describe());
        return 0;
    }
    try {
        if (textMode)
            file.WriteString(text);  // line ends as CR LF
        else
            file.Write(text);
        // Closing stays inside the try block, so an exception raised while finishing the file is
        // reported like a failed write.
        file.Close();
    } catch (const base::FileException&) {
        file.Abort();
        ui::MessageBox(m_hWnd, "Unable to save grid list", "", ui::MB_OK);
        return 0;
    }
    return 1;
}

// Kind 2 saves a picture and any other kind saves tabbed text. A failed picture gives -1 and
// failed text gives 0, so success has to be tested as greater than zero.
int CQXGridCtrl::SaveAsText(const std::string& path, int kind) {
    if (kind == 2) {
        if (SaveAsBitmap(path)) return 1;
        ui::MessageBox(m_hWnd, "保存失败", "", ui::MB_OK);
        return -1;
    }
    return WriteExport(path, BuildTabText(), false);
}

int CQXGridCtrl::SaveAsCsv(const std::string& path) {
    if (base::File::Exists(path)) {
        char question[600];
        // A very long path is cut to fit the buffer, but only in the question; the file is written
        // to the full path.
        std::snprintf(question, sizeof question, "文件\"%s\"已经存在，确定覆盖吗(Y/N)？", path.c_str());
        if (ui::MessageBox(m_hWnd, question, "提示：", ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            return 0;
    }
    return WriteExport(path, BuildCsvText(), true);
}

// Paints the grid once more into a memory bitmap, so the picture shows the client area as it is
// now, not the rows scrolled out of it.
int CQXGridCtrl::SaveAsBitmap(const std::string& path) {
    if (!IsWindow()) return 0;
    ui::Rect client;
    GetClientRect(&client);
    ui::DC* screen = GetDC();
    if (!screen) return 0;
    ui::DC mem;
    mem.CreateCompatibleDC(screen);
    ui::Bitmap bitmap;
    // The bitmap is matched to the screen context because a new memory context is monochrome. The
    // minimum of 1 covers an empty client area.
    bitmap.CreateCompatibleBitmap(screen, std::max(1, client.Width()), std::max(1, client.Height()));
    ReleaseDC(screen);
    ui::HGDIOBJ old = mem.SelectObject(bitmap);
    Paint(&mem);
    // The bitmap must be out of the context before BitmapToDIB, as GDI does not reliably read the
    // bits of a selected bitmap.
    mem.SelectObject(old);
    const std::string dib = BitmapToDIB(ui::HBITMAP(bitmap.GetSafeHandle()), 0, 0);
    if (dib.empty()) return 0;
    return WriteDIBFile(path, dib) ? 1 : 0;
}
