// The formulas that ship with the program: the indicators, selection conditions, trading systems
// and coloured K-line formulas of the four trees' settings files in dist/Setting.
#pragma once

#include <vector>

#include "formula_manager/formula_file.h"

// The four trees' sets (technical indicators, selection conditions, trading systems, coloured
// K-lines), each a root, its groups and their formulas; the formulas are held in `loaded`.
std::vector<FormulaSet> BuildDefaultFormulaSets();
