// The trading client's splitter: two existing windows side by side (vertical bar) or one above
// the other (horizontal bar), a bar dragged between them, the position kept per splitter in the
// application's profile; a resize keeps the left pane's width or the bottom pane's height.
#pragma once

#include "ui/window.h"

namespace trading::shell {

enum SplitterStyle : std::uint32_t { kSplitVertical = 1, kSplitHorizontal = 2 };

inline constexpr int kSplitterBarWidth = 3;

// The bar position clamped: at most `size - maxSideMin` and then at least `minSideMin` (the
// lower bound wins in a window too small for both).
int ClampSplit(int position, int size, int firstMin, int secondMin);
// The position without a profile entry: vertical gives the left width, horizontal the bottom
// height. Rule 3 twice the (left or bottom) minimum, 0 and 1 the value counted from one side or
// the other, anything else half the size.
int DefaultSplit(bool vertical, int rule, int value, int size, int firstMin, int secondMin);

class CSSplitter : public ui::Window {
  public:
    bool Create(std::uint32_t style, ui::Window* parent, ui::Window* first, ui::Window* second,
                int id, const ui::Rect& rect, int firstMin, int secondMin);
    void SetDefaultPos(int rule, int value) {
        defaultRule_ = rule;
        defaultValue_ = value;
    }
    // The minimum size of the first or the second pane; the panes are laid out again.
    void SetMinSize(int size, bool first);
    // One pane over the whole area (the first: left or top; the second: right or bottom), and
    // both again where they were.
    void ShowOnly(bool first);
    void ShowBottomOnly();
    void ShowTopOnly();
    void EndTopOnly();
    void ShowBoth();
    // The left or top pane, and the right or bottom one (after swaps).
    ui::Window* FirstPane() const { return first_; }
    ui::Window* SecondPane() const { return second_; }
    void SwapPanes();
    bool IsVertical() const { return vertical_; }
    // The left width (vertical) or the bottom height (horizontal).
    int Position() const { return vertical_ ? leftWidth_ : bottomHeight_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnSize(ui::UINT type, int cx, int cy);
    void OnLButtonDown(ui::UINT flags, ui::Point point);
    void OnMouseMove(ui::UINT flags, ui::Point point);
    void OnLButtonUp(ui::UINT flags, ui::Point point);
    void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags);
    void OnDestroy();

  private:
    void Layout(int position);
    ui::Rect TrackerAt(int position) const;
    void InvertTracker();
    int ClientSize() const;
    std::string Section() const;

    bool vertical_ = false;
    ui::Window* first_ = nullptr;   // left or top
    ui::Window* second_ = nullptr;  // right or bottom
    int firstMin_ = 0;
    int secondMin_ = 0;
    int id_ = 0;
    int leftWidth_ = 0;
    int bottomHeight_ = 0;
    int defaultRule_ = 3;
    int defaultValue_ = -1;
    bool topOnly_ = false;
    bool bottomOnly_ = false;
    bool dragging_ = false;
    int dragStart_ = 0;
    int trackPos_ = 0;  // where the tracker is drawn while dragging
    ui::HWND focusBefore_ = 0;
    ui::Rect bar_;
};

}  // namespace trading::shell
