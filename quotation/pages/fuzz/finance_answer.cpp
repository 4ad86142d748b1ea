// A damaged history-finance answer: refused or read, never read beyond its bytes; what was read
// holds the count the head names and reduces to at most as many reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pages/finance_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto records = ParseFinanceAnswer(data, size);
    if (!records) return 0;
    int16_t count = 0;
    std::memcpy(&count, data + 16, sizeof count);
    if (count <= 0 || records->size() != size_t(count)) std::abort();
    if (ReduceToYearEnds(*records).size() > records->size()) std::abort();
    return 0;
}
