// The one display-settings object of the quotation client: colour items, font items, named
// settings, the chart option word, the font zoom, the cursors of the chart pages, the window
// style, the own block's name and the objects shared with the formula engine. Drawing code reads
// the items at every paint, so a scheme that changes an item in place shows at the next paint.
//
// Everything here belongs to the user-interface thread and is unlocked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chart/block_files.h"
#include "common/code_info.h"
#include "formula/data_source.h"
#include "formula/shared_records.h"
#include "formula/symbol_table.h"
#include "ui/ctl_listview.h"
#include "ui/image_list.h"
#include "ui/gdi.h"
#include "ui/types.h"

class CExpression;
class CSystemFun;
class StockUserInfo;
class CQXBourseInfo;

struct TavSettingProperty;

// A list of the items that users may edit, with the copies that keep the values the items had
// when they were registered (restoring the defaults copies them back by id).
struct ColorPropertyList {
    std::vector<ColorProperty*> items;  // not owned
    std::vector<std::unique_ptr<ColorProperty>> defaults;
};
struct FontPropertyList {
    std::vector<FontProperty*> items;  // not owned
    std::vector<std::unique_ptr<FontProperty>> defaults;
};
struct SettingList {
    std::vector<std::unique_ptr<TavSettingProperty>> items;
    std::vector<std::unique_ptr<TavSettingProperty>> defaults;
};
using SettingMap = std::unordered_map<int32_t, TavSettingProperty*>;

// Colour and font items are the records the formula engine shares with its host
// (formula/shared_records.h); a font item holds its font as a GdiFontObject.
class GdiFontObject : public base::Object {
  public:
    explicit GdiFontObject(std::unique_ptr<ui::Font> font) : font_(std::move(font)) {}
    ui::Font* font() const { return font_.get(); }

  private:
    std::unique_ptr<ui::Font> font_;
};

// Sets the five fields; with a list, registers the item there with a default copy.
void SetColorProperty(ColorProperty* item, int16_t id, ui::COLORREF colour, std::string_view name,
                      ColorPropertyList* list, int32_t penStyle, int32_t penWidth);
// Takes the font; with a list, registers the item with a copy holding a font of its own.
void SetFontProperty(FontProperty* item, int16_t id, std::unique_ptr<ui::Font> font,
                     std::string_view name, FontPropertyList* list);
// The item's font object and handle (null, 0 without a font).
ui::Font* FontOf(const FontProperty& item);
inline ui::HFONT FontHandleOf(const FontProperty& item) {
    ui::Font* font = FontOf(item);
    return font ? font->handle() : 0;
}

enum class SettingKind : uint8_t { kOptionBit = 1, kControl = 2 };

struct TavSettingProperty {
    std::string name;
    int16_t listIndex = 0;  // 4000 and up
    SettingKind kind = SettingKind::kControl;
    int32_t settingId = 0;  // kind 1: the option bit; kind 2: the control id (26165-26238)
    std::string value;

    TavSettingProperty() = default;
    TavSettingProperty(int16_t listIndex, std::string_view name, int32_t settingId,
                       SettingKind kind, std::string_view value)
        : name(name), listIndex(listIndex), kind(kind), settingId(settingId), value(value) {}

    // Makes the setting; with a list, appends it there (and enters it in the map unless the map
    // holds that id already) with a default copy. Returns the new item.
    static TavSettingProperty* Make(int16_t listIndex, std::string_view name, int32_t settingId,
                                    SettingList* list, SettingKind kind, std::string_view value,
                                    SettingMap* map);

    // Both non-empty and their first bytes equal (check boxes test with "1").
    bool FirstCharEquals(std::string_view text) const;
};

// Colour item ids of the items the library draws with by name.
enum ColorItemId : int16_t {
    kColorBackground = 4,
    kColorRise = 9,
    kColorFall = 10,
    kColorFlat = 11,
    kColorTipBackground = 139,
    kColorTipText = 140,
};
enum FontItemId : int16_t {
    kFontFigureText = 2014,
    kFontTipDynamic = 2018,
};

// The current window style (windowstyle.ini).
struct WindowStyleState {
    int32_t styleId = 128;
    std::string styleName;
    uint8_t showTab = 1;  // bit 0: the tab strip shows; bit 1 survives a toggle

    // -1 toggles bit 0 (keeping bit 1); the flag is written into the style's section.
    int SetShowWindowTab(int flag);
};

inline constexpr int kColorTableSize = 128;
inline constexpr int kFontTableSize = 34;
inline constexpr int kCursorCount = 17;
inline constexpr int kIndicatorLineCount = 23;
inline constexpr uint64_t kDefaultChartOptions = 0x615712FA;
inline constexpr float kFontZoomMin = 0.7f;
inline constexpr float kFontZoomMax = 1.3f;

class CPublicData {
  public:
    // Empty items, the data source, the font zoom from the registry store.
    CPublicData();
    // Frees what it owns and writes the font zoom back when its key exists.
    virtual ~CPublicData();
    CPublicData(const CPublicData&) = delete;
    CPublicData& operator=(const CPublicData&) = delete;

    // ---- defaults ----
    // Every colour, font and setting, cursors, decimals, option word, tip style. Returns 1.
    int InitDefaultColorsAndFonts();

    // ---- lookups ----
    TavSettingProperty* GetSetting(int32_t settingId) const;
    TavSettingProperty* FindSettingProperty(int16_t listIndex) const;
    ColorProperty* FindColorProperty(int16_t id) const;
    FontProperty* FindFontProperty(int16_t id) const;
    const std::vector<ColorProperty*>& GetColorPropertyList() const { return colorList_.items; }
    const std::vector<FontProperty*>& GetFontPropertyList() const { return fontList_.items; }
    const std::vector<std::unique_ptr<TavSettingProperty>>& GetSettingList() const {
        return settings_.items;
    }
    const ColorPropertyList& GetColorDefaults() const { return colorList_; }
    const FontPropertyList& GetFontDefaults() const { return fontList_; }
    const SettingList& GetSettingDefaults() const { return settings_; }
    // Copies the registration-time values back into the items of the same id.
    void RestoreDefaultColors();
    void RestoreDefaultFonts();
    void RestoreDefaultSettings();
    // The item of default indicator line n (0-22), or null.
    ColorProperty* GetIndicatorLineColor(int n) const;
    std::string GetSelfBlockName() const { return selfBlockName_; }
    // The colour item of `id` wherever it lives (table, named items or indicator lines), or
    // null; unlike FindColorProperty also the unlisted ones.
    ColorProperty* GetColorItem(int16_t id) const;
    FontProperty* GetFontItem(int16_t id) const;
    ui::COLORREF GetColor(int16_t id) const;
    ui::HFONT GetFont(int16_t id) const;

    static std::unique_ptr<ui::Font> MakeFont(std::string_view face, int size, int style);

    // ---- font zoom ----
    float GetFontZoom() const { return fontZoom_; }
    bool AdjustFontZoom(int steps);
    bool IsFontZoomAtLimit(bool larger) const;

    // ---- formula lookups (null until the shared context is built) ----
    CExpression* FindExpValue(std::string_view name, int kind) const;
    CMapVariabile* FindExpression(std::string_view name, int kind) const;

    // ---- block files (block_files.h) ----
    // find: 1 when `key` is a member, else 0. Otherwise the members known to the instrument
    // tables, appended to `stocks`, inserted into `list` and their names into `names`.
    int FillListFromBlockFile(std::vector<StockUserInfo*>* stocks, const char* name, bool find,
                              const CodeInfo& key, ui::ListCtrl* list,
                              std::vector<std::string>* names) const;
    int GetBlockNameList(int kind, std::vector<std::string>* out, ui::ListCtrl* list,
                         std::string_view lookFor) const;
    int GetBlocksOfStock(const StockUserInfo* stock, std::vector<std::string>* out,
                         std::string_view category) const;
    // kAddOne: the first of `stocks`, or the active page's instrument when it is empty.
    int EditBlock(std::string_view name, BlockEdit operation,
                  const std::vector<const StockUserInfo*>& stocks, std::string_view category,
                  bool system);
    int EditBlockDefEntry(const char* key, std::string_view section, std::string_view path,
                          BlockDefEdit operation, std::string_view newKey,
                          std::string_view secondPath);
    int IsUserBlock(std::string_view name) const;

    // ---- display names (display_names.h) ----
    int GetMarketOfCommand(int command) const;
    int GetCommandOfMarket(uint16_t bourse, uint16_t subMarket) const;
    // The system block names, read once.
    int GetBlockNameCount();
    std::string GetBlockNameAt(int position) const;
    // The ";"-separated numbers of the private profile file's value appended to `numbers`; 1
    // when a value was found.
    int ReadIniNumberList(std::string_view section, std::string_view key,
                          std::vector<int>* numbers) const;

    // ---- formula bridge (formula_bridge.h) ----
    // Builds the shared context once: the three tables, the notification callback, the data
    // source, the indicator colours, the image list, then `further` up to its first null.
    // Gives the number of entries.
    size_t BuildFormulaSharedContext(const std::vector<void*>& further);
    // The name of the indicator at that position of the indicator map's order, or "".
    std::string GetIndicatorNameAt(int position) const;
    // The indicator after (next) or before the named one, wrapping; an unknown name gives the
    // last (next) or the first one.
    std::string GetAdjacentIndicatorName(std::string_view name, bool next) const;

    // ---- window style (windowstyle.ini) ----
    int LoadCurrentStyle();
    int ReadStyleTemplates(std::string* colourTemplate, std::string* fontTemplate,
                           std::string* hotKeyTemplate) const;
    int WriteStyleTemplates(std::string_view colourTemplate, std::string_view fontTemplate,
                            std::string_view hotKeyTemplate);
    std::string GetStyleName() const { return windowStyle_.styleName; }
    int32_t TestStyleFlag(int32_t mask) const { return mask & windowStyle_.styleId; }
    WindowStyleState& GetWindowStyle() { return windowStyle_; }
    int GetCommandState(int /*command*/) const { return 0; }

    // ---- fields read by the drawing code ----
    ColorProperty colors[kColorTableSize];
    FontProperty fonts[kFontTableSize];
    // Named items beyond the tables.
    ColorProperty titleLineColor;      // 91
    ColorProperty titleMainTextColor;  // 93
    ColorProperty titleFillColor;      // 92
    FontProperty quoteCodeFont;        // 2019
    ColorProperty titleSubTextColor;   // 94
    FontProperty titleCodeFont;        // 2020
    FontProperty boldWorkFont;         // id 0
    FontProperty regularWorkFont;      // id 0
    ColorProperty tipTitleBkColor;     // 121
    ColorProperty tipTitleTextColor;   // 122
    ColorProperty tipTextBkColor;      // 123
    ColorProperty tipTextColor;        // 124
    FontProperty rightTableFont;       // 2023
    FontProperty floatBoardFont;       // 2026
    FontProperty spareFont;            // never filled

    ui::HCURSOR cursors[kCursorCount] = {};
    ui::Brush scratchBrush;
    ColorProperty* dynTipBkColor = nullptr;
    ColorProperty* dynTipTextColor = nullptr;
    FontProperty* dynTipFont = nullptr;
    uint8_t maxPriceDecimals = 0;
    uint64_t chartOptions = 0;
    ui::Font underlineFont;

    CQXDataSource& GetDataSource() { return dataSource_; }
    // Not made by the engine when this object is built; stays null (the engine finds its
    // built-in functions without it).
    CSystemFun* GetSystemFun() const { return systemFun_; }

  private:
    ColorProperty* SetColor(int16_t id, ui::COLORREF colour, const char* name, int style, int width,
                            bool listed, int slot);
    void LoadCursors();

    float fontZoom_ = 1.0f;

  public:
    // ---- shared with the formula engine (see formula_bridge.h) ----
    OwnedVariableTable formulaTable;
    OwnedVariableTable hostVariableTable;
    OwnedVariableTable functionTable;
    std::unique_ptr<ui::ImageList> imageList;
    std::vector<void*> sharedContext;
    std::vector<ColorProperty*> indicatorColors;  // the 23 default indicator lines, owned
    // The system block names, made on first use (display_names.h).
    std::unique_ptr<std::vector<std::string>> blockNameCache;

  private:
    CSystemFun* systemFun_ = nullptr;
    CQXDataSource dataSource_;
    std::vector<std::unique_ptr<ColorProperty>> ownedIndicatorColors_;
    std::string selfBlockName_;
    ColorPropertyList colorList_;
    FontPropertyList fontList_;
    SettingList settings_;
    SettingMap settingMap_;
    WindowStyleState windowStyle_;
};

// The process's object, made on first use.
CPublicData* GetPublicData();

// The process-wide default of the chart option word, which the settings dialogs restore.
uint64_t& DefaultChartOptions();

// The registry key of the font zoom under the current user.
extern const char* const kFontZoomKeyPath;
