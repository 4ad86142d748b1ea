// The process-wide column dictionary: every column id of the quote tables with its name, cell and
// header formats, colour rule and width in characters, sorted into ten groups by id range. Values
// the user changed live in the Setting folder's ColProperty.cfg; the dictionary reads them when an
// entry is added and writes every entry back at shut-down. Tables make a GridColumn per shown
// column that points into the shared definition.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Words of the shared defaults.
inline constexpr int32_t kDefaultCellMask = 0x75;
inline constexpr int32_t kDefaultCellFormat = 0x26;
inline constexpr int32_t kDefaultHeaderFormat = 21;

// Group flag bits.
inline constexpr uint32_t kGroupKeepsInFile = 0x10000;  // saved values applied, entries written
inline constexpr uint32_t kGroupNumbersOnly = 0x20000;  // a saved name is not applied
enum ColumnGroupKind : uint8_t { kGroupFixed = 1, kGroupInternal = 2, kGroupUserDefined = 3 };

// Column flag bits read by painting and sorting.
inline constexpr int32_t kColFlagChangeArrow = 0x200;
inline constexpr int32_t kColFlagPrice = 0x400;
inline constexpr int32_t kColFlagOwnColour = 0x1000;
inline constexpr int32_t kColFlagLeadingText = 0x10000;
inline constexpr int32_t kColFlagNumeric = 0x20000;
inline constexpr int32_t kColFlagNumeric2 = 0x40000;
inline constexpr int32_t kColFlagNoSort = 0x100000;
inline constexpr int32_t kColFlagAbsolute = 0x800000;
inline constexpr int32_t kColFlagHorzBar = 0x2000000;
inline constexpr int32_t kColFlagVertBar = 0x4000000;
inline constexpr int32_t kColFlagTextBesideBar = 0x8000000;

struct GridColumnDef {
    // The fixed entries: `text` is the id in decimal until a name is applied.
    GridColumnDef(int id, int32_t cellMask, int32_t cellFormat, int32_t columnFlags,
                  int32_t headerFormat, int32_t colourId, int8_t widthChars);
    // User-defined columns of the column dialog.
    GridColumnDef(std::string_view text, int32_t cellMask, int32_t cellFormat,
                  int32_t columnFlags, int32_t headerFormat, int8_t widthChars);

    std::string text;
    int32_t cellMask = kDefaultCellMask;
    int32_t cellFormat = kDefaultCellFormat;
    int32_t columnFlags = -1;
    int32_t headerFormat = -1;
    int32_t colourId = -1;
    int8_t widthChars = 8;
    int8_t savedWidthChars = 8;
};

// The entries of one group, column id -> owned definition (a null entry is allowed).
class CMapWordToPtrEx {
  public:
    uint32_t flags = 0;

    bool Has(uint16_t id) const { return entries_.count(id) != 0; }
    GridColumnDef* Lookup(uint16_t id) const;
    // Stores the definition under id; a different definition stored before is freed.
    void Set(uint16_t id, std::unique_ptr<GridColumnDef> def);
    bool Remove(uint16_t id);
    bool Empty() const { return entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    const std::map<uint16_t, std::unique_ptr<GridColumnDef>>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    // Takes the stored definition out of the map without freeing it.
    std::unique_ptr<GridColumnDef> Take(uint16_t id);

  private:
    std::map<uint16_t, std::unique_ptr<GridColumnDef>> entries_;
};

void SetGroupKind(CMapWordToPtrEx* group, uint8_t kind);
void ModifyGroupOptions(CMapWordToPtrEx* group, uint16_t setMask, uint16_t clearMask);
inline uint8_t GroupKind(const CMapWordToPtrEx& g) { return uint8_t((g.flags >> 8) & 0xFF); }

// The dictionary.
void BuildColumnDictionary();
bool ColumnDictionaryBuilt();
std::string GetColumnGroupName(uint16_t id);
// The groups' names in id order, with their kind.
std::vector<std::pair<std::string, uint8_t>> ColumnGroupNames();
CMapWordToPtrEx* FindColumnGroup(std::string_view name);
CMapWordToPtrEx* FindColumnGroupOf(uint16_t id);
void SetColumnGroup(std::string_view name, std::unique_ptr<CMapWordToPtrEx> group);
GridColumnDef* GetColumnDef(uint16_t id);
bool HasColumnDef(uint16_t id);
std::string GetColumnName(uint16_t id);
inline std::string GetColumnNameOf(uint16_t id) { return GetColumnName(id); }
int32_t* GetColumnFlagsPtr(uint16_t id);
int32_t* GetHeaderFormatPtr(uint16_t id);
int32_t* GetColumnCellMaskPtr(uint16_t id);
int32_t* GetColumnCellFormatPtr(uint16_t id);
// Applies the saved values (or the string-table name) to def and stores it under id.
void AddColumnDef(CMapWordToPtrEx* group, uint16_t id, std::unique_ptr<GridColumnDef> def,
                  std::string* value, std::string_view section);
void ToggleColumnDef(CMapWordToPtrEx* group, uint16_t id, std::unique_ptr<GridColumnDef> def);
bool ReadColumnProperty(std::string_view section, uint16_t id, std::string* value);
// A null def: the dictionary's own; a null section: the id's group; an empty file: the default.
void WriteColumnProperty(uint16_t id, GridColumnDef* def, const char* section,
                         std::string_view file = {});
void SaveColumnGroup(std::string_view name);
void SaveColumnDictionary();
int DeleteColumnDef(uint16_t id);
int32_t GetColumnColourRule(uint16_t id);
int32_t GetColumnKeyFlags(uint16_t id);
uint32_t* GetColumnBackColour(uint16_t id);
uint32_t* GetColourOfItem(int16_t itemId);

// The path of ColProperty.cfg (Setting folder).
std::string ColumnPropertyFilePath();
// The saved value of one entry read into def: the seven pieces "name;mask;format;flags;
// header format;colour;width". False, and def unchanged, for a value that is not such an entry.
bool ParseColumnProperty(std::string_view value, bool applyName, GridColumnDef* def);
// The saved form of def (a ';' in the name becomes the full-width '；').
std::string FormatColumnProperty(const GridColumnDef& def);

// The column object of one table: points into the definition of its id.
class GridColumn {
  public:
    explicit GridColumn(uint16_t id);
    GridColumn(const GridColumn&) = delete;
    GridColumn& operator=(const GridColumn&) = delete;
    ~GridColumn() = default;

    int row = 0;
    int col = 0;
    int32_t* mask = nullptr;  // header attribute mask: the definition's columnFlags or owned
    uint32_t state = 0;
    int32_t* format = nullptr;  // header format: the definition's or owned
    std::string name;
    uint32_t* bkColour = nullptr;
    uint32_t* textColour = nullptr;
    void* itemData = nullptr;
    uint8_t owned = 0;  // 1 mask owned, 2 format owned
    uint16_t id = 0;
    GridColumnDef* def = nullptr;
    int32_t pendingChars = 0;
    // Characters the column's widest text of the shown rows needs, before spare room is shared
    // out; 0 = not yet known. A refresh that writes only some rows keeps the column this wide.
    int32_t neededChars = 0;

    GridColumnDef* GetDef();
    std::string GetDefText();
    int32_t GetColumnFlags() const { return mask ? *mask : kDefaultCellMask; }
    int32_t GetHeaderFormat() const { return format ? *format : kDefaultCellFormat; }
    int32_t* GetCellMaskPtr();
    int32_t* GetCellFormatPtr();
    void SetFormat(int32_t value, bool dataRows);
    int GetWidthChars();
    void SetWidthChars(int n);

  private:
    int32_t ownedMask_ = -1;
    int32_t ownedFormat_ = -1;
};
