/*
 * Reads the groups, their formulas and the stored hits from ini files. Groups are section names,
 * and members and hits are key names; the values are not used. A reader first creates a missing
 * file, so a first run gives empty lists.
 */
#include "selection/intelligent_files.h"

#include "base/file.h"
#include "base/profile.h"
#include "common/app_directory.h"
#include "common/text_helpers.h"

namespace selection {

namespace {

// A missing file is made empty, so that the user finds where to put the groups.
void EnsureFile(const std::string& path) {
    if (base::File::Exists(path)) return;
    base::File file;
    if (file.Open(path, base::File::modeCreate | base::File::modeWrite)) file.Close();
}

std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string IntelligentGroupPath() { return GetAppSubDirectory(kSubDirSetting) + "IntelligentGroup.ini"; }
std::string IntelligentSelectPath() { return GetAppSubDirectory(kSubDirSetting) + "IntelligentSelect.ini"; }

std::vector<std::string> ReadIntelligentGroups(const std::string& path) {
    EnsureFile(path);
    return base::ProfileFile(path).SectionNames();
}

std::vector<std::string> ReadIntelligentMembers(const std::string& group, const std::string& path) {
    EnsureFile(path);
    std::vector<std::string> names;
    // Keys that are blank after trimming are left out.
    for (const std::string& key : base::ProfileFile(path).KeyNames(group))
        if (std::string name = Trim(key); !name.empty()) names.push_back(std::move(name));
    return names;
}

// The first character gives the market word and the last six give the code: "1600000" becomes
// market 49, the value of the character 1, and code "600000".
bool ParseIntelligentHit(const std::string& key, CodeInfo* code) {
    if (key.empty() || !code) return false;
    // A key of six characters or fewer is used whole as the code, its first character included.
    const std::string digits = key.size() > 6 ? key.substr(key.size() - 6) : key;
    *code = CodeInfo(uint16_t(int16_t(static_cast<signed char>(key[0]))), digits.c_str());
    return true;
}

std::vector<CodeInfo> ReadIntelligentHits(const std::string& selection, const std::string& path) {
    EnsureFile(path);
    std::vector<CodeInfo> codes;
    for (const std::string& key : base::ProfileFile(path).KeyNames(selection)) {
        CodeInfo code;
        // An empty key is skipped.
        if (ParseIntelligentHit(Trim(key), &code)) codes.push_back(code);
    }
    return codes;
}

}  // namespace selection
