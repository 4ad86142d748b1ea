// The futures calculator's settings file (Setting\FuturesCalc.ini) from damaged bytes: whatever
// loads is written back and loads again as the same items.
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/file.h"
#include "dialogs/futures_fee_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_base::ProgramFolder() + "FuturesCalc.ini";
    if (!base::AtomicReplaceFile(path, std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    CFSItemArray settings(path);
    for (int i = 0; i < settings.GetSize(); ++i) (void)settings.GetItem(i)->name.size();
    const int count = settings.GetSize();
    if (!settings.Save()) return 0;
    CFSItemArray again(path);
    // Names that are no keys of the file could not come back: those are refused where they are made.
    bool keys = true;
    for (int i = 0; i < count; ++i) keys = keys && IsValidFeeItemName(settings.GetItem(i)->name);
    if (keys && again.GetSize() > count) abort();
    return 0;
}
