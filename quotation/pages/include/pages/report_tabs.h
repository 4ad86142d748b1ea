// The report tabs of the market groups: ReportTab.ini (shipped, every group) and
// ReportTabUsr.ini (the user's own gold tabs) in the Setting folder, one section per group, one
// key per tab title with "table kind;source kind;market word;market name" in hexadecimal.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ReportTabEntry {
    std::string group;
    std::string title;
    int32_t tableKind = 0;
    int32_t sourceKind = 0;
    int32_t market = 0;
    int32_t sequence = 0;
};

inline constexpr const char* kGoldGroupName = "黄金市场";
inline constexpr const char* kGoldGroupCode = "6000";

std::string GetReportTabPath();
std::string GetReportTabUsrPath();
// "6000" -> "黄金市场" and the other group codes; any other text answers itself.
std::string GroupNameOfCode(const std::string& text);
// "黄金" for the gold class and the other classes; "" for none.
std::string MarketClassName(uint16_t market);
// Deletes every key of the section of an INI file; the section header stays.
void ClearIniSection(const std::string& section, const std::string& file);

class ReportTabConfig {
  public:
    void Load();
    bool LoadSection(bool user, const std::string& section);
    void LoadAllGroups();
    // Copies of the matching entries in title order; an empty filter takes all.
    std::vector<ReportTabEntry> Query(bool user, const std::string& filter) const;
    bool ContainsTitle(const std::string& title) const { return user_.count(title) != 0; }
    std::vector<std::string> GetGroupNames() const { return groups_; }
    // The user's gold tabs: the chosen titles the shipped file knows, written back.
    void SaveGoldTabs(const std::vector<std::string>& titles);

  private:
    std::vector<std::string> groups_;
    std::map<std::string, ReportTabEntry> user_;
    std::map<std::string, ReportTabEntry> system_;
};

ReportTabConfig& GetReportTabConfig();
