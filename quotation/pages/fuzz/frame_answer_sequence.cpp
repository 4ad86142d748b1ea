// The page frame's answer router over a sequence of damaged answers in one process: each step
// is a received packet routed as the session delivers it, through the checks, to a page frame
// whose page holds the program's own K-line and trend regions of one instrument, which keep what
// earlier answers left (bars, minutes, cumulative volumes). A step's kind byte picks whether the
// record comes from the local store (bit 0) or is a progress record (bit 1).
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <vector>

#include "common/comm_binding.h"
#include "frame/answer_router.h"
#include "frame/child_frame.h"
#include "frame/quote_sender.h"
#include "fuzz/fuzz_input.h"
#include "pages/cut_page.h"
#include "pages/cut_page_frame_view.h"
#include "pages/page_chart_region.h"
#include "pages/page_table_window.h"
#include "pages/quick_actions.h"
#include "pages_ground.h"
#include "ui/window.h"

namespace {

ui::Window& Host() {
    static ui::Window host;
    if (!host.m_hWnd) host.CreateEx(0, nullptr, "fuzz", ui::WS_OVERLAPPED, 0, 0, 1000, 600, 0, 0);
    return host;
}

StockSourceItem Source(int32_t word) {
    StockSourceItem source;
    source.word = word;
    source.code = CodeInfo(0x6101, "AU9999");
    return source;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pages_fuzz::Ground();
    Host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pages_fuzz::Ground();
    CViewCutPage page(&GetPageContent());
    if (!page.CreatePage(&Host(), ui::Rect(0, 0, 1000, 600), 0xE900)) return 0;
    page.SplitPage(SplitKind::kColumns);
    for (auto [pane, viewType, word] :
         {std::tuple{page.GetFirstPane(), kTechAnalysisViewType, kKindTechnical},
          std::tuple{page.GetSecondPane(), kIntradayTrendViewType, kKindTrend}}) {
        const StockSourceItem source = Source(word);
        pane->ShowChart(viewType, source, GetPageContent().MakeRegion(viewType, source));
    }
    CQXChildFrame frame;
    CutPageFrameView view(&frame, &page);
    frame.AddPageView(&view);
    fuzz::FuzzInput input(data, size);
    fuzz::FuzzInput::Step step;
    while (input.TakeStep(&step)) {
        // An exact copy, so that a read past the packet is caught.
        const std::vector<uint8_t> bytes(step.bytes.begin(), step.bytes.end());
        CommNotifyData record;
        record.size = 36;
        record.session = (step.kind & 1) ? LocalStoreHandle() : 0x5EED;
        record.kind = kNotifyReceived;
        record.status = (step.kind & 2) ? kProgressPart : kProgressComplete;
        record.total = uint32_t(bytes.size());
        record.done = record.total;
        record.data = bytes.empty() ? nullptr : bytes.data();
        RouteReceivedRecord(&record);
    }
    frame.RemovePageView(&view);
    page.DestroyWindow();
    return 0;
}
