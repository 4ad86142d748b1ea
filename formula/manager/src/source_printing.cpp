// Printing of formula source.
#include "formula_manager/source_printing.h"

#include "ui/gdi.h"

namespace {

// 1/100 mm per twip: 2540 per inch over 1440.
constexpr int kMarginHundredthsMm = kSourcePrintMarginTwips * 2540 / 1440;

struct Printer {
    ui::PrinterDC& dc;
    ui::Rect area;
    int lineHeight = 0;
    int x = 0;
    int y = 0;
    bool ok = true;

    void NewLine() {
        x = area.left;
        y += lineHeight;
        if (y + lineHeight <= area.bottom) return;
        ok = ok && dc.EndPage() > 0 && dc.StartPage() > 0;
        y = area.top;
    }
    void Put(std::string_view character, ui::COLORREF colour) {
        const int width = dc.GetTextExtent(character).cx;
        if (x + width > area.right && x > area.left) NewLine();
        dc.SetTextColor(colour);
        dc.TextOut(x, y, character);
        x += width;
    }
};

}  // namespace

ui::PageSetup SourcePageSetup(ui::PageSetup setup) {
    setup.margins = ui::Rect(kMarginHundredthsMm, kMarginHundredthsMm, kMarginHundredthsMm,
                             kMarginHundredthsMm);
    return setup;
}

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
    ui::HFONT font = ui::CreatePointFont(100, "宋体", dc.GetDeviceCaps(ui::LOGPIXELSY));
    ui::HGDIOBJ old = dc.SelectObject(font);
    dc.SetBkMode(ui::TRANSPARENT);
    Printer out{dc, dc.GetMarginRect()};
    out.lineHeight = dc.GetTextExtent("A").cy;
    out.x = out.area.left;
    out.y = out.area.top;
    size_t byte = 0;
    long character = 0;
    for (const StyledRun& run : ScanSource(text, functions, keywords)) {
        const ui::COLORREF colour = LookOf(run.style).colour;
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
    dc.SelectObject(old);
    ui::DeleteObject(font);
    if (!out.ok || dc.EndPage() <= 0) {
        dc.AbortDoc();
        return -1;
    }
    if (dc.EndDoc() <= 0) return -1;
    return dc.PagesPrinted();
}
