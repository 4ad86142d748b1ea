#include "korvane_root.h"

#include <algorithm>
#include <utility>

#include "base/process.h"
#include "trading/orders/end_to_end_steps.h"
#include "trading/orders/order_entry.h"
#include "trading/reports/report_windows.h"

namespace trading::app {

KorvaneOptions ParseKorvaneOptions(int argc, char** argv) {
    KorvaneOptions options;
    options.args.assign(argv, argv + argc);
    if (argc >= 4 && std::string(argv[1]) == "--test-script") {
        options.script = true;
        options.user = argv[2];
        options.password = argv[3];
        if (argc >= 5) options.pictures = argv[4];
        options.args.erase(options.args.begin() + 1, options.args.begin() + std::min(argc, 5));
    }
    return options;
}

KorvaneRoot::KorvaneRoot(KorvaneOptions options) : options_(std::move(options)) {
    // The session's process-wide objects: I/O thread, connection manager, request handlers,
    // loggers, network monitor, reference data, risk tips, notice queue and code lookups.
    InstallSession(&session_);

    // The order entry lends the session its trigger list and stop-loss manager, the login its
    // auto-send start, and the trading form its order panel and trade lists. Before the session
    // manager is first used.
    orders::InstallOrderEntry();

    // The main window's menu opens the query, statement, transfer and notice windows.
    reports::RegisterReportWindows();

    // The session manager (shell::SessionManager) is made when the login first needs it, over
    // the program's settings (also the session environment), the shell's message boxes and
    // login hooks, the wind vane windows and what the order entry lent above.

    app_ = std::make_unique<shell::CZQTradeFormApp>();
    base::SetCommandLine(static_cast<int>(options_.args.size()), options_.args.data());

    if (options_.script) {
        // Test only: the end-to-end script. Its timer needs the window layer, which the
        // application starts: it begins from the first pass of the application's start-up.
        // Stand-alone, the script also places an order through the panel.
        if (options_.args.size() == 1) shell::SetEndToEndOrderSteps(orders::AddOrderEndToEndSteps);
        shell::SetStartHook(
            [user = options_.user, password = options_.password, pictures = options_.pictures] {
                shell::StartEndToEndScript(user, password, pictures);
            });
    }
}

KorvaneRoot::~KorvaneRoot() { session_.End(); }

int KorvaneRoot::Run() {
    const int code =
        ui::RunWinApp(app_.get(), static_cast<int>(options_.args.size()), options_.args.data());
    // The session's threads end while every object they reach is still there.
    session_.End();
    return code;
}

}  // namespace trading::app
