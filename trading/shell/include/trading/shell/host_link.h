// The trading client's link to the quotation client that starts it docked: the start mode and
// host window of the command line, the state codes told to the host, and the instrument codes
// the host sends, all by WM_COPYDATA.
#pragma once

#include <cstdint>
#include <string>

#include "ui/types.h"

namespace ui {
struct COPYDATASTRUCT;
}

namespace trading::shell {

// States told to the host ("%d %d" of our window and the code, dwData kHostCodeTag).
enum class HostCode : int {
    kReady = 9995,  // initialised, or the order panel docked again
    kPanelFloated = 9994,
    kExiting = 9996,
    kLoggedIn = 9997,
    kLoginFailed = 9998,
    kDisableHost = 9992,
    kEnableHost = 9993,
};
inline constexpr std::uintptr_t kHostCodeTag = 12;
// dwData of an instrument code from the host.
inline constexpr std::uintptr_t kInstrumentCodeTag = 0;

struct StartMode {
    int mode = 0;       // 0 and 1 stand-alone, anything else docked
    ui::HWND host = 0;  // the host's main window; 0 none
};

// "<digit> <handle>": the blank must stand at position 1; anything else is mode 0 without host.
StartMode ParseStartCommandLine(const std::string& commandLine);

// Tells the host; nothing without a host. False when the host could not be reached.
bool NotifyHost(ui::HWND host, ui::HWND self, HostCode code);

// The instrument code of a copy-data record from `sender`: only from the host itself, with
// dwData 0 and a plain code (letters, digits and the code's punctuation, at most 32 bytes).
// False for anything else.
bool TakeInstrumentCode(ui::HWND host, ui::HWND sender, const ui::COPYDATASTRUCT& record,
                        std::string* code);

}  // namespace trading::shell
