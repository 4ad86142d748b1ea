// The page context of print preview: a DC with the printer's page size and resolution whose
// drawing is recorded per page and then played back scaled into the preview window, so that
// every measurement (text extents, device caps) is the printer's.
#pragma once

#include <QImage>
#include <QSize>
#include <memory>

#include "ui/dc.h"

namespace ui {
class PrinterDC;

namespace preview {

class PageCanvas;

class PageDC : public DC {
  public:
    PageDC();
    ~PageDC() override;

    // Takes the size and resolution of `printer`'s page; false when it has none.
    bool Init(const PrinterDC& printer);
    // Starts recording a new page (what was recorded so far is dropped).
    void BeginPage();
    // Ends the page and answers it drawn on white at `size` pixels.
    QImage RenderPage(QSize size);

    QSize PageSize() const { return size_; }
    int Dpi() const { return dpi_; }

  private:
    void Bind();
    std::unique_ptr<PageCanvas> canvas_;
    QSize size_;
    int dpi_ = 600;
};

}  // namespace preview
}  // namespace ui
