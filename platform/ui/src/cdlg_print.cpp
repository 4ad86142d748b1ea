// Print and page set-up dialogs on the toolkit's print support (or the test hook): they choose
// the printer and the settings; the printer context comes with printing.
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "cdlg_internal.h"
#include "core.h"
#include "ui/app.h"
#include "ui/window.h"

namespace ui {

using namespace cdlg;

namespace {

// Empty without widgets, so the toolkit's printer list isn't queried then.
std::string DefaultPrinterName() {
    if (!HasWidgets()) return {};
    return core::FromQt(QPrinterInfo::defaultPrinterName());
}

// An empty name leaves the printer that QPrinter picked itself. Any orientation other than
// landscape is treated as portrait.
void SetupPrinter(QPrinter& printer, const std::string& name, int orientation) {
    if (!name.empty()) printer.setPrinterName(core::ToQt(name));
    printer.setPageOrientation(orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                 : QPageLayout::Portrait);
}

// Lengths of the page set-up record: hundredths of millimetres unless thousandths of inches
// are asked for.
bool InInches(std::uint32_t flags) { return (flags & PSD_INTHOUSANDTHSOFINCHES) != 0; }
// Adding 0.5 before the cast rounds to the nearest unit, which holds for lengths of zero or more.
// 210 mm becomes 8268 thousandths of an inch or 21000 hundredths of a millimetre.
int ToUnit(double mm, std::uint32_t flags) {
    return int(InInches(flags) ? mm * 1000.0 / 25.4 + 0.5 : mm * 100.0 + 0.5);
}
// The inverse of ToUnit without rounding: 1000 in inch units and 2540 in metric units are both
// 25.4 mm.
double FromUnit(int v, std::uint32_t flags) {
    return InInches(flags) ? v * 25.4 / 1000.0 : v / 100.0;
}

// The paper of a size in millimetres, A4 when it is none of the known ones.
int PaperOf(double wmm, double hmm) {
    if (wmm > hmm) std::swap(wmm, hmm);
    auto near = [&](double w, double h) { return std::abs(wmm - w) < 2 && std::abs(hmm - h) < 2; };
    if (near(297, 420)) return DMPAPER_A3;
    if (near(148, 210)) return DMPAPER_A5;
    if (near(215.9, 279.4)) return DMPAPER_LETTER;
    return DMPAPER_A4;
}

}  // namespace

// Fills pd from the hook or the toolkit dialog, then stores printer, copies and orientation in the
// process's page set-up. A cancelled call returns before that, though pd may already have the
// default printer name and a copy count of 1.
bool PrintDlg(PRINTDLG* pd) {
    SetLastError(0);
    if (!pd) return false;
    if (pd->printerName.empty()) pd->printerName = DefaultPrinterName();
    // Returns before the page set-up is stored, so asking for the defaults changes no shared
    // settings.
    if (pd->Flags & PD_RETURNDEFAULT) return true;  // the default printer, nothing shown
    if (pd->nCopies == 0) pd->nCopies = 1;
    if (const auto hook = Hook()) {
        test::CommonDialogCall c;
        c.kind = test::CommonDialogCall::Kind::Print;
        c.owner = pd->hwndOwner;
        c.flags = pd->Flags;
        // The hook edits a copy, so whatever it changed is dropped if it returns false.
        c.print = *pd;
        if (!hook(c)) return false;
        // The device context stays the caller's own; a handle set by the hook is not taken over.
        const HDC keep = pd->hDC;
        *pd = c.print;
        pd->hDC = keep;
    } else {
        if (!HasWidgets()) return false;
        ModalScope scope(pd->hwndOwner);
        QPrinter printer;
        // The dialog works on this printer object: the settings go in before exec() and the
        // answers are read back from it afterwards.
        SetupPrinter(printer, pd->printerName, pd->orientation);
        printer.setCopyCount(pd->nCopies);
        printer.setCollateCopies((pd->Flags & PD_COLLATE) != 0);
        QPrintDialog dlg(&printer, scope.Parent());
        QAbstractPrintDialog::PrintDialogOptions opts = QAbstractPrintDialog::PrintShowPageSize;
        if (!(pd->Flags & PD_NOSELECTION)) opts |= QAbstractPrintDialog::PrintSelection;
        if (!(pd->Flags & PD_NOPAGENUMS)) opts |= QAbstractPrintDialog::PrintPageRange;
        if (!(pd->Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE)))
            opts |= QAbstractPrintDialog::PrintToFile;
        opts |= QAbstractPrintDialog::PrintCollateCopies;
        dlg.setOptions(opts);
        dlg.setMinMax(pd->nMinPage, pd->nMaxPage);
        // If both flags are set, the page range wins over the selection.
        if (pd->Flags & PD_PAGENUMS) {
            dlg.setPrintRange(QAbstractPrintDialog::PageRange);
            dlg.setFromTo(pd->nFromPage, pd->nToPage);
        } else if (pd->Flags & PD_SELECTION) {
            dlg.setPrintRange(QAbstractPrintDialog::Selection);
        }
        if (dlg.exec() != QDialog::Accepted) return false;
        pd->printerName = core::FromQt(printer.printerName());
        pd->nCopies = std::uint16_t(std::max(1, printer.copyCount()));
        // These flags served as input. They are cleared first so that those left at the end
        // describe the user's answer alone.
        pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
        if (printer.collateCopies()) pd->Flags |= PD_COLLATE;
        // The toolkit names an output file only when printing goes to a file.
        if (!printer.outputFileName().isEmpty()) pd->Flags |= PD_PRINTTOFILE;
        switch (dlg.printRange()) {
            case QAbstractPrintDialog::PageRange:
                pd->Flags |= PD_PAGENUMS;
                pd->nFromPage = std::uint16_t(dlg.fromPage());
                pd->nToPage = std::uint16_t(dlg.toPage());
                break;
            case QAbstractPrintDialog::Selection:
                pd->Flags |= PD_SELECTION;
                break;
            // Printing everything is shown by having neither the range nor the selection flag.
            default:
                break;
        }
        pd->orientation = printer.pageLayout().orientation() == QPageLayout::Landscape
                              ? DMORIENT_LANDSCAPE
                              : DMORIENT_PORTRAIT;
    }
    // A range is kept inside the document's pages.
    if (pd->Flags & PD_PAGENUMS) {
        // With pages 1 to 10, a range of 0 to 20 becomes 1 to 10, and 8 to 3 becomes 8 to 8. The
        // start is settled first because it is the lower limit for the end. std::clamp requires
        // nMinPage <= nMaxPage.
        pd->nFromPage = std::clamp(pd->nFromPage, pd->nMinPage, pd->nMaxPage);
        pd->nToPage = std::clamp(pd->nToPage, pd->nFromPage, pd->nMaxPage);
    }
    if (pd->nCopies == 0) pd->nCopies = 1;
    // Read, changed and written back as a whole, so margins and paper size from the page set-up
    // dialog survive.
    PageSetup ps = GetPageSetup();
    ps.printerName = pd->printerName;
    ps.copies = pd->nCopies;
    ps.orientation = pd->orientation;
    SetPageSetup(ps);
    return true;
}

// Margins and paper come from the process's page set-up, while this dialog's printer, copies and
// orientation go on top. Null when the context can't be created; otherwise the caller owns it.
std::unique_ptr<PrinterDC> PrintDialog::CreatePrinterDC() const {
    PageSetup ps = GetPageSetup();
    if (!m_pd.printerName.empty()) ps.printerName = m_pd.printerName;
    ps.copies = m_pd.nCopies ? m_pd.nCopies : 1;
    ps.orientation = m_pd.orientation;
    auto dc = std::make_unique<PrinterDC>();
    if (!dc->CreatePrinterDC(ps)) return nullptr;
    return dc;
}

PrintDialog::PrintDialog(bool bPrintSetupOnly, std::uint32_t dwFlags, Window* pParentWnd) {
    m_pd.Flags = dwFlags | (bPrintSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : 0;
}

int PrintDialog::DoModal() { return PrintDlg(&m_pd) ? IDOK : IDCANCEL; }

// The flag is set for this one call and the old flags are put back, so a later DoModal still shows
// the dialog.
bool PrintDialog::GetDefaults() {
    const std::uint32_t flags = m_pd.Flags;
    m_pd.Flags |= PD_RETURNDEFAULT;
    const bool ok = PrintDlg(&m_pd);
    m_pd.Flags = flags;
    return ok;
}

namespace {
// Converts the caller's units into those of the page set-up: margins in hundredths of a millimetre
// and a paper code. A margin of 1000 thousandths of an inch is stored as 2540. The copy count is
// left as it was.
void Remember(const PAGESETUPDLG& psd) {
    PageSetup ps = GetPageSetup();
    ps.printerName = psd.printerName;
    ps.orientation = psd.orientation;
    const std::uint32_t f = psd.Flags;
    auto mm100 = [&](int v) { return int(FromUnit(v, f) * 100.0 + 0.5); };
    ps.margins = Rect(mm100(psd.rtMargin.left), mm100(psd.rtMargin.top), mm100(psd.rtMargin.right),
                      mm100(psd.rtMargin.bottom));
    // Only the code is kept, so a size that PaperOf doesn't know is remembered as A4.
    ps.paperSize = PaperOf(FromUnit(psd.ptPaperSize.cx, f), FromUnit(psd.ptPaperSize.cy, f));
    SetPageSetup(ps);
}
}  // namespace

// Builds a starting layout, lets the hook or the toolkit change it, then writes the result to psd
// and to the process's page set-up. PSD_RETURNDEFAULT stops after the starting layout and stores
// nothing.
bool PageSetupDlg(PAGESETUPDLG* psd) {
    SetLastError(0);
    if (!psd) return false;
    if (psd->printerName.empty()) psd->printerName = DefaultPrinterName();
    // Kept apart because the hook path overwrites *psd, flags included, and the caller's unit must
    // survive that.
    const std::uint32_t unitFlags = psd->Flags;
    // The process's page set-up is where the dialog starts.
    const PageSetup current = GetPageSetup();
    QPageSize::PageSizeId paper = QPageSize::A4;
    if (current.paperSize == DMPAPER_A3) paper = QPageSize::A3;
    if (current.paperSize == DMPAPER_A5) paper = QPageSize::A5;
    if (current.paperSize == DMPAPER_LETTER) paper = QPageSize::Letter;
    // Paper and margins start from the process's set-up, but the orientation comes from the
    // caller's record.
    QPageLayout layout(
        QPageSize(paper),
        psd->orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(current.margins.left / 100.0, current.margins.top / 100.0,
                  current.margins.right / 100.0, current.margins.bottom / 100.0),
        QPageLayout::Millimeter);
    // With PSD_MARGINS the caller's margins replace the stored ones, read in the caller's unit.
    if (psd->Flags & PSD_MARGINS) {
        layout.setMargins(QMarginsF(
            FromUnit(psd->rtMargin.left, unitFlags), FromUnit(psd->rtMargin.top, unitFlags),
            FromUnit(psd->rtMargin.right, unitFlags), FromUnit(psd->rtMargin.bottom, unitFlags)));
    }
    auto fill = [&](const QPageLayout& l) {
        // fullRect follows the orientation, so landscape A4 is reported as 297 x 210 mm, or 29700
        // x 21000 in metric units.
        const QSizeF size = l.fullRect(QPageLayout::Millimeter).size();
        psd->ptPaperSize = Size(ToUnit(size.width(), unitFlags), ToUnit(size.height(), unitFlags));
        const QMarginsF m = l.margins(QPageLayout::Millimeter);
        psd->rtMargin = Rect(ToUnit(m.left(), unitFlags), ToUnit(m.top(), unitFlags),
                             ToUnit(m.right(), unitFlags), ToUnit(m.bottom(), unitFlags));
        psd->orientation =
            l.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    };
    if (psd->Flags & PSD_RETURNDEFAULT) {
        fill(layout);
        return true;
    }
    if (const auto hook = Hook()) {
        test::CommonDialogCall c;
        c.kind = test::CommonDialogCall::Kind::PageSetup;
        c.owner = psd->hwndOwner;
        c.flags = psd->Flags;
        // Done before the copy so that the hook sees the starting values. As a result psd holds
        // them even if the hook then cancels.
        fill(layout);
        c.pageSetup = *psd;
        if (!hook(c)) return false;
        *psd = c.pageSetup;
        // Must come before Remember, which takes the unit from these flags.
        psd->Flags = unitFlags;
        Remember(*psd);
        return true;
    }
    if (!HasWidgets()) return false;
    ModalScope scope(psd->hwndOwner);
    QPrinter printer;
    SetupPrinter(printer, psd->printerName, psd->orientation);
    // The layout sets the orientation again along with paper and margins, all of which the dialog
    // then starts from.
    printer.setPageLayout(layout);
    QPageSetupDialog dlg(&printer, scope.Parent());
    if (dlg.exec() != QDialog::Accepted) return false;
    psd->printerName = core::FromQt(printer.printerName());
    fill(printer.pageLayout());
    Remember(*psd);
    return true;
}

PageSetupDialog::PageSetupDialog(std::uint32_t dwFlags, Window* pParentWnd) {
    m_psd.Flags = dwFlags;
    m_psd.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : 0;
}

int PageSetupDialog::DoModal() { return PageSetupDlg(&m_psd) ? IDOK : IDCANCEL; }

}  // namespace ui
