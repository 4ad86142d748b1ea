// A figure's drawing file ("*.dawline") over damaged contents: the count, the tool commands and
// the drawings' own fields come from the file. A load may stop with the archive's error; the
// drawings read before it stay and are written back whole.
#include <base/archive.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "figures/figure_drawings.h"
#include "figures/minute_figure.h"

namespace {

class FuzzLine : public CDrawLine {
  public:
    using CDrawLine::CDrawLine;
    bool GetSegment(LineSegment* out, int n) const override {
        if (n != 0) return false;
        out->a = rect.TopLeft();
        out->b = rect.BottomRight();
        out->empty = false;
        return true;
    }
    void DrawShape(ui::DC*) override {}
};

std::unique_ptr<CDrawLine> MakeLine(int, const ui::Rect& rect, DrawLineFigure* figure) {
    return std::make_unique<FuzzLine>(rect, figure);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetDrawLineMaker(&MakeLine);
    CQXMinuteFigure figure(ui::Rect(0, 0, 400, 300), ui::Rect());
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        base::Archive ar(bytes);
        figure.Serialize(ar);
    } catch (const base::ArchiveException&) {
    }
    // What was read is written back as a whole file image.
    std::string out;
    base::Archive store(&out);
    figure.Serialize(store);
    store.Close();
    return 0;
}
