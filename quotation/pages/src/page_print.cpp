#include "pages/page_print.h"

#include <cstdio>

#include "chart/public_data.h"
#include "common/ui/print_preview_window.h"
#include "grid/print_bands.h"
#include "pages/cut_page.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

constexpr char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr int kMeasureChars = 52;

// Every leaf cell of the page in the page's client coordinates.
void PrintCells(CViewCutPage& top, CViewCutPage& page, ui::DC& dc, double sx, double sy,
                const ui::Rect& content) {
    if (page.GetSplitter()) {
        if (CViewCutPage* p = page.GetFirstPane()) PrintCells(top, *p, dc, sx, sy, content);
        if (CViewCutPage* p = page.GetSecondPane()) PrintCells(top, *p, dc, sx, sy, content);
        return;
    }
    ui::Rect cell;
    page.GetWindowRect(&cell);
    top.ScreenToClient(&cell);
    const ui::Rect out(content.left + int(cell.left * sx), content.top + int(cell.top * sy),
                       content.left + int(cell.right * sx), content.top + int(cell.bottom * sy));
    if (PageRegion* region = page.GetRegion()) {
        region->Draw(dc, out);
    } else {
        dc.Draw3dRect(out, ui::RGB(0, 0, 0), ui::RGB(0, 0, 0));
    }
}

}  // namespace

PrintMetrics MeasurePrintMetrics(ui::DC& printer, const ui::Rect& drawRect, int pageWidth,
                                 int pageHeight) {
    PrintMetrics m;
    const ui::Size extent = printer.GetTextExtent(std::string_view(kMeasureText, kMeasureChars));
    m.averageCharWidth = extent.cx / kMeasureChars;
    m.charHeight = extent.cy;
    m.pageWidth = pageWidth;
    m.pageHeight = pageHeight;
    m.logicalWidth = drawRect.Width() + 8 * m.averageCharWidth;
    m.logicalHeight = pageWidth > 0 ? int((int64_t(m.logicalWidth) * pageHeight + pageWidth / 2) /
                                          pageWidth)
                                    : 0;
    return m;
}

void PrintPageHeader(ui::DC& dc, const ui::Rect& band, const std::string& pageTitle,
                     const std::string& ownTitle) {
    PrintHeaderBand(dc, band, ownTitle.empty() ? pageTitle : ownTitle, std::string());
}

void PrintPageFooter(ui::DC& dc, const ui::Rect& band, int page, int pages, std::time_t now,
                     int charHeight) {
    PrintFooterBand(dc, band, page, pages, now, charHeight);
}

void PrintCutPage(CViewCutPage& page, ui::DC& printer, const ui::Rect& drawRect, int pageWidth,
                  int pageHeight, const std::string& title, std::time_t now) {
    const ui::Font measureFont = CopyPrintFont(kPrintTitleFontId, false, &printer);
    const ui::HGDIOBJ oldFont = measureFont.GetSafeHandle() ? printer.SelectObject(measureFont) : 0;
    const PrintMetrics m = MeasurePrintMetrics(printer, drawRect, pageWidth, pageHeight);
    if (oldFont) printer.SelectObject(oldFont);
    const int oldMapMode = printer.SetMapMode(ui::MM_ANISOTROPIC);
    printer.SetWindowExt(m.logicalWidth, m.logicalHeight);
    printer.SetViewportExt(m.pageWidth, m.pageHeight);
    const PrintOffsets* offsets = GetPrintOffsets();
    const int left = offsets ? offsets->nLeft : 0;
    const int top = offsets ? offsets->nTop : 0;
    const std::string own = offsets ? offsets->strTitle : std::string();
    const int margin = 4 * m.averageCharWidth;
    const ui::Rect header(left + margin, top, left + m.logicalWidth - margin,
                          top + 2 * m.charHeight);
    PrintPageHeader(printer, header, title, own);
    ui::Rect client;
    page.GetClientRect(&client);
    const ui::Rect content(header.left, header.bottom + m.charHeight / 2, header.right,
                           m.logicalHeight - top - 3 * m.charHeight);
    if (client.Width() > 0 && client.Height() > 0 && content.Height() > 0) {
        const double sx = double(content.Width()) / client.Width();
        const double sy = double(content.Height()) / client.Height();
        PrintCells(page, page, printer, sx, sy, content);
    }
    const ui::Rect footer(header.left, m.logicalHeight - 2 * m.charHeight, header.right,
                          m.logicalHeight);
    PrintPageFooter(printer, footer, 1, 1, now, m.charHeight);
    printer.SetMapMode(oldMapMode);
}
