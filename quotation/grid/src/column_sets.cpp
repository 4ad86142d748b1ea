/*
 * Keeps named column sets in a profile file, one section per set, where an entry's value is a
 * ';'-separated record whose first field is a column id. LoadColumnSet returns the raw records,
 * and LoadColumnSetIds narrows them to ids the dictionary knows. SaveColumnSet numbers its keys
 * from 0 and then removes what lies beyond them. No contents are cached here: each operation opens
 * the file anew through SetFile. InstallColumnSetFile passes the readers on as callbacks.
 */
#include "grid/column_sets.h"

#include <cstdlib>

#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "common/app_directory.h"
#include "grid/column_dictionary.h"
#include "grid/quote_table.h"

namespace {

base::ProfileFile SetFile() { return base::ProfileFile(ColumnSetFilePath()); }

// Empty fields are dropped, so a field's index can differ from its place in the text: "5;;7" gives
// {"5", "7"}, and ";" gives nothing.
std::vector<std::string> SplitFields(const std::string& value) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        if (end > start) fields.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

}  // namespace

std::string ColumnSetFilePath() {
    const std::string path = GetAppSubDirectory(kSubDirSetting) + "TableColGroup.cfg";
    if (!base::PathExists(path)) base::AtomicReplaceFile(path, "");
    return path;
}

std::vector<std::string> ReadColumnSetNames() { return SetFile().SectionNames(); }

std::vector<std::vector<std::string>> LoadColumnSet(const std::string& name) {
    std::vector<std::vector<std::string>> entries;
    if (name.empty()) return entries;
    for (const auto& [key, value] : SetFile().Entries(name)) {
        std::vector<std::string> fields = SplitFields(value);
        if (!fields.empty()) entries.push_back(std::move(fields));
    }
    return entries;
}

std::vector<uint16_t> LoadColumnSetIds(const std::string& name) {
    std::vector<uint16_t> ids;
    for (const auto& entry : LoadColumnSet(name)) {
        char* end = nullptr;
        const long id = std::strtol(entry[0].c_str(), &end, 10);
        // The range test must precede the cast, or 65537 would wrap to id 1. "12a" stops at 'a'
        // and is skipped. entry[0] exists because LoadColumnSet drops records without fields.
        if (*end || id <= 0 || id > 0xFFFF || !GetColumnDef(uint16_t(id))) continue;
        ids.push_back(uint16_t(id));
    }
    return ids;
}

bool SaveColumnSet(const std::string& name, const std::vector<uint16_t>& ids) {
    if (name.empty()) return false;
    base::ProfileFile file = SetFile();
    int written = 0;
    for (uint16_t id : ids) {
        if (!GetColumnDef(id)) continue;
        if (!file.WriteString(name, std::to_string(written), std::to_string(id))) return false;
        // Counts written ids only, so the keys stay contiguous: {5, unknown, 9} is stored as 0=5
        // and 1=9.
        ++written;
    }
    // Entries beyond the new end: the keys a longer set had, or written by hand.
    for (const std::string& key : file.KeyNames(name)) {
        char* end = nullptr;
        const long at = std::strtol(key.c_str(), &end, 10);
        if (*end || key.empty() || at < 0 || at >= written) file.DeleteKey(name, key);
    }
    if (written == 0) file.DeleteSection(name);
    return true;
}

bool RemoveColumnSet(const std::string& name) { return !name.empty() && SetFile().DeleteSection(name); }

bool IsSystemColumnSet(const std::string& name) {
    return name == "股票" || name == "期货" || name == "财务";
}

void InstallColumnSetFile() {
    ColumnSetTemplates templates;
    templates.names = [] { return ReadColumnSetNames(); };
    templates.load = [](const std::string& name) { return LoadColumnSet(name); };
    SetColumnSetTemplates(std::move(templates));
    SetColumnSetLookup([](const std::string& name) { return !LoadColumnSet(name).empty(); });
}
