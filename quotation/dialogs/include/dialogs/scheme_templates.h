// The scheme template store: named colour, font and column-group schemes kept as INI sections of
// the Setting folder ("ColorTempl.cfg", "FontTempl.cfg", "TableColGroup.cfg"), one key per entry
// with ';'-separated fields, and their application to the process's display settings. The store
// keeps no state between calls; the current scheme of a kind is named in the application
// profile's section "system" under the kind's file name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/gdi.h"

class CPublicData;
struct TavSettingProperty;
namespace ui {
class ListBox;
}

// Template kinds (bits; ApplyTemplate takes a set of them).
enum TemplateKind : int {
    kTemplateColours = 1,
    kTemplateFonts = 2,
    kTemplateColumnGroups = 4,
    kTemplateSettings = 8,  // named settings travel in the colour file
    kTemplateExternal = 0x80,
};

// First field of a colour-file or font-file entry.
enum TemplateEntryKind : int {
    kEntryColour = 1,
    kEntryFont = 2,
    kEntrySetting = 8,
};

// One string list per key of a section, in file order.
using TemplateEntries = std::vector<std::vector<std::string>>;

// A value read from a template file counts up to this many bytes.
inline constexpr size_t kTemplateValueLimit = 1022;
// The application profile section that names each kind's current scheme.
inline constexpr const char* kCurrentSchemeSection = "system";

// "ColorTempl.cfg", "FontTempl.cfg", "外部程序" or "TableColGroup.cfg", tested by the bits 1, 2
// and 0x80 in this order; any other value names the column-group file.
std::string GetTemplateFileName(int kind);
// The kind's file in the Setting folder, created empty when missing.
std::string GetTemplateFilePath(int kind);
// Appends the section names in file order; the list's size afterwards.
int ReadTemplateNames(std::vector<std::string>* names, int kind);
// Appends one entry per key of the section; the list's size afterwards (0 for an empty file).
int ReadTemplateSection(std::string_view section, TemplateEntries* entries, int kind);
// A value split at ';' with empty fields dropped, cut at kTemplateValueLimit bytes first.
std::vector<std::string> SplitTemplateValue(std::string_view value);

// The kind's current scheme name from the application profile, "" when none.
std::string CurrentSchemeName(int kind);
// Writes key = value into the kind's current scheme; 0 without writing when there is none.
int WriteTemplateValue(std::string_view key, std::string_view value, int kind);

// Stores the rows of the list as scheme `name` (kind 4: a plain list whose item data are column
// ids; otherwise a settings list whose records name colour, font and setting items).
void SaveScheme(std::string_view name, ui::ListBox* list, int kind);
// Kind 2: the name is the font scheme; any other kind: the first scheme name.
int LoadTemplateByName(std::string_view name, int kind, TemplateEntries* entries = nullptr);
// Applies the schemes to the display settings; -1 when no scheme name can be found, the entry
// count for a column-group read into `entries`, else 0. Nothing is redrawn.
int ApplyTemplate(std::string first, std::string font, int kinds, TemplateEntries* entries = nullptr);

// The entries of a colour section applied to `data` (colour items and named settings).
void ApplyColourEntries(CPublicData* data, const TemplateEntries& entries);
// A font entry as a logical font at `zoom`; false for an entry that is not a complete font entry.
bool ParseFontEntry(const std::vector<std::string>& entry, float zoom, ui::LOGFONT* font);
// The entries of a font section applied to `data`: each font made and put in its item's place.
void ApplyFontEntries(CPublicData* data, const TemplateEntries& entries);

// Writes the setting into the current colour scheme (kind-1 settings with their option bit; any
// other kind takes `value` as its new value text first); WriteTemplateValue's result.
int SaveSettingToScheme(TavSettingProperty* setting, int entryKind, std::string_view value);
