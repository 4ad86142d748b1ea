// A list of texts laid out as a grid of cells on a chart page: a cursor cell, an optional
// multiple selection, arrow keys, Enter and clicks. Page views use it for text lists.
#pragma once

#include <string>
#include <vector>

#include "chart/drawing_object.h"
#include "ui/gdi.h"

// Style bits of a text list.
inline constexpr uint32_t kListCursorIcon = 0x0100;
// The bits run from 0x0100 to 0x8000, one per flag, so they combine with | in a style word and
// leave its low byte untouched.
inline constexpr uint32_t kListCheckered = 0x0200;
inline constexpr uint32_t kListWidestCell = 0x0400;
inline constexpr uint32_t kListMultiSelect = 0x0800;
inline constexpr uint32_t kListColumnMajor = 0x1000;
inline constexpr uint32_t kListCentreX = 0x2000;
inline constexpr uint32_t kListCentreY = 0x4000;
inline constexpr uint32_t kListCompact = 0x8000;

// A default cell is column -1, row -1, which no cell of a grid has.
struct ListCell {
    int column = -1;
    int row = -1;
    // Two cells are equal when both column and row match.
    bool operator==(const ListCell&) const = default;
};

class CDrawList : public CQXDrawObj {
    BASE_RUNTIME_CLASS(CDrawList, CQXDrawObj, 0)

  public:
    CDrawList();
    CDrawList(const ui::Rect& rect, int columns, int rows, ui::HFONT font,
              const ui::COLORREF* textColor, uint32_t style);

    int SetItems(const std::vector<std::string>& texts, CQXView* view);
    ListCell IndexToCell(int index) const;
    int CellToIndex(int column, int row) const;
    ui::Rect GetCellRect(int column, int row) const;
    ui::Rect GetItemRect(int index) const;
    ui::Rect GetTextRect(const ui::Rect& cell, int index, ui::DC* dc) const;
    int GetCurrentIndex() const;
    int IsSelected(int index) const;
    int ToggleSelection(int index, CQXView* view);
    void ClearSelection(CQXView* view);

    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void SetSize(ui::Size size, CQXView* view) override;
    int HitTest(int x, int y, CQXView* view, int toggle) override;
    void OnDblClkHandle(int handle, CQXView* view) override;
    int OnViewKeyDown(unsigned key, unsigned, unsigned, CQXView* view) override;

    // This and Selection() hand out references to the live members, so a caller that changes the
    // list while walking them must copy first.
    const std::vector<std::string>& Items() const { return items_; }
    const std::vector<uint32_t>& Selection() const { return selection_; }
    // Unlike the two references above, this is a snapshot that later cursor moves do not change.
    ListCell Cursor() const { return {cursorColumn_, cursorRow_}; }
    ui::Size CellSize() const { return {cellWidth_, cellHeight_}; }

  private:
    int Columns() const;
    int Rows() const;
    void Layout(ui::Size size);
    void RepaintCell(int column, int row, CQXView* view);
    void MoveCursor(int column, int row, CQXView* view);
    // The colour is read through the pointer at each call, so a changed colour takes effect at the
    // next use. The pointed-to value must outlive the list; a null pointer gives the fallback.
    ui::COLORREF Colour(const ui::COLORREF* c, ui::COLORREF fallback) const {
        return c ? *c : fallback;
    }

    std::vector<std::string> items_;
    std::vector<uint32_t> selection_;
    int32_t columns_ = 1;
    int32_t rows_ = 0;
    int32_t cellWidth_ = 0;
    int32_t cellHeight_ = 0;
    int32_t minWidth_ = 0;
    int32_t lineHeight_ = 0;
    // A new list has column -1 but row 0, so its Cursor() does not equal a default ListCell. Test
    // the column to see whether a cursor is set.
    int32_t cursorColumn_ = -1;
    int32_t cursorRow_ = 0;
    int32_t textOffsetY_ = 0;
    int32_t textOffsetX_ = 0;
    int32_t iconWidth_ = 0;
    ui::HICON icon_ = 0;
    ui::HFONT font_ = 0;
    // These four point to colours held elsewhere. Null is a valid state and selects the fallback
    // in Colour().
    const ui::COLORREF* textColor_ = nullptr;
    const ui::COLORREF* alternateColor_ = nullptr;
    const ui::COLORREF* selectedColor_ = nullptr;
    const ui::COLORREF* selectionFill_ = nullptr;
};
