// A chart's drawing file ("*.dawline") over damaged contents, read with the program's own
// drawing tools: the count, the tool commands and every tool's own record come from the file.
// Whatever was read is hit-tested, its handles and segments taken, and written back whole.
#include <base/archive.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "figures/figure_drawings.h"
#include "figures/minute_figure.h"
#include "tools/draw_tool.h"
#include "tools/drawing_tools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetDrawLineMaker(&chart_tools::MakeDrawLine);
    CQXMinuteFigure figure(ui::Rect(0, 0, 400, 300), ui::Rect());
    figure.SetHighLow(300, 0);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        base::Archive ar(bytes);
        figure.Serialize(ar);
    } catch (const base::ArchiveException&) {
    }
    for (const auto& line : figure.GetDrawLines()) {
        auto* tool = dynamic_cast<chart_tools::DrawTool*>(line.get());
        if (!tool) continue;
        const int handles = tool->GetHandleCount();
        for (int i = 0; i <= handles + 1; ++i) {
            tool->GetHandle(i);
            tool->Segment(i);
        }
        tool->HitTest(120, 80, true);
        tool->MoveHandleTo(-1, 130, 90, nullptr);
    }
    std::string out;
    base::Archive store(&out);
    figure.Serialize(store);
    store.Close();
    return 0;
}
