/*
 * Handles the exchange with a host window: takes its handle from the start command line, reports
 * codes to it and accepts instrument codes from it. Both directions use WM_COPYDATA records told
 * apart by their tags, and a host of 0 stands for running without one.
 */
#include "trading/shell/host_link.h"

#include <cstdio>
#include <cstdlib>

#include "ui/message_queue.h"
#include "ui/messages.h"

namespace trading::shell {

StartMode ParseStartCommandLine(const std::string& commandLine) {
    StartMode out;
    const size_t blank = commandLine.find(' ');
    // The mode must be a single character followed by a blank: "2 1234" gives mode 2 and host
    // 1234.
    if (blank != 1) return out;
    out.mode = std::atoi(commandLine.substr(0, 1).c_str());
    out.host = static_cast<ui::HWND>(std::strtoul(commandLine.c_str() + 2, nullptr, 10));
    return out;
}

bool NotifyHost(ui::HWND host, ui::HWND self, HostCode code) {
    if (host == 0) return true;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%lu %d", static_cast<unsigned long>(self),
                                static_cast<int>(code));
    ui::COPYDATASTRUCT record;
    record.dwData = kHostCodeTag;
    // The closing zero is not counted, so a receiver has to go by cbData.
    record.cbData = static_cast<std::uint32_t>(n);
    record.lpData = text;
    ui::LRESULT answer = 0;
    // The call waits up to 5 seconds for the answer, so text and record can live on the stack.
    return ui::SendMessageTimeout(host, ui::WM_COPYDATA, static_cast<ui::WPARAM>(self),
                                  ui::PackPtr(&record), ui::SMTO_NORMAL, 5000, &answer);
}

bool TakeInstrumentCode(ui::HWND host, ui::HWND sender, const ui::COPYDATASTRUCT& record,
                        std::string* code) {
    if (host == 0 || sender != host || record.dwData != kInstrumentCodeTag) return false;
    if (record.cbData == 0 || record.cbData > 32 || record.lpData == nullptr) return false;
    // Built from the length, so a closing zero sent along would fail the character test below.
    std::string text(static_cast<const char*>(record.lpData), record.cbData);
    for (unsigned char c : text) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                        (c >= 'a' && c <= 'z') || c == '(' || c == ')' || c == '+' || c == '.' ||
                        c == '_' || c == '-';
        if (!ok) return false;
    }
    *code = text;
    return true;
}

}  // namespace trading::shell
