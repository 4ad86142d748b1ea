// Test only: the order entry's steps of Korvane's end-to-end script: one order of Au(T+D)
// through the panel with its confirmation, its deal and the position it opens.
#pragma once

#include "trading/shell/trade_app.h"

namespace trading::orders {

void AddOrderEndToEndSteps(shell::InputScript& script,
                           std::function<void(const std::string&)> say,
                           std::function<void(ui::HWND, const char*)> picture);

}  // namespace trading::orders
