// Printing of formula source.
#include "formula_manager/source_printing.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "ui/gdi.h"

namespace {

// 1/100 mm per twip: 2540 per inch over 1440.
constexpr int kMarginHundredthsMm = kSourcePrintMarginTwips * 2540 / 1440;

// Lays the text out page by page inside `area`; draws only the characters of page `drawPage`
// (1-based; kEveryPage draws all, 0 none). `nextPage` is called at each page break and may fail.
struct Layout {
    ui::DC& dc;
    ui::Rect area;
    int drawPage = 0;
    std::function<bool()> nextPage;
    int lineHeight = 0;
    // Starts at 1 and goes up at each page break, so after the layout it is also the number of
    // pages.
    int page = 1;
    int x = 0;
    int y = 0;
    bool ok = true;

    static constexpr int kEveryPage = -1;

    bool Drawing() const { return drawPage == kEveryPage || drawPage == page; }
    // Moves to the next line and breaks the page when a whole line no longer fits. With top 0,
    // bottom 100 and line height 30, lines start at 0, 30 and 60; the next would end at 120, so it
    // goes to a new page.
    void NewLine() {
        x = area.left;
        y += lineHeight;
        if (y + lineHeight <= area.bottom) return;
        // Once a page change has failed, the short circuit stops further calls, and ok stays false
        // for the caller to check.
        if (nextPage) ok = ok && nextPage();
        ++page;
        y = area.top;
    }
    void Put(std::string_view character, ui::COLORREF colour) {
        const int width = dc.GetTextExtent(character).cx;
        // Wraps before a character that would cross the right edge. The second test keeps a
        // character wider than the area from leaving an empty line before it.
        if (x + width > area.right && x > area.left) NewLine();
        if (Drawing()) {
            dc.SetTextColor(colour);
            dc.TextOut(x, y, character);
        }
        // The position advances even when nothing is drawn, so page breaks fall in the same places
        // for counting and for drawing.
        x += width;
    }
};

// Runs the layout over the whole text in the source's font; the number of pages.
int LayOut(Layout& out, const std::string& text, const SourceWordList& functions,
           const SourceWordList& keywords) {
    // The size is in tenths of a point, so 100 means 10 points at the resolution of the device.
    ui::HFONT font = ui::CreatePointFont(100, "宋体", out.dc.GetDeviceCaps(ui::LOGPIXELSY));
    ui::HGDIOBJ old = out.dc.SelectObject(font);
    out.dc.SetBkMode(ui::TRANSPARENT);
    // Measured with the font already selected. The minimum of 1 makes sure that each new line
    // moves down.
    out.lineHeight = std::max(1, out.dc.GetTextExtent("A").cy);
    out.x = out.area.left;
    out.y = out.area.top;
    size_t byte = 0;
    long character = 0;
    for (const StyledRun& run : ScanSource(text, functions, keywords)) {
        const ui::COLORREF colour = LookOf(run.style).colour;
        // Runs are measured in characters and the text in bytes, so both counters advance together
        // and carry on from one run to the next.
        for (; character < run.end && byte < text.size(); ++character) {
            const size_t bytes = EditorCharBytes(text, byte);  // a line break counts once
            const std::string_view one(text.data() + byte, bytes);
            byte += bytes;
            if (one == "\r\n" || one == "\r" || one == "\n") {
                out.NewLine();
                continue;
            }
            out.Put(one, colour);
        }
    }
    // The old font goes back first, because a GDI font must not be deleted while it is selected
    // into a device context.
    out.dc.SelectObject(old);
    ui::DeleteObject(font);
    return out.page;
}

}  // namespace

// Works on a copy of the setup: only the margins are replaced, and the caller's other settings are
// kept.
ui::PageSetup SourcePageSetup(ui::PageSetup setup) {
    setup.margins = ui::Rect(kMarginHundredthsMm, kMarginHundredthsMm, kMarginHundredthsMm,
                             kMarginHundredthsMm);
    return setup;
}

// Prints the whole text as one document and returns the number of pages printed, or -1 on failure.
// Once the document has started, a failure to start or end a page aborts it.
int PrintSourceText(const std::string& text, const SourceWordList& functions,
                    const SourceWordList& keywords, const ui::PageSetup& setup,
                    const std::string& docName) {
    ui::PrinterDC dc;
    if (!dc.CreatePrinterDC(SourcePageSetup(setup))) return -1;
    ui::DOCINFO info;
    info.docName = docName;
    if (dc.StartDoc(info) <= 0) return -1;
    if (dc.StartPage() <= 0) {
        dc.AbortDoc();
        return -1;
    }
    // The first page was started above, so the callback has only to end the current page and start
    // the next. The last page is ended after the layout.
    Layout out{dc, dc.GetMarginRect(), Layout::kEveryPage,
               [&dc] { return dc.EndPage() > 0 && dc.StartPage() > 0; }};
    LayOut(out, text, functions, keywords);
    if (!out.ok || dc.EndPage() <= 0) {
        dc.AbortDoc();
        return -1;
    }
    if (dc.EndDoc() <= 0) return -1;
    return dc.PagesPrinted();
}

ui::Rect SourcePrintArea(ui::DC& dc, const ui::Rect& page) {
    const int dpiX = dc.GetDeviceCaps(ui::LOGPIXELSX);
    const int dpiY = dc.GetDeviceCaps(ui::LOGPIXELSY);
    // Twips are 1440 to the inch, so a margin of 720 at 600 dpi is 300 pixels. The product is
    // formed in 64 bits so that it cannot overflow an int.
    const int mx = int(int64_t(kSourcePrintMarginTwips) * dpiX / 1440);
    const int my = int(int64_t(kSourcePrintMarginTwips) * dpiY / 1440);
    return ui::Rect(page.left + mx, page.top + my, page.right - mx, page.bottom - my);
}

int CountSourcePages(ui::DC& dc, const ui::Rect& area, const std::string& text,
                     const SourceWordList& functions, const SourceWordList& keywords) {
    // Page 0 never matches, since pages start at 1, so this run measures without drawing.
    Layout out{dc, area, 0, {}};
    return LayOut(out, text, functions, keywords);
}

// Lays out the text from the start each time to find where the page begins. A page number past the
// last one draws nothing.
void DrawSourcePage(ui::DC& dc, const ui::Rect& area, int page, const std::string& text,
                    const SourceWordList& functions, const SourceWordList& keywords) {
    Layout out{dc, area, page, {}};
    LayOut(out, text, functions, keywords);
}
