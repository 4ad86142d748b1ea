// What the display settings share with the formula library: the shared context handed over on
// "Compile Data" request 0, the library's notification callback and the map of the registered
// technical indicators, which the technical-analysis region steps through.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CMapVariabile;
class CPublicData;

// The indicator map, made when missing; freed with the display settings.
CMapVariabile* GetGlobalVariableMap();
void FreeGlobalVariableMap();

// Builds the shared context once (three tables, the callback, the data source, the indicator
// colours, the image list, then `extra` up to the first null). Gives its number of entries.
size_t BuildFormulaSharedContext(CPublicData* data, void* const* extra);

// The library's callback: "+" added or changed, "-" deleted, "d" an import starts, "!" the day
// chart's section goes, "&" a formula joins the bottom indicators. 1, or 0 for "&" without a
// formula.
int OnFormulaNotify(void* object, int flag, void* formula, char operation);

// The name at that position of the indicator map's order, or "".
std::string GetIndicatorNameAt(int position);
// The indicator after (next) or before the named one, wrapping; see the callers' rules.
std::string GetAdjacentIndicatorName(std::string_view name, bool next);
