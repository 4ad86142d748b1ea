// The first steps of a server's answer in the page frame over damaged bytes: the expansion of a
// packed answer, the gate of lengths and types, and for an initialisation answer the decoding
// into the instrument tables that the workers do, for an index push the status bar's strip.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/stock_manager.h"
#include "frame/answer_check.h"
#include "frame/answer_expand.h"
#include "frame/index_bar_store.h"
#include "frame/index_strip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The strip takes the push of the index it asked for.
    static StockUserInfo index = [] {
        StockUserInfo r;
        r.codeInfo = CodeInfo(0x1101, "1A0001");
        return r;
    }();
    GetIndexBarStore().instruments = {&index};
    std::vector<uint8_t> expanded;
    const uint8_t* bytes = data;
    size_t length = size;
    switch (UncompressAnswer(data, size, &expanded)) {
        case ExpandResult::kBroken:
            return 0;
        case ExpandResult::kExpanded:
            bytes = expanded.data();
            length = expanded.size();
            break;
        case ExpandResult::kPlain:
            break;
    }
    if (CheckAnswerShape(bytes, length) != AnswerFault::kNone) return 0;
    if (length > 20 && bytes[0] == 0x01 && bytes[1] == 0x01) {
        ProcessCodeTablePacket(reinterpret_cast<const char*>(bytes), length, nullptr);
        FreeAllBourses();
    }
    if (length >= 2 && bytes[0] == 0x02 && bytes[1] == 0x0A) {
        ApplyIndexPushAnswer(bytes, int(length));
        ClearIndexStripValues();
    }
    return 0;
}
