// The exported entries of libZelcor.so. Everything else in the library is hidden; each entry
// forwards to the library's export object and lets no exception out.
#include "common/export_guard.h"
#include "formula/expression.h"
#include "formula/shared_records.h"
#include "formula_manager/formula_library.h"
#include "selection/library_windows.h"

#define ZELCOR_EXPORT extern "C" __attribute__((visibility("default")))

// The library's own pieces, put in place once (zelcor_wiring.cpp).
void InstallLibraryPieces();

namespace {

// The comma expression runs InstallLibraryPieces while the static is initialised, which the
// language does once, on the first call; should it throw, the next call tries again.
// RegisterLibraryMessages runs on each call. The entries below reach the export object through
// here and not through Instance(), so the wiring stands before the object does any work.
CCompExport& Export() {
    static const bool wired = (InstallLibraryPieces(), true);
    (void)wired;
    RegisterLibraryMessages();
    return CCompExport::Instance();
}

}  // namespace

ZELCOR_EXPORT intptr_t TavOpenCompile(ui::HWND host, int** showFlag, int mode) {
    return GuardExport([&] { return Export().OpenCompile(host, showFlag, mode); }, intptr_t{0});
}

ZELCOR_EXPORT int TavCloseCompile(int) {
    return GuardExport(
        [&] {
            // The selection windows go first, while the library they work with is still open;
            // CloseCompile then ends the library itself.
            TearDownLibraryWindows();
            return Export().CloseCompile();
        },
        0);
}

ZELCOR_EXPORT intptr_t TavOpenExpress(int show, OpenExpressParam* param) {
    return GuardExport([&] { return Export().OpenExpress(show, param); }, intptr_t{0});
}

ZELCOR_EXPORT int TavOnMessage(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
    return GuardExport([&] { return Export().OnMessage(message, wParam, lParam); }, 0);
}

ZELCOR_EXPORT CExpression* QXShowExpression(const std::string* name) {
    return GuardExport([&] { return Export().ShowExpression(name); },
                       static_cast<CExpression*>(nullptr));
}

ZELCOR_EXPORT CExpression* QXFindExpression(const std::string* name) {
    return GuardExport([&] { return Export().FindExpression(name); },
                       static_cast<CExpression*>(nullptr));
}

ZELCOR_EXPORT void SetControlColor(int which, const void* colours) {
    // The entry has no result and so no fallback value to give GuardExport; it catches for itself.
    try {
        Export().SetControlColor(which, colours);
    } catch (...) {
    }
}
