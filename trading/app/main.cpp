// Korvane, the trading client.
//   Korvane                      stand-alone
//   Korvane "<mode> <window>"    started docked by the quotation client (mode 4)
//   Korvane --test-script USER PASSWORD [PICTURE_FOLDER [MODE HOST]]
//                                test only: the end-to-end test's scripted session, stand-alone
//                                (with one order through the panel) or docked with the start
//                                command line "MODE HOST"
#include <algorithm>
#include <string>
#include <vector>

#include "base/process.h"
#include "trading/orders/end_to_end_steps.h"
#include "trading/orders/order_entry.h"
#include "trading/reports/report_windows.h"
#include "trading/shell/trade_app.h"

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    bool script = false;
    std::string user, password, pictures;
    if (argc >= 4 && std::string(argv[1]) == "--test-script") {
        script = true;
        user = argv[2];
        password = argv[3];
        if (argc >= 5) pictures = argv[4];
        args.erase(args.begin() + 1, args.begin() + std::min(argc, 5));
    }
    // The order entry lends its windows and its trigger list before the session is made.
    trading::orders::InstallOrderEntry();
    // The query, statement, transfer and notice windows of the menu.
    trading::reports::RegisterReportWindows();
    trading::shell::CZQTradeFormApp app;
    base::SetCommandLine(static_cast<int>(args.size()), args.data());
    if (script) {
        // The script's timer needs the window layer, which RunWinApp starts: it begins from
        // the first pass of the application's start-up.
        // Stand-alone, the script also places an order through the panel.
        if (args.size() == 1)
            trading::shell::SetEndToEndOrderSteps(trading::orders::AddOrderEndToEndSteps);
        trading::shell::SetStartHook([user, password, pictures] {
            trading::shell::StartEndToEndScript(user, password, pictures);
        });
    }
    return ui::RunWinApp(&app, static_cast<int>(args.size()), args.data());
}
