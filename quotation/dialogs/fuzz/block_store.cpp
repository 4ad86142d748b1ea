// The block dialogs' reading and rewriting of a damaged block file: the members are read, the
// block is listed and searched, and rewritten whole; since no instrument table knows the codes,
// the rewrite must keep every member once, in file order.
#include <base/file.h>
#include <fuzz_base/program_folder.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "chart/public_data.h"
#include "dialogs/block_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_base::ProgramFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const char* name = "fuzz";
    if (!base::AtomicReplaceFile(BlockFilePath(name), bytes)) return 0;
    std::vector<CodeInfo> members;
    const bool readable = ReadBlockMembers(name, &members);
    std::vector<StockUserInfo*> listed;
    GetPublicData()->FillListFromBlockFile(&listed, name, false, CodeInfo(), nullptr, nullptr);
    if (!members.empty())
        GetPublicData()->FillListFromBlockFile(nullptr, name, true, members.front(), nullptr, nullptr);
    if (!ReplaceBlockMembers(name, {})) return 0;
    std::vector<CodeInfo> once;
    for (const CodeInfo& key : members)
        if (std::find(once.begin(), once.end(), key) == once.end()) once.push_back(key);
    std::vector<CodeInfo> after;
    if (!ReadBlockMembers(name, &after)) std::abort();
    if (readable && after != once) std::abort();
    return 0;
}
