// The column dictionary: groups by id range, the built-in entries, the saved values of
// ColProperty.cfg and the lookups every table makes.
#include "grid/column_dictionary.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/profile.h"
#include "chart/public_data.h"
#include "column_tables.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "ui/resources.h"

namespace {

// Holds the column definitions by id and keeps their settings in a configuration file. An id leads
// through fixed ranges to a group name, the name to a group in one shared map, and the group to
// the definition. Building creates the groups and lays saved values over the built-in ones. Saving
// writes the changed values and drops the groups, so the dictionary has to be built again before
// lookups find them. GridColumn objects point into the shared definitions, so a change made
// through one is seen by others with the same id.
struct GroupRange {
    uint16_t first, last;
    const char* name;
    uint8_t kind;
};
// Inclusive ranges; ids between them belong to no group.
constexpr GroupRange kGroupRanges[] = {
    {10000, 10099, "股票行情字段", kGroupFixed},   {10101, 10150, "股票扩展行情", kGroupFixed},
    {10152, 10201, "期货行情", kGroupFixed},       {11000, 11150, "明细表", kGroupFixed},
    {11151, 11170, "股本数据", kGroupFixed},       {11172, 11221, "财务数据", kGroupFixed},
    {11223, 11322, "联动分析", kGroupFixed},       {11324, 11523, "自定义", kGroupUserDefined},
    {11525, 11724, "内部使用", kGroupInternal},    {11726, 11755, "资讯/EMAIL字段", kGroupFixed},
};
// This and the internal group's name must match the spelling in kGroupRanges: lookups go from id
// to range name to map key, so a differing name would leave the group unreachable by id.
constexpr const char* kUserDefinedGroup = "自定义";
constexpr const char* kInternalGroup = "内部使用";

// The saved values of ColProperty.cfg while the dictionary is built or saved: the file is read
// once per section instead of once per column (hundreds of columns, each a read of the whole
// file), and a save writes only the values that changed.
class PropertySnapshot {
  public:
    // The innermost live snapshot, or null when there is none; ReadColumnProperty then reads the
    // file directly.
    static PropertySnapshot*& Current() {
        static PropertySnapshot* current = nullptr;
        return current;
    }
    // Snapshots nest like a stack: each remembers the one before it and restores it on
    // destruction, so they must end in the reverse order of their creation. Scoped locals do this.
    PropertySnapshot() : previous_(Current()) { Current() = this; }
    ~PropertySnapshot() { Current() = previous_; }
    PropertySnapshot(const PropertySnapshot&) = delete;
    PropertySnapshot& operator=(const PropertySnapshot&) = delete;

    // The section's values as the file holds them now (the first of a key that occurs twice).
    const std::map<std::string, std::string>& Section(std::string_view section) {
        // The entry is made before the file is read, so a section that is missing or empty is
        // remembered too and not read again.
        auto [it, added] = sections_.try_emplace(std::string(section));
        if (added)
            for (auto& [key, value] : base::ProfileFile(ColumnPropertyFilePath()).Entries(section))
                it->second.emplace(std::move(key), std::move(value));
        return it->second;
    }
    void Forget(std::string_view section) { sections_.erase(std::string(section)); }

  private:
    PropertySnapshot* previous_;
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

using Dictionary = std::map<std::string, std::unique_ptr<CMapWordToPtrEx>>;
Dictionary& Dict() {
    static Dictionary dict;
    return dict;
}

// The shared words handed out for ids without a definition; reset on every hand-out so that a
// write through one never changes the next caller's default.
int32_t& ScratchMask() {
    static int32_t word = kDefaultCellMask;
    return word;
}
int32_t& ScratchFormat() {
    static int32_t word = kDefaultCellFormat;
    return word;
}

// Finds without creating, unlike GetColumnDef, which adds a missing definition to the internal
// group.
GridColumnDef* LookupDef(uint16_t id) {
    CMapWordToPtrEx* group = FindColumnGroupOf(id);
    return group ? group->Lookup(id) : nullptr;
}

// Integer piece of a saved value: an optional sign and decimal digits, nothing else.
bool ParseIntPiece(const std::string& s, int32_t* out) {
    if (s.empty()) return false;
    std::size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    // At most ten digits go on to strtoll, so the conversion itself cannot overflow; the range
    // check below then refuses values such as 2147483648.
    if (i == s.size() || s.size() - i > 10) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *out = int32_t(v);
    return true;
}

// Builds the definition of a fixed column with the built-in exceptions. The constructor turns -1
// for mask and cell format into the defaults at once, while -1 in the flags and header format
// stays as "not set" until a GridColumn is made for the id.
std::unique_ptr<GridColumnDef> MakeFixedDef(int id) {
    auto def = std::make_unique<GridColumnDef>(id, -1, -1, -1, -1, -1, 8);
    switch (id) {
        case 10047: case 10058: def->cellFormat = 0x27; break;
        case 10075: case 10077: def->colourId = 2; break;
        case 11082: case 11083: case 11084: case 11085: case 11086: case 11087:
            def->widthChars = 9;
            break;
        case 11066: case 11067:
            def->cellFormat = 0x26, def->headerFormat = 2, def->widthChars = 9;
            break;
        case 11069: def->cellFormat = 0x26, def->headerFormat = 2, def->widthChars = 11; break;
        case 11068: def->cellFormat = 0x27, def->headerFormat = 0, def->widthChars = 25; break;
        case 11070: def->cellFormat = 0x27, def->headerFormat = 2, def->widthChars = 25; break;
        case 11081: def->cellMask = 0x26; break;
        case 11080: def->cellFormat = 0x24; break;
        default: break;
    }
    // Repeated because the switch may have changed the width after the constructor set both to 8.
    def->savedWidthChars = def->widthChars;
    return def;
}

CMapWordToPtrEx* NewGroup(const char* name, uint8_t kind) {
    auto group = std::make_unique<CMapWordToPtrEx>();
    group->flags = kGroupKeepsInFile;
    SetGroupKind(group.get(), kind);
    // Taken before the move. The pointer stays good while the map owns the group, until it is
    // replaced or saved.
    CMapWordToPtrEx* raw = group.get();
    SetColumnGroup(name, std::move(group));
    return raw;
}

}  // namespace

// The text starts as the id in decimal, for example "10049". AddColumnDef reads that number as a
// string resource id and puts the resource's text in its place when there is one.
GridColumnDef::GridColumnDef(int id, int32_t mask, int32_t fmt, int32_t flags, int32_t header,
                             int32_t colour, int8_t width)
    : text(std::to_string(id)),
      cellMask(mask == -1 ? kDefaultCellMask : mask),
      cellFormat(fmt == -1 ? kDefaultCellFormat : fmt),
      columnFlags(flags),
      headerFormat(header),
      colourId(colour),
      widthChars(width),
      savedWidthChars(width) {}

GridColumnDef::GridColumnDef(std::string_view t, int32_t mask, int32_t fmt, int32_t flags,
                             int32_t header, int8_t width)
    : text(t),
      cellMask(mask == -1 ? kDefaultCellMask : mask),
      cellFormat(fmt == -1 ? kDefaultCellFormat : fmt),
      columnFlags(flags),
      headerFormat(header),
      colourId(-1),
      widthChars(width),
      savedWidthChars(width) {}

GridColumnDef* CMapWordToPtrEx::Lookup(uint16_t id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second.get();
}

// Replaces and destroys an existing definition of the id, so pointers into the old one, such as
// those a GridColumn holds, must no longer be used.
void CMapWordToPtrEx::Set(uint16_t id, std::unique_ptr<GridColumnDef> def) {
    entries_[id] = std::move(def);
}

bool CMapWordToPtrEx::Remove(uint16_t id) { return entries_.erase(id) != 0; }

// Hands the definition over to the caller and removes its entry; null when the id is absent.
std::unique_ptr<GridColumnDef> CMapWordToPtrEx::Take(uint16_t id) {
    auto it = entries_.find(id);
    if (it == entries_.end()) return nullptr;
    auto def = std::move(it->second);
    entries_.erase(it);
    return def;
}

// The kind lies in bits 8 to 15 of the flags; the other bits are kept.
void SetGroupKind(CMapWordToPtrEx* group, uint8_t kind) {
    if (group) group->flags = (group->flags & ~0xFF00u) | (uint32_t(kind) << 8);
}

// The options lie in the upper 16 bits, so both masks are given shifted down by 16. Clearing comes
// last: a bit in both masks ends up cleared.
void ModifyGroupOptions(CMapWordToPtrEx* group, uint16_t setMask, uint16_t clearMask) {
    if (!group) return;
    group->flags |= uint32_t(setMask) << 16;
    group->flags &= ~(uint32_t(clearMask) << 16);
}

std::string ColumnPropertyFilePath() { return GetAppSubDirectory(kSubDirSetting) + "ColProperty.cfg"; }

bool ColumnDictionaryBuilt() { return !Dict().empty(); }

// Comes from the range table and not from the map, so it gives the same names in the same order
// before the dictionary is built and after it is saved.
std::vector<std::pair<std::string, uint8_t>> ColumnGroupNames() {
    std::vector<std::pair<std::string, uint8_t>> names;
    for (const GroupRange& r : kGroupRanges) names.emplace_back(r.name, r.kind);
    return names;
}

// Does nothing while any group exists. The fixed groups come from the column tables, the
// user-defined group gets a definition for each of its 200 ids, and the internal group starts
// empty, to be filled by GetColumnDef on demand.
void BuildColumnDictionary() {
    if (!Dict().empty()) return;
    // Not used by name below: while it lives, ReadColumnProperty, called through AddColumnDef,
    // takes the saved values from it.
    PropertySnapshot saved;
    std::string value;
    for (int g = 0; g < kColumnGroupTableCount; ++g) {
        const ColumnGroupTable& table = kColumnGroupTables[g];
        CMapWordToPtrEx* group = NewGroup(table.group, kGroupFixed);
        for (std::size_t i = 0; i < table.count; ++i) {
            const int id = table.rows[i].id;
            // These two skip AddColumnDef, so neither saved values nor a resource name are applied
            // and their text stays the number.
            if (id == 11080 || id == 11081)
                ToggleColumnDef(group, uint16_t(id), MakeFixedDef(id));
            else
                AddColumnDef(group, uint16_t(id), MakeFixedDef(id), &value, table.group);
        }
    }
    CMapWordToPtrEx* user = NewGroup(kUserDefinedGroup, kGroupUserDefined);
    for (int id = 11324; id <= 11523; ++id)
        AddColumnDef(user, uint16_t(id),
                     std::make_unique<GridColumnDef>(id, -1, -1, 0x175, 0x26, -1, 8), &value,
                     kUserDefinedGroup);
    CMapWordToPtrEx* internal = NewGroup(kInternalGroup, kGroupInternal);
    // With this option ParseColumnProperty takes only the numbers of a saved value and leaves the
    // name alone. The shift matches what ModifyGroupOptions expects.
    ModifyGroupOptions(internal, uint16_t(kGroupNumbersOnly >> 16), 0);
}

// Ids in the gaps between ranges, such as 10100 or 10151, give an empty name, which
// FindColumnGroupOf turns into null.
std::string GetColumnGroupName(uint16_t id) {
    for (const GroupRange& r : kGroupRanges)
        if (id >= r.first && id <= r.last) return r.name;
    return std::string();
}

CMapWordToPtrEx* FindColumnGroup(std::string_view name) {
    auto it = Dict().find(std::string(name));
    return it == Dict().end() ? nullptr : it->second.get();
}

CMapWordToPtrEx* FindColumnGroupOf(uint16_t id) {
    const std::string name = GetColumnGroupName(id);
    return name.empty() ? nullptr : FindColumnGroup(name);
}

// Takes ownership. A group already held under the name is destroyed with its definitions.
void SetColumnGroup(std::string_view name, std::unique_ptr<CMapWordToPtrEx> group) {
    if (!group || name.empty()) return;
    Dict()[std::string(name)] = std::move(group);
}

// A missing id gives null, except in the internal group, where a definition 12 characters wide is
// created and kept. A plain lookup can therefore add an entry there; HasColumnDef tests without
// doing so.
GridColumnDef* GetColumnDef(uint16_t id) {
    CMapWordToPtrEx* group = FindColumnGroupOf(id);
    if (!group) return nullptr;
    if (group->Has(id)) return group->Lookup(id);
    if (GroupKind(*group) != kGroupInternal) return nullptr;
    std::string value;
    AddColumnDef(group, id, std::make_unique<GridColumnDef>(id, -1, -1, -1, -1, -1, 12), &value,
                 kInternalGroup);
    return group->Lookup(id);
}

bool HasColumnDef(uint16_t id) {
    CMapWordToPtrEx* group = FindColumnGroupOf(id);
    return group && group->Has(id);
}

std::string GetColumnName(uint16_t id) {
    GridColumnDef* def = GetColumnDef(id);
    return def ? def->text : std::string("无");
}

int32_t* GetColumnFlagsPtr(uint16_t id) {
    GridColumnDef* def = GetColumnDef(id);
    return def ? &def->columnFlags : nullptr;
}

int32_t* GetHeaderFormatPtr(uint16_t id) {
    GridColumnDef* def = GetColumnDef(id);
    return def ? &def->headerFormat : nullptr;
}

int32_t* GetColumnCellMaskPtr(uint16_t id) {
    if (GridColumnDef* def = GetColumnDef(id)) return &def->cellMask;
    ScratchMask() = kDefaultCellMask;
    return &ScratchMask();
}

int32_t* GetColumnCellFormatPtr(uint16_t id) {
    if (GridColumnDef* def = GetColumnDef(id)) return &def->cellFormat;
    ScratchFormat() = kDefaultCellFormat;
    return &ScratchFormat();
}

// Reads "name;mask;format;flags;header;colour;width". The definition is written only after all six
// numbers and the width have passed, so a refused value leaves it as it was built.
bool ParseColumnProperty(std::string_view value, bool applyName, GridColumnDef* def) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // After the last piece start becomes size + 1, which ends the loop, also for an empty value.
    while (start <= value.size()) {
        std::size_t end = value.find(';', start);
        if (end == std::string_view::npos) end = value.size();
        // Empty pieces are dropped, so a value with an empty field falls short of the seven pieces
        // and is refused. Pieces after the seventh are ignored.
        if (end > start) pieces.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    if (pieces.size() < 7) return false;
    int32_t n[6];
    for (int i = 0; i < 6; ++i)
        if (!ParseIntPiece(pieces[i + 1], &n[i])) return false;
    // A width that no column can show is a damaged entry, not a setting.
    const int8_t width = int8_t(n[5]);
    if (width < 1) return false;
    if (applyName) def->text = pieces[0];
    def->cellMask = n[0];
    def->cellFormat = n[1];
    def->columnFlags = n[2];
    def->headerFormat = n[3];
    def->colourId = n[4];
    def->widthChars = width;
    def->savedWidthChars = width;
    return true;
}

// The counterpart of ParseColumnProperty; the order of the fields must stay the same in both.
// Unset words are written as -1 and read back as -1, so they stay unset.
std::string FormatColumnProperty(const GridColumnDef& def) {
    // A ';' would split the name on reading: it is kept as the full-width form.
    std::string name;
    for (char c : def.text) {
        if (c == ';')
            name += "；";
        else
            name += c;
    }
    // Large enough: six numbers of at most 11 characters with six separators make 72, and the
    // closing zero 73.
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, ";%i;%i;%i;%i;%i;%i", int(def.cellMask),
                  int(def.cellFormat), int(def.columnFlags), int(def.headerFormat),
                  int(def.colourId), int(def.widthChars));
    return name + numbers;
}

// Puts a definition into the group, preferring the saved value over the built-in one. The name
// comes from the file if an entry was applied, otherwise from the string resource whose number the
// text holds, otherwise the text stays.
void AddColumnDef(CMapWordToPtrEx* group, uint16_t id, std::unique_ptr<GridColumnDef> def,
                  std::string* value, std::string_view section) {
    if (!group) return;
    if (def) {
        bool applied = false;
        std::string scratch;
        std::string* text = value ? value : &scratch;
        if ((group->flags & kGroupKeepsInFile) && ReadColumnProperty(section, id, text))
            applied = ParseColumnProperty(*text, !(group->flags & kGroupNumbersOnly), def.get());
        if (!applied) {
            char* end = nullptr;
            const long stringId = std::strtol(def->text.c_str(), &end, 10);
            std::string name;
            // Only a text that is a whole positive number counts as a resource id, so a real name
            // is not replaced.
            if (end && *end == '\0' && stringId > 0 && ui::LoadString(ui::UINT(stringId), &name))
                def->text = name;
        }
    }
    // Stored even when def is null, which is why SaveColumnGroup skips null entries.
    group->Set(id, std::move(def));
}

// Adds the definition when the id is absent and removes the existing one when it is present; in
// the second case the def passed in is discarded.
void ToggleColumnDef(CMapWordToPtrEx* group, uint16_t id, std::unique_ptr<GridColumnDef> def) {
    if (!group) return;
    if (!group->Has(id))
        group->Set(id, std::move(def));
    else
        group->Remove(id);
}

// Succeeds only for a value that is not empty. When the key is not found, *value keeps its earlier
// content, so callers must go by the result.
bool ReadColumnProperty(std::string_view section, uint16_t id, std::string* value) {
    std::string text;
    if (PropertySnapshot* snapshot = PropertySnapshot::Current()) {
        const auto& values = snapshot->Section(section);
        auto it = values.find(std::to_string(id));
        if (it != values.end()) text = it->second;
        if (text.empty()) return false;
    } else if (!ReadConfigString(section, std::to_string(id), &text, ColumnPropertyFilePath())) {
        return false;
    }
    if (value) *value = text;
    return !text.empty();
}

void WriteColumnProperty(uint16_t id, GridColumnDef* def, const char* section,
                         std::string_view file) {
    // A null def means the dictionary's own one. It is looked up without creating, so an undefined
    // id writes nothing.
    if (!def) def = LookupDef(id);
    if (!def) return;
    const std::string group = section ? std::string(section) : GetColumnGroupName(id);
    def->savedWidthChars = def->widthChars;
    const std::string path = file.empty() ? ColumnPropertyFilePath() : std::string(file);
    const std::string value = FormatColumnProperty(*def);
    WriteConfigString(group.c_str(), std::to_string(id).c_str(), value.c_str(), path);
}

// Saves the group and then removes it from the dictionary, also when the group is not kept in the
// file. Definition pointers taken from it end here, so columns that use them must be gone first.
void SaveColumnGroup(std::string_view name) {
    auto it = Dict().find(std::string(name));
    if (it == Dict().end()) return;
    CMapWordToPtrEx* group = it->second.get();
    if (group->flags & kGroupKeepsInFile) {
        const std::string section(name);
        // The changed values in one write of the file; a value it already holds is left.
        PropertySnapshot own;
        // A fresh snapshot reads the section anew, so the comparison is with the file as it is now
        // and not with what an outer snapshot may have read earlier.
        const auto& values = own.Section(section);
        std::vector<std::pair<std::string, std::string>> changed;
        for (const auto& [id, def] : group->Entries()) {
            if (!def) continue;
            def->savedWidthChars = def->widthChars;
            std::string key = std::to_string(id);
            std::string value = FormatColumnProperty(*def);
            auto saved = values.find(key);
            if (saved == values.end() || saved->second != value)
                changed.emplace_back(std::move(key), std::move(value));
        }
        base::ProfileFile(ColumnPropertyFilePath()).WriteStrings(section, changed);
    }
    // Comes last because group and its entries belong to this map entry.
    Dict().erase(it);
}

void SaveColumnDictionary() {
    std::vector<std::string> names;
    // The names are copied first because SaveColumnGroup erases from the map, which would break a
    // loop running over it.
    for (const auto& [name, group] : Dict()) names.push_back(name);
    for (const std::string& name : names) SaveColumnGroup(name);
    Dict().clear();
}

// Returns 1 only when a definition was removed. Groups not kept in the file are refused, and
// pointers into the removed definition end with it.
int DeleteColumnDef(uint16_t id) {
    CMapWordToPtrEx* group = FindColumnGroupOf(id);
    if (!group || group->Empty()) return 0;
    if (!(group->flags & kGroupKeepsInFile)) return 0;
    if (group->Lookup(id)) {
        const std::string section = GetColumnGroupName(id);
        WriteConfigString(section.c_str(), std::to_string(id).c_str(), nullptr,
                          ColumnPropertyFilePath());
    }
    return group->Remove(id) ? 1 : 0;
}

// The colour part of a column's flags, used by GridColumn when they are unset. The listed ids all
// carry 0x400, some with a further bit: 0x600 for 10050 and 0xC00 for 10057.
int32_t GetColumnColourRule(uint16_t id) {
    switch (id) {
        case 10048: case 10049: case 10053: case 10054: case 10055: case 10056: case 11001:
        case 11003: case 11004: case 11021: case 11022: case 11023: case 11024: case 11025:
        case 11026: case 11027: case 11028: case 11042: case 11043: case 11061: case 11066:
            return 0x400;
        case 10050: return 0x600;
        case 10057: case 11002: case 11007: return 0xC00;
        default: return 0x100;
    }
}

int32_t GetColumnKeyFlags(uint16_t id) {
    switch (id) {
        case 10047: case 11000: case 11020: case 11040: case 11060: return kColFlagLeadingText;
        case 11068: return kColFlagHorzBar;
        default: return kColFlagNumeric;
    }
}

// Gives a pointer to the item's own colour and not a copy, so holders see later changes of it. An
// unknown item falls back to item 127 and then to a fixed colour; the result is never null.
uint32_t* GetColourOfItem(int16_t itemId) {
    CPublicData* data = GetPublicData();
    if (ColorProperty* item = data->GetColorItem(itemId)) return &item->colour;
    if (ColorProperty* item = data->GetColorItem(127)) return &item->colour;
    static uint32_t fallback = 0xE5E5E5;
    return &fallback;
}

uint32_t* GetColumnBackColour(uint16_t /*id*/) { return GetColourOfItem(kColorBackground); }

// ---------------------------------------------------------------------------------------------
// GridColumn

GridColumn::GridColumn(uint16_t columnId) : id(columnId) {
    // May create the definition when the id is in the internal group.
    def = GetColumnDef(columnId);
    if (def) {
        mask = &def->columnFlags;
    } else {
        mask = &ownedMask_;
        // Bit 1 marks flags held in the column itself, bit 2 a header format held there, both for
        // an id without a definition.
        owned |= 1;
    }
    // Written through the pointer, so for a defined id the result lands in the shared definition:
    // later columns of the id find it set, and it is saved with the group.
    if (*mask == -1) *mask = GetColumnColourRule(columnId) | 0x75 | GetColumnKeyFlags(columnId);
    if (def) {
        format = &def->headerFormat;
    } else {
        format = &ownedFormat_;
        owned |= 2;
    }
    if (*format == -1) *format = kDefaultHeaderFormat;
    name = GetColumnName(columnId);
    bkColour = GetColourOfItem(kColorBackground);
    CPublicData* data = GetPublicData();
    // A colour id of 0 or more names the column's own colour item, as 2 does for 10075. With -1,
    // or when there is no such item, item 127 is used.
    ColorProperty* own = def && def->colourId >= 0 ? data->GetColorItem(int16_t(def->colourId))
                                                    : nullptr;
    textColour = own ? &own->colour : GetColourOfItem(127);
    // Points at this very object, as mask and format may too, so a memberwise copy would still
    // refer to the first one.
    itemData = this;
}

// Looks again when the constructor found nothing, for example because the dictionary was not built
// yet. The mask and format pointers are not moved to a definition found this late.
GridColumnDef* GridColumn::GetDef() {
    if (!def) def = GetColumnDef(id);
    return def;
}

std::string GridColumn::GetDefText() {
    GridColumnDef* d = GetDef();
    return d ? d->text : GetColumnName(id);
}

int32_t* GridColumn::GetCellMaskPtr() {
    GridColumnDef* d = GetDef();
    return d ? &d->cellMask : GetColumnCellMaskPtr(id);
}

int32_t* GridColumn::GetCellFormatPtr() {
    GridColumnDef* d = GetDef();
    return d ? &d->cellFormat : GetColumnCellFormatPtr(id);
}

// Data rows take their format from the shared definition, so this changes every column of the same
// id; header rows go through the format pointer set by the constructor.
void GridColumn::SetFormat(int32_t value, bool dataRows) {
    if (dataRows)
        *GetColumnCellFormatPtr(id) = value;
    else if (format)
        *format = value;
}

int GridColumn::GetWidthChars() {
    GridColumnDef* d = GetDef();
    return d ? d->widthChars : 7;
}

// Callers keep n within 1 to 127: it is stored in 8 bits, and a saved width below 1 makes
// ParseColumnProperty refuse the whole entry. The saved width follows only when the column is
// written.
void GridColumn::SetWidthChars(int n) {
    if (GridColumnDef* d = GetDef()) d->widthChars = int8_t(n);
}
