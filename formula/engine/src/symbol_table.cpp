// Symbol tables, formula keys, unique names and the formula-set head.
#include "formula/symbol_table.h"

#include <algorithm>

#include "base/text.h"
#include "formula/value.h"

// Values are held as plain pointers and are not deleted here; CMapVariabile::FreeAll does that.
CQXTypedPtrMap::~CQXTypedPtrMap() = default;

bool CQXTypedPtrMap::Lookup(std::string_view key, CValue** out) const {
    auto it = map_.find(std::string(key));
    if (it == map_.end()) return false;
    if (out) *out = it->second;
    return true;
}

// A new key starts with a null value that the caller must fill in. It is also appended to keys_,
// which keeps the order of first insertion and holds no key twice.
CValue*& CQXTypedPtrMap::GetSlot(std::string_view key) {
    auto [it, added] = map_.try_emplace(std::string(key), nullptr);
    if (added) keys_.push_back(it->first);
    return it->second;
}

// Removes the key only. The value is not deleted and its place in the order array stays, so the
// caller must still hold a pointer to it.
bool CQXTypedPtrMap::RemoveKey(std::string_view key) {
    auto it = map_.find(std::string(key));
    if (it == map_.end()) return false;
    map_.erase(it);
    keys_.erase(std::find(keys_.begin(), keys_.end(), key));
    return true;
}

// If a value stands under several keys, the one inserted first is returned.
std::string CQXTypedPtrMap::KeyOf(const CValue* value) const {
    for (const std::string& key : keys_) {
        auto it = map_.find(key);
        if (it != map_.end() && it->second == value) return key;
    }
    return std::string();
}

void CQXTypedPtrMap::ForEach(
    const std::function<void(const std::string& key, CValue* value)>& fn) const {
    // A copy of the keys, so that the callback may change the map.
    const std::vector<std::string> keys = keys_;
    for (const std::string& key : keys) {
        // Looked up again on each pass, because the callback may have removed the key; keys it
        // adds are not visited.
        auto it = map_.find(key);
        if (it != map_.end()) fn(key, it->second);
    }
}

std::vector<CValue*>& CQXTypedPtrMap::GetOrCreateOrder() {
    if (!order_) order_ = std::make_unique<std::vector<CValue*>>();
    return *order_;
}

// Leaves the order array and the values alone; FreeAll deals with both itself.
void CQXTypedPtrMap::ClearMap() {
    map_.clear();
    keys_.clear();
}

// The table takes over the value. A different value already under the key is deleted, and setting
// the same value again only moves it to the end of the order.
void CMapVariabile::SetAt(std::string_view key, CValue* value) {
    CValue*& slot = GetSlot(key);
    CValue* old = slot;
    if (old && old != value) {
        // The order array holds the same pointer, so it must be dropped there before the delete.
        RemoveFromOrder(old);
        delete old;
    } else if (old == value && old) {
        RemoveFromOrder(old);
    }
    slot = value;
    GetOrCreateOrder().push_back(value);
}

// A value's own non-empty text replaces the given key. If the name is taken, null is returned and
// the value still belongs to the caller. Unlike SetAt, this does not enter the value in the order
// array.
CValue* CMapVariabile::AddNew(std::string_view key, CValue* value) {
    std::string used(key);
    if (!key.empty() && value) {
        std::string own = value->GetText();
        if (!own.empty()) used = own;
    }
    if (Lookup(used, nullptr)) return nullptr;
    GetSlot(used) = value;
    return value;
}

void CMapVariabile::RemoveFromOrder(const CValue* value) {
    if (!order_) return;
    order_->erase(std::remove(order_->begin(), order_->end(), value), order_->end());
}

// Returns the number of entries that are not drawn lines, null entries included; the drawn ones
// are reported through the pointer.
int CMapVariabile::CountDrawn(int* drawn) const {
    int drawnCount = 0;
    int others = 0;
    if (order_) {
        for (CValue* value : *order_) {
            if (value && value->TestFlag(kValueDrawnLine)) {
                ++drawnCount;
            } else {
                ++others;
            }
        }
    }
    if (drawn) *drawn = drawnCount;
    return others;
}

void CMapVariabile::InsertAt(std::string_view key, CValue* value, int index) {
    CValue*& slot = GetSlot(key);
    CValue* old = slot;
    if (old) {
        RemoveFromOrder(old);
        if (old != value) delete old;
    }
    slot = value;
    std::vector<CValue*>& order = GetOrCreateOrder();
    // Clamped after the old value has left the order. Replacing one of three entries at index 3
    // therefore inserts at index 2, the new end.
    index = std::clamp(index, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + index, value);
}

bool CMapVariabile::LookupFormula(std::string_view name, int kind, CValue** out) const {
    return Lookup(MakeFormulaKey(name, kind), out);
}

bool CMapVariabile::RemoveFormula(std::string_view name, int kind) {
    return RemoveKey(MakeFormulaKey(name, kind));
}

CMapVariabile* CMapVariabile::FreeAll(CMapVariabile* table, bool deleteTable) {
    if (!table) return nullptr;
    // Each value once, whether it is in the map, the order array or both.
    std::vector<CValue*> values;
    for (const auto& [key, value] : table->map_) {
        if (value) values.push_back(value);
    }
    if (table->order_) {
        for (CValue* value : *table->order_) {
            if (value) values.push_back(value);
        }
    }
    // Sorting by address puts equal pointers side by side, as unique needs, so a value held in
    // both places is deleted once.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    // Both containers are emptied before the deletes, so the table shows no dead pointers while
    // destructors run.
    table->ClearMap();
    table->order_.reset();
    for (CValue* value : values) delete value;
    if (deleteTable) {
        delete table;
        return nullptr;
    }
    return table;
}

// Looks at the low byte only. A kind outside the listed ones becomes its own character, so 65
// gives "A". The prefix keeps formulas of the same name but different kind apart in one table: "X"
// of kind 4 has the key "2X".
std::string GetKindPrefix(int kind) {
    switch (kind & 0xFF) {
        case 0:
            return std::string();
        case 1:
            return "1";
        case 4:
            return "2";
        case 2:
            return "3";
        case 8:
            return "4";
        case 17:
            return "5";
        case 16:
            return "6";
        default:
            return std::string(1, static_cast<char>(kind & 0xFF));
    }
}

// Unlike GetKindPrefix this compares the whole kind, so higher bits lead to the default image.
int GetKindImage(int kind) {
    switch (kind) {
        case 2:
            return 3;
        case 4:
            return 4;
        case 8:
            return 8;
        case 16:
            return 27;
        case 17:
            return 9;
        default:
            return 7;
    }
}

std::string MakeFormulaKey(std::string_view name, int kind) {
    return GetKindPrefix(kind) + std::string(name);
}

// The first test takes prefixText as a complete key, while later tries use only its first
// character. With "2MA", "MA" and a table holding "2MA", the next try is "2MA(1)"; if that is free
// the result is "MA(1)", without the prefix.
std::string MakeUniqueName(std::string_view prefixText, std::string_view baseName,
                           const CMapVariabile* table) {
    std::string candidate(prefixText.empty() ? baseName : prefixText);
    if (!table || !table->Lookup(candidate, nullptr)) return std::string(baseName);
    int n = 1;
    for (;; ++n) {
        candidate = prefixText.empty()
                        ? base::Format("%s(%i)", std::string(baseName).c_str(), n)
                        : base::Format("%c%s(%i)", prefixText[0], std::string(baseName).c_str(), n);
        if (!table->Lookup(candidate, nullptr)) break;
    }
    return base::Format("%s(%i)", std::string(baseName).c_str(), n);
}

void FormulaFileHead::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        // Both branches must keep the same field order, since the archive holds no names to match
        // them by.
        ar << reserved << version << text;
    } else {
        ar >> reserved >> version >> text;
    }
}
