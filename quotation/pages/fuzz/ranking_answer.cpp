// A damaged comprehensive-ranking answer: refused or split, never read beyond its bytes; every
// table holds the head and the entries its count names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pages/multi_combination.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto answer = SplitRankingAnswer(data, size);
    if (!answer) return 0;
    int16_t n = 0;
    std::memcpy(&n, data + 18, sizeof n);
    for (const RankingTable& t : answer->tables)
        if (t.answer.size() != kRankingAnswerHead + size_t(n) * kRankingEntrySize) std::abort();
    return 0;
}
