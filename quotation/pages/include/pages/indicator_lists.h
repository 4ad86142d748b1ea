// The indicator lists of the page menus: the common indicators (the formula list the library
// announced, each that names a formula), the moving-average groups ("ma", "ma1" .. "ma9") and the
// indicator combinations the user keeps in the client's settings file.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The settings section of the indicator combinations, and the combination every list has.
inline constexpr const char* kTechUnionSection = "我的收藏夹";

// Name and description of every entry of the formula list that names a formula, in its order.
std::vector<std::pair<std::string, std::string>> CommonIndicatorList();
// A moving-average group of the name is defined (names compare upper-cased).
bool IsMaGroupDefined(const std::string& name);
// The combination names in the order of the file; never an empty one.
std::vector<std::string> ReadTechUnionNames();
// The panes of a combination, empty when the file names none of the name.
std::string ReadTechUnion(const std::string& name);
// Writes a combination ("VOL;MACD": panes separated by ";"); false when the file cannot be
// written.
bool WriteTechUnion(const std::string& name, const std::string& value);
