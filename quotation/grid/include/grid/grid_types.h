// The data of the grid: cells, rows, cell ids and ranges, the item descriptor of a cell, the help
// tip record, the update-flash record, the owner notification, row pages and the style bits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/commctrl.h"
#include "ui/gdi.h"
#include "ui/types.h"

// Style bits of the grid.
enum GridStyle : uint32_t {
    GRIDSTYLE_NOLINES = 0x1,
    GRIDSTYLE_HORZLINES = 0x2,
    GRIDSTYLE_VERTLINES = 0x4,
    GRIDSTYLE_BOTHLINES = 0x8,
    GRIDSTYLE_EDITABLE = 0x10,
    GRIDSTYLE_MODIFIED = 0x20,
    GRIDSTYLE_DRAGDROP = 0x40,
    GRIDSTYLE_LISTMODE = 0x80,
    GRIDSTYLE_DRAW = 0x100,
    GRIDSTYLE_SELECTION = 0x200,
    GRIDSTYLE_SORTONCLICK = 0x400,
    GRIDSTYLE_WANTTAB = 0x800,
    GRIDSTYLE_FLATFIXED = 0x4000,
    GRIDSTYLE_3DFIXED = 0x8000,
    GRIDSTYLE_ROWRESIZE = 0x10000,
    GRIDSTYLE_COLRESIZE = 0x20000,
    GRIDSTYLE_NOTIFY = 0x40000,
    GRIDSTYLE_FITCOLUMNS = 0x80000,
    GRIDSTYLE_BIGFONT = 0x100000,
};
inline constexpr uint32_t kGridDefaultStyle = 0x27FC1;
inline constexpr uint32_t kGridLineStyleMask = 0x400F;

// Cell state bits.
enum GridCellState : uint32_t {
    GVIS_SELECTED = 0x2,
    GVIS_FRAMED = 0x4,
    GVIS_READONLY = 0x8,
    GVIS_FOCUSROW = 0x20,
    GVIS_MARKED = 0x40,
};

// Item descriptor mask bits.
enum GridItemMask : uint32_t {
    GVIF_TEXT = 0x1,
    GVIF_PARAM = 0x4,
    GVIF_STATE = 0x8,
    GVIF_BKCLR = 0x10,
    GVIF_FGCLR = 0x20,
    GVIF_FORMAT = 0x40,
};

inline constexpr ui::COLORREF kClrDefault = 0xFF000000;
// The text of a missing value: a blank and the full-width minus.
inline constexpr const char* kNoValueText = " －";
inline constexpr int kCellMargin = 1;

// Edge modes of a painter call (low 16 bits; mode 2 carries a right limit in the high 16).
enum GridPaintMode : uint32_t {
    kPaintInner = 0,
    kPaintLastRow = 1,
    kPaintBandHeaderEnd = 2,
    kPaintDragImage = 3,
    kPaintBandCut = 5,
};
inline constexpr uint32_t PaintModeWithLimit(uint32_t mode, int limit) {
    return (mode & 0xFFFF) | (uint32_t(limit) << 16);
}

// Timers.
inline constexpr std::uintptr_t kRowDeletionTimer = 4112;
inline constexpr std::uintptr_t kAutoScrollTimer = 513;
inline constexpr ui::UINT kRowDeletionDelayMs = 2000;
inline constexpr ui::UINT kBandTimerMs = 50;

// Message and command numbers.
inline constexpr ui::UINT kMsgDropInstrument = 0x0400 + 101;  // to the linked page view
inline constexpr ui::UINT kCmdBack = 30020;                    // "返回" to the page frame
inline constexpr ui::UINT kCmdQuickHelp = 57669;
inline constexpr ui::UINT ID_EDIT_COPY = 57634;
inline constexpr ui::UINT ID_EDIT_CUT = 57635;
inline constexpr ui::UINT ID_EDIT_PASTE = 57637;
inline constexpr ui::UINT ID_EDIT_SELECT_ALL = 57642;
inline constexpr int kInPlaceEditId = 8;
inline constexpr int kNotifyEndEdit = -106;

struct GridCellId {
    int row = -1;
    int col = -1;
    GridCellId() = default;
    GridCellId(int r, int c) : row(r), col(c) {}
    bool operator==(const GridCellId& o) const { return row == o.row && col == o.col; }
    bool operator!=(const GridCellId& o) const { return !(*this == o); }
};

struct CellRange {
    int minRow = -1;
    int minCol = -1;
    int maxRow = -1;
    int maxCol = -1;
    CellRange() = default;
    CellRange(int r0, int c0, int r1, int c1) : minRow(r0), minCol(c0), maxRow(r1), maxCol(c1) {}
};

class CGridCell {
  public:
    CGridCell() = default;
    virtual ~CGridCell() = default;
    // State, both texts and the item data of the source; a null source changes nothing.
    void CopyFrom(const CGridCell* source);

    uint32_t state = 0;
    std::string text;
    std::string text2;
    void* itemData = nullptr;
};

// One row: one cell per column.
class GRID_ROW {
  public:
    explicit GRID_ROW(int cells = 0);
    ~GRID_ROW();
    std::vector<std::unique_ptr<CGridCell>> cells;
};

class GridColumn;

// The descriptor of one cell (the shape of a column object, with row and column).
struct GridItem {
    int row = 0;
    int col = 0;
    uint32_t mask = 0;
    uint32_t state = 0;
    int32_t* format = nullptr;
    std::string text;
    const uint32_t* fgColour = nullptr;
    const uint32_t* bkColour = nullptr;
    void* data = nullptr;
};

struct HelpTipInfo {
    uint32_t flags = 0;
    std::string helpKey;
    std::string tipText;
    std::string text3;
    std::string text4;
    int32_t value = 0;
};

// What a pushed quote update hands to the cell painter: the colours of the flash box and text
// and the font (the display settings' current table drawing set).
struct GridFlashRecord {
    const uint32_t* boxColour = nullptr;
    const uint32_t* textColour = nullptr;
    ui::HFONT font = 0;
};

// The notification the grid sends its owner after an in-place edit.
struct GridNotify {
    ui::NMHDR hdr;
    int row = 0;
    int col = 0;
};

// One page of the row list (whole-list indexes, inclusive).
struct GridPage {
    int first = 0;
    int last = 0;
};

// What the grid hands to the linked page view with a row dropped outside it.
class StockUserInfo;
class CQXGridCtrl;
struct GridDropRecord {
    int32_t kind = 1;
    CQXGridCtrl* grid = nullptr;
    StockUserInfo* record = nullptr;
};
