// The built Quotation with the block dialogs: on line a block made in the block manager takes an
// instrument chosen as the keyboard wizard chooses it, the block's quote table shows it, a second
// instrument added in the manager shows in the open table at once, and the frame's instrument
// selection lists the gold exchange's classes. The block file lands in the program folder.
#include <cstring>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationBlocksProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationBlocksProcessTest, TheBlockManagerEditsTheBlockFilesAndTheOpenTableFollows) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_blocks";
    base::File::Remove(base::WinPath(report));
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    Start({"--test-blocks", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        60000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    EXPECT_NE(text.find("manager 自定义板块 blocks "), std::string::npos) << text;
    EXPECT_NE(text.find("made yes marked 探针板块\n"), std::string::npos) << text;
    EXPECT_NE(text.find("; listed 1\n"), std::string::npos) << text;
    // The block market's instruments were built again for the new block.
    EXPECT_NE(text.find("block instrument yes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("shown 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("shown again 2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("selection 选择"), std::string::npos) << text;
    for (const char* step : {"manager", "name", "added", "block_table", "block_table_again", "selection"})
        EXPECT_TRUE(base::PathExists(base::WinPath(report + "." + step + ".png"))) << step;
    // The block file of the program folder holds both members.
    std::string bytes;
    ASSERT_TRUE(base::ReadWholeFile(base::WinPath(dir_ + "/") + "Block\\探针板块.blk", &bytes));
    EXPECT_EQ(bytes.size(), 4u + 2 * 8u);
    ASSERT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
