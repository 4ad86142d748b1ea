// Turns the server's block definition (INI) and block data (12-byte units of instrument keys)
// into the client's block files: a copy "block.def" and one ".blk" file per block.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace qdata {

struct BlockConvertParam {
    std::string definitionPath;
    std::string dataPath;
    std::string destFolder;  // ends with a backslash
    std::atomic<int> started{0};
    // Called at the end of a complete conversion (the window's message, wParam 2, lParam 0).
    std::function<void()> notify;
};

// The body of the conversion thread; 1 when the conversion ran to its end, 0 otherwise. Sets
// `started` once it has copied what it needs, after which the parameter may be released.
int BlockConvertThread(BlockConvertParam* param);

}  // namespace qdata
