#include "common/stock_pos_array.h"

#include <cstring>

#include "common/stock_user_info.h"

namespace {

inline uint32_t Step(uint32_t h, char b) {
    return h * 33u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(b)));
}

}  // namespace

uint32_t HashText(const char* text, uint32_t n) {
    if (text == nullptr || n == 0) return 0;
    uint32_t h = 0;
    for (; *text != '\0'; ++text) h = Step(h, *text);
    return h % n;
}

uint32_t HashText(std::string_view text, uint32_t n) {
    if (n == 0) return 0;
    uint32_t h = 0;
    for (char c : text) {
        if (c == '\0') break;
        h = Step(h, c);
    }
    return h % n;
}

uint32_t HashCodeBytes(const char* bytes, size_t count, uint32_t n) {
    if (bytes == nullptr || n == 0) return 0;
    uint32_t h = 0;
    for (size_t i = 0; i < count; ++i) h = Step(h, bytes[i]);
    return h % n;
}

CQXStockPosArray::~CQXStockPosArray() { CQXStockPosArray::Free(); }

int CQXStockPosArray::Create(int n) {
    Free();
    if (n < 1) return 0;
    table_ = std::make_unique<int32_t[]>(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) table_[i] = -1;
    size_ = n;
    return 1;
}

int CQXStockPosArray::SetPosByIndex(int index, const int32_t* cell) {
    if (table_ == nullptr || cell == nullptr || index < 0 || index >= size_) return 0;
    if (table_[index] != -1) return 0;
    table_[index] = *cell;
    return 1;
}

int CQXStockPosArray::SetPosByString(const std::string& text, const int32_t* cell) {
    if (table_ == nullptr) return 0;
    return SetPosByIndex(static_cast<int>(HashText(std::string_view(text), size_)), cell);
}

int CQXStockPosArray::SetPosByText(const char* text, const int32_t* cell) {
    if (table_ == nullptr || text == nullptr) return 0;
    return SetPosByIndex(static_cast<int>(HashText(text, size_)), cell);
}

int CQXStockPosArray::SetPosByStockUserInfo(const StockUserInfo* record, const int32_t* cell) {
    if (record == nullptr) return 0;
    return SetPosByCodeInfo(&record->codeInfo, cell);
}

int CQXStockPosArray::SetPosByCodeInfo(const CodeInfo* key, const int32_t* cell) {
    if (key == nullptr) return 0;
    const uint32_t index = HashCodeBytes(key->code, sizeof key->code, kCodeKeyModulus);
    if (index >= static_cast<uint32_t>(size_)) return 0;
    return SetPosByIndex(static_cast<int>(index), cell);
}

void CQXStockPosArray::Free() {
    table_.reset();
    size_ = 0;
}

int32_t* CQXStockPosArray::GetPosByIndex(int index) {
    if (table_ == nullptr || index < 0 || index >= size_ || table_[index] == -1) return nullptr;
    return &table_[index];
}

int32_t* CQXStockPosArray::GetPosByText(const char* text) {
    if (table_ == nullptr || text == nullptr) return nullptr;
    return GetPosByIndex(static_cast<int>(HashText(text, size_)));
}

int32_t* CQXStockPosArray::GetPosByString(const std::string& text) {
    if (table_ == nullptr) return nullptr;
    return GetPosByIndex(static_cast<int>(HashText(std::string_view(text), size_)));
}

int32_t* CQXStockPosArray::GetPosByCodeInfo(const CodeInfo* key) {
    if (key == nullptr) return nullptr;
    const uint32_t index = HashCodeBytes(key->code, sizeof key->code, kCodeKeyModulus);
    if (index >= static_cast<uint32_t>(size_)) return nullptr;
    return GetPosByIndex(static_cast<int>(index));
}

int32_t* CQXStockPosArray::GetPosByStockUserInfo(const StockUserInfo* record) {
    if (record == nullptr) return nullptr;
    return GetPosByCodeInfo(&record->codeInfo);
}

CQXStockPosMap::~CQXStockPosMap() { CQXStockPosMap::Free(); }

int CQXStockPosMap::Init(int n) {
    Free();
    map_ = std::make_unique<Map>();
    hashSize_ = n;
    if (n > 0) map_->reserve(static_cast<size_t>(n));
    return 1;
}

int CQXStockPosMap::AddByString(std::string_view key, const PosCell& cell) {
    if (map_ == nullptr) return 0;
    if (map_->find(key) != map_->end()) return 0;
    map_->emplace(std::string(key), cell);
    return 1;
}

int CQXStockPosMap::AddByText(const char* key, const PosCell& cell) {
    if (key == nullptr) return 0;
    return AddByString(std::string_view(key), cell);
}

int CQXStockPosMap::AddByStockUserInfo(const StockUserInfo* record, const PosCell& cell) {
    if (record == nullptr) return 0;
    return AddByCodeInfo(&record->codeInfo, cell);
}

int CQXStockPosMap::AddByCodeInfo(const CodeInfo* key, const PosCell& cell) {
    if (map_ == nullptr || key == nullptr) return 0;
    return AddByString(key->GetCode(), cell);
}

int CQXStockPosMap::Remove(std::string_view key) {
    if (map_ == nullptr) return 0;
    auto it = map_->find(key);
    if (it == map_->end()) return 0;
    map_->erase(it);
    return 1;
}

void CQXStockPosMap::Free() { map_.reset(); }

int32_t* CQXStockPosMap::LookupText(const char* key) const {
    if (key == nullptr) return nullptr;
    return LookupString(std::string_view(key));
}

int32_t* CQXStockPosMap::LookupString(std::string_view key) const {
    if (map_ == nullptr) return nullptr;
    auto it = map_->find(key);
    return it == map_->end() ? nullptr : it->second.get();
}

int32_t* CQXStockPosMap::LookupCodeInfo(const CodeInfo* key) const {
    if (key == nullptr) return nullptr;
    return LookupString(key->GetCode());
}

int32_t* CQXStockPosMap::LookupStockUserInfo(const StockUserInfo* record) const {
    if (record == nullptr) return nullptr;
    return LookupString(record->GetCode());
}
