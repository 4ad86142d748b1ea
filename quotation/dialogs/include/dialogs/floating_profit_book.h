// The book of the floating profit and loss calculator: one position per instrument with its buys
// and sells, averages, realised profit after tax, the floating profit against the latest price,
// the funds left; its history file (*.ykh) and the quote request and answer of its prices.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_info.h"

struct tagPrice {
    float price = 0;
    int32_t quantity = 0;
};

struct tagYkInfo {
    CodeInfo key;
    std::string code;  // positions are matched by it
    std::string name;
    std::vector<tagPrice> buyAdds, buyRemovals, sellAdds, sellRemovals;
    float buyAverage = 0;
    int32_t buyQuantity = 0;
    float sellAverage = 0;
    int32_t sellQuantity = 0;
    float realised = 0;
    float floating = 0;
    std::string opened;  // "%d/%d/%d" of the opening day
};

enum class TradeSide { kBuy = 0, kSell = 1 };

enum class TradeOutcome {
    kChanged,
    kNothing,      // a buy taken out of a position that does not exist
    kNoPosition,   // "不存在交易数据！"
    kShortOfBuys,  // "请正确填写交易数据，买入数量不足卖出！"
};

// The message of a refused trade, empty for the others.
const char* TradeRefusalText(TradeOutcome outcome);

struct YkTrade {
    bool add = true;  // "&A 加入", else "&K 减出"
    TradeSide side = TradeSide::kBuy;
    CodeInfo key;
    std::string code;
    std::string name;
    float price = 0;
    int32_t quantity = 0;
    std::string today;  // the opening day text of a new position
};

class YkBook {
  public:
    double totalFunds = 0;
    double remainingFunds = 0;
    float taxRate = 10;  // per mille, buy and sell together
    std::vector<tagYkInfo> positions;

    int FindPosition(const std::string& code) const;
    // Books a trade; `index` tells the position it changed (-1 when it went).
    TradeOutcome ApplyTrade(const YkTrade& trade, int* index = nullptr);
    // The realised value of a position again, after the tax rate changed.
    void RecomputeRealised(int index);
    // Funds left after every position's cost and tax.
    void UpdateRemainingFunds();
    // Funds added by "追加>>": the leading digits of an entry of at most 9 characters.
    bool AddFunds(const std::string& entry);
    // "%.2f/%.2f" of all realised and all floating values.
    std::string SummaryText() const;
    // The floating value of every position of the code from the latest stored price.
    void ApplyLatestPrice(const CodeInfo& key, int32_t storedPrice);

    // The history file's bytes.
    std::string Serialize() const;
    // False for a short or damaged stream: the book is then empty, the funds and rate read
    // before the damage stay.
    bool Deserialize(std::string_view bytes);
};

// The realised value of sells q at s against buys at b with the tax per mille t.
float RealisedProfit(int32_t sellQuantity, float sellAverage, float buyAverage, float taxRate);

// The calculator's quote request: type 0x0201, index byte 'g', the keys after the head.
std::vector<uint8_t> BuildYkQuoteRequest(const std::vector<CodeInfo>& keys);
// The answer is one of ours (type 0x0201, index 'g', a count above 0).
bool IsYkQuoteAnswer(const uint8_t* data, size_t length);
// Each item's key and latest stored price (0 when its record is too short to hold it), walking
// no further than the bytes received; the walk ends at an item whose key or record is not
// valid. `recordSize` gives the real-time record's length of a market.
struct YkQuote {
    CodeInfo key;
    int32_t latestPrice = 0;
};
std::vector<YkQuote> ReadYkQuoteAnswer(const uint8_t* data, size_t length, int (*recordSize)(const CodeInfo& code));
