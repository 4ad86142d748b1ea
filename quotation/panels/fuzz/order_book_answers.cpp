// The order-book answers and common push items over damaged bytes: the record walk stays inside
// the packet whatever its type, count and record sizes say, and the rows are built from what was
// read. The first byte of a push input picks the kind and the record size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panels/order_book_records.h"
#include "panels/order_book_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes are copied so that a read past them is caught.
    const std::vector<uint8_t> packet(data, data + size);
    OrderBookAnswer answer;
    if (DecodeOrderBookAnswer(packet.data(), packet.size(), &answer)) {
        OrderBookContext ctx;
        ctx.kind = answer.kind;
        ctx.unit = 100;
        ctx.hand = answer.records.empty() ? 1 : answer.records.front().lot;
        int32_t last = 0;
        BuildOrderBookRows(answer.records, ctx, &last);
    }
    if (size >= 1) {
        static const OrderBookKind kinds[] = {OrderBookKind::kStock, OrderBookKind::kHongKong,
                                              OrderBookKind::kFutures};
        static const size_t sizes[] = {80, 108, 112, 164, 24};
        const OrderBookKind kind = kinds[data[0] % 3];
        const size_t recordSize = sizes[(data[0] / 3) % 5];
        const std::vector<uint8_t> item(data + 1, data + size);
        OrderBookPushItem pushed;
        if (DecodeOrderBookPushItem(item.data(), item.size(), kind, recordSize, &pushed)) {
            OrderBookContext ctx;
            ctx.kind = kind;
            OrderBookRow row;
            int32_t last = 0;
            row[0] = PushDealCell(pushed, ctx);
            FillPushBookCells(pushed, ctx, &last, &row);
        }
    }
    return 0;
}
