// The small passive grids of a chart page's right-side panels: one font, no scroll bars, no row
// selection, clicks and the plus and minus keys handed to the panel. The order book lists the
// latest deals with the book at each; the finance grid lists named figures of the instrument;
// the rights-issue grid its ex-rights events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/stock_user_info.h"
#include "grid/quote_table.h"
#include "panels/order_book_text.h"
#include "panels/side_values.h"

inline constexpr int kRightGridFontId = 2023;
inline constexpr uint32_t kRightGridStyleBits = 0x80001;  // no grid lines, stretched columns
inline constexpr uint32_t kOrderBookStyleBits = 0x80002;  // horizontal lines, stretched columns
inline constexpr ui::UINT kCmdOrderBookDetail = 26233;
inline constexpr int kOrderBookMinRows = 5;

class CGridRightBase : public CQXGridTable {
  public:
    CGridRightBase();
    // The instrument the panel shows (not owned; null: none).
    void SetPanelStock(StockUserInfo* stock) { stock_ = stock; }
    StockUserInfo* PanelStock() const { return stock_; }
    // Sets the grid's own style bits in place of the line and fit bits.
    void ApplyRightStyle(uint32_t bits);
    // The header row keeps the column objects but takes no height: the rows start at the top.
    void HideHeaderRow() {
        if (!m_rowHeights.empty()) m_rowHeights[0] = 0;
    }

    // Spreads the client width over the columns in proportion to their widths.
    void StretchColumns();
    void OnSize(ui::UINT type, int cx, int cy) override;
    ui::HFONT GetItemFont(int row, int col) override;
    bool HasVerticalScrollBar() override { return false; }
    bool HasHorizontalScrollBar() override { return false; }
    void OnLButtonDown(ui::UINT flags, ui::Point pt) override;
    void OnLButtonDblClk(ui::UINT flags, ui::Point pt) override;
    void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags) override;
    std::string GetTitle() override { return std::string(); }
    void ShowCellMenu(ui::Point, const std::string&) override {}
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    StockUserInfo* stock_ = nullptr;
};

// The order book: one row per deal, the answer's records first, then one row per pushed deal.
class CGridBuySellOrder : public CGridRightBase {
  public:
    CGridBuySellOrder();
    ~CGridBuySellOrder() override;

    void InitColumns(const std::string& name) override;
    bool IsHeaderHidden() override { return true; }
    // The 36-byte request for the instrument, or null (length 0) when the instrument has no
    // order book or was asked for already and its rows are shown.
    RequestPacket BuildBookRequest(StockUserInfo* stock, int sequence, int* length);
    void HandleCommData(const CommData& answer) override;
    void UpdateFromPush(const uint8_t* packet, const uint8_t* items, int count, int length) override;
    void UpdateFromAnswer(const uint8_t*, const uint8_t*, int, int) override {}
    // Replaces the rows by the answer's; false when it is none for the instrument.
    bool ApplyBookAnswer(const uint8_t* packet, size_t length);
    void OnLButtonDblClk(ui::UINT flags, ui::Point pt) override;
    int DrawCellContent(ui::DC* dc, int row, int col, ui::Rect rc, bool erase, uint32_t mode,
                        GridColumn* column, int32_t* format, ui::HFONT font,
                        ui::HFONT decimalFont, GridItem& item, const GridFlashRecord* flash) override;
    int32_t LastOpenInterest() const { return lastOpenInterest_; }

  private:
    bool MakeContext(OrderBookContext* ctx, int lotOfFirst) const;
    void WriteRow(int row, const OrderBookRow& cells);
    int LineHeight();

    static constexpr int kOrderBookLines = 4;
    int lineHeight_ = 0;

    StockUserInfo remembered_;
    bool haveRemembered_ = false;
    int32_t lastOpenInterest_ = 0;
};

// Two columns of named figures: the finance items of the instrument (finance panel) or its
// limit prices and trading values from the quote server (values panel).
class CGridFinance : public CGridRightBase {
  public:
    CGridFinance();
    ~CGridFinance() override;

    void InitColumns(const std::string& name) override;
    bool IsHeaderHidden() override { return true; }
    void OnChar(ui::UINT, ui::UINT, ui::UINT) override {}
    std::string GetTitle() override { return "财务报表"; }
    // Only the values panel's grid asks the server and shows its answers.
    void SetShowsServerValues(bool on) { serverValues_ = on; }
    // The 0x0606 request (returned) and the 0x0207 request (into the lists when given).
    RequestPacket BuildValueRequests(StockUserInfo* stock, int sequence, int* length,
                                     std::vector<RequestPacket>* packets, std::vector<int16_t>* lengths);
    void HandleCommData(const CommData& answer) override;
    void UpdateFromAnswer(const uint8_t* packet, const uint8_t* items, int count, int length) override;
    void UpdateFromPush(const uint8_t* packet, const uint8_t* items, int count, int length) override;
    // Sets the row's name and value, appending the row when it is missing.
    void SetNamedRow(int row, const std::string& name, const std::string& value);
    // The finance rows of the instrument's stored record: the rows written.
    int WriteFinanceRows(const CodeInfo* code);
    const SideValues& Kept() const { return kept_; }

  private:
    SideValueContext Context() const;
    void WriteValueRows();

    bool serverValues_ = false;
    bool haveKept_ = false;
    SideValues kept_;
};

// The rights-issue grid: one row per ex-rights event of the instrument.
class CGridRightPlacing : public CGridRightBase {
  public:
    CGridRightPlacing();
    void InitColumns(const std::string& name) override;
    bool IsHeaderHidden() override { return true; }
    // Rewrites the rows from the instrument's events: the rows written.
    int FillEvents(const CodeInfo* code);
};

// The kind of an instrument's order book by its market class; false for none.
bool OrderBookKindOfMarket(uint16_t market, OrderBookKind* kind, uint16_t* requestType);
