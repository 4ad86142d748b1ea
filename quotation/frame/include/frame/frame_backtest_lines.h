// The page frame's answer to the tester's per-instrument request ("Compile Data" 66): the
// instrument's local bars of the backtest's period with the formula's lines computed over them.
#pragma once

#include <vector>

#include "common/finance_data.h"

struct TCaclTemp;

// Answers a BacktestRequestAnswer (formula/backtest_request.h). The bars handed out stay valid
// until the next request.
int AnswerBacktestLines(TCaclTemp* request);

// Day bars merged into bars of the period code (6 day, 7 week, 8 month); empty for a period
// without local bars (the minute periods).
std::vector<StockDay> BarsOfPeriod(const std::vector<StockDay>& days, int periodCode);
