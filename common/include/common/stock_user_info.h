// The instrument record of the code tables, the record of the block bourse and the per-sub-type
// market description that the server sends.
//
// StockUserInfo and StockUserBlock are in-memory objects with virtual operations; wherever one is
// stored or handed on as bytes it goes through EncodeStored/DecodeStored, which give the 56-byte
// (88-byte) stored layout exactly: 4 bytes of zeros where the stored layout keeps a virtual table
// slot, the key at 4, the name at 12, the pinyin key at 28, the previous close at 44, a spare word
// at 48, the five-day average volume at 52 and, for a block, its name at 56.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/code_info.h"

namespace base {
class Archive;
}

class StockUserBlock;

inline constexpr size_t kStockUserInfoSize = 56;
inline constexpr size_t kStockUserBlockSize = 88;

class StockUserInfo {
  public:
    StockUserInfo() = default;  // every field zero
    virtual ~StockUserInfo() = default;
    StockUserInfo(const StockUserInfo&) = default;
    StockUserInfo& operator=(const StockUserInfo&) = default;

    // The name: the 16 bytes of `name` up to the first NUL.
    virtual std::string GetName() const;
    // Copies the key, name, pinyin key, previous close and average volume; `spare` stays. A null
    // source changes nothing.
    virtual void CopyFrom(const StockUserInfo* source);
    // The framework archive form: market word, code, name (GetName), pinyin key, previous close,
    // average volume.
    virtual void Serialize(base::Archive& ar);

    // The stored byte form (see the file comment).
    virtual size_t StoredSize() const { return kStockUserInfoSize; }
    virtual void EncodeStored(char* out) const;  // StoredSize() bytes
    virtual void DecodeStored(const char* in);   // StoredSize() bytes; every field is set
    virtual const StockUserBlock* AsBlock() const { return nullptr; }

    // At most six characters of the code, at most 16 of the pinyin key.
    std::string GetCode() const { return codeInfo.GetCode(); }
    std::string GetPinyin() const;
    // Zeroes name, pinyin key, previous close, spare and average volume (not the key).
    void ClearFields();

    CodeInfo codeInfo;
    char name[16] = {};     // GBK, NUL-padded, not necessarily terminated
    char pinyin[16] = {};   // pinyin-initials key built from `name`, NUL-padded
    int32_t prevClose = 0;  // stored price units
    int32_t spare = 0;      // neither copied nor archived
    int32_t avgVolume = 0;  // five-day average volume in shares
};

// A record of the block bourse 0x1400: an instrument record that carries the block's name.
class StockUserBlock : public StockUserInfo {
  public:
    StockUserBlock() = default;

    // The block name (at most 32 characters).
    std::string GetName() const override;
    // The base part, then the block name; a source that is not a block clears the block name.
    void CopyFrom(const StockUserInfo* source) override;
    void Serialize(base::Archive& ar) override;
    size_t StoredSize() const override { return kStockUserBlockSize; }
    void EncodeStored(char* out) const override;
    void DecodeStored(const char* in) override;
    const StockUserBlock* AsBlock() const override { return this; }

    char blockName[32] = {};
};

// True for a record whose code begins with neither NUL nor a blank.
bool IsValidStock(const StockUserInfo* record);
// The record's key, or 8 zero bytes without a record.
void CopyStockCode(CodeInfo* out, const StockUserInfo* record);

#pragma pack(push, 1)
// One trading session in minutes since midnight (1440 is midnight at the end of the day); a pair
// with -1 in either member ends a session list.
struct TradingSession {
    int16_t open;
    int16_t close;
};

// One market sub-type as the server describes it; stored unchanged in the bourse record.
struct MarketTypeInfo {
    char name[20];
    uint16_t marketType;  // bourse plus sub-type
    int16_t stockCount;
    int16_t firstPos;   // position of the first instrument in the bourse's array
    int16_t priceUnit;  // divisor of stored prices; 0 is read as 1
    int16_t totalMinutes;
    int16_t elapsedMinutes;
    TradingSession sessions[11];
    int16_t reserved76;  // carried along
    int16_t decimals;    // 0 or less: the market rules decide
};
#pragma pack(pop)
static_assert(sizeof(TradingSession) == 4);
static_assert(sizeof(MarketTypeInfo) == 80);
static_assert(offsetof(MarketTypeInfo, sessions) == 32);
static_assert(offsetof(MarketTypeInfo, decimals) == 78);
