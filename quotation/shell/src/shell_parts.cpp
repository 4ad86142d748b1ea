#include "shell/shell_parts.h"

#include <unistd.h>

#include <cstdio>

#include "shell/formula_binding.h"

namespace shell {

namespace {
std::unique_ptr<ShellParts>& Parts() {
    static auto* parts = new std::unique_ptr<ShellParts>(std::make_unique<ShellParts>());
    return *parts;
}
}  // namespace

void ShellParts::CreateFormulaBinding() { CreateApiCompile(); }

void ShellParts::CloseFormulaLibrary() {
    if (CApiCompile* binding = GetApiCompile(); binding && binding->IsBound())
        binding->TavCloseCompile(0);
}

void ShellParts::EndProcess(int exitCode) {
    std::fflush(nullptr);
    ::_exit(exitCode);
}

ShellParts& GetShellParts() { return *Parts(); }

void SetShellParts(std::unique_ptr<ShellParts> parts) {
    Parts() = parts ? std::move(parts) : std::make_unique<ShellParts>();
}

}  // namespace shell
