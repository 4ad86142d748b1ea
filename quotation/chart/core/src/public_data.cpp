// The display-settings object: item set-up, lookups, font zoom, formula lookups and life cycle.
#include "chart/public_data.h"

#include <cmath>
#include <cstring>

#include "base/registry.h"
#include "chart/formula_bridge.h"
#include "base/text.h"
#include "common/gdi_helpers.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/value.h"

const char* const kFontZoomKeyPath =
    "Software\\quimbersolt Corp\\Client Software\\mrv股票分析软件\\Font Settings";

namespace {

constexpr const char* kFontZoomValue = "Font Zoom";

base::RegistryKey FontZoomKey() {
    return base::RegistryKey(base::RegistryRoot::kCurrentUser, kFontZoomKeyPath);
}

// A stored factor that is not a sane zoom would scale every font of the program.
float ReadFontZoom() {
    auto bytes = FontZoomKey().GetBinary(kFontZoomValue);
    if (!bytes) {
        // If the typed read yields nothing, the raw data of the value is tried whatever its type;
        // the size check below then decides.
        auto value = FontZoomKey().GetValue(kFontZoomValue);
        if (!value) return 1.0f;
        bytes = value->data;
    }
    // The factor is stored as the plain bytes of a float, so another length cannot be one.
    if (bytes->size() != sizeof(float)) return 1.0f;
    float zoom = 0.0f;
    std::memcpy(&zoom, bytes->data(), sizeof zoom);
    if (!std::isfinite(zoom) || zoom == 0.0f) return 1.0f;
    // A value out of range is dropped for 1.0 and not moved to the nearest limit.
    if (zoom < kFontZoomMin || zoom > kFontZoomMax) return 1.0f;
    return zoom;
}

// Builds a second font from the description of the first, so the two do not share a handle.
// Returns null for an empty font or when a step fails.
std::unique_ptr<ui::Font> CopyFont(const ui::Font* font) {
    if (!font || !*font) return nullptr;
    ui::LOGFONT lf;
    if (!font->GetLogFont(&lf)) return nullptr;
    auto copy = std::make_unique<ui::Font>();
    if (!copy->CreateFontIndirect(lf)) return nullptr;
    return copy;
}

}  // namespace

// ---- items ----

void SetColorProperty(ColorProperty* item, int16_t id, ui::COLORREF colour, std::string_view name,
                      ColorPropertyList* list, int32_t penStyle, int32_t penWidth) {
    item->id = id;
    item->colour = colour;
    item->penStyle = penStyle;
    item->penWidth = penWidth;
    item->name = std::string(name);
    if (!list) return;
    // The list keeps the caller's pointer, so the item must outlive it, while the default is a
    // separate copy that later edits of the item do not reach.
    list->items.push_back(item);
    list->defaults.push_back(std::make_unique<ColorProperty>(*item));
}

ui::Font* FontOf(const FontProperty& item) {
    // The cast is unchecked, so item.font must hold a GdiFontObject, as WrapFont makes it.
    return item.font ? static_cast<GdiFontObject*>(item.font.get())->font() : nullptr;
}

namespace {
std::unique_ptr<base::Object> WrapFont(std::unique_ptr<ui::Font> font) {
    if (!font) return nullptr;
    return std::make_unique<GdiFontObject>(std::move(font));
}
}  // namespace

void SetFontProperty(FontProperty* item, int16_t id, std::unique_ptr<ui::Font> font,
                     std::string_view name, FontPropertyList* list) {
    item->id = id;
    item->name = std::string(name);
    item->font = WrapFont(std::move(font));
    if (!list) return;
    list->items.push_back(item);
    auto copy = std::make_unique<FontProperty>();
    copy->id = id;
    copy->name = item->name;
    // The default needs a font of its own, because the item's font is replaced when the user's
    // choice changes or defaults are restored.
    copy->font = WrapFont(CopyFont(FontOf(*item)));
    list->defaults.push_back(std::move(copy));
}

// With a list, the list owns the item and the returned pointer is borrowed. Without one, the
// caller owns the result and must delete it.
TavSettingProperty* TavSettingProperty::Make(int16_t listIndex, std::string_view name,
                                             int32_t settingId, SettingList* list,
                                             SettingKind kind, std::string_view value,
                                             SettingMap* map) {
    auto item = std::make_unique<TavSettingProperty>(listIndex, name, settingId, kind, value);
    TavSettingProperty* raw = item.get();
    if (!list) return item.release();
    list->items.push_back(std::move(item));
    if (map) map->emplace(settingId, raw);  // an earlier item of the id stays
    list->defaults.push_back(std::make_unique<TavSettingProperty>(*raw));
    return raw;
}

bool TavSettingProperty::FirstCharEquals(std::string_view text) const {
    // Either text being empty gives false, which also keeps index 0 within bounds.
    return !value.empty() && !text.empty() && value[0] == text[0];
}

// ---- object ----

CPublicData::CPublicData() : dataSource_(nullptr, 0x120000), selfBlockName_("自选板块") {
    // Makes this object's data source and indicator colours the host objects, so they must be
    // withdrawn before it goes away.
    SetHostObjects(&dataSource_, &indicatorColors);
    fontZoom_ = ReadFontZoom();
}

CPublicData::~CPublicData() {
    // Withdraws them only while they are still this object's, so a later registration by another
    // owner survives.
    if (GetHostDataSource() == &dataSource_) SetHostObjects(nullptr, nullptr);
    formulaTable.reset();
    hostVariableTable.reset();
    functionTable.reset();
    blockNameCache.reset();
    FreeGlobalVariableMap();
    imageList.reset();
    // Only an existing key keeps the factor; it is never created here.
    base::RegistryKey key = FontZoomKey();
    if (key.Exists()) key.SetBinary(kFontZoomValue, &fontZoom_, sizeof fontZoom_);
}

CPublicData* GetPublicData() {
    // Built on the first call and destroyed at program exit, which is when the font zoom is
    // written back.
    static CPublicData data;
    return &data;
}

uint64_t& DefaultChartOptions() {
    // One value for the whole program, handed out by reference so that callers can change it.
    static uint64_t options = 0;
    return options;
}

// Looks up by setting id, whereas FindSettingProperty goes by list index.
TavSettingProperty* CPublicData::GetSetting(int32_t settingId) const {
    auto it = settingMap_.find(settingId);
    return it == settingMap_.end() ? nullptr : it->second;
}

TavSettingProperty* CPublicData::FindSettingProperty(int16_t listIndex) const {
    for (const auto& item : settings_.items)
        if (item->listIndex == listIndex) return item.get();
    return nullptr;
}

ColorProperty* CPublicData::FindColorProperty(int16_t id) const {
    const auto& list = colorList_.items;
    // Tries the id as a position first, which finds it at once when the items were added in id
    // order; otherwise the whole list is searched.
    if (id >= 0 && static_cast<size_t>(id) < list.size() && list[id] && list[id]->id == id)
        return list[id];
    for (ColorProperty* item : list)
        if (item->id == id) return item;
    return nullptr;
}

FontProperty* CPublicData::FindFontProperty(int16_t id) const {
    for (FontProperty* item : fontList_.items)
        if (item->id == id) return item;
    return nullptr;
}

ColorProperty* CPublicData::GetIndicatorLineColor(int n) const {
    if (n & 0x8000) return nullptr;
    const int16_t line = static_cast<int16_t>(n);
    if (line >= static_cast<int16_t>(indicatorColors.size())) return nullptr;
    return indicatorColors[line];
}

// Searches the members themselves and not colorList_, so an item that was never listed is found
// too. The first match wins: the array, then the named colours, then the indicator colours.
ColorProperty* CPublicData::GetColorItem(int16_t id) const {
    if (id < 0) return nullptr;
    auto* self = const_cast<CPublicData*>(this);
    for (ColorProperty& item : self->colors)
        if (item.id == id) return &item;
    for (ColorProperty* item :
         {&self->titleLineColor, &self->titleMainTextColor, &self->titleFillColor,
          &self->titleSubTextColor, &self->tipTitleBkColor, &self->tipTitleTextColor,
          &self->tipTextBkColor, &self->tipTextColor})
        if (item->id == id) return item;
    for (ColorProperty* item : indicatorColors)
        if (item->id == id) return item;
    return nullptr;
}

FontProperty* CPublicData::GetFontItem(int16_t id) const {
    // Id 0 is refused here, while GetColorItem accepts it.
    if (id <= 0) return nullptr;
    auto* self = const_cast<CPublicData*>(this);
    for (FontProperty& item : self->fonts)
        if (item.id == id) return &item;
    for (FontProperty* item : {&self->quoteCodeFont, &self->titleCodeFont, &self->rightTableFont,
                               &self->floatBoardFont})
        if (item->id == id) return item;
    return nullptr;
}

ui::COLORREF CPublicData::GetColor(int16_t id) const {
    ColorProperty* item = GetColorItem(id);
    // An unknown id gives white.
    return item ? item->colour : 0xFFFFFF;
}

ui::HFONT CPublicData::GetFont(int16_t id) const {
    FontProperty* item = GetFontItem(id);
    return item ? FontHandleOf(*item) : 0;
}

std::unique_ptr<ui::Font> CPublicData::MakeFont(std::string_view face, int size, int style) {
    return CreateFontByName(face, size, style);
}

// Writes the defaults into the existing items, matched by id, so pointers to them stay valid.
void CPublicData::RestoreDefaultColors() {
    for (const auto& copy : colorList_.defaults) {
        for (ColorProperty* item : colorList_.items) {
            if (item->id != copy->id) continue;
            item->colour = copy->colour;
            item->penStyle = copy->penStyle;
            item->penWidth = copy->penWidth;
        }
    }
}

void CPublicData::RestoreDefaultFonts() {
    for (const auto& copy : fontList_.defaults) {
        for (FontProperty* item : fontList_.items) {
            if (item->id != copy->id) continue;
            // The item gets a fresh copy and the default keeps its own, so restoring works again
            // later. A failed copy leaves the current font in place.
            if (auto font = CopyFont(FontOf(*copy))) item->font = WrapFont(std::move(font));
        }
    }
}

void CPublicData::RestoreDefaultSettings() {
    // Only the value goes back; the other fields of the item are left alone.
    for (const auto& copy : settings_.defaults)
        for (const auto& item : settings_.items)
            if (item->settingId == copy->settingId) item->value = copy->value;
}

// ---- font zoom ----

bool CPublicData::AdjustFontZoom(int steps) {
    const float before = fontZoom_;
    if (steps == 0) {
        fontZoom_ = 1.0f;
    } else {
        const float step = static_cast<float>(steps * 0.1);
        const float candidate = fontZoom_ + step;
        if (candidate >= kFontZoomMin && candidate <= kFontZoomMax) fontZoom_ = candidate;
    }
    return fontZoom_ != before;
}

bool CPublicData::IsFontZoomAtLimit(bool larger) const {
    // True when one more step of a tenth would reach or pass the limit.
    return larger ? fontZoom_ + 0.1 >= kFontZoomMax : fontZoom_ - 0.1 <= kFontZoomMin;
}

// ---- formula lookups ----

CExpression* CPublicData::FindExpValue(std::string_view name, int kind) const {
    if (!formulaTable) return nullptr;
    CValue* value = nullptr;
    // The name is looked up in upper case. A lookup that succeeds without a value counts as not
    // found.
    if (!formulaTable->LookupFormula(base::ToUpperText(name), kind, &value) || !value)
        return nullptr;
    return value->GetCompiledExpression();
}

// Returns the local table of the compiled formula that FindExpValue finds, or null when there is
// none.
CMapVariabile* CPublicData::FindExpression(std::string_view name, int kind) const {
    CExpression* expression = FindExpValue(name, kind);
    return expression ? expression->GetLocalTable() : nullptr;
}
