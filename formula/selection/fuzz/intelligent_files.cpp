// The intelligent selection's files: "IntelligentGroup.ini" (groups and their members) and
// "IntelligentSelect.ini" (each selection's instrument keys), read as the dialog reads them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/path.h"
#include "selection/intelligent_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string native = "/tmp/intelligent_files_fuzz_" + std::to_string(getpid()) + ".ini";
    static const std::string path = base::WinPath(native);
    if (FILE* file = std::fopen(native.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    for (const std::string& group : selection::ReadIntelligentGroups(path)) {
        for (const std::string& member : selection::ReadIntelligentMembers(group, path)) (void)member;
        for (const CodeInfo& code : selection::ReadIntelligentHits(group, path)) (void)code.GetCode();
    }
    return 0;
}
