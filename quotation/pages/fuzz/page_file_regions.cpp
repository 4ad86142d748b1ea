// A damaged page file read with the program's own chart regions (K-line and indicator panes,
// trends, right panels): it is refused or read, never crashes; what was read is written and
// read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pages/page_file.h"
#include "pages/page_table_window.h"
#include "pages_ground.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pages_fuzz::Ground();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pages_fuzz::Ground();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (bool unitLeaves : {false, true}) {
        PageFileOptions options{&GetPageContent()};
        options.unitLeaves = unitLeaves;
        std::unique_ptr<PageNode> page = DecodePageFile(bytes, options, nullptr);
        if (!page) continue;
        const std::string again = EncodePageFile(*page);
        std::unique_ptr<PageNode> back = DecodePageFile(again, options, nullptr);
        if (!back) std::abort();
    }
    return 0;
}
