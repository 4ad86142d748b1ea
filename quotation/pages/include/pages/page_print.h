// A page printed on one sheet: a header band with the page's (or the user's own) print title,
// the cells as the page shows them scaled to the sheet, and a footer band with the page
// number and the time of printing. Logical units are the printer's drawing width plus eight
// average character widths across, so a page keeps its proportions on any printer.
#pragma once

#include <ctime>
#include <string>

#include "ui/types.h"

namespace ui {
class DC;
}
class CViewCutPage;

struct PrintMetrics {
    int averageCharWidth = 0;
    int charHeight = 0;
    int logicalWidth = 0;
    int logicalHeight = 0;
    int pageWidth = 0;   // printer pixels
    int pageHeight = 0;
};

// Measured with the printer's current font on the printer of resolution pageWidth x pageHeight.
PrintMetrics MeasurePrintMetrics(ui::DC& printer, const ui::Rect& drawRect, int pageWidth,
                                 int pageHeight);
// The title centred (the user's own print title when there is one), a line under the band.
void PrintPageHeader(ui::DC& dc, const ui::Rect& band, const std::string& pageTitle,
                     const std::string& ownTitle);
// "第 1 页,共 1 页" on the left, the time on the right, a line over the band.
void PrintPageFooter(ui::DC& dc, const ui::Rect& band, int page, int pages, std::time_t now,
                     int charHeight);
// The whole sheet: header, every chart cell of the page in its place, footer. Table cells are
// framed; their tables print through their grids.
void PrintCutPage(CViewCutPage& page, ui::DC& printer, const ui::Rect& drawRect, int pageWidth,
                  int pageHeight, const std::string& title, std::time_t now);
