/*
 * Keeps a book of stock positions with the funds behind them, and builds and reads the quote
 * packets that price it. A trade is appended to one of four price lists of its position, and
 * averages, quantities, realised profit and remaining funds are then worked out again. Floating
 * profit comes by a separate path, from prices read out of a quote answer and applied to the
 * matching positions. The book is saved and loaded as one byte string whose field order writer and
 * reader must share.
 */
#include "dialogs/floating_profit_book.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/archive.h"
#include "base/text.h"
#include "common/market_rules.h"
#include "qdata/qx_disk.h"

namespace {

constexpr uint16_t kQuoteType = 0x0201;
constexpr uint8_t kQuoteIndex = 'g';
constexpr size_t kHeadSize = 20;
constexpr size_t kItemHeadSize = 32;   // the key and the item's own fields before the record
constexpr size_t kLatestPriceAt = 12;  // in the real-time record
// Nine digits stay within an int: 999999999 is below 2147483647, so atoi in AddFunds cannot
// overflow.
constexpr size_t kMaxFundsEntry = 9;
// The shortest position record: key, two empty strings, the numbers, an empty date, four
// empty lists.
constexpr size_t kMinPositionBytes = 8 + 1 + 1 + 16 + 1 + 8 + 16;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
int32_t Get32(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
}

// Averages by quantity over the additions less the removals. Additions of 100 at 10 and 200 at 13
// give 3600 / 300 = 12; taking back the 100 at 10 leaves 2600 / 200 = 13. The count may come out
// negative, with an average of 0, and ApplyTrade relies on seeing that.
void SumSide(const std::vector<tagPrice>& adds, const std::vector<tagPrice>& removals, float* average,
             int32_t* quantity) {
    float amount = 0;
    int32_t count = 0;
    for (const tagPrice& p : adds) {
        amount += float(p.quantity) * p.price;
        count += p.quantity;
    }
    for (const tagPrice& p : removals) {
        amount -= float(p.quantity) * p.price;
        count -= p.quantity;
    }
    *quantity = count;
    *average = count >= 1 ? amount / float(count) : 0;
}

void WriteList(base::Archive& ar, const std::vector<tagPrice>& list) {
    ar << int32_t(list.size());
    for (const tagPrice& p : list) ar << p.quantity << p.price;
}

void ReadList(base::Archive& ar, std::vector<tagPrice>* list) {
    int32_t count = 0;
    ar >> count;
    // A count the rest of the file cannot hold is damage, as a negative one is.
    if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    // An entry is a 4-byte quantity and a 4-byte price. The check precedes resize so that a
    // damaged count does not become a huge allocation.
    ar.CheckCount(uint64_t(count), 8);
    list->resize(size_t(count));
    for (tagPrice& p : *list) ar >> p.quantity >> p.price;
}

float PriceScale(const CodeInfo& key) {
    const int decimals = GetStockDecimals(&key);
    return float(std::pow(10.0, decimals > 0 ? decimals : 0));
}

}  // namespace

const char* TradeRefusalText(TradeOutcome outcome) {
    switch (outcome) {
        case TradeOutcome::kNoPosition:
            return "不存在交易数据！";
        case TradeOutcome::kShortOfBuys:
            return "请正确填写交易数据，买入数量不足卖出！";
        default:
            return "";
    }
}

// The rate t is per thousand and is charged on the sold quantity at both prices. For q 100, s 12,
// b 10 and t 10 that is 200 - 12 - 10 = 178.
float RealisedProfit(int32_t q, float s, float b, float t) {
    const float fq = float(q);
    const float realised = (s - b) * fq - fq * s * t / 1000 - fq * b * t / 1000;
    return realised == 0 ? 0.0f : realised;  // nothing sold shows 0.00, not -0.00
}

int YkBook::FindPosition(const std::string& code) const {
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i].code == code) return int(i);
    return -1;
}

// Works on a copy of the position, so a refused trade leaves the book as it was. On kChanged
// alone, changed receives the position's index, or -1 if the position was erased or not kept.
TradeOutcome YkBook::ApplyTrade(const YkTrade& trade, int* changed) {
    const int index = FindPosition(trade.code);
    const bool existed = index >= 0;
    tagYkInfo position = existed ? positions[size_t(index)] : tagYkInfo{};
    const tagPrice entry{trade.price, trade.quantity};
    if (trade.side == TradeSide::kBuy) {
        if (!existed) {
            if (!trade.add) return TradeOutcome::kNothing;
            position.code = trade.code;
            position.name = trade.name;
            position.key = trade.key;
            position.opened = trade.today;
        }
        (trade.add ? position.buyAdds : position.buyRemovals).push_back(entry);
        SumSide(position.buyAdds, position.buyRemovals, &position.buyAverage, &position.buyQuantity);
    } else {
        if (!existed) return TradeOutcome::kNoPosition;
        // Sales on record count too: with 300 bought and 200 sold, selling 150 more needs 350 and
        // is refused. Taking a sale back is not tested.
        if (trade.add && position.buyQuantity < trade.quantity + position.sellQuantity)
            return TradeOutcome::kShortOfBuys;
        (trade.add ? position.sellAdds : position.sellRemovals).push_back(entry);
        SumSide(position.sellAdds, position.sellRemovals, &position.sellAverage, &position.sellQuantity);
    }
    // Needed after a buy as well, since a new buy average changes the profit on what was already
    // sold.
    position.realised = RealisedProfit(position.sellQuantity, position.sellAverage, position.buyAverage, taxRate);
    int at = index;
    if (!existed) {
        if (position.buyQuantity > 0) {
            positions.push_back(std::move(position));
            at = int(positions.size()) - 1;
        }
    } else if (!trade.add && (position.buyQuantity < 0 || position.sellQuantity < 0 ||
                              (position.buyQuantity == 0 && position.sellQuantity == 0))) {
        // A removal that drives either side negative, or brings both to zero, takes the whole
        // position out, and later positions move down one index.
        positions.erase(positions.begin() + index);
        at = -1;
    } else {
        positions[size_t(index)] = std::move(position);
    }
    if (changed) *changed = at;
    UpdateRemainingFunds();
    return TradeOutcome::kChanged;
}

void YkBook::RecomputeRealised(int index) {
    if (index < 0 || index >= int(positions.size())) return;
    tagYkInfo& p = positions[size_t(index)];
    p.realised = RealisedProfit(p.sellQuantity, p.sellAverage, p.buyAverage, taxRate);
    UpdateRemainingFunds();
}

void YkBook::UpdateRemainingFunds() {
    // The tax of every position is money spent as well.
    float spent = 0;
    for (const tagYkInfo& p : positions) {
        const float bought = float(p.buyQuantity) * p.buyAverage;
        const float sold = float(p.sellQuantity) * p.sellAverage;
        // Net cost plus tax on both sides: bought 1000 and sold 600 at a rate of 10 give 400 + 16
        // = 416.
        spent += (bought - sold) + (bought + sold) * taxRate / 1000;
    }
    remainingFunds = totalFunds - double(spent);
}

bool YkBook::AddFunds(const std::string& entry) {
    if (entry.size() > kMaxFundsEntry) return false;
    const double amount = double(std::atoi(entry.c_str()));
    // Adding to both totals keeps the sum spent unchanged without another pass over the positions.
    totalFunds += amount;
    remainingFunds += amount;
    return true;
}

std::string YkBook::SummaryText() const {
    float realised = 0, floating = 0;
    for (const tagYkInfo& p : positions) {
        realised += p.realised;
        floating += p.floating;
    }
    return base::Format("%.2f/%.2f", realised, floating);
}

// A stored 1250 with two decimals is 12.50; against a buy average of 12, with 300 bought and 100
// sold, floating becomes 0.5 * 200 = 100.
void YkBook::ApplyLatestPrice(const CodeInfo& key, int32_t storedPrice) {
    const float latest = float(storedPrice) / PriceScale(key);
    for (tagYkInfo& p : positions)
        if (std::memcmp(p.key.code, key.code, sizeof key.code) == 0)
            p.floating = (latest - p.buyAverage) * float(p.buyQuantity - p.sellQuantity);
}

std::string YkBook::Serialize() const {
    std::string bytes;
    base::Archive ar(&bytes);
    ar << totalFunds << remainingFunds << taxRate << int32_t(positions.size());
    for (const tagYkInfo& p : positions) {
        ar.Write(p.key.code, sizeof p.key.code);
        ar << p.key.marketType << p.code << p.name << p.buyAverage << p.buyQuantity << p.sellAverage
           << p.sellQuantity << p.opened << p.realised << p.floating;
        WriteList(ar, p.buyAdds);
        WriteList(ar, p.buyRemovals);
        WriteList(ar, p.sellAdds);
        WriteList(ar, p.sellRemovals);
    }
    ar.Close();
    return bytes;
}

bool YkBook::Deserialize(std::string_view bytes) {
    positions.clear();
    base::Archive ar(bytes);
    try {
        int32_t count = 0;
        ar >> totalFunds >> remainingFunds >> taxRate >> count;
        if (count < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
        // A position takes at least 51 bytes, so a count of 3 needs 153 more.
        ar.CheckCount(uint64_t(count), kMinPositionBytes);
        for (int32_t i = 0; i < count; ++i) {
            tagYkInfo p;
            if (ar.Read(p.key.code, sizeof p.key.code) != sizeof p.key.code)
                throw base::ArchiveException(base::kArchiveEndOfFile);
            ar >> p.key.marketType >> p.code >> p.name >> p.buyAverage >> p.buyQuantity >> p.sellAverage >>
                p.sellQuantity >> p.opened >> p.realised >> p.floating;
            ReadList(ar, &p.buyAdds);
            ReadList(ar, &p.buyRemovals);
            ReadList(ar, &p.sellAdds);
            ReadList(ar, &p.sellRemovals);
            positions.push_back(std::move(p));
        }
    } catch (const base::ArchiveException&) {
        positions.clear();
        return false;
    }
    return true;
}

// The head holds the type in bytes 0 and 1, the index in byte 2 and the count in bytes 16 and 17,
// low byte first; the keys follow from byte 20. Bytes not set here stay zero.
std::vector<uint8_t> BuildYkQuoteRequest(const std::vector<CodeInfo>& keys) {
    if (keys.empty()) return {};
    std::vector<uint8_t> packet(kHeadSize + sizeof(CodeInfo) * keys.size(), 0);
    packet[0] = uint8_t(kQuoteType & 0xFF);
    packet[1] = uint8_t(kQuoteType >> 8);
    packet[2] = kQuoteIndex;
    packet[16] = uint8_t(keys.size() & 0xFF);
    packet[17] = uint8_t((keys.size() >> 8) & 0xFF);
    for (size_t i = 0; i < keys.size(); ++i)
        std::memcpy(packet.data() + kHeadSize + i * sizeof(CodeInfo), &keys[i], sizeof(CodeInfo));
    return packet;
}

// The length test comes before the reads it protects. The count is taken as signed, so 0xFFFF is
// -1 and is refused.
bool IsYkQuoteAnswer(const uint8_t* data, size_t length) {
    return data && length >= kHeadSize && Get16(data) == kQuoteType && data[2] == kQuoteIndex &&
           int16_t(Get16(data + 16)) > 0;
}

// Items vary in length, so the walk must know the size of the current record to find the next.
// With a 40-byte record the first price is at 20 + 32 + 12 = 64 and the next item at 92. A bad or
// cut item ends the walk, and quotes read before it are kept.
std::vector<YkQuote> ReadYkQuoteAnswer(const uint8_t* data, size_t length, int (*recordSize)(const CodeInfo&)) {
    std::vector<YkQuote> quotes;
    if (!IsYkQuoteAnswer(data, length) || !recordSize) return quotes;
    const int count = int16_t(Get16(data + 16));
    size_t at = kHeadSize;
    for (int i = 0; i < count; ++i) {
        if (at + kItemHeadSize > length) break;
        YkQuote quote;
        std::memcpy(&quote.key, data + at, sizeof quote.key);
        if (!CQXDisk::IsValidCodeText(quote.key)) break;
        const int record = recordSize(quote.key);
        if (record <= 0 || at + kItemHeadSize + size_t(record) > length) break;
        // A record too short for the price field reads it as 0.
        if (size_t(record) >= kLatestPriceAt + 4) quote.latestPrice = Get32(data + at + kItemHeadSize + kLatestPriceAt);
        quotes.push_back(quote);
        at += kItemHeadSize + size_t(record);
    }
    return quotes;
}
