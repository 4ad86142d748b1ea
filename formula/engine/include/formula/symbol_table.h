// Symbol tables of the formula language: the shared formula, host-variable and function tables
// and each formula's local and parameter tables. Keys are exact (case-sensitive); each table
// also keeps an ordered array of values, which its users rely on for output-line order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/archive.h"

class CValue;

// A string-to-value map with an insertion-order array of values. The map itself does not own
// its values: CMapVariabile::FreeAll deletes them.
class CQXTypedPtrMap {
  public:
    CQXTypedPtrMap() = default;
    virtual ~CQXTypedPtrMap();
    CQXTypedPtrMap(const CQXTypedPtrMap&) = delete;
    CQXTypedPtrMap& operator=(const CQXTypedPtrMap&) = delete;

    bool Lookup(std::string_view key, CValue** out) const;
    // The value slot of the key, created empty when missing (no order entry).
    CValue*& GetSlot(std::string_view key);
    // Removes the key only; the value is neither deleted nor removed from the order array.
    bool RemoveKey(std::string_view key);
    int GetCount() const { return static_cast<int>(keys_.size()); }
    bool IsEmpty() const { return keys_.empty(); }
    // The key under which `value` is stored; empty when it is not in the map.
    std::string KeyOf(const CValue* value) const;
    // Entries in the order their keys were first added.
    void ForEach(const std::function<void(const std::string& key, CValue* value)>& fn) const;

    // The ordered array; null until the first ordered insertion.
    const std::vector<CValue*>* GetOrder() const { return order_.get(); }
    std::vector<CValue*>* GetOrder() { return order_.get(); }
    std::vector<CValue*>& GetOrCreateOrder();

  protected:
    void ClearMap();

    std::unordered_map<std::string, CValue*> map_;
    std::vector<std::string> keys_;  // enumeration order of the map
    std::unique_ptr<std::vector<CValue*>> order_;
};

class CMapVariabile : public CQXTypedPtrMap {
  public:
    CMapVariabile() = default;
    ~CMapVariabile() override = default;

    // Replaces: an old value under the key is removed from the order array and deleted; the new
    // value is appended to the order array.
    void SetAt(std::string_view key, CValue* value);
    // Adds only when absent, without an order entry. With a non-empty key and a value the key
    // used is the value's own text (CValue::GetText). The value, or null when the key existed.
    CValue* AddNew(std::string_view key, CValue* value);
    // Removes the value's entries from the order array.
    void RemoveFromOrder(const CValue* value);
    // *drawn = the ordered values carrying the drawn-line flag; result = the others.
    int CountDrawn(int* drawn) const;
    // Stores the value under the key and inserts it into the order array at `index`; an old
    // value under the key is removed from the order array and deleted.
    void InsertAt(std::string_view key, CValue* value, int index);
    // The key made of the kind's prefix and the name.
    bool LookupFormula(std::string_view name, int kind, CValue** out) const;
    bool RemoveFormula(std::string_view name, int kind);
    // Deletes every value, empties the map and the order array. Deletes the table and returns
    // null when asked; otherwise returns the emptied table. Null for a null table.
    static CMapVariabile* FreeAll(CMapVariabile* table, bool deleteTable);
    void FreeValues() { FreeAll(this, false); }
};

// Deletes the table's values, then the table (for unique_ptr-held tables).
struct CMapVariabileDeleter {
    void operator()(CMapVariabile* table) const { CMapVariabile::FreeAll(table, true); }
};
using OwnedVariableTable = std::unique_ptr<CMapVariabile, CMapVariabileDeleter>;

// Formula kinds and their table-key prefixes.
enum FormulaKind : uint8_t {
    kFormulaTech = 1,      // "TECH"
    kFormulaExplorer = 2,  // "EXPLORER", condition selection
    kFormulaSystem = 4,    // "SYSTEM", trading system
    kFormulaKColor = 8,    // "KCOLOR", colour K-line
    kFormulaKind16 = 16,
    kFormulaCondition = 17,  // also the key prefix of values holding a selection condition
};

// The key prefix of a kind's low byte ("" for 0).
std::string GetKindPrefix(int kind);
// The formula tree's image index of a kind.
int GetKindImage(int kind);
// The key of a formula: its kind's prefix and its name.
std::string MakeFormulaKey(std::string_view name, int kind);

// A name that `table` does not hold: the base name when the first candidate (the prefix text,
// or the base name when it is empty) is free; otherwise "<base>(<n>)" for the first free n.
std::string MakeUniqueName(std::string_view prefixText, std::string_view baseName,
                           const CMapVariabile* table);

// The head of every serialised formula set.
struct FormulaFileHead {
    static constexpr int32_t kVersion = 100001001;
    int32_t reserved = 0;
    int32_t version = kVersion;
    std::string text = "HowAreYou!";

    void Serialize(base::Archive& ar);
    bool IsValid() const { return version == kVersion; }
};
