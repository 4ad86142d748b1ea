// The quotation client's side of the trading client: where its program is, starting it docked,
// ending a copy left running, and the state codes it reports by WM_COPYDATA.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/types.h"

namespace ui {
struct COPYDATASTRUCT;
}

namespace shell {

// The codes of the trading client's reports ("%d %d": its window, the code; dwData 12).
enum class TradeCode : int {
    kDisableHost = 9992,
    kEnableHost = 9993,
    kPanelFloated = 9994,
    kReady = 9995,  // ready, or the order panel docked again
    kExiting = 9996,
    kLoggedIn = 9997,
    kLoginFailed = 9998,
};
inline constexpr std::uintptr_t kTradeReportTag = 12;
// dwData of an instrument code sent to the trading window.
inline constexpr std::uintptr_t kTradeCodeTag = 0;
// The start mode that docks the trading client in our main frame.
inline constexpr int kDockedTradeMode = 4;

struct TradeReport {
    ui::HWND window = 0;
    TradeCode code = TradeCode::kReady;
};

// A report from a copy-data record: dwData 12, "<window> <code>" within cbData (no terminator
// needed), a known code. Nothing for anything else.
std::optional<TradeReport> ParseTradeReport(const ui::COPYDATASTRUCT& record);

// iconfig.ini in the program folder, section "ICONFIG".
struct TradeProgramSettings {
    std::string programPath;  // "ORDER", relative to the program folder
    std::string exeName;      // "TradeExeName"
};
TradeProgramSettings ReadTradeProgramSettings();

// Ends every running copy of the trading program of this user (by its file name); the number
// ended.
int EndRunningTradeClient(const TradeProgramSettings& settings);

// Starts the trading program with the command line "4 <main frame>"; false when no program is
// configured, it does not exist or cannot be started.
bool StartTradeClient(const TradeProgramSettings& settings, ui::HWND mainFrame);
// True when a copy of the trading program of this user is running.
bool IsTradeClientRunning(const TradeProgramSettings& settings);

// Sends the instrument's display code to the trading window (no terminator).
bool SendCodeToTradingWindow(ui::HWND tradeWindow, const std::string& code);

}  // namespace shell
