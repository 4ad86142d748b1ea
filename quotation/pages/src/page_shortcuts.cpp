/*
 * Passes page entries that carry a shortcut to the shell's express call, either one given entry or
 * the user pages found in the store.
 */
#include "pages/page_shortcuts.h"

#include "formula/shared_records.h"
#include "shell/formula_binding.h"

bool RegisterPageShortcut(const WizardPageEntry& entry, WizardPageOperation operation) {
    if (shell::GetApiCompile() == nullptr || entry.shortcut.empty()) return false;
    int op = operation;
    OpenExpressParam param(shell::kExpressWizardLists);
    param.data = &op;
    // param holds pointers to op and to the caller's entry, not copies, so both are good only
    // until this function returns.
    param.object = const_cast<WizardPageEntry*>(&entry);
    // Any show value but the market list's names a page entry.
    shell::CallOpenExpress(0, &param);
    return true;
}

// True means that there were entries to go through, not that a shortcut was registered, since each
// result of RegisterPageShortcut is dropped.
bool RegisterPageShortcuts(const CQXPageInfoSetting& store, const PageInfoItem* entry) {
    if (entry != nullptr) {
        RegisterPageShortcut({entry->shortcut, entry->name}, kWizardPageAdd);
        return true;
    }
    const std::vector<std::string> names = store.SectionNames();
    if (names.empty()) return false;
    for (const std::string& name : names) {
        PageInfoItem page;
        if (store.LoadEntry(name, &page) == kPageUser)
            RegisterPageShortcut({page.shortcut, page.name}, kWizardPageAdd);
    }
    return true;
}
