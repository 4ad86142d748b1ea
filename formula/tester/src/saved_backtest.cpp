/*
 * Saves a backtest to a file and loads it back, with the engine doing the serialising through an
 * archive over a byte string and exceptions turned into failure results.
 */
#include "formula_tester/saved_backtest.h"

#include <exception>

#include "base/archive.h"
#include "base/file.h"
#include "common/ui/file_pickers.h"
#include "formula_tester/backtest_engine.h"
#include "ui/window.h"

int WriteBacktestFile(CExchCalcMain* engine, const std::string& path) {
    if (!engine) return 1;
    std::string bytes;
    bool written = false;
    try {
        base::Archive ar(&bytes);
        written = engine->WriteBacktest(ar);
    } catch (const std::exception&) {
        written = false;
    }
    // Half-written data is dropped, so a failed save leaves an empty file. ReadBacktestFile
    // refuses such a file.
    if (!written) bytes.clear();
    if (!base::AtomicReplaceFile(path, bytes)) return 1;
    return written ? 0 : 1;
}

bool ReadBacktestFile(CExchCalcMain* engine, const std::string& path, CMapVariabile* formulas) {
    if (!engine) return false;
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes) || bytes.empty()) return false;
    try {
        base::Archive ar{std::string_view(bytes)};
        // An exception can come after part of the data was read, so false does not mean that the
        // engine is unchanged.
        engine->ReadBacktest(ar, formulas);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int SaveBacktest(CExchCalcMain* engine, ui::Window* parent) {
    if (!engine) return 1;
    if (!parent && engine->GetNotifyWindow()) parent = ui::Window::FromHandle(engine->GetNotifyWindow());
    CTavFileDialogBase dialog(false, "exh", nullptr, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                              "评测文件(*.exh)|*.exh|所有文件(*.*)|*.*||", parent);
    // Cancelling returns 1, the same value as a failed save.
    if (dialog.DoModal() != ui::IDOK) return 1;
    return WriteBacktestFile(engine, dialog.GetPathName());
}
