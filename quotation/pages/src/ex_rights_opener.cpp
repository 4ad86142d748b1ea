/*
 * Holds one process-wide dialog callback, empty until set; OpenExRightsDialog forwards its
 * arguments to it and returns false while none is set.
 */
#include "pages/ex_rights_opener.h"

#include <utility>

namespace {

ExRightsDialogOpener& Opener() {
    static ExRightsDialogOpener opener;
    return opener;
}

}  // namespace

void SetExRightsDialogOpener(ExRightsDialogOpener opener) { Opener() = std::move(opener); }

bool OpenExRightsDialog(const CodeInfo& code, ui::Window* parent) {
    if (!Opener()) return false;
    Opener()(code, parent);
    return true;
}
