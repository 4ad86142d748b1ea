#include "pages/page_print.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chart/base_dc.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "common/ui/print_preview_window.h"
#include "grid/print_bands.h"
#include "grid/grid_ctrl.h"
#include "pages/cut_page.h"
#include "pages/finance_page.h"
#include "pages/html_page.h"
#include "pages/page_objects.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

constexpr char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr int kMeasureChars = 52;

// The hundredths of an inch the drawn objects of a page are kept in.
constexpr int kObjectUnitsPerInch = 100;

// Maps the logical extent (0, 0)-(cx, cy) onto `out` (a rectangle in the context's current
// logical units), so that a cell draws itself in its own client coordinates.
void MapOnto(ui::DC& dc, const ui::Rect& out, int cx, int cy) {
    ui::Rect device = out;
    dc.LPtoDP(&device);
    dc.SetMapMode(ui::MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetWindowExt(cx, cy);
    dc.SetViewportOrg(device.left, device.top);
    dc.SetViewportExt(device.Width(), device.Height());
}

// The screen's resolution, in which the drawn objects' hundredths of an inch become pixels.
ui::Size ScreenPixelsPerInch() {
    ui::DC screen;
    if (!screen.CreateCompatibleDC(nullptr)) return ui::Size(96, 96);
    return ui::Size(screen.GetDeviceCaps(ui::LOGPIXELSX), screen.GetDeviceCaps(ui::LOGPIXELSY));
}

// The text of an HTML page, broken into the lines of its window.
void PrintHtmlText(ui::DC& dc, CQXHtmlPage& html, const ui::Rect& rect) {
    ui::HtmlView* browser = html.GetBrowser();
    if (!browser) return;
    const std::string text = browser->GetPlainText();
    dc.SetBkMode(ui::TRANSPARENT);
    dc.SetTextColor(ui::RGB(0, 0, 0));
    ui::Rect box = rect;
    box.DeflateRect(4, 4);
    dc.DrawText(text.c_str(), -1, &box, ui::DT_LEFT | ui::DT_TOP | ui::DT_WORDBREAK | ui::DT_NOPREFIX);
}

// What a window and its children show, the children over their parent at their places: the
// grids, the finance figures and the text of HTML pages draw themselves; other windows (tab
// strips, scroll bars) leave their place to the cell's background.
void PrintWindowTree(ui::DC& dc, ui::Window& window) {
    ui::Rect client;
    window.GetClientRect(&client);
    if (auto* grid = dynamic_cast<CQXGridCtrl*>(&window)) {
        grid->Paint(&dc);
        return;
    }
    if (auto* finance = dynamic_cast<CQXGraphicFinancePage*>(&window)) {
        finance->DrawPage(dc);
        return;
    }
    if (auto* html = dynamic_cast<CQXHtmlPage*>(&window)) {
        PrintHtmlText(dc, *html, client);
        return;
    }
    // Children come top of the z-order first: print them bottom first.
    std::vector<ui::Window*> children;
    for (ui::Window* child = window.GetWindow(ui::GW_CHILD); child;
         child = child->GetWindow(ui::GW_HWNDNEXT))
        children.push_back(child);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ui::Window* child = *it;
        if (!child->IsWindowVisible()) continue;
        ui::Rect place;
        child->GetWindowRect(&place);
        window.ScreenToClient(&place);
        const int saved = dc.SaveDC();
        dc.OffsetWindowOrg(-place.left, -place.top);
        dc.IntersectClipRect(0, 0, place.Width(), place.Height());
        PrintWindowTree(dc, *child);
        dc.RestoreDC(saved);
    }
}

// One leaf cell drawn into `out` as the screen shows it, scaled: its chart region, or its
// table, finance or HTML window, then the page's drawn objects over it.
void PrintCell(CViewCutPage& page, ui::DC& dc, const ui::Rect& out) {
    ui::Rect client;
    page.GetClientRect(&client);
    if (client.IsRectEmpty() || out.IsRectEmpty()) return;
    const int saved = dc.SaveDC();
    MapOnto(dc, out, client.Width(), client.Height());
    dc.IntersectClipRect(client);
    if (PageRegion* region = page.GetRegion()) {
        region->Draw(dc, client);
    } else {
        dc.FillSolidRect(client, CQXView::GetBackgroundColor());
        if (PageTable* table = page.GetTable(); table && table->GetWindow())
            PrintWindowTree(dc, *table->GetWindow());
        else
            dc.Draw3dRect(client, ui::RGB(0, 0, 0), ui::RGB(0, 0, 0));
    }
    dc.RestoreDC(saved);
    PageObjects& objects = page.GetObjects();
    if (objects.Objects().empty()) return;
    const int again = dc.SaveDC();
    const ui::Size ppi = ScreenPixelsPerInch();
    MapOnto(dc, out, client.Width() * kObjectUnitsPerInch / ppi.cx,
            client.Height() * kObjectUnitsPerInch / ppi.cy);
    objects.Draw(dc, objects.ToLogical(client), true);
    dc.RestoreDC(again);
}

// Every leaf cell of the page at its place in the page's client coordinates.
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
    PrintCell(page, dc, out);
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
        // One scale both ways, so that texts keep their shape and the page its proportions.
        const double scale = std::min(double(content.Width()) / client.Width(),
                                      double(content.Height()) / client.Height());
        const double sx = scale, sy = scale;
        // The cells draw through the print-aware context, so that the dark scheme prints
        // on white.
        CQXBaseDC print;
        print.Attach(printer.GetSafeHdc());
        print.SetPrinting(true);
        PrintCells(page, page, print, sx, sy, content);
    }
    const ui::Rect footer(header.left, m.logicalHeight - 2 * m.charHeight, header.right,
                          m.logicalHeight);
    PrintPageFooter(printer, footer, 1, 1, now, m.charHeight);
    printer.SetMapMode(oldMapMode);
}
