// The alarm settings over a damaged Setting\HqAlarm.Dat: loaded (a damaged file goes), written
// back, and the written file loads whole with the same bytes.
#include <base/file.h>
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/alarm_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_base::ProgramFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!base::AtomicReplaceFile(GetAlarmFilePath(), bytes)) return 0;
    std::string written;
    {
        HqAlarmSetting settings;
        written = settings.Bytes();
    }
    HqAlarmSetting again;
    if (again.Bytes() != written) std::abort();
    return 0;
}
