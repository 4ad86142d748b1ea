#include "frame/connection_events.h"

#include <algorithm>
#include <string>

#include "common/comm_manager.h"
#include "frame/formula_host_tables.h"
#include "frame/quote_service.h"
#include "frame/refresh_chain.h"
#include "shell/main_frame.h"
#include "shell/process_values.h"
#include "shell/status_window.h"

namespace {
constexpr size_t kMaxErrorText = 255;
}  // namespace

bool OnLoginAnswer(const CommNotifyData& record) {
    if (record.size < 24 || record.pointer == nullptr || record.length < kLoginFlagsOffset + 2)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(record.pointer);
    const uint16_t flags = uint16_t(bytes[kLoginFlagsOffset] | (bytes[kLoginFlagsOffset + 1] << 8));
    int type = ServerTypeOfCode(record.serverKind);
    if (type == 0 && record.serverKind >= kServerQuote && record.serverKind <= 8)
        type = record.serverKind;
    SetServerFlagsStatus(type, flags);
    CommThreadData* keeper = nullptr;
    GetCommDataManager().FindConnectionByHandle(record.session, nullptr, &keeper);
    if (keeper) {
        keeper->serverFlags = flags;
        keeper->lastError.clear();
    }
    // Delayed Hong Kong quotes: the tick lists leave those ticks alone while the factor is set.
    if (type == kServerHongKong)
        shell::SetHKQuoteDelay(shell::HkDelayFromLoginAnswer(flags, int8_t(bytes[3])));
    if (type == kServerQuote) {
        shell::SetServerFlagsWord(flags);
        // The instrument tables of the server's markets, then the pages' data.
        SendInitRequest(record.serverKind);
        StartRefreshChain();
    }
    // A reconnection the user asked for is complete.
    GetCommDataManager().SetReconnectAllFlag(false);
    SendWizardMarketList();
    RefreshConnectionStatus();
    return true;
}

void OnConnectionError(const CommNotifyData& record) {
    CommThreadData* keeper = nullptr;
    GetCommDataManager().FindConnectionByHandle(record.session, nullptr, &keeper);
    if (keeper) {
        std::string text;
        if (record.size >= 24 && record.pointer && record.length > 0)
            text.assign(static_cast<const char*>(record.pointer),
                        std::min<size_t>(record.length, kMaxErrorText));
        // Only the text up to its end, never what follows it in the record.
        text = text.substr(0, text.find('\0'));
        keeper->lastError = text.empty() ? kNoConnectionText : text;
    }
    RefreshConnectionStatus();
}

void RefreshConnectionStatus() {
    shell::CMainFrame* main = shell::GetMainFrame();
    if (main && main->StatusWindow() && main->StatusWindow()->GetSafeHwnd())
        main->StatusWindow()->RefreshConnectionText();
}
