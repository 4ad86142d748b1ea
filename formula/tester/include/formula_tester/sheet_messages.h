// "Compile Data" codes between the backtest pages and their sheet.
#pragma once

#include "ui/types.h"

// Page 134 tells the sheet the chosen formula (lParam); the sheet resets the engine's buy rules
// for a formula that is not the engine's.
inline constexpr ui::WPARAM kSheetFormulaChosen = 7779;
