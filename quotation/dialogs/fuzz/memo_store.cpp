// The memo index file (Memo\<code>\<code>.idx) from damaged bytes: its records are written back
// and read again as the same records.
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "dialogs/memo_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_base::ProgramFolder();
    const std::vector<TavInfoIndex> records =
        ParseMemoIndex(std::string_view(reinterpret_cast<const char*>(data), size));
    if (records.size() != size / sizeof(TavInfoIndex)) abort();
    std::vector<const TavInfoIndex*> rows;
    for (const TavInfoIndex& record : records) {
        if (record.Subject().size() > sizeof record.subject) abort();
        rows.push_back(&record);
    }
    if (!WriteMemoIndex("FUZZ1", rows)) return 0;
    const std::vector<TavInfoIndex> again = ReadMemoIndex("FUZZ1");
    if (again.size() != records.size()) abort();
    for (size_t i = 0; i < again.size(); ++i)
        if (std::memcmp(&again[i], &records[i], sizeof(TavInfoIndex)) != 0) abort();
    return 0;
}
