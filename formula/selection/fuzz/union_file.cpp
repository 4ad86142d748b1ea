// The saved combined conditions of the stock selection ("Union.exp"): the head, the slots and
// each combined condition with its groups and conditions.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formula/select_condition.h"
#include "selection/union_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& condition : selection::ReadUnionRecords(bytes)) {
        for (const auto& group : condition->groups)
            for (const auto& c : group->conditions) c->GetText("技术指标");
    }
    return 0;
}
