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

// The library's callback: "+" added or changed, "-" deleted, "d" an import starts, "!" the day
// chart's section goes, "&" a formula joins the bottom indicators. 1, or 0 for "&" without a
// formula.
int OnFormulaNotify(void* object, int flag, void* formula, char operation);

// The section and key of the bottom indicators of the day chart in the application profile.
inline constexpr const char* kDayChartSection = "日线分析";
inline constexpr const char* kBottomIndicatorsKey = "底部技术指标列表";
inline constexpr unsigned kFormulaImageStrip = 28601;
