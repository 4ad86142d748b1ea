/*
 * Holds a stock record and its block variant, with the means to copy, compare and store them. Text
 * sits in fixed fields, padded with NULs but without a closing one when full, so it is read
 * through FieldText. Serialize passes the fields one by one through an archive, while EncodeStored
 * and DecodeStored use fixed offsets. StockUserBlock runs the base version first in each of these
 * and then handles blockName.
 */
#include "common/stock_user_info.h"

#include <base/archive.h>

#include <algorithm>
#include <cstring>

#include "common/stock_manager.h"

namespace {

// Text of a fixed field: up to the first NUL, at most `size` bytes.
std::string FieldText(const char* field, size_t size) {
    const void* nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}

// Copies at most `size` bytes of `text` into the field and pads it with NUL bytes.
void SetField(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

void Put32(char* out, int32_t v) { std::memcpy(out, &v, 4); }
int32_t Get32(const char* in) {
    int32_t v;
    std::memcpy(&v, in, 4);
    return v;
}

}  // namespace

CodeInfo::CodeInfo(uint16_t market, const char* text) : marketType(market) {
    // A code as wide as the field is stored without a closing NUL; a null text copies nothing.
    for (size_t i = 0; text != nullptr && i < sizeof code && text[i] != '\0'; ++i)
        code[i] = text[i];
}

std::string CodeInfo::GetCode() const { return FieldText(code, sizeof code); }

bool CodeInfo::IsEmpty() const { return AsKey() == 0; }

int CodeInfo::Compare(const StockUserInfo* record) const {
    // Null ranks below any code here, whereas CompareOrEqual answers 0 for it, the same as for an
    // equal code.
    if (record == nullptr) return 1;
    return std::memcmp(this, &record->codeInfo, sizeof(CodeInfo));
}

int CodeInfo::CompareOrEqual(const StockUserInfo* record) const {
    return record == nullptr ? 0 : Compare(record);
}

StockUserInfo* CodeInfo::FindStock() const { return ::FindStock(this, true); }

std::string StockUserInfo::GetName() const { return FieldText(name, sizeof name); }

std::string StockUserInfo::GetPinyin() const { return FieldText(pinyin, sizeof pinyin); }

void StockUserInfo::ClearFields() {
    std::memset(name, 0, sizeof name);
    std::memset(pinyin, 0, sizeof pinyin);
    prevClose = 0;
    spare = 0;
    avgVolume = 0;
}

// spare is left out, so the target keeps its own value; EncodeStored does carry it.
void StockUserInfo::CopyFrom(const StockUserInfo* source) {
    if (source == nullptr || source == this) return;
    codeInfo = source->codeInfo;
    std::memcpy(name, source->name, sizeof name);
    std::memcpy(pinyin, source->pinyin, sizeof pinyin);
    prevClose = source->prevClose;
    avgVolume = source->avgVolume;
}

void StockUserInfo::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << codeInfo.marketType;
        ar.WriteString(GetCode());
        ar.WriteString(GetName());  // a block writes its block name here
        ar.WriteString(GetPinyin());
        ar << prevClose << avgVolume;
    } else {
        ar >> codeInfo.marketType;
        SetField(codeInfo.code, sizeof codeInfo.code, ar.ReadString());
        // For a block this text is its block name, which thus also lands in name, cut to the
        // field's width. Loading must read in the order of storing, or the values after a mismatch
        // go wrong.
        SetField(name, sizeof name, ar.ReadString());
        SetField(pinyin, sizeof pinyin, ar.ReadString());
        ar >> prevClose >> avgVolume;
    }
}

// Fills 56 bytes: 4 zero bytes, 8 for codeInfo, 16 each for name and pinyin, then three 32-bit
// numbers from offset 44 in the machine's byte order. The offsets must match DecodeStored.
void StockUserInfo::EncodeStored(char* out) const {
    std::memset(out, 0, 4);  // the place of the virtual table
    std::memcpy(out + 4, &codeInfo, sizeof codeInfo);
    std::memcpy(out + 12, name, sizeof name);
    std::memcpy(out + 28, pinyin, sizeof pinyin);
    Put32(out + 44, prevClose);
    Put32(out + 48, spare);
    Put32(out + 52, avgVolume);
}

void StockUserInfo::DecodeStored(const char* in) {
    std::memcpy(&codeInfo, in + 4, sizeof codeInfo);
    std::memcpy(name, in + 12, sizeof name);
    std::memcpy(pinyin, in + 28, sizeof pinyin);
    prevClose = Get32(in + 44);
    spare = Get32(in + 48);
    avgVolume = Get32(in + 52);
}

std::string StockUserBlock::GetName() const { return FieldText(blockName, sizeof blockName); }

void StockUserBlock::CopyFrom(const StockUserInfo* source) {
    if (source == nullptr || source == this) return;
    StockUserInfo::CopyFrom(source);
    const StockUserBlock* block = source->AsBlock();
    if (block != nullptr) {
        std::memcpy(blockName, block->blockName, sizeof blockName);
    } else {
        // A plain record has no block name; clearing keeps the old one from staying with the new
        // data.
        std::memset(blockName, 0, sizeof blockName);
    }
}

void StockUserBlock::Serialize(base::Archive& ar) {
    StockUserInfo::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteString(GetName());
    } else {
        SetField(blockName, sizeof blockName, ar.ReadString());
    }
}

void StockUserBlock::EncodeStored(char* out) const {
    StockUserInfo::EncodeStored(out);
    std::memcpy(out + kStockUserInfoSize, blockName, sizeof blockName);
}

void StockUserBlock::DecodeStored(const char* in) {
    StockUserInfo::DecodeStored(in);
    std::memcpy(blockName, in + kStockUserInfoSize, sizeof blockName);
}

bool IsValidStock(const StockUserInfo* record) {
    // A look at the first byte is enough: a code that is empty or starts with a blank is refused.
    return record != nullptr && record->codeInfo.code[0] != '\0' && record->codeInfo.code[0] != ' ';
}

void CopyStockCode(CodeInfo* out, const StockUserInfo* record) {
    if (out == nullptr) return;
    *out = record != nullptr ? record->codeInfo : CodeInfo();
}
