/*
 * Reads report tab definitions from two ini files, answers queries about them and writes the
 * user's gold tabs back. Load fills user_ from the gold section of ReportTabUsr.ini, and system_
 * and groups_ from the sections of ReportTab.ini. Both maps are keyed by tab title, so when a
 * title occurs in two sections the later one replaces the earlier. SaveGoldTabs copies its entries
 * out of system_, so the system tabs must be loaded before it is called.
 */
#include "pages/report_tabs.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "base/profile.h"
#include "base/text.h"
#include "common/app_directory.h"

namespace {

struct GroupCode {
    const char* code;
    const char* name;
};
constexpr std::array<GroupCode, 6> kGroups = {{{"1000", "沪深股票"},
                                               {"2000", "香港股市"},
                                               {"4000", "国内期货"},
                                               {"5000", "国际市场"},
                                               {"6000", "黄金市场"},
                                               {"8000", "外汇市场"}}};

struct ClassName {
    uint16_t marketClass;
    const char* name;
};
constexpr std::array<ClassName, 6> kClassNames = {{{0x1000, "股票"},
                                                   {0x2000, "港股"},
                                                   {0x4000, "期货"},
                                                   {0x5000, "外盘"},
                                                   {0x6000, "黄金"},
                                                   {0x8000, "外汇"}}};

// Empty pieces are dropped and later ones move up: "8100;;1101" gives two fields, which
// LoadSection then rejects because it needs three.
std::vector<std::string> Fields(const std::string& value, char separator) {
    std::vector<std::string> fields;
    for (std::string& piece : base::SplitText(value, separator))
        if (!piece.empty()) fields.push_back(std::move(piece));
    return fields;
}

// Base 16 as strtol reads it; a field of two or more "," pieces is 0.
int32_t HexField(const std::string& field) {
    if (Fields(field, ',').size() >= 2) return 0;
    // "8100" gives 33024; text that does not start with a hex number gives 0.
    return int32_t(std::strtol(field.c_str(), nullptr, 16));
}

}  // namespace

std::string GetReportTabPath() { return GetAppSubDirectory(kSubDirSetting) + "ReportTab.ini"; }
std::string GetReportTabUsrPath() {
    return GetAppSubDirectory(kSubDirSetting) + "ReportTabUsr.ini";
}

// Text that is not a known code comes back unchanged, so callers can pass either a code or a group
// name.
std::string GroupNameOfCode(const std::string& text) {
    for (const GroupCode& g : kGroups)
        if (text == g.code) return g.name;
    return text;
}

// Only the top four bits count: 0x1101 belongs to class 0x1000. An unlisted class gives an empty
// string.
std::string MarketClassName(uint16_t market) {
    for (const ClassName& c : kClassNames)
        if ((market & 0xF000) == c.marketClass) return c.name;
    return std::string();
}

void ClearIniSection(const std::string& section, const std::string& file) {
    base::ProfileFile profile(file);
    for (const std::string& key : profile.KeyNames(section)) profile.DeleteKey(section, key);
}

void ReportTabConfig::Load() {
    user_.clear();
    LoadSection(true, kGoldGroupName);
    system_.clear();
    groups_.clear();
    LoadAllGroups();
}

// Tries the section under the given name first, then under the group name its code stands for.
// Returns false only if neither has keys; keys with too few fields are skipped without failing the
// section.
bool ReportTabConfig::LoadSection(bool user, const std::string& section) {
    base::ProfileFile file(user ? GetReportTabUsrPath() : GetReportTabPath());
    std::string name = section;
    std::vector<std::string> keys = file.KeyNames(name);
    if (keys.empty()) {
        name = GroupNameOfCode(section);
        keys = file.KeyNames(name);
        if (keys.empty()) return false;
    }
    std::map<std::string, ReportTabEntry>& table = user ? user_ : system_;
    int32_t sequence = 0;
    for (const std::string& key : keys) {
        const std::vector<std::string> fields = Fields(file.GetString(name, key), ';');
        if (fields.size() < 3) continue;
        ReportTabEntry entry;
        entry.group = name;
        entry.title = key;
        entry.tableKind = HexField(fields[0]);
        entry.sourceKind = HexField(fields[1]);
        entry.market = HexField(fields[2]);
        // Counts accepted tabs only, so a skipped key leaves no gap.
        entry.sequence = sequence++;
        table[key] = entry;
    }
    return true;
}

void ReportTabConfig::LoadAllGroups() {
    for (const std::string& section : base::ProfileFile(GetReportTabPath()).SectionNames())
        if (LoadSection(false, section)) groups_.push_back(section);
}

// The filter may be a group code or name, and an empty one matches everything. Results come in
// title order because the map is sorted by title; entry.sequence holds the tab order.
std::vector<ReportTabEntry> ReportTabConfig::Query(bool user, const std::string& filter) const {
    std::vector<ReportTabEntry> out;
    const std::map<std::string, ReportTabEntry>& table = user ? user_ : system_;
    const std::string mapped = GroupNameOfCode(filter);
    for (const auto& [title, entry] : table) {
        bool match = filter.empty() || filter == entry.group || mapped == entry.group;
        // Loaded user entries carry a section name as their group, but those from SaveGoldTabs
        // carry a code, so the entry's side is mapped too.
        if (!match && user) match = filter == GroupNameOfCode(entry.group);
        if (match) out.push_back(entry);
    }
    return out;
}

// Titles that are unknown or repeated are skipped, yet the sequence is the position in titles: if
// the second of three is unknown, the others get 0 and 2.
void ReportTabConfig::SaveGoldTabs(const std::vector<std::string>& titles) {
    user_.clear();
    for (size_t i = 0; i < titles.size(); ++i) {
        auto it = system_.find(titles[i]);
        if (it == system_.end() || user_.count(titles[i])) continue;
        ReportTabEntry entry = it->second;
        entry.group = kGoldGroupCode;
        entry.sequence = int32_t(i);
        user_[titles[i]] = entry;
    }
    // Cleared first, as otherwise tabs no longer chosen would stay in the file.
    ClearIniSection(kGoldGroupName, GetReportTabUsrPath());
    base::ProfileFile file(GetReportTabUsrPath());
    std::string lastName;
    for (const auto& [title, entry] : user_) {
        const std::string name = MarketClassName(uint16_t(entry.market));
        // An entry whose market has no class name reuses the last name found, or an empty one if
        // none was found yet.
        if (!name.empty()) lastName = name;
        char value[64];
        // Kinds 0x8100 and 0x110 with market 0x1101 give "8100;110;1101;". Three values of at most
        // eight digits and their separators need 28 bytes with the NUL, well within the buffer.
        std::snprintf(value, sizeof value, "%0x;%0x;%0x;", unsigned(entry.tableKind),
                      unsigned(entry.sourceKind), unsigned(entry.market));
        file.WriteString(kGoldGroupName, title, std::string(value) + lastName);
    }
}

// One shared instance, built at the first call; the tabs are read by Load, which this function
// does not call.
ReportTabConfig& GetReportTabConfig() {
    static ReportTabConfig config;
    return config;
}
