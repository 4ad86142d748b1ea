/*
 * Saves colour, font and column-group schemes to template files and applies colours and fonts back
 * to the chart's public data. A scheme is a section in the file for its kind, and colour, setting
 * and font values are fields joined by semicolons, the first naming the sort of entry. SaveScheme
 * turns list rows into such values; ApplyTemplate settles on a scheme name, reads its section and
 * passes the fields to ApplyColourEntries or ApplyFontEntries. Writers and readers agree on fields
 * by position, so they must be changed together.
 */
#include "dialogs/scheme_templates.h"

#include <cstdlib>
#include <memory>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/profile.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/ui/owner_list_box.h"
#include "grid/column_dictionary.h"
#include "ui/controls.h"

namespace {

constexpr const char* kColourFile = "ColorTempl.cfg";
constexpr const char* kFontFile = "FontTempl.cfg";
constexpr const char* kColumnGroupFile = "TableColGroup.cfg";
constexpr const char* kExternalPrograms = "外部程序";

// Decimal text to int as the runtime's atoi reads it (leading blanks, sign, digits; else 0).
int ToInt(const std::string& text) { return int(std::strtol(text.c_str(), nullptr, 10)); }

// A missing object or a zoom of 0 counts as 1, because FontEntry divides by the result.
float ZoomOf(const CPublicData* data) {
    const float zoom = data ? data->GetFontZoom() : 1.0f;
    return zoom == 0.0f ? 1.0f : zoom;
}

base::AppProfile* Profile() { return GetApplicationProfile(); }

std::string ColourEntry(const ColorProperty& item) {
    return base::Format("%i;%i;%i;%i;%i", int(kEntryColour), int(item.id), int(item.penStyle),
                        int(item.penWidth), int(item.colour));
}

// An option bit is stored as type 1 with the masked word: settingId 8 with options 12 gives a last
// field of 8, which the reader tests for non-zero. Other kinds store their text.
std::string SettingEntry(const TavSettingProperty& setting, uint64_t options) {
    if (setting.kind == SettingKind::kOptionBit)
        return base::Format("%i;%i;%i;%i", int(kEntrySetting), int(setting.listIndex), 1,
                            int(uint32_t(options & uint64_t(uint32_t(setting.settingId)))));
    return base::Format("%i;%i;%i;%s", int(kEntrySetting), int(setting.listIndex), int(setting.kind),
                        setting.value.c_str());
}

// Sizes are stored as at zoom 1, so a scheme fits the zoom it is later loaded under: a height of
// -24 at zoom 1.5 is written as -16, and ParseFontEntry multiplies it back to -24.
std::string FontEntry(const FontProperty& item, int id, float zoom) {
    ui::LOGFONT lf;
    if (ui::Font* font = FontOf(item)) font->GetLogFont(&lf);
    if (!FontOf(item)) lf = ui::LOGFONT{};
    // The length is bounded because a face name may fill its array with no closing zero.
    const std::string face(lf.lfFaceName, ::strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    return base::Format("%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%i;%s", int(kEntryFont), id,
                        int(float(lf.lfHeight) / zoom), int(float(lf.lfWidth) / zoom),
                        lf.lfEscapement, lf.lfOrientation, lf.lfWeight, lf.lfItalic,
                        lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                        lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, face.c_str());
}

}  // namespace

// The flags are tested in this order, so colours combined with fonts give the colour file. The
// name also serves as the profile key in CurrentSchemeName, so changing it loses the remembered
// choice.
std::string GetTemplateFileName(int kind) {
    if (kind & kTemplateColours) return kColourFile;
    if (kind & kTemplateFonts) return kFontFile;
    if (kind & kTemplateExternal) return kExternalPrograms;
    return kColumnGroupFile;
}

std::string GetTemplateFilePath(int kind) {
    const std::string path = GetAppSubDirectory(kSubDirSetting) + GetTemplateFileName(kind);
    // The store goes on with the path when the file cannot be made: reads then find nothing.
    if (!base::File::Exists(path)) base::AtomicReplaceFile(path, std::string());
    return path;
}

// Cutting at a character boundary keeps the limit from leaving half a multi-byte character in the
// last field.
std::vector<std::string> SplitTemplateValue(std::string_view value) {
    return base::Tokenize(value.substr(0, base::CharBoundary(value, kTemplateValueLimit)), ";");
}

// Names are appended and the count covers the whole vector: two names on entry and three named
// sections give 5.
int ReadTemplateNames(std::vector<std::string>* names, int kind) {
    base::ProfileFile file(GetTemplateFilePath(kind));
    for (std::string& name : file.SectionNames())
        if (!name.empty()) names->push_back(std::move(name));
    return int(names->size());
}

// The keys are dropped, since colour, setting and font entries carry their ids as fields. The
// count includes entries the caller already had.
int ReadTemplateSection(std::string_view section, TemplateEntries* entries, int kind) {
    base::ProfileFile file(GetTemplateFilePath(kind));
    for (const auto& [key, value] : file.Entries(section)) entries->push_back(SplitTemplateValue(value));
    return int(entries->size());
}

std::string CurrentSchemeName(int kind) {
    base::AppProfile* profile = Profile();
    return profile ? profile->GetProfileString(kCurrentSchemeSection, GetTemplateFileName(kind), "") : std::string();
}

int WriteTemplateValue(std::string_view key, std::string_view value, int kind) {
    const std::string scheme = CurrentSchemeName(kind);
    if (scheme.empty()) return 0;
    return base::ProfileFile(GetTemplateFilePath(kind)).WriteString(scheme, key, value) ? 1 : 0;
}

// A list with rows makes a colour or font scheme the remembered one; a list without rows forgets
// the scheme if it was current, and logs a line.
void SaveScheme(std::string_view name, ui::ListBox* list, int kind) {
    if (name.empty()) return;
    CPublicData* data = GetPublicData();
    base::ProfileFile colours(GetTemplateFilePath(kTemplateColours));
    base::ProfileFile fonts(GetTemplateFilePath(kTemplateFonts));
    base::ProfileFile groups(GetTemplateFilePath(kTemplateColumnGroups));
    // Column keys are row numbers, so without this a shorter list would leave the tail of the
    // longer one behind.
    if (kind == kTemplateColumnGroups) groups.DeleteSection(name);

    const int rows = list && list->GetSafeHwnd() ? list->GetCount() : 0;
    auto* settingsList = dynamic_cast<CQXListBox*>(list);
    int remembered = kind;
    bool sectionCleared = false;
    // Each file's entries in one write, so a scheme is never half on disk.
    std::vector<std::pair<std::string, std::string>> colourEntries, fontEntries, groupEntries;
    for (int row = 0; row < rows; ++row) {
        if (kind == kTemplateColumnGroups) {
            const auto id = uint16_t(list->GetItemData(row) & 0xFFFF);
            // Unknown columns are passed over but still use up their row number: with row 1
            // unknown, the keys are 0 and 2.
            if (GetColumnDef(id)) groupEntries.emplace_back(base::Format("%i", row), base::Format("%i", int(id)));
            continue;
        }
        const ListData* record = settingsList ? settingsList->GetRecord(row) : nullptr;
        if (!record) continue;
        switch (record->m_cType) {
            case LIST_COLOUR: {
                if (!sectionCleared) colours.DeleteSection(name);
                sectionCleared = true;
                if (const ColorProperty* item = data->FindColorProperty(int16_t(record->m_nID)))
                    colourEntries.emplace_back(base::Format("%s-%i", item->name.c_str(), record->m_nID),
                                               ColourEntry(*item));
                remembered = kTemplateColours;
                break;
            }
            case LIST_FONT: {
                if (!sectionCleared) fonts.DeleteSection(name);
                sectionCleared = true;
                if (const FontProperty* item = data->FindFontProperty(int16_t(record->m_nID)))
                    fontEntries.emplace_back(base::Format("%s-%i", item->name.c_str(), record->m_nID),
                                             FontEntry(*item, record->m_nID, ZoomOf(data)));
                remembered = kTemplateFonts;
                break;
            }
            case LIST_OPTION:
                // Options go into the colour file's section, which is why ApplyColourEntries
                // handles both sorts of entry.
                if (const TavSettingProperty* setting = data->FindSettingProperty(int16_t(record->m_nID)))
                    colourEntries.emplace_back(base::Format("%s-%i", setting->name.c_str(), record->m_nID),
                                               SettingEntry(*setting, data->chartOptions));
                break;
            default:
                break;
        }
    }
    if (!colourEntries.empty()) colours.WriteStrings(name, colourEntries);
    if (!fontEntries.empty()) fonts.WriteStrings(name, fontEntries);
    if (!groupEntries.empty()) groups.WriteStrings(name, groupEntries);

    if (rows > 0) {
        if (kind == kTemplateColumnGroups) return;
        // The last colour or font row met has set this, so the rows can override the kind the
        // caller passed.
        if (remembered & kTemplateColours)
            data->WriteStyleTemplates(name, {}, {});
        else if (remembered & kTemplateFonts)
            data->WriteStyleTemplates({}, name, {});
        return;
    }
    if (base::AppProfile* profile = Profile()) {
        const std::string key = GetTemplateFileName(kind);
        if (profile->GetProfileString(kCurrentSchemeSection, key, "") == name)
            profile->WriteProfileString(kCurrentSchemeSection, key.c_str(), nullptr);
    }
    AppendRunLogLine(FormatErrorReport("Pellum", "DlgColorSetting", 944, "色彩出错喽"));
}

// Fonts have a name slot of their own in ApplyTemplate, while colours and column groups share the
// first. The slot left empty falls back to the remembered scheme.
int LoadTemplateByName(std::string_view name, int kind, TemplateEntries* entries) {
    if (kind == kTemplateFonts) return ApplyTemplate(std::string(), std::string(name), kind, entries);
    return ApplyTemplate(std::string(name), std::string(), kind, entries);
}

// An entry with too few fields, or an id that finds no property, is skipped and the rest still
// apply.
void ApplyColourEntries(CPublicData* data, const TemplateEntries& entries) {
    for (const std::vector<std::string>& e : entries) {
        if (e.empty()) continue;
        const int kind = ToInt(e[0]);
        if (kind == kEntryColour && e.size() >= 5) {
            if (ColorProperty* item = data->FindColorProperty(int16_t(ToInt(e[1])))) {
                item->penStyle = ToInt(e[2]);
                item->penWidth = ToInt(e[3]);
                // ColourEntry prints a signed int, so 0xFF000000 is stored as -16777216; narrowing
                // the parsed number to uint32_t gives the same bits back.
                item->colour = uint32_t(std::strtoll(e[4].c_str(), nullptr, 10));
            }
        } else if (kind == kEntrySetting && e.size() >= 4) {
            TavSettingProperty* setting = data->FindSettingProperty(int16_t(ToInt(e[1])));
            if (!setting) continue;
            if (ToInt(e[2]) == 1) {
                // Going through uint32_t confines the mask to the low 32 bits, so clearing the
                // option leaves the upper half of the word as it was.
                const uint64_t bit = uint32_t(setting->settingId);
                if (ToInt(e[3]) != 0)
                    data->chartOptions |= bit;
                else
                    data->chartOptions &= ~bit;
            } else {
                setting->value = e[3];
            }
        }
    }
}

bool ParseFontEntry(const std::vector<std::string>& e, float zoom, ui::LOGFONT* lf) {
    // The face is field 15, so a font entry needs sixteen fields. Field 1, the id, is left to the
    // caller.
    if (e.size() < 16 || ToInt(e[0]) != kEntryFont) return false;
    *lf = ui::LOGFONT{};
    lf->lfHeight = int32_t(float(ToInt(e[2])) * zoom);
    lf->lfWidth = int32_t(float(ToInt(e[3])) * zoom);
    lf->lfEscapement = ToInt(e[4]);
    lf->lfOrientation = ToInt(e[5]);
    lf->lfWeight = ToInt(e[6]);
    lf->lfItalic = uint8_t(ToInt(e[7]));
    lf->lfUnderline = uint8_t(ToInt(e[8]));
    lf->lfStrikeOut = uint8_t(ToInt(e[9]));
    lf->lfCharSet = uint8_t(ToInt(e[10]));
    lf->lfOutPrecision = uint8_t(ToInt(e[11]));
    lf->lfClipPrecision = uint8_t(ToInt(e[12]));
    lf->lfQuality = uint8_t(ToInt(e[13]));
    lf->lfPitchAndFamily = uint8_t(ToInt(e[14]));
    ui::SetFaceName(lf, e[15]);
    return true;
}

void ApplyFontEntries(CPublicData* data, const TemplateEntries& entries) {
    const float zoom = ZoomOf(data);
    for (const std::vector<std::string>& e : entries) {
        ui::LOGFONT lf;
        if (!ParseFontEntry(e, zoom, &lf)) continue;
        auto font = std::make_unique<ui::Font>();
        // The font is created before the property is touched, so a failure here keeps the old font
        // in place.
        if (!font->CreateFontIndirect(lf)) continue;
        if (FontProperty* item = data->FindFontProperty(int16_t(ToInt(e[1]))))
            item->font = std::make_unique<GdiFontObject>(std::move(font));
    }
}

// Returns -1 when no scheme name can be found, the entry count for column groups, and otherwise 0,
// even if the section was empty.
int ApplyTemplate(std::string first, std::string font, int kinds, TemplateEntries* entries) {
    CPublicData* data = GetPublicData();
    std::string styleColour, styleFont, styleHotKey;
    data->ReadStyleTemplates(&styleColour, &styleFont, &styleHotKey);
    if (first.empty()) first = (kinds & kTemplateColours) ? styleColour : CurrentSchemeName(kinds);
    if (font.empty()) font = styleFont;
    // Fonts alone need only the font scheme: a name given for them is the scheme to apply.
    const bool fontsAlone = kinds == kTemplateFonts && !font.empty();
    if (first.empty() && !fontsAlone) return -1;

    // Column groups are handed to the caller, not applied, and this return comes before the colour
    // and font steps.
    if ((kinds & kTemplateColumnGroups) && entries) {
        ReadTemplateSection(first, entries, kTemplateColumnGroups);
        return int(entries->size());
    }
    if (kinds & kTemplateColours) {
        TemplateEntries colours;
        ReadTemplateSection(first, &colours, kTemplateColours);
        ApplyColourEntries(data, colours);
    }
    if (kinds & kTemplateFonts) {
        TemplateEntries fonts;
        ReadTemplateSection(font, &fonts, kTemplateFonts);
        ApplyFontEntries(data, fonts);
    }
    return 0;
}

// For an option bit the value is ignored and the state is taken from chartOptions, so the caller
// must change the option word first.
int SaveSettingToScheme(TavSettingProperty* setting, int entryKind, std::string_view value) {
    if (!setting) return 0;
    CPublicData* data = GetPublicData();
    if (setting->kind != SettingKind::kOptionBit) setting->value = std::string(value);
    std::string entry = SettingEntry(*setting, data->chartOptions);
    // Swaps the first field alone: with an entryKind of 7, an entry ending in ;12;1;8 becomes
    // 7;12;1;8.
    if (entryKind != kEntrySetting) entry = base::Format("%i", entryKind) + entry.substr(entry.find(';'));
    return WriteTemplateValue(base::Format("%s-%i", setting->name.c_str(), int(setting->listIndex)), entry,
                              kTemplateColours);
}
