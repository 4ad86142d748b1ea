// The preview's page context: a picture device that reports the printer's page, recorded per
// page and played back scaled.
#include <QPainter>
#include <QPicture>

#include "gdi_internal.h"
#include "preview_internal.h"
#include "ui/print_dc.h"

namespace ui::preview {

// A recording with the metrics of a printer page, so that the layer's context lays out on it
// exactly as on the printer.
class PageCanvas : public QPicture {
  public:
    PageCanvas(QSize size, int dpi) : size_(size), dpi_(dpi) {}

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return int(size_.width() * 25.4 / dpi_);
            case PdmHeightMM:
                return int(size_.height() * 25.4 / dpi_);
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return dpi_;
            default:
                return QPicture::metric(m);
        }
    }

  private:
    QSize size_;
    int dpi_;
};

PageDC::PageDC() = default;

PageDC::~PageDC() {
    // The painter on the canvas ends before the canvas goes.
    ReleaseState();
}

bool PageDC::Init(const PrinterDC& printer) {
    const int w = printer.GetDeviceCaps(HORZRES);
    const int h = printer.GetDeviceCaps(VERTRES);
    const int dpi = printer.GetDeviceCaps(LOGPIXELSY);
    if (w <= 0 || h <= 0 || dpi <= 0) return false;
    if (!IsValid() && !CreateCompatibleDC(nullptr)) return false;
    size_ = QSize(w, h);
    dpi_ = dpi;
    Bind();
    return true;
}

void PageDC::Bind() {
    auto fresh = std::make_unique<PageCanvas>(size_, dpi_);
    // The new canvas is bound (ending the painter on the old one) before the old one goes.
    detail::BindDevice(this, fresh.get(), dpi_, true);
    canvas_ = std::move(fresh);
}

void PageDC::BeginPage() {
    if (IsValid()) Bind();
}

QImage PageDC::RenderPage(QSize size) {
    QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!canvas_ || size_.isEmpty()) return img;
    std::unique_ptr<PageCanvas> page = std::move(canvas_);
    Bind();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.scale(double(img.width()) / size_.width(), double(img.height()) / size_.height());
    p.drawPicture(0, 0, *page);
    p.end();
    return img;
}

}  // namespace ui::preview
