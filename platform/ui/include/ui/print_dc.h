// Printing: a device context on a printer page, to a printer of the desktop's print system or
// to a PDF file. A printer context is a DC like any other (mapping modes, fonts measured on the
// printer) whose device capabilities are the page's: HORZRES/VERTRES the paper in device pixels,
// LOGPIXELSX/Y the resolution. A document is StartDoc, StartPage/EndPage per page, EndDoc (or
// AbortDoc).
#pragma once

#include <memory>
#include <string>

#include "ui/dc.h"
#include "ui/types.h"

namespace ui {

// Paper sizes and orientations keep their Windows numbers.
constexpr int DMPAPER_LETTER = 1;
constexpr int DMPAPER_A3 = 8;
constexpr int DMPAPER_A4 = 9;
constexpr int DMPAPER_A5 = 11;
constexpr int DMORIENT_PORTRAIT = 1;
constexpr int DMORIENT_LANDSCAPE = 2;

// The page set-up of the process: what the next printer context is made with.
struct PageSetup {
    std::string printerName;  // empty: the desktop's default printer
    std::string outputFile;   // a PDF file instead of a printer (a native path)
    int paperSize = DMPAPER_A4;
    int orientation = DMORIENT_PORTRAIT;
    Rect margins{2000, 2000, 2000, 2000};  // left, top, right, bottom in 1/100 mm
    int copies = 1;
    int resolution = 600;  // dots per inch
};
PageSetup GetPageSetup();
void SetPageSetup(const PageSetup& setup);
// True when a printer can be reached (the desktop's print system knows one).
bool HavePrinter();

struct DOCINFO {
    std::string docName;  // GBK; the job's name
    std::string output;   // a PDF file for this document only; empty: the context's target
};

class PrinterDC : public DC {
  public:
    PrinterDC();
    ~PrinterDC() override;

    // A context for `setup`'s printer or file; false when neither can be used (no printer,
    // unknown paper).
    bool CreatePrinterDC(const PageSetup& setup);
    // Answers > 0 on success and SP_ERROR (-1) on failure, as the Windows calls do.
    int StartDoc(const DOCINFO& info);
    int StartPage();
    int EndPage();
    int EndDoc();
    // Drops the document; a PDF started for it is removed.
    int AbortDoc();

    int PagesPrinted() const { return pages_; }
    // The page less the set-up's margins, in device pixels.
    Rect GetMarginRect() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int pages_ = 0;
};

constexpr int SP_ERROR = -1;

}  // namespace ui
