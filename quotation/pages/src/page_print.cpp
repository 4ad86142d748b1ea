#include "pages/page_print.h"

#include <cstdio>

#include "chart/public_data.h"
#include "common/ui/print_preview_window.h"
#include "pages/cut_page.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {

constexpr char kMeasureText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
constexpr int kMeasureChars = 52;
constexpr int kBoldWeight = 700;
constexpr int16_t kPrintTitleFont = 2016;   // 打印标题文本
constexpr int16_t kPrintFooterFont = 2017;  // 打印页脚文本

// A display-settings font, bold when asked; an empty font when the settings have none.
ui::Font SettingFont(int16_t id, bool bold) {
    ui::Font font;
    ui::LOGFONT lf;
    if (ui::HFONT source = GetPublicData()->GetFont(id); source && ui::GetObject(source, &lf)) {
        if (bold) lf.lfWeight = kBoldWeight;
        font.CreateFontIndirect(lf);
    }
    return font;
}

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
    const int oldMode = dc.SetBkMode(ui::TRANSPARENT);
    const ui::Font font = SettingFont(kPrintTitleFont, false);
    const ui::HGDIOBJ oldFont = font.GetSafeHandle() ? dc.SelectObject(font) : 0;
    ui::Rect r = band;
    dc.DrawText(ownTitle.empty() ? pageTitle : ownTitle, &r,
                ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX);
    if (oldFont) dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    const ui::HGDIOBJ oldPen = dc.SelectObject(ui::GetStockObject(ui::BLACK_PEN));
    dc.MoveTo(band.left, band.bottom);
    dc.LineTo(band.right, band.bottom);
    dc.SelectObject(oldPen);
}

void PrintPageFooter(ui::DC& dc, const ui::Rect& band, int page, int pages, std::time_t now,
                     int charHeight) {
    dc.MoveTo(band.left, band.top);
    dc.LineTo(band.right, band.top);
    const ui::Font font = SettingFont(kPrintFooterFont, true);
    const ui::HGDIOBJ oldFont = font.GetSafeHandle() ? dc.SelectObject(font) : 0;
    const int oldMode = dc.SetBkMode(ui::TRANSPARENT);
    ui::Rect r = band;
    r.OffsetRect(0, charHeight / 2);
    char text[64];
    std::snprintf(text, sizeof text, "第 %d 页,共 %d 页", page, pages);
    const ui::UINT flags = ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOCLIP;
    ui::Rect left = r;
    dc.DrawText(text, &left, flags | ui::DT_LEFT);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(text, sizeof text, "%04i/%02i/%02i-%02i:%02i:%02i", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    ui::Rect right = r;
    dc.DrawText(text, &right, flags | ui::DT_RIGHT);
    dc.SetBkMode(oldMode);
    if (oldFont) dc.SelectObject(oldFont);
}

void PrintCutPage(CViewCutPage& page, ui::DC& printer, const ui::Rect& drawRect, int pageWidth,
                  int pageHeight, const std::string& title, std::time_t now) {
    const ui::Font measureFont = SettingFont(kPrintTitleFont, false);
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
