// Indicator combinations: named, ordered lists of K-line panes, each a main indicator with the
// further indicators drawn in the same pane, kept in the client's settings file (section
// "我的收藏夹", value "MA,VOL;MACD": panes separated by ";", indicators by ",").
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One pane of a combination.
struct TavWizardData {
    std::string mainName;
    std::vector<std::string> furtherNames;
    bool operator==(const TavWizardData&) const = default;
};
using TechUnionPanes = std::vector<TavWizardData>;

// The combination every list has, and its panes.
inline constexpr const char* kDefaultTechUnionName = "缺省";
inline constexpr const char* kDefaultTechUnionValue = "VOL;MACD";
// At most this many characters of a stored value are seen.
inline constexpr size_t kTechUnionValueLimit = 4095;

// The panes of a stored value; empty pieces add nothing.
TechUnionPanes ParseTechUnion(std::string_view value);
// The stored value of panes; a pane without a main name adds nothing.
std::string FormatTechUnion(const TechUnionPanes& panes);

// Appends the panes of the named combination; the list's count afterwards.
int ReadTechUnionPanes(const std::string& name, TechUnionPanes* panes);
// Writes the panes under the name: 0 (and nothing written) for an empty name, else 1.
int SaveTechUnion(const std::string& name, const TechUnionPanes& panes);
// Removes the combination from the file.
bool DeleteTechUnion(const std::string& name);
// The default combination (ignoring the case of Latin letters).
bool IsDefaultTechUnion(const std::string& name);
// A name that can be a key of the settings file: not empty, no "=", "[", "]", ";", line breaks.
bool IsValidTechUnionName(const std::string& name);
