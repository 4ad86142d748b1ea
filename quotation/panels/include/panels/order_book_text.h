// The cell texts of the order-book grid: one row per deal, six multi-line cells (the deal, then
// the book level by level). Lines are joined by "\r\n"; the first character of a line is its
// colour marker ("+" rise, "-" fall, " " unchanged, "?" volume) and is not drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "panels/order_book_records.h"

inline constexpr int kOrderBookColumns = 6;
using OrderBookRow = std::array<std::string, kOrderBookColumns>;

// What the texts of one instrument need: its previous close, price unit and decimals, the lot
// size volumes are divided by, its market word (Hong Kong price steps) and the trading-session
// bounds of its minute indexes (all 0 without a trading day: the minute index is the time).
struct OrderBookContext {
    OrderBookKind kind = OrderBookKind::kStock;
    uint16_t market = 0;
    int32_t prevClose = 0;
    int32_t unit = 1;
    int16_t decimals = 2;
    int32_t hand = 1;
    int firstLength = 0;
    int firstStart = 0;
    int secondStart = 0;
};

// "hh:mm" of a minute index of the trading day.
std::string OrderBookTimeText(int minute, const OrderBookContext& ctx);
// A volume line: the text with its sign column replaced by the volume marker.
std::string VolumeLine(std::string text);

// The rows of an answer, in order. `lastOpenInterest` follows the futures records' rises.
std::vector<OrderBookRow> BuildOrderBookRows(const std::vector<OrderBookRecord>& records,
                                             const OrderBookContext& ctx,
                                             int32_t* lastOpenInterest);
// The deal cell of a pushed item (volume divided by ctx.hand, truncated).
std::string PushDealCell(const OrderBookPushItem& item, const OrderBookContext& ctx);
// The book cells (columns 2 to 6) of a pushed item; futures update `lastOpenInterest`.
void FillPushBookCells(const OrderBookPushItem& item, const OrderBookContext& ctx,
                       int32_t* lastOpenInterest, OrderBookRow* row);
