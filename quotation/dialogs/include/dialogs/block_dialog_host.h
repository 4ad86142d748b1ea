// What the block and selection dialogs ask of the program around them: the active page frame,
// the instruments of a market or a block source, the rows of the active page's quote table, the
// active view's instrument, and where a chosen instrument or block goes. The program's host goes
// through the page frames; tests put their own in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formula/shared_records.h"
#include "ui/types.h"

namespace ui {
class Window;
struct MSG;
}
class StockUserInfo;

class BlockDialogHost {
  public:
    virtual ~BlockDialogHost() = default;
    // Null when there is no page frame.
    virtual ui::Window* ActivePageFrame();
    // The instruments the active page frame lists for the source (markets by market word, blocks
    // by name), in table order; empty without a page frame.
    virtual std::vector<StockUserInfo*> SourceStocks(const StockSourceItem& source);
    // The rows on screen of the quote table that the active page shows; empty without one.
    virtual std::vector<StockUserInfo*> ActivePageRows();
    // The instrument of the active page view, or null.
    virtual StockUserInfo* ActiveViewStock();
    // The active page switches to the instrument ("Compile Drag Data" 0x1000); false without a
    // page frame.
    virtual bool ShowInstrument(const CodeInfo& code);
    // The active page shows the block's quote table ("Compile Drag Data" 0x1005).
    virtual bool ShowBlockTable(const std::string& block);
    // The instrument is laid over the active page's chart; false without a page.
    virtual bool OverlayInstrument(StockUserInfo* stock);
    // Blocks were made, deleted or renamed: the frames read them again.
    virtual void BlocksChanged();
    // The keyboard wizard over the dialog for a key message; true when it opened.
    virtual bool OpenKeyboardWizard(ui::Window* dialog, const ui::MSG& message);
    // The quote tables' marks of the own block's codes are built again.
    virtual void RefreshOwnBlockCodes();
};

BlockDialogHost& GetBlockDialogHost();
// Null restores the program's host.
void SetBlockDialogHost(std::unique_ptr<BlockDialogHost> host);

// "Compile Data" and "Compile Drag Data" (the suite's registered ids).
ui::UINT CompileDataMessage();
ui::UINT CompileDragDataMessage();
// The registered request code by which a block manager hands its chosen block to its parent.
inline constexpr ui::WPARAM kChosenBlockRequest = 2;
