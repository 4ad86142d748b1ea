// Renvale takes no arguments and opens no window: the replacement, then the restart.
#include "renvale_app.h"

int main() {
    renvale::InitProgramDirectory();
    renvale::CRenvaleApp app;
    // The replacement always reports failure, so the exit step follows at once.
    app.InitInstance();
    return app.ExitInstance();
}
