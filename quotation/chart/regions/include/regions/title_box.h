// The title box of a region: a small boxed table of the values of the bar under the cursor
// (date, prices, volume, amount, change ...), one label line and one value line per row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/drawing_object.h"

// Row sets a title kind selects.
enum TitleKindBits : uint32_t {
    kTitleAmountRow = 0x2,     // amount and turnover of stocks
    kTitleBarRows = 0x4,       // date, open, high, low, close, change
    kTitleNetValueRow = 0x10,  // net value of funds
    kTitleRateRow = 0x20,      // net value of the other instrument kind
    kTitleNoAmount = 0x40,     // markets without volumes and amounts
    kTitleFutures = 0x100,     // volume and amount as received
    kTitleGoldExchange = 0x800,
    kTitleStockVolume = 0x1000,
};
// A kind shows volume and amount rows when it has any of these bits.
inline constexpr uint32_t kTitleVolumeKinds = 0x1900 | kTitleAmountRow;

// One row: its label and the value text in its colour.
struct TitleBoxItem {
    std::string label;
    std::string text;
    ui::COLORREF colour = 0;
};
// What a region hands the box to show.
struct TitleBoxFill {
    uint32_t kind = 0;
    std::vector<TitleBoxItem> items;
};

class CDrawBox : public CQXDrawObj {
    BASE_RUNTIME_CLASS_ABSTRACT(CDrawBox, CQXDrawObj)

  public:
    static constexpr int kWidth = 76;
    static constexpr int kLineHeight = 15;
    static constexpr int kPadding = 3;

    explicit CDrawBox(const ui::Rect& rect);

    // The rows of a title kind with empty values; the box takes the height they need.
    void BuildRows(uint32_t kind, CQXView* view);
    // Takes the rows and values of a fill (a TitleBoxFill); a null fill empties the values.
    void Fill(const void* fill, int flag);
    // Moves the top-left corner; the box keeps the size its rows need.
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    void Draw(ui::DC* dc, const ui::Rect& clip) override;

    const std::vector<TitleBoxItem>& Rows() const { return rows_; }
    // The value text of the row with that label; empty when there is none.
    std::string ValueOf(const std::string& label) const;

  private:
    void FitToRows();
    std::vector<TitleBoxItem> rows_;
};

// The row labels of a title kind, top to bottom.
std::vector<std::string> TitleRowLabels(uint32_t kind);
