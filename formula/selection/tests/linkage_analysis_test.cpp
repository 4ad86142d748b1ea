// The linkage analysis: its group file, its column file, and the window's columns, sorting and
// the instruments a double click hands the host.
#include <gtest/gtest.h>

#include "base/file.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "selection/alarm_manager.h"
#include "selection/linkage_analysis.h"
#include "selection_test_support.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace {

using selection_test::MakeStock;

// The window finds its instruments by asking the host, so SetUp needs the host window created and
// registered before a test opens the dialog or reads groups through LookUpHostInstrument.
class Linkage : public ::testing::Test {
  protected:
    // Done once for the suite, ahead of the first window.
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        RegisterLibraryMessages();
        // The market word is the byte of the type's first character: "1" is 0x31, "2" 0x32.
        host_.stocks = {MakeStock(0x31, "600600", "青岛啤酒"), MakeStock(0x32, "H00168", "青啤H"),
                        MakeStock(0x33, "900901", "云赛B"), MakeStock(0x32, "H00999", "云赛H")};
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "行情", ui::WS_POPUP, 0, 0, 400, 300, 0, 0));
        SetHostWindow(host_.GetSafeHwnd());
        // The lambda holds this, so TearDown must remove the hook before the fixture goes away.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return ui::IDOK;
        });
        // Two usable groups, A with H and B with H, then a section with half a pair. The blank
        // before 600600 is deliberate: the lookup must still find the instrument.
        ASSERT_TRUE(base::AtomicReplaceFile(folder_.setting + "UniteAnalyseStock.ini",
                                            "[0]\r\nA-Type=1\r\nA-Code= 600600\r\nH-Type=2\r\nH-Code=H00168\r\n"
                                            "[1]\r\nB-Type=3\r\nB-Code=900901\r\nH-Type=2\r\nH-Code=H00999\r\n"
                                            "[2]\r\nA-Type=1\r\n"));
    }
    // The host handle is cleared before the last pumping, while host_ itself still exists.
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        SetHostWindow(0);
        ui::test::PumpUntilIdle(100);
    }
    // Members are destroyed in reverse order, so the folder outlasts the host window and the
    // resources.
    selection_test::ProgramFolder folder_;
    selection_test::FakeHost host_;
    ui::ResourceScope resources_{LibraryResources()};
    std::vector<std::string> boxes_;
};

TEST_F(Linkage, GroupsAreReadUntilASectionWithoutACompletePair) {
    const auto groups = ReadUniteGroups(folder_.setting + "UniteAnalyseStock.ini", LookUpHostInstrument);
    ASSERT_EQ(groups.size(), 2u);
    // The groups hold pointers to the host's own records, so addresses are compared; host_.stocks
    // must not grow while groups are in use.
    EXPECT_EQ(groups[0].a, &host_.stocks[0]);
    EXPECT_EQ(groups[0].h, &host_.stocks[1]);
    EXPECT_EQ(groups[0].b, nullptr);
    EXPECT_EQ(groups[1].b, &host_.stocks[2]);
    // A first section that lacks its pair ends the reading at once, with no groups.
    ASSERT_TRUE(base::AtomicReplaceFile(folder_.setting + "none.ini", "[0]\r\nA-Type=1\r\n"));
    EXPECT_TRUE(ReadUniteGroups(folder_.setting + "none.ini", LookUpHostInstrument).empty());
    // The column file: damaged counts read what fits.
    const std::string bytes = UniteColumnsBytes({{11223, "A股代码"}, {11252, "H股名称"}});
    EXPECT_EQ(ParseUniteColumns(bytes).size(), 2u);
    // Two bytes fewer cut into the second record; it is dropped and the first one is kept.
    EXPECT_EQ(ParseUniteColumns(bytes.substr(0, bytes.size() - 2)).size(), 1u);
    // The four bytes are the count 0x7FFFFFFF with no record behind it. Reading must stop at the
    // end of the data rather than trust the count.
    EXPECT_TRUE(ParseUniteColumns(std::string("\xFF\xFF\xFF\x7F", 4)).empty());
}

TEST_F(Linkage, ColumnsAreAddedReplacedDeletedSortedAndKeptAndADoubleClickShowsTheGroup) {
    CDlgUniteAnalysis* dialog = CDlgUniteAnalysis::Open(&host_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->columns().empty()) << "no column file: no columns";
    dialog->SetClickedColumn(5);  // beyond the last column: appended
    // The command works on the column set just before, so both calls belong together and are
    // repeated for each column.
    dialog->RunColumnCommand(kUniteCodeA);
    dialog->SetClickedColumn(5);
    dialog->RunColumnCommand(kUniteNameH);
    dialog->SetClickedColumn(5);
    dialog->RunColumnCommand(kUniteRatioAB);
    ASSERT_EQ(dialog->columns().size(), 3u);
    // One row for each group that was read; the incomplete section gives none.
    ASSERT_EQ(dialog->list().GetItemCount(), 2);
    EXPECT_EQ(dialog->list().GetItemText(0, 0), "600600");
    EXPECT_EQ(dialog->list().GetItemText(0, 1), "青啤H");
    EXPECT_EQ(dialog->list().GetItemText(1, 0), "") << "a group without A";
    EXPECT_EQ(dialog->list().GetItemText(0, 2), "") << "no market value behind the figure columns";
    dialog->SetClickedColumn(2);
    // Column 2 exists, so it is removed and the two before it keep their places.
    dialog->RunColumnCommand(kUniteDelete);
    EXPECT_EQ(dialog->columns().size(), 2u);
    // Larger texts first (byte-wise: 云 D4 C6 before 青 C7 E0), then smaller first.
    dialog->SortBy(1);
    // The first sort puts the larger text on top; sorting by the same column again turns the order
    // round.
    EXPECT_EQ(dialog->list().GetItemText(0, 1), "云赛H");
    dialog->SortBy(1);
    EXPECT_EQ(dialog->list().GetItemText(0, 1), "青啤H");
    selection_test::Picture(dialog->GetSafeHwnd(), "linkage_analysis");

    // The B and H group: B's key to the host, then "Compile Data" 20 with the H record.
    host_.requests.clear();
    // After the second sort 青啤H is row 0 and 云赛H row 1, so this opens the group of host_.stocks[2]
    // and host_.stocks[3].
    dialog->OpenRow(1);
    ASSERT_EQ(host_.dragData.size(), 1u);
    EXPECT_EQ(ui::UnpackPtr<WizardResultData>(host_.dragData[0].second) != nullptr, true);
    const auto codes = host_.Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 20u);
    // lParam is the address of the host's own H record, not of a copy.
    EXPECT_EQ(ui::UnpackPtr<StockUserInfo>(host_.requests.back().lParam), &host_.stocks[3]);

    dialog->DestroyWindow();  // writes the columns and deletes the window object
    ui::test::PumpUntilIdle(100);
    // The old pointer is dead after DestroyWindow, so it is replaced by a new window, which reads
    // the column file just written.
    dialog = CDlgUniteAnalysis::Open(&host_);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->columns().size(), 2u);
    EXPECT_EQ(dialog->columns()[0].id, kUniteCodeA);
    EXPECT_EQ(dialog->columns()[1].id, kUniteNameH);
    dialog->DestroyWindow();
}

TEST_F(Linkage, AMissingGroupFileIsSaidAndGivesNoGroups) {
    // SetUp wrote this file, so it has to be removed before the window reads it.
    base::File::Remove(folder_.setting + "UniteAnalyseStock.ini");
    CDlgUniteAnalysis* dialog = CDlgUniteAnalysis::Open(&host_);
    ASSERT_NE(dialog, nullptr);
    // Exactly one message, checked fatally because the next line reads boxes_[0].
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_NE(boxes_[0].find("UniteAnalyseStock.ini不存在!"), std::string::npos);
    EXPECT_TRUE(dialog->groups().empty());
    dialog->DestroyWindow();
}

}  // namespace
