/*
 * Owns the process-wide ShellParts object and implements its update check, formula library and
 * process exit. The update check is created on the first start, and the queries work without it:
 * nothing is pending and the check counts as done.
 */
#include "shell/shell_parts.h"

#include <unistd.h>

#include <cstdio>

#include "shell/formula_binding.h"
#include "shell/update_check.h"

namespace shell {

namespace {
std::unique_ptr<ShellParts>& Parts() {
    static auto* parts = new std::unique_ptr<ShellParts>(std::make_unique<ShellParts>());
    return *parts;
}
}  // namespace

ShellParts::ShellParts() = default;
ShellParts::~ShellParts() = default;

void ShellParts::StartUpdateCheck() {
    if (!m_updateCheck) m_updateCheck = std::make_unique<UpdateCheck>();
    m_updateCheck->Start();
}

bool ShellParts::IsUpdatePending() { return m_updateCheck && m_updateCheck->IsPending(); }

bool ShellParts::IsUpdateCheckDone() { return !m_updateCheck || m_updateCheck->IsDone(); }

void ShellParts::CreateFormulaBinding() { CreateApiCompile(); }

void ShellParts::CloseFormulaLibrary() {
    // A library that was never bound has nothing to close.
    if (CApiCompile* binding = GetApiCompile(); binding && binding->IsBound())
        binding->TavCloseCompile(0);
}

void ShellParts::EndProcess(int exitCode) {
    // _exit runs no exit handlers or static destructors and does not flush stdio, so the streams
    // are flushed first.
    std::fflush(nullptr);
    ::_exit(exitCode);
}

ShellParts& GetShellParts() { return *Parts(); }

void SetShellParts(std::unique_ptr<ShellParts> parts) {
    // Replacing destroys the previous object, so references from GetShellParts() must not be kept
    // across this call. Null installs a fresh default object.
    Parts() = parts ? std::move(parts) : std::make_unique<ShellParts>();
}

}  // namespace shell
