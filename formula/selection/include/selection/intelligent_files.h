// The intelligent selection's files in the settings folder: "IntelligentGroup.ini" (one section
// per group, its keys the names of the group's condition formulas) and "IntelligentSelect.ini"
// (one section per selection, one key per selected instrument, written by the host's batch run).
#pragma once

#include <string>
#include <vector>

#include "common/code_info.h"

namespace selection {

std::string IntelligentGroupPath();
std::string IntelligentSelectPath();

// The group names in file order; a missing file is made empty and gives none.
std::vector<std::string> ReadIntelligentGroups(const std::string& path = IntelligentGroupPath());
// The selection names of a group, blanks trimmed, empty names left out.
std::vector<std::string> ReadIntelligentMembers(const std::string& group,
                                                const std::string& path = IntelligentGroupPath());
// An instrument key of "IntelligentSelect.ini": the first character's (signed) byte value is
// the market word, the last six characters are the code. False for an empty key.
bool ParseIntelligentHit(const std::string& key, CodeInfo* code);
// The instrument keys of a selection.
std::vector<CodeInfo> ReadIntelligentHits(const std::string& selection,
                                          const std::string& path = IntelligentSelectPath());

}  // namespace selection
