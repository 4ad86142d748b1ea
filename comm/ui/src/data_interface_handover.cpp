// The hand-over texts of the data interface window.
#include "comm/ui/data_interface_handover.h"

#include <algorithm>
#include <iterator>
#include <cstring>

#include "base/text.h"
#include "common/code_info.h"
#include "common/stock_user_info.h"

namespace commui {
namespace {

// Turns binary quote records and instrument tables into the comma and semicolon text of the
// hand-over file, and reduces a received path to a bare file name. RealtimeHandoverText walks
// records that carry no length of their own: it checks the code, asks RealtimeRecordLength for the
// size and steps on by it. An unknown or cut-off record therefore ends the walk, and the caller
// learns how many records were taken. Nothing here keeps state between calls.
constexpr size_t kRecordHead = 32;
constexpr size_t kCodeOffset = 2;
constexpr size_t kCodeBytes = 6;

// The futures and foreign-market fields, in their order in the line.
constexpr size_t kFuturesFields[] = {32, 36, 40, 44, 48, 52, 116, 120, 156, 160, 56, 60, 12, 24, 28, 20, 16};
// Six 4-byte values from offset 32 fill the 24-byte forex block exactly: the last one ends at 56,
// the whole record length.
constexpr size_t kForexFields[] = {32, 36, 40, 44, 48, 52};

// Bullion codes and bourses whose futures records carry the short block.
constexpr const char* kShortBlockCodes[] = {"AG999", "AG9999", "AU100", "AU50", "AU9995", "AU9999", "PT9995"};

// Copies the bytes because a record can start at an address that is not aligned for an int32_t.
int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Plain range tests do not depend on the locale and are defined for negative char values, which
// isalnum is not.
bool IsCodeChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Six digits or Latin letters; the last three may be NUL.
bool IsRelayedCode(const char* code) {
    // At least three characters are needed: AU100 and one NUL pass, while AB followed by NULs
    // fails at position 2.
    for (size_t i = 0; i < kCodeBytes; ++i) {
        if (IsCodeChar(code[i])) continue;
        if (i >= 3 && code[i] == '\0') continue;
        return false;
    }
    return true;
}

// A code of six characters has no terminator in the record, so the length must be bounded by the
// field.
std::string CodeText(const char* code) { return std::string(code, strnlen(code, kCodeBytes)); }

}  // namespace

// The result includes the 32-byte head: 112 for an index, 144 for other stocks, 144 or 196 for
// futures and gold, 56 for forex. 0 means that the layout is unknown.
size_t RealtimeRecordLength(uint16_t market, std::string_view code) {
    const int16_t category = GetMarketCategory(market);
    const int16_t bourse = GetMarketBourse(market);
    const int16_t sub = GetMarketLowNibble(market);
    switch (category) {
        case kCategoryStock: {
            const bool index = GetMarketBourseBits(market) != 0 && (sub == 0 || sub == 14);
            return kRecordHead + (index ? 80 : 112);
        }
        case kCategoryFutures:
        case kCategoryFutures2:
        case kCategoryGold: {
            const bool shortBlock =
                bourse == 0x6300 || bourse == kBourseFutures5100 ||
                std::any_of(std::begin(kShortBlockCodes), std::end(kShortBlockCodes),
                            [&](const char* c) { return code == c; });
            return kRecordHead + (shortBlock ? 112 : 164);
        }
        case kCategoryForex: return kRecordHead + 24;
        default: return 0;
    }
}

std::string RealtimeHandoverText(const uint8_t* data, size_t length, int count, int* relayed) {
    std::string text;
    size_t pos = 0;
    int taken = 0;
    for (; taken < count && pos + kRecordHead <= length; ++taken) {
        const uint8_t* record = data + pos;
        uint16_t market;
        std::memcpy(&market, record, sizeof market);
        const char* code = reinterpret_cast<const char*>(record + kCodeOffset);
        if (!IsRelayedCode(code)) break;
        const size_t size = RealtimeRecordLength(market, CodeText(code));
        // Without a known size there is no way to find the next record, so the rest is given up.
        if (size == 0 || pos + size > length) break;
        // The market is written as a signed number: 0x8100 appears as -32512.
        text += std::to_string(int16_t(market)) + "," + CodeText(code) + ",";
        const int16_t category = GetMarketCategory(market);
        // All 17 futures columns are written whatever the block length. In a 144-byte record
        // offset 120 is still read, as 124 fits, while 156 and 160 give 0 and the columns after
        // them keep their places.
        auto fields = [&](const size_t* begin, const size_t* end) {
            for (const size_t* f = begin; f != end; ++f) {
                // The short futures block ends before the last fields: they are 0, never the
                // next record's bytes.
                text += std::to_string(*f + 4 <= size ? ReadI32(record + *f) : 0);
                text += f + 1 == end ? ";" : ",";
            }
        };
        if (category == kCategoryFutures || category == kCategoryFutures2)
            fields(std::begin(kFuturesFields), std::end(kFuturesFields));
        else if (category == kCategoryForex)
            fields(std::begin(kForexFields), std::end(kForexFields));
        pos += size;
    }
    if (relayed) *relayed = taken;
    return text;
}

std::string InstrumentListText(const std::vector<const StockUserInfo*>& instruments) {
    std::string text;
    for (const StockUserInfo* s : instruments) {
        if (s == nullptr || s->codeInfo.marketType == 0 || s->GetCode().empty()) continue;
        text += std::to_string(int16_t(s->codeInfo.marketType)) + "," + s->GetCode() + "," +
                s->GetPinyin() + "," + std::to_string(s->prevClose) + "," +
                std::to_string(s->avgVolume) + ";";
    }
    return text;
}

// Leaves fileName untouched when it returns false.
bool InformationFileName(std::string_view name, std::string* fileName) {
    // The last separator outside a double-byte character: a GBK trail byte may be '\\'.
    size_t start = 0;
    // In GBK the bytes 0x95 0x5C are one character, so skipping the trail byte keeps its 0x5C from
    // being taken as a separator.
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (base::IsLeadByte(c) && i + 1 < name.size() &&
            base::IsTrailByte(static_cast<unsigned char>(name[i + 1]))) {
            ++i;
        } else if (c == '\\' || c == '/') {
            start = i + 1;
        }
    }
    const std::string_view base = name.substr(start);
    // A path that ends in a separator leaves an empty name and is refused. Two dots in a row are
    // refused anywhere in the name, and a colon because it could name a drive or a stream.
    if (base.empty() || base == "." || base.find("..") != std::string_view::npos ||
        base.find(':') != std::string_view::npos)
        return false;
    *fileName = std::string(base);
    return true;
}

}  // namespace commui
