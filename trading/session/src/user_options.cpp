/*
 * Reads one user's display and order preferences from an ini file and hands them to the session's
 * settings. A table ties each section and key to a default, a way of reading the text and the
 * address of the field to fill, and one loop works through it, so a new option normally needs just
 * one more row. LoadUiSettings stores the finished set first and then opens the wind vane windows
 * if there are any.
 */
#include "trading/user_options.h"

#include <cstdlib>

#include "base/profile.h"
#include "trading/risk_tips.h"
#include "trading/session_context.h"
#include "trading/session_manager.h"

namespace trading {
namespace {

// The flag forms agree on neither every text nor direction: "2" is false as FlagIsOne but true as
// FlagNotZero and FlagNotOne, and "0" is true only as FlagNotOne.
enum class Form { Integer, FlagIsOne, FlagNotZero, FlagNotOne, Text };

// field is untyped, so the compiler cannot check a row: Integer must point to an int, the three
// flag forms to a bool and Text to a std::string.
struct OptionRow {
    const char* section;
    const char* key;
    const char* def;
    Form form;
    void* field;
};

}  // namespace

UserOptions ReadUserOptions(const std::string& userIni) {
    UserOptions o;
    // The rows hold addresses inside the local o, so the table must not outlive this call or be
    // made static.
    const OptionRow rows[] = {
        {"Display", "ScreenTimeout", "0", Form::Integer, &o.ScreenTimeout},
        {"Display", "OrderPosition", "1", Form::FlagIsOne, &o.OrderPosition},
        {"Display", "UIStyle", "0", Form::Integer, &o.UIStyle},
        {"Order", "ConfirmOrder", "1", Form::FlagIsOne, &o.ConfirmOrder},
        {"Order", "AlwayShowBS5", "1", Form::FlagIsOne, &o.AlwayShowBS5},
        {"Order", "ChangeBS", "1", Form::FlagIsOne, &o.ChangeBS},
        {"Order", "OppCovConfirm", "1", Form::FlagIsOne, &o.OppCovConfirm},
        {"Order", "ShowDeferMode", "1", Form::FlagIsOne, &o.ShowDeferMode},
        {"Order", "ChiCang", "1", Form::FlagIsOne, &o.ChiCang},
        {"Order", "ChiCnag_Click", "0", Form::FlagNotOne, &o.ChiCnag_Click},
        {"OrderModify", "ConfirmUnorder", "1", Form::FlagIsOne, &o.ConfirmUnorder},
        {"Order", "CovPosiConfirm", "1", Form::FlagIsOne, &o.CovPosiConfirm},
        {"Order", "PreOrderConfirm", "1", Form::FlagNotZero, &o.PreOrderConfirm},
        {"Order", "AskOFCfm", "1", Form::FlagNotZero, &o.AskOFCfm},
        {"Order", "CreatePreOrderTip", "1", Form::FlagNotZero, &o.CreatePreOrderTip},
        {"Order", "TipsAskSus", "1", Form::FlagIsOne, &o.TipsAskSus},
        {"Order", "SoundAskSus", "", Form::Text, &o.SoundAskSus},
        {"Order", "TipsAskFail", "1", Form::FlagIsOne, &o.TipsAskFail},
        {"Order", "SoundAskFail", "", Form::Text, &o.SoundAskFail},
        {"Order", "TipsOrderMatch", "1", Form::FlagIsOne, &o.TipsOrderMatch},
        {"Order", "SoundOrderMatch", "", Form::Text, &o.SoundOrderMatch},
        {"Order", "TipsCancelSus", "1", Form::FlagIsOne, &o.TipsCancelSus},
        {"Order", "SoundCancelSus", "", Form::Text, &o.SoundCancelSus},
        {"Order", "TipsCancelFail", "1", Form::FlagIsOne, &o.TipsCancelFail},
        {"Order", "SoundCancelFail", "", Form::Text, &o.SoundCancelFail},
        {"Display", "ShowCusInfo", "1", Form::FlagIsOne, &o.ShowCusInfo},
    };
    base::ProfileFile file(userIni);
    for (const OptionRow& row : rows) {
        std::string value = file.GetString(row.section, row.key, row.def);
        // The cut comes before the conversion and counts bytes: a sound path of 300 bytes keeps
        // its first 259.
        if (value.size() > 259) value.resize(259);  // the profile buffer of the settings
        switch (row.form) {
            // atoi takes leading digits and gives 0 for text without any, so "12abc" becomes 12
            // and "abc" becomes 0.
            case Form::Integer:
                *static_cast<int*>(row.field) = std::atoi(value.c_str());
                break;
            case Form::FlagIsOne:
                *static_cast<bool*>(row.field) = value == "1";
                break;
            case Form::FlagNotZero:
                *static_cast<bool*>(row.field) = value != "0";
                break;
            // Here the default "0" yields true, so a missing ChiCnag_Click key switches the flag
            // on and only an exact "1" clears it.
            case Form::FlagNotOne:
                *static_cast<bool*>(row.field) = value != "1";
                break;
            case Form::Text:
                *static_cast<std::string*>(row.field) = value;
                break;
        }
    }
    return o;
}

void CTraderCpMgr::LoadUiSettings() {
    const std::string path = s_.settings->UserIniPath();
    s_.settings->SetUserOptions(ReadUserOptions(path));
    // The vanes object is optional; without it the options are still stored.
    if (s_.vanes)
        CurrentSession().windVanes().OpenWindows(*s_.vanes,
                                                 s_.settings->QueryConfigPath("WindVaneInfo"));
}

}  // namespace trading
