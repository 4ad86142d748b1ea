// The customer's display and order options, read from the user's settings file after every
// login; the main window, the trading form, the order panel and the trade notices read them.
#pragma once

#include <string>

namespace trading {

struct UserOptions {
    // "Display"
    int ScreenTimeout = 0;
    bool OrderPosition = true;
    int UIStyle = 0;
    // "Order"
    bool ConfirmOrder = true;
    bool AlwayShowBS5 = true;
    bool ChangeBS = true;
    bool OppCovConfirm = true;
    bool ShowDeferMode = true;
    bool ChiCang = true;
    bool ChiCnag_Click = true;
    // "OrderModify"
    bool ConfirmUnorder = true;
    // "Order"
    bool CovPosiConfirm = true;
    bool PreOrderConfirm = true;
    bool AskOFCfm = true;
    bool CreatePreOrderTip = true;
    bool TipsAskSus = true;
    std::string SoundAskSus;
    bool TipsAskFail = true;
    std::string SoundAskFail;
    bool TipsOrderMatch = true;
    std::string SoundOrderMatch;
    bool TipsCancelSus = true;
    std::string SoundCancelSus;
    bool TipsCancelFail = true;
    std::string SoundCancelFail;
    // "Display"
    bool ShowCusInfo = true;
};

// Reads the options from a settings file (Windows-form path); missing keys take their defaults,
// so a fresh file gives the options above.
UserOptions ReadUserOptions(const std::string& userIni);

}  // namespace trading
