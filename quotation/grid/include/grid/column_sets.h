// The column-set file (Setting/TableColGroup.cfg): one section per named set of quote-table
// columns, key = the 0-based position ("0", "1", ...), value = the column id in decimal. The
// tables' menus offer the sets, the table settings dialog edits them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The file's path; the file is created empty when it is missing.
std::string ColumnSetFilePath();
// The set names in file order.
std::vector<std::string> ReadColumnSetNames();
// The entries of a set in file order, each its value split at ';' (empty pieces dropped); empty
// when the set is missing.
std::vector<std::vector<std::string>> LoadColumnSet(const std::string& name);
// The column ids of a set that the column dictionary knows, in order.
std::vector<uint16_t> LoadColumnSetIds(const std::string& name);
// Stores the set: the ids the dictionary knows, in order. The old entries are overwritten before
// the ones left over are removed, so the set is never empty on disk in between.
bool SaveColumnSet(const std::string& name, const std::vector<uint16_t>& ids);
bool RemoveColumnSet(const std::string& name);
// "股票", "期货" and "财务": sets that may be emptied but are never removed.
bool IsSystemColumnSet(const std::string& name);
// Hands the file to the tables' column-set menus and lookups.
void InstallColumnSetFile();
