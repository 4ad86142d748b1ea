/*
 * Takes a server's login answer: checks the record, stores the server's flag word by type and on
 * the matching connection, then sends the wizard's market list. For the quote server it first asks
 * for the instrument tables and starts the refresh chain.
 */
#include "frame/login_answer.h"

#include "common/comm_manager.h"
#include "frame/quote_service.h"
#include "frame/refresh_chain.h"
#include "shell/process_values.h"

bool OnLoginAnswer(const CommNotifyData& record) {
    if (record.size < 24 || record.pointer == nullptr || record.length < kLoginFlagsOffset + 2)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(record.pointer);
    const uint16_t flags = uint16_t(bytes[kLoginFlagsOffset] | (bytes[kLoginFlagsOffset + 1] << 8));
    int type = ServerTypeOfCode(record.serverKind);
    // When the code lookup yields no type, a kind between kServerQuote and 8 serves as the type
    // itself.
    if (type == 0 && record.serverKind >= kServerQuote && record.serverKind <= 8)
        type = record.serverKind;
    SetServerFlagsStatus(type, flags);
    CommThreadData* keeper = nullptr;
    GetCommDataManager().FindConnectionByHandle(record.session, nullptr, &keeper);
    // The keeper stays null when no connection is found for the session; the flags are then kept
    // by type only.
    if (keeper) {
        keeper->serverFlags = flags;
        keeper->lastError.clear();
    }
    if (type == kServerQuote) {
        shell::SetServerFlagsWord(flags);
        // The instrument tables of the server's markets, then the pages' data.
        SendInitRequest(record.serverKind);
        StartRefreshChain();
    }
    SendWizardMarketList();
    return true;
}
