// The order windows that the trading form places in its tab areas: the order panel and the
// trade lists by their tab names.
#pragma once

#include <memory>
#include <string>

#include "ui/window.h"

namespace trading::orders {

// The list page of a tab name, created as a hidden child of `parent`; null for an unknown name.
std::unique_ptr<ui::Window> MakeTradeListPage(const std::string& name, ui::Window* parent);
// The order panel, created as a hidden child of `parent`.
std::unique_ptr<ui::Window> MakeOrderPanel(ui::Window* parent);
// Gives the trading form these makers.
void InstallOrderWindowMakers();

}  // namespace trading::orders
