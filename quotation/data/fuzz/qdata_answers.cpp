// The local store's answer store over damaged answers: received answers stored by their type
// (real-time records, trend answers, bars, delivered files, ...) into the local data tree of
// three bourses. Byte 0 picks the entry: the save control of the local connection, the trend
// merge, a delivered finance or ex-rights file, or a commentary item.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_market.h"
#include "qdata/qx_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz_market::Ground();
    static CQXDisk disk;
    const char* answer = reinterpret_cast<const char*>(data) + 1;
    const int length = static_cast<int>(size - 1);
    switch (data[0] % 5) {
        case 0:
        case 1:
            (void)disk.OnSaveAnswer(0x0C11, answer, length, length);
            break;
        case 2:
            (void)disk.WriteTrendAnswer(answer, length);
            break;
        case 3:
            (void)disk.InstallFinanceOrExRights(answer, length,
                                                (data[0] & 8) ? "exright.dat" : "curfinance.fin");
            break;
        case 4:
            (void)disk.StoreCommentaryItem(answer, length, "fuzz", data[0] >> 3);
            break;
    }
    return 0;
}
