// Saved backtests ("*.exh"): the sections, the last run's summary and deal flows, the ranges.
#pragma once

#include <string>

namespace ui {
class Window;
}
class CExchCalcMain;
class CMapVariabile;

// Writes the engine's saved backtest to `path`: 0 when the records were written, 1 when the
// engine has no last run with a summary (an empty file is written) or the file cannot be made.
int WriteBacktestFile(CExchCalcMain* engine, const std::string& path);
// Reads a saved backtest into the engine (its sections and one run); false for a file that
// cannot be read or is damaged (the engine keeps what was read before the damage).
bool ReadBacktestFile(CExchCalcMain* engine, const std::string& path, CMapVariabile* formulas);
// "保存结果": asks for the file over `parent` (the engine's notification window when null) and
// writes it; 0 when written, 1 otherwise.
int SaveBacktest(CExchCalcMain* engine, ui::Window* parent);
