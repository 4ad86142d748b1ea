// What the page frame asks of a view of its page. The page views (quote tables, charts, cut
// pages) implement it; the frame collects their requests, asks them to refresh and hands them
// the answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_object.h"
#include "ui/types.h"

namespace ui {
class CmdUI;
}
class CQXView;
class StockUserInfo;
struct WizardResultData;

// What a unit of an analysis-unit page is told when the frame's focus view changes.
enum class UnitActivation { Taken = 1, Left = 2 };

class PageView {
  public:
    virtual ~PageView() = default;
    // The view's request packet (owned by the caller, null for none) of the kind (-1: gather
    // instruments only). *instrument gets the view's instrument, list its further instruments;
    // views may add packets of their own to the arrays.
    virtual RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                            std::vector<StockUserInfo*>* list,
                                            std::vector<RequestPacket>* packets,
                                            std::vector<int16_t>* lengths) = 0;
    // Asks for the view's data again.
    virtual void RequestPageData() = 0;
    // A checked answer or push: the view hands it to its objects and quote tables.
    virtual void OnAnswer(const CommData& answer) = 0;
    // False while the view cannot take the focus or show anything (being built or torn down).
    virtual bool IsUsable() const { return true; }
    virtual CQXView* GetChartView() { return nullptr; }
    // The keyboard wizard's choice (an instrument, a command, a block) for this view: true when
    // the view took it.
    virtual bool OnWizardResult(const WizardResultData& /*result*/) { return false; }
    // An indicator or formula the library or a menu chose for the page ("Compile Drag Data" kind
    // 0x1002-0x1004, the formula entry).
    virtual void OnFormulaChosen(uintptr_t /*kind*/, void* /*formula*/) {}
    // A text chosen in a pop-up list or dragged from the formula tree ("Compile Drag Data"
    // 0x1006).
    virtual void OnTextChosen(const std::string& /*text*/) {}
    // "Compile Update Data" of the formula library (a formula changed).
    virtual void OnFormulaUpdate(ui::WPARAM /*wParam*/, ui::LPARAM /*lParam*/) {}
    // A block is about to change (added to, renamed, deleted): lists of blocks read again.
    virtual void OnBlocksChanging() {}
    // Blocks were made, deleted or renamed, or their members changed: what the view lists of a
    // block is read again.
    virtual void OnBlocksChanged() {}
    // The display settings changed: read them again and repaint.
    virtual void OnDisplaySettingsChanged() {}
    // A period menu entry (1 one-minute ... 9 multi-period, 10 180-minute) for the page's
    // chart: true when a cut page took it.
    virtual bool OnPeriodEntry(int /*entry*/) { return false; }
    // A command of the page frame's own ranges for the page's active cut page (splitting,
    // back, the star chart): true when the page took it.
    virtual bool OnFrameCommand(ui::UINT /*id*/) { return false; }
    // The menu state of such a command; false leaves the item as it is.
    virtual bool UpdateFrameCommand(ui::CmdUI* /*cmd*/) { return false; }
    // The view's window, 0 for a view without one.
    virtual ui::HWND GetViewWindow() const { return 0; }
    // The unit took or left the focus of its analysis-unit page.
    virtual void OnUnitActivation(UnitActivation /*code*/) {}
};
