// The thin bars between the panes of a region: a vertical bar between panes side by side
// (dragged left and right) and a horizontal bar between panes stacked above each other (dragged
// up and down). A splitter keeps its neighbours' object ids, finds them in its parent region and
// moves their inner edges up to itself; it owns none of them.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/drawing_object.h"

// Cursor resources of the two kinds of splitter.
inline constexpr unsigned kCursorSplitterX = 28549;
inline constexpr unsigned kCursorSplitterY = 28551;

// A drag may come this close to a neighbour's outer edge.
inline constexpr int kSplitterMargin = 10;

class CDrawSplitter : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawSplitter, CQXDrawObj)

  public:
    ~CDrawSplitter() override = default;

    void DeleteContents() override;
    void ClearSplitLinks() override;
    void RecalcPosition() override;
    int GetDragBounds(ui::Rect* rect, int x, int y) override;
    void DrawTracking(ui::DC* dc) override;
    int OnLButtonDown(unsigned flags, int x, int y, CQXView* view) override;
    int OnSetCursor(unsigned flags, int x, int y, CQXView* view) override;

    bool HasLinks() const { return !first_.empty() || !second_.empty(); }
    // Whether the id is among the first (left or top, side true) or the second neighbours.
    bool IsLinked(uint32_t id, bool firstSide) const;
    // The first id of a side, -1 when that side is empty.
    int64_t GetFirstLink(bool firstSide) const;
    const std::vector<uint32_t>& FirstLinks() const { return first_; }
    const std::vector<uint32_t>& SecondLinks() const { return second_; }

  protected:
    // vertical: a bar between panes side by side.
    CDrawSplitter(const ui::Rect& rect, CQXView* view, CCutBase* parent, bool vertical);
    CQXBase* Neighbour(uint32_t id) const;
    ui::HCURSOR Cursor() const;

    std::vector<uint32_t> first_;   // left or top neighbours
    std::vector<uint32_t> second_;  // right or bottom neighbours

  private:
    bool vertical_;
};

class CDrawXSplitter : public CDrawSplitter {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawXSplitter, CDrawSplitter)

  public:
    CDrawXSplitter(const ui::Rect& rect, CQXView* view, CCutBase* parent);
    int AddHorzLinkBefore(CQXBase* object) override;
    int AddHorzLinkAfter(CQXBase* object) override;
    bool HasLinksOf(int) const { return HasLinks(); }
};

class CDrawYSplitter : public CDrawSplitter {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawYSplitter, CDrawSplitter)

  public:
    CDrawYSplitter(const ui::Rect& rect, CQXView* view, CCutBase* parent);
    // Routed and repositioned whenever it has neighbours.
    int GetState(int) const override { return HasLinks() ? 1 : 0; }
    int AddVertLinkBefore(CQXBase* object) override;
    int AddVertLinkAfter(CQXBase* object) override;
};
