/*
 * Shows the order book history of one instrument, a row per deal with the deal in the first column
 * and the book beside it. BuildBookRequest picks the instrument and clears the rows,
 * ApplyBookAnswer fills them from the reply, and UpdateFromPush appends deals that arrive later.
 * The last two share the running open interest, and neither does anything before a request has set
 * stock_. Cells hold several lines of text, whose first character can pick the colour when
 * DrawCellContent paints them.
 */
#include <algorithm>
#include <cstring>

#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "panels/right_grids.h"
#include "shell/main_frame.h"
#include "shell/process_values.h"
#include "ui/messages.h"

namespace {

constexpr int kFirstBookColumn = 11082;
constexpr uint16_t kBodyUnits = 2;
constexpr int kColourRise = 9, kColourFall = 10, kColourFlat = 11, kColourVolume = 13;
constexpr int kColourHighlight = 89;
const char* const kLineBreak = "\r\n";

template <typename T>
void Put(uint8_t* p, size_t offset, T v) {
    std::memcpy(p + offset, &v, sizeof v);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(kLineBreak, from);
        lines.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    return lines;
}

ui::COLORREF LineColour(char marker) {
    switch (marker) {
        case '+': return GetPublicData()->GetColor(kColourRise);
        case '-': return GetPublicData()->GetColor(kColourFall);
        case '?': return GetPublicData()->GetColor(kColourVolume);
        default: return GetPublicData()->GetColor(kColourFlat);
    }
}

}  // namespace

// On false both outputs are left untouched, so callers must not read them.
bool OrderBookKindOfMarket(uint16_t market, OrderBookKind* kind, uint16_t* requestType) {
    switch (GetMarketCategory(market)) {
        case 0x1000: *kind = OrderBookKind::kStock; *requestType = kStockOrderBookType; return true;
        case 0x5000:
        case 0x6000:
        case 0x4000: *kind = OrderBookKind::kFutures; *requestType = kFuturesOrderBookType; return true;
        case 0x2000: *kind = OrderBookKind::kHongKong; *requestType = kHKOrderBookType; return true;
        default: return false;
    }
}

CGridBuySellOrder::CGridBuySellOrder() {
    SetHelpKey("[个股-右小图盘]");
    shell::AddOpenDialog(this);
}

CGridBuySellOrder::~CGridBuySellOrder() { shell::RemoveOpenDialog(this); }

void CGridBuySellOrder::InitColumns(const std::string& name) {
    DeleteColumns(-1, -1);
    for (int id = kFirstBookColumn; id < kFirstBookColumn + kOrderBookColumns; ++id) AddColumn(id);
    // Only these columns: the engine's default set is not added behind them.
    columnSetName_ = name;
    RebuildColumnMap();
}

// A null return with length 0 means there is nothing to send: no stock, a market without an order
// book, or a book already on show for the same code and previous close. A changed previous close
// asks again, because prices are formatted against it.
RequestPacket CGridBuySellOrder::BuildBookRequest(StockUserInfo* stock, int sequence, int* length) {
    if (length) *length = 0;
    if (!stock) return nullptr;
    OrderBookKind kind;
    uint16_t type = 0;
    if (!OrderBookKindOfMarket(stock->codeInfo.marketType, &kind, &type)) return nullptr;
    // The book of an instrument is asked for once; new deals come with the pushes.
    if (GetRowCount() > GetFixedRowCount() && haveRemembered_ &&
        IsSameCode(&remembered_.codeInfo, &stock->codeInfo) && remembered_.prevClose == stock->prevClose) {
        EnsureVisible(GetRowCount() - 1, 0);
        InvalidateGrid();
        return nullptr;
    }
    // Kept by value, so the next call compares with what was asked for now even if the stock
    // record changes meanwhile.
    remembered_ = *stock;
    haveRemembered_ = true;
    stock_ = stock;
    while (GetRowCount() > GetFixedRowCount()) DeleteRow(GetRowCount() - 1);
    lastOpenInterest_ = 0;
    ui::Rect client;
    if (m_hWnd) GetClientRect(&client);
    const int rowHeight = GetDefaultRowHeight(0);
    // Asks for enough rows to fill the window: a height of 700 with rows of 69 gives 700 / 69 + 1
    // = 11, the extra one covering a partly visible row. The minimum applies if it is larger.
    const int wanted = std::max(kOrderBookMinRows, rowHeight > 0 ? client.Height() / rowHeight + 1 : 0);
    RequestPacket packet(new uint8_t[kOrderBookRequestSize]());
    uint8_t* p = packet.get();
    Put<uint16_t>(p, 0, type);
    p[2] = uint8_t(sequence);
    Put<uint32_t>(p, 4, RequesterKey());
    std::memcpy(p + 8, &stock->codeInfo, 8);
    Put<uint16_t>(p, 16, kBodyUnits);
    std::memcpy(p + 20, &stock->codeInfo, 8);
    Put<int16_t>(p, 30, int16_t(wanted));
    if (length) *length = int(kOrderBookRequestSize);
    return packet;
}

// False means no stock or a market without a book. Futures use a lot size of 1; for the other
// kinds the lot of the first record is passed to the lookup, or 0 when there is no record.
bool CGridBuySellOrder::MakeContext(OrderBookContext* ctx, int lotOfFirst) const {
    if (!stock_) return false;
    const CodeInfo* code = &stock_->codeInfo;
    uint16_t type = 0;
    if (!OrderBookKindOfMarket(code->marketType, &ctx->kind, &type)) return false;
    ctx->market = code->marketType;
    ctx->prevClose = stock_->prevClose;
    ctx->unit = std::max(1, GetStockPriceUnit(code));
    ctx->decimals = int16_t(GetStockDecimals(code));
    ctx->hand = ctx->kind == OrderBookKind::kFutures ? 1 : std::max(1, GetStockHandSize(code, lotOfFirst));
    int length = 0, first = 0, second = 0;
    if (GetTradeTimeBounds(stock_, &length, &first, &second, nullptr, nullptr)) {
        ctx->firstLength = length;
        ctx->firstStart = first;
        ctx->secondStart = second;
    }
    return true;
}

// The measured height is cached. Without a device context 16 is returned but not stored, so the
// real height is still measured once the window exists.
int CGridBuySellOrder::LineHeight() {
    if (lineHeight_ > 0) return lineHeight_;
    ui::DC* dc = m_hWnd ? GetGridDC() : nullptr;
    if (!dc) return 16;
    ui::HGDIOBJ old = dc->SelectObject(GetItemFont(0, 0));
    // A Chinese line is as tall as the font's cell, a pixel above the height of "A".
    lineHeight_ = std::max(1, int(std::max(dc->GetTextExtent("A").cy, dc->GetTextExtent("卖").cy)) + 1);
    // The old font must be back in the context before the context is released.
    dc->SelectObject(old);
    ReleaseGridDC(dc);
    return lineHeight_;
}

void CGridBuySellOrder::WriteRow(int row, const OrderBookRow& cells) {
    while (GetRowCount() <= row) InsertRow("", -1);
    for (int c = 0; c < kOrderBookColumns; ++c) SetCellText(row, c, cells[size_t(c)], kSetByIndex, nullptr);
    // The row is as tall as its lines.
    const int needed = kOrderBookLines * LineHeight() + 4;
    // Of the 4 extra pixels, 2 are the gap DrawCellContent leaves above the first line and 2
    // remain below: four lines of 16 would need 68.
    if (GetRowHeight(row) != needed) SetRowHeight(row, needed);
    m_nDefRowHeight = needed;
}

// The checks come before the old rows are deleted, so a rejected answer leaves the shown book as
// it was.
bool CGridBuySellOrder::ApplyBookAnswer(const uint8_t* packet, size_t length) {
    OrderBookAnswer answer;
    if (!stock_ || !DecodeOrderBookAnswer(packet, length, &answer)) return false;
    // An answer about another instrument than the one shown is late: it is dropped.
    if (std::memcmp(packet + 8, &stock_->codeInfo, 8) != 0) return false;
    OrderBookContext ctx;
    if (!MakeContext(&ctx, answer.records.empty() ? 0 : answer.records.front().lot)) return false;
    while (GetRowCount() > GetFixedRowCount()) DeleteRow(GetRowCount() - 1);
    // For futures this call can also set lastOpenInterest_, from which UpdateFromPush measures the
    // next change.
    const std::vector<OrderBookRow> rows = BuildOrderBookRows(answer.records, ctx, &lastOpenInterest_);
    for (size_t i = 0; i < rows.size(); ++i) WriteRow(GetFixedRowCount() + int(i), rows[i]);
    if (!rows.empty()) EnsureVisible(GetRowCount() - 1, 0);
    InvalidateGrid();
    return true;
}

void CGridBuySellOrder::HandleCommData(const CommData& answer) {
    if (!answer.data || answer.length < 20) return;
    const uint16_t type = uint16_t(answer.data[0] | (answer.data[1] << 8));
    if (type == kTablePushType) {
        if (!stock_) return;
        const uint8_t* item = nullptr;
        if (FindAnswerItem(answer.data, answer.length, &item, stock_, nullptr) >= 0 && item)
            UpdateFromPush(answer.data, item, 1, int(answer.data + answer.length - item));
        return;
    }
    if (!IsOwnPacket(answer.data)) return;
    OrderBookKind kind;
    if (OrderBookKindOfType(type, &kind)) ApplyBookAnswer(answer.data, size_t(answer.length));
}

void CGridBuySellOrder::UpdateFromPush(const uint8_t*, const uint8_t* item, int count, int length) {
    if (!item || count < 1 || !stock_) return;
    OrderBookContext ctx;
    if (!MakeContext(&ctx, 0)) return;
    OrderBookPushItem pushed;
    const size_t recordSize = size_t(std::max(0, QuoteRecordSize(stock_->codeInfo)));
    if (!DecodeOrderBookPushItem(item, size_t(std::max(0, length)), ctx.kind, recordSize, &pushed)) return;
    // A push without a deal may carry new quotes, but a row stands for a deal, so none is added.
    if (pushed.dealVolume == 0) return;
    if (ctx.kind == OrderBookKind::kStock)
        ctx.hand = std::max(1, GetQuoteHandSize(&stock_->codeInfo, item + 32, recordSize));
    else
        ctx.hand = 1;
    OrderBookRow row;
    // Built before the book cells, because the comparison below uses this text and a repeated deal
    // must return before FillPushBookCells moves lastOpenInterest_.
    row[0] = PushDealCell(pushed, ctx);
    // A push that repeats the deal of the last row adds nothing.
    if (GetRowCount() > GetFixedRowCount() && GetItemText(GetRowCount() - 1, 0) == row[0]) return;
    FillPushBookCells(pushed, ctx, &lastOpenInterest_, &row);
    // The row count is the index just past the last row, so this appends.
    WriteRow(GetRowCount(), row);
    EnsureVisible(GetRowCount() - 1, 0);
    InvalidateGrid();
}

void CGridBuySellOrder::OnLButtonDblClk(ui::UINT, ui::Point) {
    if (ui::FrameWnd* frame = shell::GetActiveChildFrame(); frame && frame->m_hWnd)
        frame->SendMessage(ui::WM_COMMAND, kCmdOrderBookDetail, 0);
}

int CGridBuySellOrder::DrawCellContent(ui::DC* dc, int row, int col, ui::Rect rc, bool,
                                       uint32_t, GridColumn* column, int32_t*, ui::HFONT font,
                                       ui::HFONT, GridItem& item, const GridFlashRecord*) {
    const bool printing = dc->IsPrinting();
    if ((item.state & 0x20) && !printing) dc->FillSolidRect(rc, GetPublicData()->GetColor(kColourHighlight));
    if ((item.state & 4) && !printing) dc->FrameRect(rc, ui::Brush(ui::COLORREF(0)));
    ui::HFONT cellFont = font ? font : GetItemFont(row, col);
    ui::HGDIOBJ old = dc->SelectObject(cellFont);
    dc->SetBkMode(ui::TRANSPARENT);
    const int lineHeight = LineHeight();
    const std::vector<std::string> lines = SplitLines(item.text.empty() ? GetNoValueText() : item.text);
    const uint32_t flags = column ? uint32_t(column->GetColumnFlags()) : 0x100u;
    // A null column gets flags of 0x100, so its marker is stripped. 0x400 alone strips it too, but
    // 0x400 together with 0x800 keeps it unless 0x100 or 0x200 is set.
    const bool stripMarker = ((flags & 0x400) && !(flags & 0x800)) || (flags & 0x100) || (flags & 0x200);
    const uint32_t fmt = item.format ? uint32_t(*item.format) : uint32_t(ui::DT_RIGHT | ui::DT_SINGLELINE | ui::DT_VCENTER);
    int top = rc.top + 2;
    for (const std::string& line : lines) {
        std::string text = line;
        // Read before the marker is erased, since the colour depends on it: with stripping on,
        // "?120" is drawn as 120 in the volume colour and "-卖" as 卖 in the falling one.
        const char marker = text.empty() ? ' ' : text[0];
        if (stripMarker && !text.empty() && (marker == '+' || marker == '-' || marker == ' ' || marker == '?'))
            text.erase(0, 1);
        // An explicit cell colour wins over the marker, and black replaces both in print.
        ui::COLORREF colour = item.fgColour && *item.fgColour != kClrDefault ? *item.fgColour : LineColour(marker);
        if (printing) colour = 0;
        dc->SetTextColor(colour);
        ui::Rect band(rc.left + 1, top, rc.right - 1, top + lineHeight);
        // The lines are placed one by one in bands of their own, so DrawText must treat them as
        // single lines; vertical centring also works only in that mode.
        dc->DrawText(text, &band, (fmt | ui::DT_SINGLELINE) & ~uint32_t(ui::DT_WORDBREAK));
        top += lineHeight;
    }
    dc->SelectObject(old);
    return 1;
}
