// The server's initialisation answer over damaged bytes: the answer is split into its market
// blocks, every block is built into the code tables, each rebuilt bourse writes its
// initialisation file, and that file is read back. The tables are emptied after each input.
#include <fuzz_base/program_folder.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/init_file.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_base::ProgramFolder();
    const char* answer = reinterpret_cast<const char*>(data);
    bool complete = true;
    const std::vector<InitBlockView> blocks = SplitInitAnswer(answer, size, &complete);
    (void)ProcessCodeTablePacket(answer, size, nullptr);
    // Each rebuilt bourse reads its own initialisation file back.
    for (const InitBlockView& block : blocks) {
        CQXBourseInfo* bourse = GetBourseInfo(block.marketType);
        if (bourse == nullptr) continue;
        (void)ReadInitFile(bourse);
        for (int i = 0; i < bourse->GetStockCount() && i < 16; ++i) {
            if (StockUserInfo* stock = bourse->GetStockAt(i)) {
                (void)GetStockPriceUnit(&stock->codeInfo);
            }
        }
    }
    FreeAllBourses();
    return 0;
}
