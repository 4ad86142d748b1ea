// The local store over a sequence of inputs in one process, as a session hands them over: server
// answers stored into the local data tree and requests answered from what earlier ones stored.
// Each step's kind byte picks the entry (low three bits) and the dispatch flag (bit 3).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz_market.h"
#include "qdata/qx_disk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_market::Ground();
    CQXDisk disk;
    fuzz::FuzzInput input(data, size);
    fuzz::FuzzInput::Step step;
    while (input.TakeStep(&step)) {
        const char* bytes = reinterpret_cast<const char*>(step.bytes.data());
        const int length = static_cast<int>(step.bytes.size());
        const int flag = (step.kind >> 3) & 1;
        switch (step.kind & 7) {
            case 0:
                (void)disk.DispatchPacket(bytes, length, flag);
                break;
            case 1:
                (void)disk.DispatchLocalRequest(bytes, length, flag);
                break;
            case 2:
                disk.AnswerInitRequest(bytes, length);
                break;
            case 3:
                (void)disk.OnSaveAnswer(0x0C11, bytes, length, length);
                break;
            case 4:
                (void)disk.WriteTrendAnswer(bytes, length);
                break;
            case 5:
                (void)disk.InstallFinanceOrExRights(bytes, length,
                                                    flag ? "exright.dat" : "curfinance.fin");
                break;
            default:
                (void)disk.StoreCommentaryItem(bytes, length, "fuzz", step.kind >> 4);
                break;
        }
    }
    return 0;
}
