// The splitter of the pages: one-pixel bars in the display settings' colours, a kind that picks
// colours and behaviour, proportional re-layout of cut pages that scale with their frame, keys
// typed on a bar passed to the active page, and the walk from pane to pane for Tab and arrows.
#pragma once

#include <functional>
#include <vector>

#include "ui/splitter.h"

enum class SplitterKind : int {
    kDefault = 2,
    kHistory = 3,    // history window and multi-pane pages without the background look
    kMultiPane = 4,  // multi-pane pages drawn in the background colour
    kCutPage = 5,    // the splitters of cut pages
};

// Colour ids of the display settings the splitter uses.
inline constexpr int kSplitterBarColourId = 135;  // 拆分边框色
inline constexpr int kChartFrameColourId = 21;    // 图形边框线
inline constexpr int kBackgroundColourId = 4;     // 背景

class CQXSplitterWnd : public ui::SplitterWnd {
    DECLARE_MESSAGE_MAP()

  public:
    CQXSplitterWnd();

    // Stores the kind; a colour id replaces the colour source (-1 keeps it). The cut-page kind
    // also makes bars and gaps as wide as the bar colour's pen (at least 1).
    void SetSplitterKind(SplitterKind kind, int colourId = -1);
    SplitterKind GetSplitterKind() const { return kind_; }
    // Sizes set by the program (a split, a loaded page) are laid out as they are; scaling
    // starts from the layout after.
    void KeepSizesOnNextLayout() { lastClient_.SetRectEmpty(); }
    void SetPaneRatio(float ratio) { ratio_ = ratio; }
    float GetPaneRatio() const { return ratio_; }
    void EnableDragging(bool on) { dragging_ = on; }
    bool IsDraggingEnabled() const { return dragging_; }
    // Whether a cut page's panes follow its size in proportion; asked at every layout (unset:
    // they do).
    void SetAutoScaleQuery(std::function<bool()> query) { autoScale_ = std::move(query); }

    ui::Window* GetPaneWindow(int row, int col) const { return GetPane(row, col); }
    // A pane whose width (or height) is locked keeps it when the splitter is resized, and the
    // bars beside it do not move. False without the pane or without rows.
    bool SetPaneLock(ui::Window* pane, bool locked, bool width);
    bool IsPaneLocked(const ui::Window* pane, bool width) const;
    void ClearPaneLocks(const ui::Window* pane);
    // Makes newWnd the pane of the cell that oldWnd is; false when no cell holds oldWnd.
    bool ReplacePane(ui::Window* oldWnd, ui::Window* newWnd);
    // The pane after `pane` in a walk: 'R' rows top down, columns left to right; 'B' columns
    // left to right, rows top down; 'L' and 'T' the same walks backwards. Wraps around.
    ui::Window* FindNeighbourPane(ui::Window* pane, char direction) const;

    // Keys typed while a bar has the focus and the active page frame's page gets them.
    static bool IsForwardedKey(ui::UINT vk);
    // Where keys of kinds 3 to 5 go (the active page); unset: the parent window.
    void SetKeyTarget(std::function<ui::Window*()> target) { keyTarget_ = std::move(target); }

    // "TAV_PARENT_MSG" of a pane (wParam the pane, lParam its record of 32-bit words: the
    // second the kind, the third the code): Tab, Shift+Tab and Shift with the arrows move the
    // focus between panes; everything else goes on to the parent.
    ui::LRESULT OnParentMsg(ui::WPARAM wParam, ui::LPARAM lParam);
    // The pane that has the focus now and the activation of a pane (the page frame's); unset:
    // the pane holding the keyboard focus, and giving the pane the focus.
    void SetFocusPaneQuery(std::function<ui::Window*()> query) { focusPane_ = std::move(query); }
    void SetPaneActivation(std::function<void(ui::Window*)> activate) {
        activatePane_ = std::move(activate);
    }
    static ui::UINT ParentMessageId();
    // A pane that is no page hands its selection to the grid it moves to: Tab always offers it,
    // Up and Down move the focus only when the grid below or above takes it (from the first or
    // the last row); unset: Up and Down never move it.
    void SetSelectionTaker(std::function<bool(ui::Window* from, ui::Window* to, int key)> take) {
        takeSelection_ = std::move(take);
    }
    // A right click on a bar of kinds 3 to 5: the menu of the page the user works in (with the
    // button flags and the cursor in screen coordinates).
    void SetContextMenuHandler(std::function<void(ui::UINT flags, ui::Point screen)> show) {
        contextMenu_ = std::move(show);
    }

    void RecalcLayout() override;
    void OnDrawSplitter(ui::DC* dc, ESplitType type, const ui::Rect& rect) override;

  protected:
    void OnMouseMove(ui::UINT flags, ui::Point pt);
    void OnLButtonDown(ui::UINT flags, ui::Point pt);
    void OnLButtonUp(ui::UINT flags, ui::Point pt);
    void OnKeyDown(ui::UINT vk, ui::UINT repeat, ui::UINT flags);
    void OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags);
    void OnSysChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags);
    void OnRButtonDown(ui::UINT flags, ui::Point pt);
    void OnContextMenu(ui::Window* wnd, ui::Point pt);
    void OnKillFocus(ui::Window* newWnd);

  private:
    bool PassesKeysToPage() const;
    // Keys of kinds 3 to 5 go to the active page as its own; false without one.
    bool PassToPage(ui::UINT message, ui::WPARAM key);
    void ScaleToClient(const ui::Rect& client);
    void KeepLockedSizes(const ui::Rect& client);
    bool BarIsLocked(int hit) const;

    struct PaneLock {
        const ui::Window* pane;
        bool width;
    };
    std::vector<PaneLock> locks_;

    SplitterKind kind_ = SplitterKind::kDefault;
    int colourId_ = kSplitterBarColourId;
    ui::Rect lastClient_;
    float ratio_ = 0.5f;
    bool dragging_ = true;
    std::function<bool()> autoScale_;
    std::function<ui::Window*()> keyTarget_;
    std::function<ui::Window*()> focusPane_;
    std::function<void(ui::Window*)> activatePane_;
    std::function<bool(ui::Window*, ui::Window*, int)> takeSelection_;
    std::function<void(ui::UINT, ui::Point)> contextMenu_;
};
