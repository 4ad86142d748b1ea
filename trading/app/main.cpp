// Korvane, the trading client.
//   Korvane                      stand-alone
//   Korvane "<mode> <window>"    started docked by the quotation client (mode 4)
//   Korvane --test-script USER PASSWORD [PICTURE_FOLDER [MODE HOST]]
//                                test only: the end-to-end test's scripted session, stand-alone
//                                (with one order through the panel) or docked with the start
//                                command line "MODE HOST"
#include "korvane_root.h"

int main(int argc, char** argv) {
    trading::app::KorvaneRoot root(trading::app::ParseKorvaneOptions(argc, argv));
    return root.Run();
}
