// The information-mark reader of the technical-analysis region over damaged index answers: the
// titles come only from the entries the answer's bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "regions/tech_analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the answer is caught.
    std::vector<uint8_t> answer(data, data + size);
    CodeInfo asked(0x6101, "AU9999");
    InformationMarks marks;
    (void)DecodeInformationMarks(answer.data(), answer.size(), asked, &marks);
    // The answer's own code, so that the parser is reached.
    if (answer.size() >= 8 + sizeof(CodeInfo)) std::memcpy(&asked, answer.data() + 8, sizeof asked);
    (void)DecodeInformationMarks(answer.data(), answer.size(), asked, &marks);
    return 0;
}
