// The formula bridge: the shared context handed to the formula library, its notification
// callback and the map of the registered technical indicators.
#include "chart/formula_bridge.h"

#include <algorithm>
#include <memory>

#include "base/app_profile.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"
#include "ui/message_box.h"
#include "ui/resources.h"

namespace {

// Formulas of other kinds are ignored when the library reports an addition.
constexpr int kTechnicalIndicator = 1;
constexpr int32_t kRegisteredFlag = 0x1;

// The map does not own its values: they belong to the library's formula table.
// The holder is never destroyed: the display settings object, which may itself be a static made
// before the first use of this map, frees the map in its destructor at exit.
std::unique_ptr<CMapVariabile>& IndicatorMap() {
    static auto* map = new std::unique_ptr<CMapVariabile>();
    return *map;
}

// The class is checked before the cast; a null value, a value without an expression and an object
// of another class all give nullptr.
CExpression* FormulaOf(CValue* value) {
    if (!value) return nullptr;
    base::Object* object = value->GetExpression();
    return object && object->IsKindOf(CExpression::StaticClass()) ? static_cast<CExpression*>(object)
                                                                   : nullptr;
}

std::string NameAt(const std::vector<CValue*>& order, size_t i) {
    CExpression* formula = FormulaOf(order[i]);
    return formula ? formula->GetName() : std::string();
}

// Keys are collected first so that the map is not changed while ForEach is walking it. The order
// list holds the same pointers separately and has to be emptied as well.
void EmptyIndicatorMap(CMapVariabile* map) {
    std::vector<std::string> keys;
    map->ForEach([&](const std::string& key, CValue*) { keys.push_back(key); });
    for (const std::string& key : keys) map->RemoveKey(key);
    if (auto* order = map->GetOrder()) order->clear();
}

int AddToBottomIndicators(CExpression* formula) {
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile) return 1;
    // A missing key is an empty list.
    const std::string list = profile->GetProfileString(kDayChartSection, kBottomIndicatorsKey, "");
    const std::string name = formula->GetName();
    std::string text;
    // Dropping the old entry before appending moves a repeated name to the end instead of listing
    // it twice. Case is ignored: "MA;vol;" with the name VOL becomes "MA;VOL;".
    for (const std::string& part : base::Tokenize(list, ";"))
        if (!base::EqualsNoCase(part, name)) text += part + ";";
    text += name + ";";
    profile->WriteProfileString(kDayChartSection, kBottomIndicatorsKey, text.c_str());
    return 1;
}

}  // namespace

// Creates the map on demand, so a call after FreeGlobalVariableMap starts a new empty one.
// Pointers obtained before the release must not be kept.
CMapVariabile* GetGlobalVariableMap() {
    if (!IndicatorMap()) IndicatorMap() = std::make_unique<CMapVariabile>();
    return IndicatorMap().get();
}

void FreeGlobalVariableMap() { IndicatorMap().reset(); }

// The type behind object depends on the operation: a CValue for '+' and '-', but the CExpression
// itself for '&'. Unknown operations answer 1 like handled ones; only '&' with a null object
// answers 0.
int OnFormulaNotify(void* object, int /*flag*/, void* /*formula*/, char operation) {
    switch (operation) {
        case '+': {
            CExpression* formula = FormulaOf(static_cast<CValue*>(object));
            if (!formula || formula->GetKind() != kTechnicalIndicator) return 1;
            const std::string key = formula->GetKeyName();
            formula->AddFlag(kRegisteredFlag);
            CMapVariabile* map = GetGlobalVariableMap();
            CValue* existing = nullptr;
            // The first value registered under a key stays, and a repeat changes neither the map
            // nor the order list. Both must be filled together, because lookups use the map while
            // stepping through names uses the list.
            if (!map->Lookup(key, &existing)) {
                map->GetSlot(key) = static_cast<CValue*>(object);
                map->GetOrCreateOrder().push_back(static_cast<CValue*>(object));
            }
            return 1;
        }
        case '-': {
            CExpression* formula = FormulaOf(static_cast<CValue*>(object));
            if (!formula) return 1;
            CMapVariabile* map = GetGlobalVariableMap();
            CValue* found = nullptr;
            // The entry is searched by name and kind, so the registered value may be a different
            // object from the one reported. The flag is therefore cleared on the registered
            // formula.
            if (!map->LookupFormula(formula->GetName(), formula->GetKind(), &found)) return 1;
            if (CExpression* registered = FormulaOf(found)) registered->RemoveFlag(kRegisteredFlag);
            // MakeFormulaKey has to give the key that GetKeyName gave at registration, otherwise
            // the entry would stay in the map. The pointer in found can still be used afterwards,
            // because the map does not own its values.
            map->RemoveKey(MakeFormulaKey(formula->GetName(), formula->GetKind()));
            map->RemoveFromOrder(found);
            return 1;
        }
        case 'd':
            EmptyIndicatorMap(GetGlobalVariableMap());
            return 1;
        case '!':
            if (base::AppProfile* profile = GetApplicationProfile())
                profile->WriteProfileString(kDayChartSection, nullptr, nullptr);
            return 1;
        case '&': {
            auto* formula = static_cast<CExpression*>(object);
            if (!formula) return 0;
            return AddToBottomIndicators(formula);
        }
        default:
            return 1;
    }
}

size_t CPublicData::BuildFormulaSharedContext(const std::vector<void*>& further) {
    // The context is built once; later calls return its size and ignore their argument.
    if (!sharedContext.empty()) return sharedContext.size();
    formulaTable.reset(new CMapVariabile);
    hostVariableTable.reset(new CMapVariabile);
    functionTable.reset(new CMapVariabile);
    // Entries are untyped pointers and are known only by their position, so this order is part of
    // the contract: three tables, callback, data source, colours, image list, then the further
    // pointers. The vector owns none of them; the tables and the image list live in members that
    // must outlast its use.
    sharedContext.push_back(formulaTable.get());
    sharedContext.push_back(hostVariableTable.get());
    sharedContext.push_back(functionTable.get());
    sharedContext.push_back(reinterpret_cast<void*>(&OnFormulaNotify));
    sharedContext.push_back(&dataSource_);
    sharedContext.push_back(&indicatorColors);
    imageList = std::make_unique<ui::ImageList>();
    // A failed load only shows the message; the list object is still added, so later entries keep
    // their positions.
    if (!imageList->Create(kFormulaImageStrip, 16, 0, 0x808000))
        ui::AppMessageBox("图片装入不成功,和图片相关的显示将无法进行!", ui::MB_OK);
    sharedContext.push_back(imageList.get());
    for (void* pointer : further) {
        // A null pointer ends the list: with {a, null, b} only a is added, and the size becomes 7
        // + 1 = 8.
        if (!pointer) break;
        sharedContext.push_back(pointer);
    }
    return sharedContext.size();
}

std::string CPublicData::GetIndicatorNameAt(int position) const {
    // Reads the holder directly, so asking for a name does not create a map.
    const CMapVariabile* map = IndicatorMap().get();
    const std::vector<CValue*>* order = map ? map->GetOrder() : nullptr;
    if (!order || order->empty() || position < 0 || static_cast<size_t>(position) >= order->size())
        return std::string();
    return NameAt(*order, static_cast<size_t>(position));
}

std::string CPublicData::GetAdjacentIndicatorName(std::string_view name, bool next) const {
    const CMapVariabile* map = IndicatorMap().get();
    const std::vector<CValue*>* order = map ? map->GetOrder() : nullptr;
    if (!order || order->empty()) return std::string();
    const size_t count = order->size();
    // count serves as the mark for not found, as it is one past the last valid index.
    size_t found = count;
    for (size_t i = 0; i < count && found == count; ++i) {
        CExpression* formula = FormulaOf((*order)[i]);
        if (formula && base::EqualsNoCase(formula->GetName(), name)) found = i;
    }
    // An unknown name leads to the last entry when going forward and to the first when going back.
    const size_t fallback = next ? count - 1 : 0;
    size_t chosen = fallback;
    // Stepping wraps at both ends: with 3 entries, next from index 2 gives 0 and previous from
    // index 0 gives 2.
    if (found != count) chosen = next ? (found + 1) % count : (found == 0 ? count - 1 : found - 1);
    // A neighbour without a formula is not skipped for the one after it; the fallback is taken,
    // and its name may be empty too.
    if (!FormulaOf((*order)[chosen])) chosen = fallback;
    return NameAt(*order, chosen);
}
