// The pages brought back at the start from damaged files: lastDisplay.ini and the page files it
// names, read with the program's own chart regions. A sequence of files: a step of kind 0 is the
// list, a step of kind n (1 to 9) the page file lastDisplay<n - 1>.pgn.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_input.h"
#include "pages/last_pages.h"
#include "pages/page_table_window.h"
#include "pages_ground.h"

namespace {

void WriteFile(const std::string& windowsPath, std::span<const uint8_t> bytes) {
    std::string path;
    if (!base::NativePath(windowsPath, &path)) abort();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    pages_fuzz::Ground();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pages_fuzz::Ground();
    const std::string folder = LastPagesFolder();
    std::error_code ignored;
    std::string native;
    if (base::NativePath(folder, &native)) std::filesystem::remove_all(native, ignored);
    fuzz::FuzzInput input(data, size);
    fuzz::FuzzInput::Step step;
    while (input.TakeStep(&step)) {
        const int n = step.kind % 10;
        WriteFile(folder + (n == 0 ? std::string("lastDisplay.ini")
                                   : "lastDisplay" + std::to_string(n - 1) + ".pgn"),
                  step.bytes);
    }
    // The list says which pages are split-view pages of units.
    const LastPages last = LoadLastPages(PageFileOptions{&GetPageContent()});
    if (last.active >= int(last.pages.size())) abort();
    return 0;
}
