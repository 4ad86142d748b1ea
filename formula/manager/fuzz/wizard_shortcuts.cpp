// The keyboard wizard's shortcut lists from damaged settings: the page style named in
// windowstyle.ini picks the section of KeyShortCut.ini whose entries the wizard loads, and a
// typed text is searched in them. The input holds the style, the shortcut file and the text,
// each behind a 2-byte length.
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file.h"
#include "common/app_directory.h"
#include "formula_manager/keyboard_wizard_lists.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string setting = fuzz_base::ProgramFolder() + "Setting\\";
    static const bool made = base::MakePath(setting);
    (void)made;
    fuzz::FuzzInput input(data, size);
    const std::string style = input.TakeString(input.Take<uint16_t>());
    base::AtomicReplaceFile(setting + "windowstyle.ini",
                            "[页面风格]\r\n当前风格=" + style + "\r\n");
    base::AtomicReplaceFile(setting + "KeyShortCut.ini", input.TakeString(input.Take<uint16_t>()));
    WizardSnapshot snapshot;
    LoadShortcutEntries(&snapshot);
    bool found = false;
    (void)SearchWizard(snapshot, input.TakeRestAsString(), &found);
    if (!snapshot.entries.empty()) {
        const TavDefaultKeyInfo& first = snapshot.entries.front();
        (void)FindEntry(snapshot, first.code, first.text);
    }
    return 0;
}
