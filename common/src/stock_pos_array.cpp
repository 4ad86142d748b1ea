/*
 * Turns a stock code or other text into the place of a stored number, in two ways.
 * CQXStockPosArray lets the hash pick one cell and keeps nothing of the text, so texts with the
 * same hash share a cell. CQXStockPosMap keeps its keys in entries_ and finds them by linear
 * probing through tags_, slots_ and slotEntries_, three arrays that share one index. Adding,
 * finding and removing must agree on the probe path: from hash & mask_ upwards, wrapping, until a
 * free tag. Create or Init has to come before values can be stored.
 */
#include "common/stock_pos_array.h"

#include <algorithm>
#include <cstring>

#include "common/stock_user_info.h"

namespace {

// The byte is sign-extended first, so the hash is the same whether plain char is signed or not:
// 0xFE adds -2, taken modulo 2^32.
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
        // Ends at a NUL inside the view as the C-string form does, so a text set through one form
        // is found through the other.
        if (c == '\0') break;
        h = Step(h, c);
    }
    return h % n;
}

// Unlike HashText it takes NUL bytes too, and each one multiplies the hash by 33: an A with one
// NUL behind it gives 2145, not 65.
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
    // The first value in a cell stays, and a later text that hashes to the same cell gets 0. As -1
    // marks a free cell, it cannot serve as a stored value.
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
    // The modulus is fixed and does not follow size_, so a value set by code must be read back by
    // code, not by text. A table with fewer than kCodeKeyModulus cells refuses the codes whose
    // index lies beyond its end.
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

namespace {

// Slots for n keys at a load of at most three quarters; a power of two.
size_t SlotsFor(size_t n) {
    // For 12 keys 48 < 48 fails and 16 slots do; 13 keys give 48 < 52 and thus 32. Even n = 0 gets
    // slots, so a probe has a free one to stop at.
    size_t slots = 16;
    while (slots * 3 < n * 4) slots *= 2;
    return slots;
}

}  // namespace

// Packs the length, capped at 255, into the top byte of head and the first seven text bytes below
// it, the first byte lowest: "600" becomes 0x0300000000303036. Bytes past the seventh enter the
// hash only, eight at a time.
void CQXStockPosMap::MakeLongKey(std::string_view text, Key* key) {
    constexpr size_t kHeadBytes = 7;
    uint64_t head = static_cast<uint64_t>(std::min<size_t>(text.size(), 255)) << 56;
    const size_t inHead = std::min(text.size(), kHeadBytes);
    for (size_t i = 0; i < inHead; ++i) {
        head |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    }
    uint64_t h = MixKey(head ^ kKeySeed);
    for (size_t i = kHeadBytes; i < text.size(); i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, text.data() + i, std::min<size_t>(8, text.size() - i));
        h = MixKey(h ^ word) + kKeySeed;
    }
    key->text = text;
    key->head = head;
    key->hash = static_cast<uint32_t>(h >> 32);
}

namespace {

// Never 0, which marks a free slot.
inline uint16_t TagOf(uint32_t hash) { return static_cast<uint16_t>((hash >> 16) | 0x8000); }

}  // namespace

int CQXStockPosMap::Init(int n) {
    Free();
    present_ = true;
    hashSize_ = n;
    const size_t expected = n > 0 ? static_cast<size_t>(n) : 0;
    entries_.reserve(expected);
    Rehash(SlotsFor(expected));
    return 1;
}

void CQXStockPosMap::Rehash(size_t slotCount) {
    tags_.assign(slotCount, 0);
    slots_.assign(slotCount, Slot{0, nullptr});
    slotEntries_.assign(slotCount, 0);
    mask_ = static_cast<uint32_t>(slotCount - 1);
    for (uint32_t e = 0; e < entries_.size(); ++e) PlaceSlot(e);
}

// Takes for granted that the key is new and a slot is free; AddByString and Rehash see to both.
// The slot caches head and cell pointer, so finding a short key needs no access to entries_.
void CQXStockPosMap::PlaceSlot(uint32_t entry) {
    const Entry& e = entries_[entry];
    uint32_t i = e.hash & mask_;
    while (tags_[i] != 0) i = (i + 1) & mask_;
    tags_[i] = TagOf(e.hash);
    slots_[i] = Slot{MakeKey(e.key).head, e.cell.get()};
    slotEntries_[i] = entry;
}

uint32_t CQXStockPosMap::FindSlot(const Key& key) const {
    if (tags_.empty()) return kNoSlot;
    const uint16_t tag = TagOf(key.hash);
    // Up to seven bytes, head holds the whole text and its length, so equal heads settle the
    // match; longer texts are compared in full.
    const bool whole = key.text.size() < 8;
    for (uint32_t i = key.hash & mask_;; i = (i + 1) & mask_) {
        const uint16_t t = tags_[i];
        if (t == 0) return kNoSlot;
        if (t == tag && slots_[i].head == key.head &&
            (whole || entries_[slotEntries_[i]].key == key.text)) {
            return i;
        }
    }
}

int CQXStockPosMap::AddByString(std::string_view key, const PosCell& cell) {
    if (!present_) return 0;
    const Key prepared = MakeKey(key);
    if (FindSlot(prepared) != kNoSlot) return 0;
    if (!asciiCapitals_ &&
        std::all_of(key.begin(), key.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
        std::any_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        asciiCapitals_ = true;
    }
    entries_.push_back(Entry{std::string(key), cell, prepared.hash});
    // In 16 slots the 13th entry gives 52 > 48, and the table goes to SlotsFor(13) * 2 = 64.
    // Rehash places the new entry too, so PlaceSlot runs only in the other branch.
    if (entries_.size() * 4 > tags_.size() * 3) {
        Rehash(SlotsFor(entries_.size()) * 2);
    } else {
        PlaceSlot(static_cast<uint32_t>(entries_.size() - 1));
    }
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
    if (!present_ || key == nullptr) return 0;
    return AddByString(key->GetCode(), cell);
}

int CQXStockPosMap::Remove(std::string_view key) {
    if (!present_) return 0;
    uint32_t hole = FindSlot(MakeKey(key));
    if (hole == kNoSlot) return 0;
    const uint32_t gone = slotEntries_[hole];
    // Backward-shift deletion: later slots of the run move up so that no search stops early.
    for (uint32_t j = (hole + 1) & mask_; tags_[j] != 0; j = (j + 1) & mask_) {
        // With mask_ 15, hole 15 and j 1, a home of 15 gives 2 >= 2 and the entry moves; a home of
        // 0 gives 1 >= 2 and it stays, since a search for it does not pass the hole.
        const uint32_t home = entries_[slotEntries_[j]].hash & mask_;
        // The slot at j may fill the hole when its home does not lie in (hole, j].
        if (((j - home) & mask_) >= ((j - hole) & mask_)) {
            tags_[hole] = tags_[j];
            slots_[hole] = slots_[j];
            slotEntries_[hole] = slotEntries_[j];
            hole = j;
        }
    }
    tags_[hole] = 0;
    slots_[hole] = Slot{0, nullptr};
    // The last entry takes the place of the removed one.
    const uint32_t last = static_cast<uint32_t>(entries_.size() - 1);
    // Waits until the shift is done, because the loop above still reads hashes from entries_ by
    // the old indexes. The slot of the moved entry is then found by its old index and pointed at
    // the new one.
    if (gone != last) {
        entries_[gone] = std::move(entries_[last]);
        for (uint32_t i = entries_[gone].hash & mask_;; i = (i + 1) & mask_) {
            if (tags_[i] != 0 && slotEntries_[i] == last) {
                slotEntries_[i] = gone;
                break;
            }
        }
    }
    entries_.pop_back();
    return 1;
}

void CQXStockPosMap::Free() {
    asciiCapitals_ = false;
    tags_ = {};
    slotEntries_ = {};
    slots_ = {};
    entries_ = {};
    mask_ = 0;
    present_ = false;
}

int32_t* CQXStockPosMap::LookupText(const char* key) const {
    if (key == nullptr) return nullptr;
    return LookupString(std::string_view(key));
}

int32_t* CQXStockPosMap::LookupString(std::string_view key) const {
    if (!present_) return nullptr;
    return Lookup(MakeKey(key));
}

int32_t* CQXStockPosMap::Lookup(const Key& key) const {
    const uint32_t slot = FindSlot(key);
    return slot == kNoSlot ? nullptr : slots_[slot].cell;
}

int32_t* CQXStockPosMap::LookupCodeInfo(const CodeInfo* key) const {
    if (key == nullptr) return nullptr;
    return LookupString(key->GetCode());
}

int32_t* CQXStockPosMap::LookupStockUserInfo(const StockUserInfo* record) const {
    if (record == nullptr) return nullptr;
    return LookupString(record->GetCode());
}
