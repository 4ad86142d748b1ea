// The frame windows' factory of the quotation program (frame/frame_windows.h): which window or
// dialog each of the frame's requests makes. One override per window, each calling its module.
#include "app/quotation_frame_windows.h"

#include "dialogs/block_dialogs.h"
#include "pages/history_review_page.h"

namespace quotation {
namespace {

class QuotationFrameWindows : public FrameWindowFactory {
  public:
    // ---- the pages
    std::unique_ptr<HistoryReviewContent> MakeHistoryReviewContent() override {
        return std::make_unique<HistoryReviewPage>();
    }

    // ---- blocks and the instrument selections (dialogs/block_dialogs.h)
    int RunBlockManager(ui::Window* parent, int mode) override { return RunBlockManagerDialog(parent, mode); }
    int RunIncludedStocks(ui::Window* asking, int mode) override { return RunIncludedStocksDialog(asking, mode); }
    std::unique_ptr<BlockIncludeDialog> MakeBlockIncludeDialog(ui::Window* parent) override {
        return MakeBlockIncludeDialogWindow(parent);
    }
    int RunBlockCalculation() override { return RunBlockCalculationDialog(); }
    int RunBlockBatch() override { return RunBlockBatchDialog(); }
    int RunInstrumentSelection(ui::Window* frame, uint16_t mode, uint16_t marketFilter) override {
        return RunFrameInstrumentSelection(frame, mode, marketFilter);
    }
};

}  // namespace

std::unique_ptr<FrameWindowFactory> MakeQuotationFrameWindows() { return std::make_unique<QuotationFrameWindows>(); }

}  // namespace quotation
