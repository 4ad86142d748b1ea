/*
 * Registers a window message by name on first use and returns the same id afterwards.
 */
#include "trading/startup_tables.h"

#include "ui/message_queue.h"

namespace trading {

ui::UINT RiskDegreeTipMessage() {
    static const ui::UINT id = ui::RegisterWindowMessage(kRiskDegreeTipMessageName);
    return id;
}

}  // namespace trading
