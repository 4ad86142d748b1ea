// Test only: the order entry's steps of Korvane's end-to-end script: the quote board and book of
// Au(T+D); orders without a price or lots refused by the panel; one order of two lots through
// the panel with its confirmation, its deal, its notice closed by Enter, its working rest in the
// order list and the position it opens; a spot purchase and the storage the panel shows.
#pragma once

#include "trading/shell/trade_app.h"

namespace trading::orders {

void AddOrderEndToEndSteps(shell::InputScript& script,
                           std::function<void(const std::string&)> say,
                           std::function<void(ui::HWND, const char*)> picture);

}  // namespace trading::orders
