// The row of account figures at the top of the main window: name, available funds, floating
// profit and loss, dynamic and static equity, and one cell per instrument with deferred
// positions. Fed by the customer data store through the window registry; it lays its cells out
// again only when a value's length changes noticeably and otherwise repaints just the value.
#pragma once

#include <string>
#include <vector>

#include "ui/gdi.h"
#include "ui/window.h"

namespace trading::shell {

struct StripCell {
    int kind = 0;  // 1 the five summary cells, 0 positions
    std::string title;
    std::string value;
    int width = 0;
    int left = 0;
    int valueLength = 0;  // characters at the last layout
    bool titleWider = false;
};

// What a SetValue asked of the caller.
enum class StripChange : int { kNone = 0, kRelayout = 1, kValueOnly = -1 };

class CCustomInfoEx : public ui::Window {
  public:
    CCustomInfoEx();
    // Registers "CustomInfoEx" for the main window's template.
    static void RegisterWindowClass();

    void Initialise();
    void Layout();
    StripChange SetValue(const std::string& title, const std::string& text);
    const std::vector<StripCell>& Cells() const { return cells; }
    // The value area of a cell (x range of the cell, y 18 to 41).
    ui::Rect ValueRect(const StripCell& cell) const;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void AddSummaryCells();
    void AddPositionCells();
    bool RefreshFunds(bool floatingOnly);
    void Paint();

    std::vector<StripCell> cells;
    ui::Font titleFont;
    ui::Font valueFont;
    bool registered_ = false;
};

// The deferred-position figure of one instrument: "多:%d 空:%d", "多:%d" or "空:%d".
std::string PositionFigure(int longLots, int shortLots);

// The older vertical form kept hidden in the order panel's template ("CustomInfo").
class CCustomInfo : public ui::Window {
  public:
    static void RegisterWindowClass();
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};

}  // namespace trading::shell
