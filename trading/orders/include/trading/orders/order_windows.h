// The order windows that the trading form places in its tab areas: the order panel and the
// trade lists by their tab names.
#pragma once

#include <memory>
#include <string>

#include "ui/types.h"
#include "ui/window.h"

namespace trading::orders {

// The main window's messages of the order entry.
inline constexpr ui::UINT kMsgTrialCloseRequest = 1149;  // wParam: TrialClosePreset*, sent
inline constexpr ui::UINT kCmdOpenTrialClose = 1089;
inline constexpr ui::UINT kCmdOpenAccountTabs = 1121;

// The list page of a tab name, created as a hidden child of `parent`; null for an unknown name.
std::unique_ptr<ui::Window> MakeTradeListPage(const std::string& name, ui::Window* parent);
// The order panel, created as a hidden child of `parent`.
std::unique_ptr<ui::Window> MakeOrderPanel(ui::Window* parent);
// Gives the trading form these makers.
void InstallOrderWindowMakers();

}  // namespace trading::orders
