// The dockable tool bars of a page frame, kept by type. The bar of type 4096 is the right-hand
// tool bar: it follows the active page's view type and market and shows or hides the frame's
// right panel. The bars themselves belong to the pages that make them.
#pragma once

#include <cstdint>
#include <map>

struct CodeInfo;
namespace ui {
class Window;
}

inline constexpr int kRightToolBarType = 4096;

class FrameToolBar {
  public:
    virtual ~FrameToolBar() = default;
    virtual ui::Window* GetWindow() = 0;
    // The rows (or columns) the docked bar takes; 0 while it floats.
    virtual int DockedExtent() const = 0;
    // The right-hand bar: what the active page shows.
    virtual void SetViewType(int /*viewType*/) {}
    virtual void SetInstrument(const CodeInfo& /*code*/) {}
    virtual void SetMarket(uint16_t /*market*/) {}
    virtual void ShowRightPanel(bool /*show*/) {}
};

// Bars by type; the frame does not own them.
using FrameToolBarMap = std::map<int, FrameToolBar*>;

// The frame's bar of the type, or null.
FrameToolBar* FindFrameToolBar(const FrameToolBarMap& bars, int type);
// Shown: its window is visible and it is docked wider than one row.
bool IsFrameToolBarShown(FrameToolBar* bar);
// Tells the right-hand bar the view type and then the market word; false without the bar.
bool TellRightToolBar(const FrameToolBarMap& bars, int viewType, uint16_t market);
