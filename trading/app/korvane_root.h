// The composition root of Korvane: the one object that builds the program's services and hands
// them to the pieces that use them. Read korvane_root.cpp top to bottom to see which piece fills
// which seam.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "trading/session_context.h"
#include "trading/shell/trade_app.h"

namespace trading::app {

// What the command line asks of the program.
struct KorvaneOptions {
    // The arguments the application sees (the program name, then the docked mode's "MODE HOST").
    std::vector<char*> args;
    // "--test-script USER PASSWORD [PICTURE_FOLDER]": the end-to-end test's scripted session.
    bool script = false;
    std::string user;
    std::string password;
    std::string pictures;
};

KorvaneOptions ParseKorvaneOptions(int argc, char** argv);

class KorvaneRoot {
  public:
    explicit KorvaneRoot(KorvaneOptions options);
    // The session ends before its objects go (the end of the program).
    ~KorvaneRoot();
    KorvaneRoot(const KorvaneRoot&) = delete;
    KorvaneRoot& operator=(const KorvaneRoot&) = delete;

    // Runs the application to its end; the program's exit code.
    int Run();

  private:
    KorvaneOptions options_;
    // First made, last gone: every other piece may reach the session until the end.
    SessionContext session_;
    // The application object: settings, program folder check, the main window run modally.
    std::unique_ptr<shell::CZQTradeFormApp> app_;
};

}  // namespace trading::app
