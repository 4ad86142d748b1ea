// Printer contexts on the toolkit's printer: each document gets a printer of its own, bound to
// the context as its paint device; pages follow with newPage, and ending the painter finishes
// the job (or the PDF file).
#include "ui/print_dc.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <mutex>

#include "core.h"
#include "gdi_internal.h"

namespace ui {
namespace {

std::mutex g_setupMutex;
PageSetup g_setup;

bool PageSizeOf(int paper, QPageSize* out) {
    switch (paper) {
        case DMPAPER_LETTER:
            *out = QPageSize(QPageSize::Letter);
            return true;
        case DMPAPER_A3:
            *out = QPageSize(QPageSize::A3);
            return true;
        case DMPAPER_A4:
            *out = QPageSize(QPageSize::A4);
            return true;
        case DMPAPER_A5:
            *out = QPageSize(QPageSize::A5);
            return true;
        default:
            return false;
    }
}

}  // namespace

PageSetup GetPageSetup() {
    std::lock_guard<std::mutex> lock(g_setupMutex);
    return g_setup;
}

void SetPageSetup(const PageSetup& setup) {
    std::lock_guard<std::mutex> lock(g_setupMutex);
    g_setup = setup;
}

bool HavePrinter() {
    if (!core::EnsureApplication()) return false;
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

struct PrinterDC::Impl {
    PageSetup setup;
    std::unique_ptr<QPrinter> printer;
    std::string pdf;  // the file of the document in progress, if any
    bool inDoc = false;
    bool inPage = false;
};

PrinterDC::PrinterDC() : impl_(std::make_unique<Impl>()) {}

PrinterDC::~PrinterDC() {
    if (impl_->inDoc) AbortDoc();
    // The state's painter must end while the printer still lives.
    ReleaseState();
}

namespace {

// A printer for `setup` writing to `pdf` (a printer of the desktop when empty); null when it
// cannot be used.
std::unique_ptr<QPrinter> MakePrinter(const PageSetup& setup, const std::string& pdf,
                                      const std::string& docName) {
    QPageSize size;
    if (!PageSizeOf(setup.paperSize, &size) || setup.resolution <= 0) return nullptr;
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdf.empty()) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(QString::fromLocal8Bit(pdf.c_str()));
    } else {
        if (!HavePrinter()) return nullptr;
        p->setOutputFormat(QPrinter::NativeFormat);
        if (!setup.printerName.empty()) p->setPrinterName(core::ToQt(setup.printerName));
    }
    if (!p->isValid()) return nullptr;
    // The device is the whole sheet; margins are the page set-up's, applied by the printing code.
    p->setFullPage(true);
    p->setResolution(setup.resolution);
    p->setPageSize(size);
    p->setPageOrientation(setup.orientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    p->setCopyCount(std::max(1, setup.copies));
    p->setDocName(core::ToQt(docName));
    return p;
}

}  // namespace

bool PrinterDC::CreatePrinterDC(const PageSetup& setup) {
    if (impl_->inDoc || !core::EnsureApplication()) return false;
    auto printer = MakePrinter(setup, setup.outputFile, "");
    if (!printer) return false;
    if (!IsValid()) CreateCompatibleDC(nullptr);
    impl_->setup = setup;
    detail::BindDevice(this, printer.get(), setup.resolution, true);
    impl_->printer = std::move(printer);
    return true;
}

int PrinterDC::StartDoc(const DOCINFO& info) {
    Impl& m = *impl_;
    if (!m.printer || m.inDoc) return SP_ERROR;
    std::string pdf = info.output.empty() ? m.setup.outputFile : info.output;
    auto printer = MakePrinter(m.setup, pdf, info.docName);
    if (!printer) return SP_ERROR;
    // The new printer is bound before the old one goes: nothing ever points at a dead device.
    detail::BindDevice(this, printer.get(), m.setup.resolution, true);
    m.printer = std::move(printer);
    m.pdf = pdf;
    m.inDoc = true;
    pages_ = 0;
    static int job = 0;
    return ++job;
}

int PrinterDC::StartPage() {
    Impl& m = *impl_;
    if (!m.inDoc || m.inPage) return SP_ERROR;
    detail::DcState* s = detail::DcAccess::Of(this);
    if (!s) return SP_ERROR;
    if (pages_ > 0 && !m.printer->newPage()) return SP_ERROR;
    // The painter starts with the first page, so that a page with nothing drawn still counts.
    if (!s->Painter()) return SP_ERROR;
    ++pages_;
    m.inPage = true;
    return 1;
}

int PrinterDC::EndPage() {
    Impl& m = *impl_;
    if (!m.inPage) return SP_ERROR;
    m.inPage = false;
    return 1;
}

int PrinterDC::EndDoc() {
    Impl& m = *impl_;
    if (!m.inDoc) return SP_ERROR;
    m.inPage = false;
    m.inDoc = false;
    detail::DcState* s = detail::DcAccess::Of(this);
    bool ok = s && s->devicePainter && s->devicePainter->isActive() && s->devicePainter->end();
    // A file that could not be finished is not left behind as if it were a document.
    if (!ok && !m.pdf.empty()) std::remove(m.pdf.c_str());
    // Bound again for the device capabilities; a further document starts a new printer.
    detail::BindDevice(this, m.printer.get(), m.setup.resolution, true);
    return ok ? 1 : SP_ERROR;
}

int PrinterDC::AbortDoc() {
    Impl& m = *impl_;
    if (!m.inDoc) return SP_ERROR;
    m.inPage = false;
    m.inDoc = false;
    m.printer->abort();
    detail::BindDevice(this, m.printer.get(), m.setup.resolution, true);
    if (!m.pdf.empty()) std::remove(m.pdf.c_str());
    return 1;
}

Rect PrinterDC::GetMarginRect() const {
    const Impl& m = *impl_;
    int w = GetDeviceCaps(HORZRES);
    int h = GetDeviceCaps(VERTRES);
    int dpi = GetDeviceCaps(LOGPIXELSX);
    auto px = [dpi](int hundredthsMm) {
        return int((std::int64_t(hundredthsMm) * dpi + 1270) / 2540);
    };
    return Rect(px(m.setup.margins.left), px(m.setup.margins.top), w - px(m.setup.margins.right),
                h - px(m.setup.margins.bottom));
}

}  // namespace ui
