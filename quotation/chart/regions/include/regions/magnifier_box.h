// The magnifier of a K-line: a small box beside the title box that shows the bars around the
// cursor enlarged, painted into its own bitmap while the chart's bars are too narrow to read.
#pragma once

#include <memory>

#include "chart/base_dc.h"
#include "chart/drawing_object.h"
#include "ui/gdi.h"

class CAmpliferBox : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CAmpliferBox, CQXDrawObj)

  public:
    explicit CAmpliferBox(const ui::Rect& rect);
    ~CAmpliferBox() override;

    // A memory context on the box's bitmap (made for the box's size), null without a size.
    CQXBaseDC* BeginPaint();
    void EndPaint();
    bool HasBitmap() const { return bitmap_.handle() != 0; }
    void Draw(ui::DC* dc, const ui::Rect& clip) override;

  private:
    ui::Bitmap bitmap_;
    ui::Size size_;
    std::unique_ptr<CQXBaseDC> memory_;
    ui::HGDIOBJ old_ = 0;
};
