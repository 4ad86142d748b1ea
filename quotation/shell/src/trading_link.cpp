/*
 * Connects the shell with the separate trading program. Its path and process name come from an ini
 * file in the program folder, and the functions here end, find or start it with those settings. On
 * starting, it is given the main frame's window handle. Afterwards the two talk through
 * WM_COPYDATA: ParseTradeReport decodes what the client sends, and SendCodeToTradingWindow passes
 * a code to its window.
 */
#include "shell/trading_link.h"

#include <cstdlib>
#include <string_view>

#include "base/path.h"
#include "base/process.h"
#include "base/profile.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace shell {

namespace {

constexpr const char* kIconfigFile = "iconfig.ini";
constexpr const char* kIconfigSection = "ICONFIG";
constexpr std::uint32_t kMaxReportBytes = 64;

bool IsKnownCode(int code) {
    return code >= int(TradeCode::kDisableHost) && code <= int(TradeCode::kLoginFailed);
}

// A decimal number of at most 19 digits; advances `s`.
bool TakeNumber(std::string_view* s, unsigned long long* out) {
    std::size_t n = 0;
    unsigned long long v = 0;
    // Nineteen digits stay below 2^64, so the sum cannot overflow. A twentieth digit is refused
    // below rather than cut off.
    while (n < s->size() && n < 19 && (*s)[n] >= '0' && (*s)[n] <= '9')
        v = v * 10 + unsigned((*s)[n++] - '0');
    if (n == 0 || (n < s->size() && (*s)[n] >= '0' && (*s)[n] <= '9')) return false;
    s->remove_prefix(n);
    *out = v;
    return true;
}

}  // namespace

// Accepts a window number, one space and a code number, with at most one closing null byte, as in
// "1234 5" if 5 is a known code. Other text, a zero window or a wrong tag or size gives no report.
std::optional<TradeReport> ParseTradeReport(const ui::COPYDATASTRUCT& record) {
    if (record.dwData != kTradeReportTag || record.lpData == nullptr || record.cbData == 0 ||
        record.cbData > kMaxReportBytes)
        return std::nullopt;
    // The length comes from the record, since the text need not end in a null byte.
    std::string_view text(static_cast<const char*>(record.lpData), record.cbData);
    if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
    unsigned long long window = 0, code = 0;
    if (!TakeNumber(&text, &window) || text.empty() || text.front() != ' ') return std::nullopt;
    text.remove_prefix(1);
    if (!TakeNumber(&text, &code) || !text.empty() || !IsKnownCode(int(code)) || window == 0)
        return std::nullopt;
    return TradeReport{static_cast<ui::HWND>(window), static_cast<TradeCode>(code)};
}

TradeProgramSettings ReadTradeProgramSettings() {
    const std::string file = base::ProgramFolder() + kIconfigFile;
    TradeProgramSettings s;
    s.programPath = base::ReadProfileText(kIconfigSection, "ORDER", "", file);
    s.exeName = base::ReadProfileText(kIconfigSection, "TradeExeName", "", file);
    return s;
}

int EndRunningTradeClient(const TradeProgramSettings& settings) {
    // Without a configured name there is nothing to match, so no process is ended.
    if (settings.exeName.empty()) return 0;
    int ended = 0;
    for (base::ProcessId pid : base::FindProcessesByName(settings.exeName))
        if (base::EndProcess(pid)) ++ended;
    // Counts the processes that could be ended, which may be fewer than were found.
    return ended;
}

bool IsTradeClientRunning(const TradeProgramSettings& settings) {
    return !settings.exeName.empty() && !base::FindProcessesByName(settings.exeName).empty();
}

bool StartTradeClient(const TradeProgramSettings& settings, ui::HWND mainFrame) {
    if (settings.programPath.empty()) return false;
    // A relative path is taken from the program folder, not from the current directory.
    const std::string path = base::IsAbsolutePath(settings.programPath)
                                 ? settings.programPath
                                 : base::ProgramFolder() + settings.programPath;
    if (!base::PathExists(path) || base::IsFolder(path)) return false;
    // The program's arguments are the mode and our window; no shell sees them.
    const base::ProcessId pid = base::StartProgramArgs(
        {path, std::to_string(kDockedTradeMode),
         std::to_string(static_cast<unsigned long long>(mainFrame))});
    return pid > 0;
}

bool SendCodeToTradingWindow(ui::HWND tradeWindow, const std::string& code) {
    if (tradeWindow == 0 || code.empty() || !ui::IsWindow(tradeWindow)) return false;
    ui::COPYDATASTRUCT record;
    record.dwData = kTradeCodeTag;
    record.cbData = static_cast<std::uint32_t>(code.size());
    // The record points into the caller's string without copying it, and the size leaves out the
    // terminator, so the receiver must go by cbData.
    record.lpData = code.data();
    ui::LRESULT answer = 0;
    // The wait is limited to 5 seconds so that a hanging client cannot block the shell for good.
    // The result tells whether the send succeeded; the client's own answer is not looked at.
    return ui::SendMessageTimeout(tradeWindow, ui::WM_COPYDATA, 0, ui::PackPtr(&record),
                                  ui::SMTO_NORMAL, 5000, &answer);
}

}  // namespace shell
