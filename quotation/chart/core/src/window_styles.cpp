// INI access with two files, profile texts by string resource, window styles, help texts,
// former names and the library's own log.
#include "chart/window_styles.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/profile.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/pinyin_table.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "ui/resources.h"

namespace {

// ReadOne passes this limit to TruncateText. The style and former-name readers below use
// ProfileFile directly, so their values are not cut to it.
constexpr size_t kMaxIniValue = 126;
constexpr const char* kStyleSection = "页面风格";
constexpr const char* kModuleName = "VeruRivoDav";
constexpr const char* kSourceName = "PublicData";

// An empty second path means there is no second file. ChooseFiles always fills in the first.
struct FilePair {
    std::string first;
    std::string second;
};

// Moves a lone path into first place: ("", "b.ini") gives {"b.ini", ""}, and two empty arguments
// give the private profile alone. Callers can then test the first path for existence without
// checking that it is set.
FilePair ChooseFiles(std::string_view first, std::string_view second) {
    if (first.empty() && second.empty()) return {GetPrivateProfilePath(), {}};
    if (first.empty()) return {std::string(second), {}};
    return {std::string(first), std::string(second)};
}

// A failed status query gives 0, just as an empty file does, so callers skip both in the same way.
uint64_t FileLength(const std::string& path) {
    base::FileStatus status;
    return base::File::GetStatus(path, &status) ? status.size : 0;
}

// The lines after "[section]" up to the next section header, for sections of bare lines.
void AppendSectionLines(const std::string& path, std::string_view section,
                        std::vector<std::string>* out) {
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return;
    const std::string header = "[" + std::string(section) + "]";
    bool inside = false;
    size_t pos = 0;
    while (pos <= bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(pos, end - pos);
        // Without this, a file with CRLF line ends would never match the header, and the lines
        // handed out would carry the carriage return.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        if (!inside) {
            // The whole line must equal the header, ignoring case; "[abc] " with a trailing blank
            // does not open section "abc". The header line itself is not put out.
            inside = base::EqualsNoCase(line, header);
        } else {
            // Any line starting with '[' ends the section, so a second section of the same name
            // further down is not read. Blank lines before that point are kept as entries.
            if (!line.empty() && line[0] == '[') break;
            out->push_back(line);
        }
        if (end == bytes.size()) break;
    }
}

// A null section lists the section names instead of the keys of one section. Names are appended,
// so what the caller already has in the list stays. The result is 1 for an existing file with
// content even when no name was found in it.
int SectionKeysOf(const char* section, std::vector<std::string>* out, const std::string& path) {
    if (!base::File::Exists(path)) return 0;
    const uint64_t length = FileLength(path);
    if (length == 0) return 0;
    base::ProfileFile file(path);
    const std::vector<std::string> names =
        section ? file.KeyNames(section) : file.SectionNames();
    bool any = false;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        out->push_back(name);
        any = true;
    }
    // Sections made of bare lines have no key names, so they are read as text instead. That needs
    // a section name, and a file of one or two bytes has no room for a header such as "[x]".
    if (!any && section && length > 2) AppendSectionLines(path, section, out);
    return 1;
}

// Leaves *out untouched when the file is missing or the value is empty. ReadIniString relies on
// this to keep the first file's value when the second has none. An empty value therefore counts as
// not found.
int ReadOne(std::string_view section, std::string_view key, std::string* out,
            const std::string& path) {
    if (!base::File::Exists(path)) return 0;
    std::string value = base::ProfileFile(path).GetString(section, key);
    if (value.empty()) return 0;
    *out = base::TruncateText(value, kMaxIniValue);
    return 1;
}

// Only writes into a file that already exists; a missing one is not created.
int WriteOne(std::string_view section, std::string_view key, std::string_view value,
             const std::string& path) {
    if (!base::File::Exists(path)) return 0;
    return base::ProfileFile(path).WriteString(section, key, value) ? 1 : 0;
}

// An empty text counts as a failure, so the profile functions below never work with an empty
// section or key that came from a resource.
bool LoadResourceString(unsigned id, std::string* text) {
    return ui::LoadString(id, text) && !text->empty();
}

}  // namespace

std::string GetPrivateProfilePath() { return GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini"; }

// Appends the names of the first file, then those of the second. Nothing removes duplicates, so a
// key present in both files appears twice.
int GetIniSectionKeys(const char* section, std::vector<std::string>* out, std::string_view first,
                      std::string_view second) {
    if (!out) return 0;
    const FilePair files = ChooseFiles(first, second);
    if (!base::File::Exists(files.first))
        return files.second.empty() ? 0 : SectionKeysOf(section, out, files.second);
    // A first file without content still lets the second add its names, but the result stays 0.
    // With no first file at all, the result is the one for the second file.
    if (FileLength(files.first) == 0) {
        if (!files.second.empty()) SectionKeysOf(section, out, files.second);
        return 0;
    }
    SectionKeysOf(section, out, files.first);
    if (!files.second.empty()) SectionKeysOf(section, out, files.second);
    return 1;
}

// The second file overrides the first. If the first holds 5 and the second 7, the caller gets 7;
// if the second lacks the key, the 5 stays.
int ReadIniString(std::string_view section, std::string_view key, std::string* out,
                  std::string_view first, std::string_view second) {
    if (!out) return 0;
    const FilePair files = ChooseFiles(first, second);
    if (!base::File::Exists(files.first) || !ReadOne(section, key, out, files.first))
        return files.second.empty() ? 0 : ReadOne(section, key, out, files.second);
    // The result is not needed here: the first file has already supplied a value, and ReadOne
    // replaces it only when it finds another.
    if (!files.second.empty()) ReadOne(section, key, out, files.second);
    return 1;
}

// Mirrors the value into both files where they exist, so that a later ReadIniString with the same
// pair finds it in either. When the first is missing, the second alone decides the result.
int WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                   std::string_view first, std::string_view second) {
    const FilePair files = ChooseFiles(first, second);
    if (!base::File::Exists(files.first))
        return files.second.empty() ? 0 : WriteOne(section, key, value, files.second);
    WriteOne(section, key, value, files.first);
    if (!files.second.empty()) WriteOne(section, key, value, files.second);
    return 1;
}

// ---- profile by string resource ----

int GetProfileIntById(unsigned sectionId, unsigned keyId, int def) {
    base::AppProfile* profile = GetApplicationProfile();
    std::string section, key;
    // Without a profile or one of the two texts the answer is 0, not def. The default only applies
    // once the profile itself is asked.
    if (!profile || !LoadResourceString(sectionId, &section) || !LoadResourceString(keyId, &key))
        return 0;
    return profile->GetProfileInt(section, key, def);
}

int WriteProfileIntById(unsigned sectionId, unsigned keyId, int value) {
    base::AppProfile* profile = GetApplicationProfile();
    std::string section, key;
    if (!profile || !LoadResourceString(sectionId, &section) || !LoadResourceString(keyId, &key))
        return 0;
    return profile->WriteProfileInt(section, key, value) ? 1 : 0;
}

int WriteProfileStringById(unsigned sectionId, std::string_view key, std::string_view value) {
    base::AppProfile* profile = GetApplicationProfile();
    std::string section;
    if (!profile || !LoadResourceString(sectionId, &section)) return 0;
    // A string_view need not end in a zero byte, so both are copied into strings before c_str() is
    // passed on.
    const std::string k(key), v(value);
    return profile->WriteProfileString(section, k.c_str(), v.c_str()) ? 1 : 0;
}

std::string GetProfileStringById(unsigned sectionId, std::string_view key, std::string_view def) {
    base::AppProfile* profile = GetApplicationProfile();
    std::string section;
    // As with the integers, def is not used here: a missing profile or section text gives an empty
    // string.
    if (!profile || !LoadResourceString(sectionId, &section)) return std::string();
    const std::string d(def);
    return profile->GetProfileString(section, key, d.c_str());
}

// Resolves the key text, then leaves the section and the profile to GetProfileStringById. A
// missing key text gives an empty string rather than def.
std::string GetProfileStringByIds(unsigned sectionId, unsigned keyId, std::string_view def) {
    std::string key;
    if (!LoadResourceString(keyId, &key)) return std::string();
    return GetProfileStringById(sectionId, key, def);
}

// ---- window styles ----

std::string GetWindowStyleIniPath() {
    return GetAppSubDirectory(kSubDirSetting) + "windowstyle.ini";
}

// The list is read once and kept for the life of the program, so sections added to the file later
// do not show up. While no name has been found, each call reads the file again. The reference
// points to the shared list, not to a copy.
const std::vector<std::string>& GetWindowStyleNames() {
    static std::vector<std::string> names;
    if (names.empty()) {
        for (const std::string& name : base::ProfileFile(GetWindowStyleIniPath()).SectionNames())
            if (!base::EqualsNoCase(name, kStyleSection)) names.push_back(name);
    }
    return names;
}

// Gives 1 only when another style was loaded. An empty name, an unchanged name or a section
// without an ID gives 0 and leaves windowStyle_ as it was.
int CPublicData::LoadCurrentStyle() {
    base::ProfileFile file(GetWindowStyleIniPath());
    const std::string name = file.GetString(kStyleSection, "当前风格");
    // The name is the sole sign of a change: editing the ID or tab flag of the style already
    // loaded does not bring it in again.
    if (name.empty() || base::EqualsNoCase(name, windowStyle_.styleName)) return 0;
    // A section that lacks the ID gets one with value 0 and is not loaded yet. Once that key is in
    // the file, the next call gets past this check and loads the style with ID 0.
    if (!file.Find(name, "风格ID")) {
        file.WriteInt(name, "风格ID", 0);
        return 0;
    }
    windowStyle_.styleId = file.GetInt(name, "风格ID", 0);
    windowStyle_.styleName = name;
    // A missing key means 1. Only the low byte is kept, so 256 becomes 0 and -1 becomes 255.
    windowStyle_.showTab = static_cast<uint8_t>(file.GetInt(name, "是否显示窗口tab", 1) & 0xFF);
    return 1;
}

// The colour and font templates come from the section shared by the styles, the hot-key template
// from the loaded style's own section. Each output pointer may be null. Without a loaded style the
// outputs stay untouched and the result is 0.
int CPublicData::ReadStyleTemplates(std::string* colourTemplate, std::string* fontTemplate,
                                    std::string* hotKeyTemplate) const {
    if (windowStyle_.styleName.empty()) return 0;
    base::ProfileFile file(GetWindowStyleIniPath());
    std::string colour = file.GetString(kStyleSection, "配色模板");
    std::string font = file.GetString(kStyleSection, "字体模板");
    std::string hotKey = file.GetString(windowStyle_.styleName, "快键模板");
    // Must be worked out before the strings are moved away below. The hot-key template has no say
    // in the result.
    const bool known = !colour.empty() && !font.empty();
    if (colourTemplate) *colourTemplate = std::move(colour);
    if (fontTemplate) *fontTemplate = std::move(font);
    if (hotKeyTemplate) *hotKeyTemplate = std::move(hotKey);
    return known ? 1 : 0;
}

// An empty argument leaves the stored template alone, so this cannot clear one. The hot-key
// template is also left out while no style is loaded, since it would have no section to go to.
int CPublicData::WriteStyleTemplates(std::string_view colourTemplate,
                                     std::string_view fontTemplate,
                                     std::string_view hotKeyTemplate) {
    base::ProfileFile file(GetWindowStyleIniPath());
    if (!colourTemplate.empty()) file.WriteString(kStyleSection, "配色模板", colourTemplate);
    if (!fontTemplate.empty()) file.WriteString(kStyleSection, "字体模板", fontTemplate);
    if (!hotKeyTemplate.empty() && !windowStyle_.styleName.empty())
        file.WriteString(windowStyle_.styleName, "快键模板", hotKeyTemplate);
    return 1;
}

int WindowStyleState::SetShowWindowTab(int flag) {
    // The value -1 toggles bit 0, keeps bit 1 and drops the rest: 3 becomes 2, 2 becomes 3, 0
    // becomes 1. Any other flag is stored as its low byte. The new value then goes to the key that
    // LoadCurrentStyle reads.
    if (flag == -1)
        showTab = static_cast<uint8_t>(((showTab & 1) ^ 1) | (showTab & 2));
    else
        showTab = static_cast<uint8_t>(flag);
    return base::ProfileFile(GetWindowStyleIniPath())
                   .WriteInt(styleName, "是否显示窗口tab", showTab)
               ? 1
               : 0;
}

// ---- help texts, log ----

std::string ReadHelpIdConfig(std::string_view key) {
    return LookupTextFileEntry(GetAppSubDirectory(kSubDirSetting) + "HelpID.cfg", key);
}

// Writes exactly length bytes, so text need not end in a zero byte but must hold that many.
void AppendErrorDat(const char* text, int length) {
    if (!text || length < 1) return;
    base::File file;
    // Creating without truncating opens an existing log with its entries intact, and denying no
    // sharing lets others have it open at the same time.
    if (!file.Open(GetAppDirectory() + "error.dat", base::File::modeReadWrite |
                                                         base::File::modeCreate |
                                                         base::File::modeNoTruncate |
                                                         base::File::shareDenyNone |
                                                         base::File::typeBinary))
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    try {
        file.SeekToEnd();
        // Day, hour, minute and second: the 5th at 14:03:09 gives ***05140309***. Month and year
        // are not part of it.
        file.Write(base::Format("***%02d%02d%02d%02d***", local.tm_mday, local.tm_hour,
                                local.tm_min, local.tm_sec));
        file.Write(text, static_cast<size_t>(length));
        file.Write("\r\n");
        file.Close();
    } catch (const base::FileException&) {
        // A file error ends here and is not passed on, so a failed log entry does not disturb the
        // caller.
        file.Abort();
    }
}

void ReportDisplaySettingsError(int line, std::string_view description) {
    AppendErrorReport(kModuleName, kSourceName, line, description);
}

// ---- former names ----

namespace {

// Ties a section of oldname.ini to the market in which its codes are looked up.
struct FormerNameSection {
    const char* name;
    uint16_t market;
};
// LoadFormerNames keeps the keys of each section under the same index as this table, and the order
// here is also the order in which the records are stored.
constexpr FormerNameSection kFormerNameSections[] = {
    {"股票曾用名", 0x0000}, {"期货曾用名", 0x4000}, {"外汇曾用名", 0x8000},
    {"外盘曾用名", 0x5000}, {"港股曾用名", 0x2000},
};

}  // namespace

// Rebuilds the 0xF000 bourse from oldname.ini: each former name becomes a copy of the stock's
// present record under the old name. Without force this happens only when the file's time stamp
// has changed. The stocks are found through FindStockByCode, so their markets must be loaded
// first.
int LoadFormerNames(bool force) {
    const std::string path = GetAppSubDirectory(kSubDirSetting) + "oldname.ini";
    CQXBourseInfo* bourse = GetBourseInfo(0xF000);
    if (!base::File::Exists(path) || !bourse) return 0;

    base::FileStatus status;
    if (base::File::GetStatus(path, &status)) {
        std::tm local{};
        const std::time_t modified = static_cast<std::time_t>(status.modified);
        int32_t stamp;
        if (localtime_r(&modified, &local)) {
            // Packs month, day, hour and minute into one number: 3 July, 14:25 gives 7031425. The
            // largest, 12312359, fits in 32 bits. The year is not included.
            stamp = (local.tm_mon + 1) * 1000000 + local.tm_mday * 10000 + local.tm_hour * 100 +
                    local.tm_min;
        } else {
            ReportDisplaySettingsError(__LINE__, "得到时间错误");
            // Gives -101, which no real time can produce, as the smallest stamp is 1010000 for 1
            // January, 00:00.
            stamp = -100 - 1;
        }
        // For this bourse tradeDate holds the stamp of the file last seen. An equal stamp leads to
        // the early return below, without the file being parsed.
        if (!force && stamp != bourse->image.tradeDate) force = true;
        bourse->image.tradeDate = stamp;
    }
    if (!force) return 1;

    base::ProfileFile file(path);
    std::vector<std::vector<std::string>> keys;
    size_t total = 0;
    for (const FormerNameSection& section : kFormerNameSections) {
        // The keys of all sections are collected first because the capacity must be known before
        // any record is stored.
        keys.push_back(file.KeyNames(section.name));
        total += keys.back().size();
    }
    // Clearing comes before the check for entries, so a file that has lost its entries also
    // empties the bourse.
    bourse->ClearInstruments();
    if (total == 0) return 0;
    // Reserves four records per key, since one key may list several names, up to 65535: 100 keys
    // give 400. This caps the sum, not each key, so one stock may have more than four.
    const int capacity = static_cast<int>(std::min<size_t>(total * 4, 0xFFFF));
    if (!bourse->PrepareInstruments(capacity)) return 0;
    bourse->image.typeCount = 1;
    MarketTypeInfo& type = bourse->image.types[0];
    type.marketType = 0xF001;
    type.firstPos = 0;
    // Zeroing the field and copying one byte less than its size guarantees a closing zero byte.
    // The type name below is filled the same way.
    std::memset(bourse->image.typeNames[0], 0, sizeof bourse->image.typeNames[0]);
    std::strncpy(bourse->image.typeNames[0], "曾用名", sizeof bourse->image.typeNames[0] - 1);
    std::memset(type.name, 0, sizeof type.name);
    std::strncpy(type.name, "曾用名", sizeof type.name - 1);

    int stored = 0;
    for (size_t s = 0; s < std::size(kFormerNameSections); ++s) {
        for (const std::string& rawKey : keys[s]) {
            const std::string code = base::TrimText(rawKey);
            // The value is stored under the key as written, so the untrimmed key is used here; the
            // trimmed code is for the stock lookup.
            const std::string value = file.GetString(kFormerNameSections[s].name, rawKey);
            if (value.empty()) continue;
            StockUserInfo* current =
                FindStockByCode(code.c_str(), kFormerNameSections[s].market, kFindByCode, false);
            // A code with no present stock is left out, as there is no record to copy.
            if (!current) continue;
            const std::vector<std::string> names = base::Tokenize(value, ",");
            // Runs from the last name to the first: "A,B,C" is stored as C, B, A. Names beyond the
            // capacity are dropped.
            for (auto it = names.rbegin(); it != names.rend() && stored < capacity; ++it) {
                StockUserInfo* record = bourse->GetStockAt(stored);
                if (!record) break;
                // The copy has to come first, as the name and pinyin written below replace the
                // ones it brings along.
                CopyStockRecord(record, current);
                // Cutting to the field size keeps the memcpy below within the field. A name of
                // exactly that size leaves no closing zero byte.
                const std::string name = base::TruncateText(base::TrimText(*it), sizeof record->name);
                std::memset(record->name, 0, sizeof record->name);
                std::memcpy(record->name, name.data(), name.size());
                std::memset(record->pinyin, 0, sizeof record->pinyin);
                // The last argument holds 8 in its upper half and the name's length in the lower:
                // a 6-byte name gives 0x80006.
                BuildPinyinKey(record->name, record->pinyin,
                               (8u << 16) | static_cast<uint32_t>(name.size()));
                ++stored;
            }
        }
    }
    // The counts are set only now, because skipped keys and empty values make the number of
    // records differ from the capacity.
    type.stockCount = static_cast<int16_t>(stored);
    bourse->SetStockCount(stored);
    return 1;
}
