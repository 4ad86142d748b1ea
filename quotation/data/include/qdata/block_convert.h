// Turns the server's block definition (INI) and block data (12-byte units of instrument keys)
// into the client's block files: a copy "block.def" and one ".blk" file per block.
#pragma once

#include <ui/types.h>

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

// Runs the conversion on a thread of its own and returns once that thread has taken its
// parameters. At the end of a complete conversion `message` is sent to `window` (when it is not
// 0) with wParam 2 and lParam 0. False when no thread could be started.
bool StartBlockConvert(const std::string& definitionPath, const std::string& dataPath,
                       const std::string& destFolder, ui::HWND window, uint32_t message);

}  // namespace qdata
