// A combined selection condition record as the selection dialogs read "Union.exp": read, shown
// as the dialogs show each condition, copied and stored again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/archive.h"
#include "formula/select_condition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UnionSelCondition condition;
    try {
        base::Archive in(bytes);
        condition.Serialize(in);
    } catch (const base::ArchiveException&) {
        return 0;  // refused
    }
    for (const auto& group : condition.groups) {
        for (const auto& single : group->conditions) {
            single->GetText("[日线]");
            single->GetText(nullptr);
            single->comparison.GetText();
        }
    }
    UnionSelCondition copy;
    copy.Copy(&condition);
    std::string again;
    base::Archive out(&again);
    copy.Serialize(out);
    out.Close();
    return 0;
}
