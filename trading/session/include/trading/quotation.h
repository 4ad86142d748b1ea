// Quotations of the trading pushes: the record of one instrument, the compact binary form that
// travels base64-encoded under "sZipBuff", and the plain key/value form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "trading/packet.h"

namespace trading {

// One instrument's latest quotation. Prices are integer hundredths of the price unit.
struct QuotationInfo {
    std::string instID;
    std::string name;
    int32_t sequenceNo = 0;
    int32_t quoteDate = 0;
    int32_t quoteTime = 0;  // hhmmss
    int32_t lastClose = 0;
    int32_t lastSettle = 0;
    int32_t settle = 0;
    int32_t open = 0;
    int32_t high = 0;
    int32_t low = 0;
    int32_t close = 0;
    int32_t highLimit = 0;
    int32_t lowLimit = 0;
    int32_t last = 0;
    int32_t average = 0;
    int32_t volume = 0;
    int32_t weight = 0;
    int64_t turnOver = 0;
    int32_t Posi = 0;
    int32_t upDown = 0;  // kept within 32 bits: a wider change stores the nearest limit
    double upDownRate = 0.0;
    // Ten bid and ten ask levels, each a lot count and its price.
    int32_t bidLot1 = 0;
    int32_t bid1 = 0;
    int32_t bidLot2 = 0;
    int32_t bid2 = 0;
    int32_t bidLot3 = 0;
    int32_t bid3 = 0;
    int32_t bidLot4 = 0;
    int32_t bid4 = 0;
    int32_t bidLot5 = 0;
    int32_t bid5 = 0;
    int32_t bidLot6 = 0;
    int32_t bid6 = 0;
    int32_t bidLot7 = 0;
    int32_t bid7 = 0;
    int32_t bidLot8 = 0;
    int32_t bid8 = 0;
    int32_t bidLot9 = 0;
    int32_t bid9 = 0;
    int32_t bidLot10 = 0;
    int32_t bid10 = 0;
    int32_t askLot1 = 0;
    int32_t ask1 = 0;
    int32_t askLot2 = 0;
    int32_t ask2 = 0;
    int32_t askLot3 = 0;
    int32_t ask3 = 0;
    int32_t askLot4 = 0;
    int32_t ask4 = 0;
    int32_t askLot5 = 0;
    int32_t ask5 = 0;
    int32_t askLot6 = 0;
    int32_t ask6 = 0;
    int32_t askLot7 = 0;
    int32_t ask7 = 0;
    int32_t askLot8 = 0;
    int32_t ask8 = 0;
    int32_t askLot9 = 0;
    int32_t ask9 = 0;
    int32_t askLot10 = 0;
    int32_t ask10 = 0;

    bool operator==(const QuotationInfo&) const = default;
};

// The quotation store: instrument code to its latest quotation.
using QuotationMap = std::map<std::string, QuotationInfo>;

// Decodes the compact form of the packet's "sZipBuff" into the record (only the fields it
// carries change), then recomputes upDown and upDownRate from last and the reference price.
// A value that runs past the end stops the decoding with a log line, without the recompute.
// 0 in every case.
int TranslateZipPacket(const CPairPacket& packet, QuotationInfo& record);
// The same on the decoded bytes.
void DecodeZipBytes(std::string_view bytes, QuotationInfo& record);
// Applies the plain form's keys that the packet carries; absent keys leave their fields. 0.
int DecodeQuotationFields(const CPairPacket& packet, QuotationInfo& record);

// Updates the store's record of the packet's instrument ("instID"; a new record takes "instID"
// and "name") from either form and returns a pointer to it, or null when a plain quotation has
// fewer than three keys in all (nothing stored). The caller holds the store's lock.
QuotationInfo* DecodeQuotation(const CPairPacket& packet, QuotationMap& store);

}  // namespace trading
