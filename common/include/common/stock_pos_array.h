// Two small maps from an instrument to its position in a bourse's instrument array:
// CQXStockPosArray, a direct-address table indexed by a hash of the code (the base of
// CStockManager), and CQXStockPosMap, a text-keyed map from a code, name or pinyin key to a
// position cell. No operation reports an error: a missing table, a null argument, an index out of
// range, an occupied slot or a key already present give 0 or null and change nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_info.h"

class StockUserInfo;

// h = h * 33 + b over the bytes (taken as signed bytes), wrapping at 32 bits; the result is h
// modulo n, both unsigned. HashText stops at the terminating NUL; HashCodeBytes takes exactly
// `count` bytes, NULs included. n of 0 gives 0.
uint32_t HashText(const char* text, uint32_t n);
uint32_t HashText(std::string_view text, uint32_t n);
uint32_t HashCodeBytes(const char* bytes, size_t count, uint32_t n);

// The key forms hash the six code bytes modulo this, whatever the table's size.
inline constexpr uint32_t kCodeKeyModulus = 999999;

class CQXStockPosArray {
  public:
    CQXStockPosArray() = default;
    virtual ~CQXStockPosArray();
    CQXStockPosArray(const CQXStockPosArray&) = delete;
    CQXStockPosArray& operator=(const CQXStockPosArray&) = delete;

    // Frees the table; 0 for n below 1 (the table stays absent); else n empty slots and 1.
    virtual int Create(int n);
    // Every store goes only into an empty slot (the first position stored for a slot wins).
    virtual int SetPosByIndex(int index, const int32_t* cell);
    virtual int SetPosByString(const std::string& text, const int32_t* cell);
    virtual int SetPosByText(const char* text, const int32_t* cell);
    virtual int SetPosByStockUserInfo(const StockUserInfo* record, const int32_t* cell);
    virtual int SetPosByCodeInfo(const CodeInfo* key, const int32_t* cell);
    virtual void Free();
    // The slot itself, or null when the table is absent, the index out of range or the slot empty.
    virtual int32_t* GetPosByIndex(int index);
    virtual int32_t* GetPosByText(const char* text);
    virtual int32_t* GetPosByString(const std::string& text);
    virtual int32_t* GetPosByCodeInfo(const CodeInfo* key);
    virtual int32_t* GetPosByStockUserInfo(const StockUserInfo* record);

    int32_t GetSize() const { return size_; }
    bool HasTable() const { return table_ != nullptr; }

  private:
    std::unique_ptr<int32_t[]> table_;  // -1 marks an empty slot
    int32_t size_ = 0;
};

// A position cell. The code map of a bourse makes the cells; its name and pinyin maps hold the
// same cells, so the cells are shared and live as long as any map holds them.
using PosCell = std::shared_ptr<int32_t>;

class CQXStockPosMap {
  public:
    CQXStockPosMap() = default;
    virtual ~CQXStockPosMap();
    CQXStockPosMap(const CQXStockPosMap&) = delete;
    CQXStockPosMap& operator=(const CQXStockPosMap&) = delete;

    // Frees, then makes a new empty map with n buckets; `shared` is not changed. Returns 1.
    virtual int Init(int n);
    // 0 when there is no map or the key is present (the map keeps its first cell); else 1.
    virtual int AddByString(std::string_view key, const PosCell& cell);
    virtual int AddByText(const char* key, const PosCell& cell);
    virtual int AddByStockUserInfo(const StockUserInfo* record, const PosCell& cell);
    virtual int AddByCodeInfo(const CodeInfo* key, const PosCell& cell);
    // 0 when there is no map or the key is absent; else removes the key and returns 1. The cell
    // goes with the last map that holds it.
    virtual int Remove(std::string_view key);
    virtual void Free();
    // The cell entered for the text, or null.
    virtual int32_t* LookupText(const char* key) const;
    virtual int32_t* LookupString(std::string_view key) const;
    virtual int32_t* LookupCodeInfo(const CodeInfo* key) const;
    virtual int32_t* LookupStockUserInfo(const StockUserInfo* record) const;

    // 1: the cells belong to another map (the code map of the same bourse).
    void SetShared(int flag) { shared_ = flag; }
    int IsShared() const { return shared_; }
    int GetHashSize() const { return hashSize_; }
    bool HasMap() const { return present_; }
    size_t GetCount() const { return entries_.size(); }

    // A key made ready for searching, so that a search over several maps prepares its text once.
    struct Key {
        std::string_view text;
        uint64_t head;  // up to seven bytes and the length: the whole key when that is below 8
        uint32_t hash;
    };
    static Key MakeKey(std::string_view text) {
        Key key;
        MakeKey(text, &key);
        return key;
    }
    // Fills the key in place: searches make several keys at a time, and a key handed back whole
    // through memory is read back before its parts are stored. Short keys, the common case, are
    // made here where the search can fold them in with its own work.
    static void MakeKey(std::string_view text, Key* key) {
        if (text.size() >= 8) {
            MakeLongKey(text, key);
            return;
        }
        uint64_t head = static_cast<uint64_t>(text.size()) << 56;
        for (size_t i = 0; i < text.size(); ++i) {
            head |= static_cast<uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
        }
        key->text = text;
        key->head = head;
        key->hash = static_cast<uint32_t>(MixKey(head ^ kKeySeed) >> 32);
    }
    int32_t* Lookup(const Key& key) const;
    // False while no key of ASCII only with a capital letter has been entered since Init: a
    // search for the capitals of a text whose lower case was not found can then stop.
    bool MayHoldAsciiCapitals() const { return asciiCapitals_; }

  private:
    static constexpr uint64_t kKeySeed = 0x9E3779B97F4A7C15ull;
    static uint64_t MixKey(uint64_t x) {
        x ^= x >> 32;
        x *= 0xD6E8FEB86659FD93ull;
        x ^= x >> 32;
        return x;
    }
    static void MakeLongKey(std::string_view text, Key* key);

    // Open addressing with linear probing over three parallel arrays: two-byte tags (a search
    // that misses seldom leaves them), slots with the head of the key and the cell (a search for
    // a short key, a code or a pinyin key, needs nothing else), and the entry of each slot. The
    // dense entry array owns the keys and cells.
    struct Entry {
        std::string key;
        PosCell cell;
        uint32_t hash;
    };
    struct Slot {
        uint64_t head;
        int32_t* cell;
    };
    static constexpr uint32_t kNoSlot = UINT32_MAX;

    // The slot that holds the key, or kNoSlot.
    uint32_t FindSlot(const Key& key) const;
    void PlaceSlot(uint32_t entry);
    void Rehash(size_t slotCount);

    std::vector<uint16_t> tags_;  // 0: free
    std::vector<Slot> slots_;
    std::vector<uint32_t> slotEntries_;
    std::vector<Entry> entries_;
    uint32_t mask_ = 0;
    bool present_ = false;
    bool asciiCapitals_ = false;
    int32_t hashSize_ = 0;
    int32_t shared_ = 0;
};
