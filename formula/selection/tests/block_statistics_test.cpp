// Block statistics: the column file, the aggregation over a block's members, the cell formats,
// the saved table, the distribution chart, and the window against a host that hands it groups.
#include <gtest/gtest.h>

#include "base/file.h"
#include "formula_manager/formula_manager_dialog.h"
#include "formula_manager/host_channel.h"
#include "selection/block_statistics.h"
#include "selection_test_support.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/resources.h"
#include "ui/styles.h"
#include "ui/test_driver.h"

namespace {

using selection_test::MakeStock;

// Takes the method before the format, while the column file writes them the other way round. The
// last field is the same for all test columns.
ListColHandName Column(const char* name, const char* formula, int method, int format = 1) {
    return ListColHandName{name, formula, method, format, 70};
}

// Puts the two fixed columns in front, as the window does. User column i therefore stands at index
// i + 2, but its value in an instrument's record is at index i.
std::vector<ListColHandName> WithFixed(std::vector<ListColHandName> users) {
    std::vector<ListColHandName> all{Column("板块名", "", 0, 0), Column("股票数", "", 0, 0)};
    all.insert(all.end(), users.begin(), users.end());
    return all;
}

TEST(BlockStatisticsFile, ColumnsAreReadWordByWordAndWrittenInTheirForm) {
    // The text mixes the odd cases: a blank line with a carriage return, a name with a blank, a
    // line that belongs to nothing, and a last column with only a name, which still counts. In
    // "3-2" the format comes first and the method second.
    const auto columns = ParseBlockColumns("[均价]\n;MA\n1-0\r\n\n[总量 成交]\n;VOL\n3-2\nnoise\n[X]\n");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].name, "均价");
    EXPECT_EQ(columns[0].formula, "MA");
    EXPECT_EQ(columns[0].format, 1);
    // A name with a blank comes back only up to the blank (the file's layout).
    EXPECT_EQ(columns[1].name, "总量");
    EXPECT_EQ(columns[1].formula, "VOL");
    EXPECT_EQ(columns[1].method, 2);
    EXPECT_EQ(columns[2].name, "X");
    EXPECT_EQ(BlockColumnsText({Column("均价", "MA", 0, 1)}), "[均价]\n;MA\n1-0\n");
    EXPECT_TRUE(ParseBlockColumns("").empty());
}

TEST(BlockStatisticsFile, CellFormats) {
    // Format 0 cuts off the fraction, so 12.7 gives 12. Zero is a case of its own: formats 1 and 2
    // keep their decimals, 3 and 4 shorten it to "0". The unlisted format 9 shows two decimals.
    const struct {
        double value;
        int format;
        const char* text;
    } cases[] = {{12.7, 0, "12"}, {0, 0, "0"}, {12.345, 1, "12.35"}, {0, 1, "0.00"}, {1.5, 2, "1.500"},
                 {0, 2, "0.000"}, {150, 3, "1.500000e+02"}, {0, 3, "0"}, {2, 4, "2.000"}, {0, 4, "0"},
                 {2, 9, "2.00"}, {0, 9, "0"}};
    for (const auto& c : cases) EXPECT_EQ(FormatBlockCell(c.value, c.format), c.text) << c.value << " " << c.format;
}

// A small group whose results can be worked out by hand. Blocks and group point into stocks_, so
// the vector must keep its place after SetUp.
class BlockGroup : public ::testing::Test {
  protected:
    void SetUp() override {
        stocks_ = {MakeStock(0x1101, "000001", "上证指数"), MakeStock(0x1201, "000001", "平安银行"),
                   MakeStock(0x1201, "000002", "万科"), MakeStock(0x1201, "000004", "国农"),
                   MakeStock(0x1201, "000005", "世纪")};
        group_.name = "所有板块";
        for (StockUserInfo& s : stocks_) group_.instruments.push_back(&s);
        // Values and weights go by the position in group_.instruments, with one value for each
        // user column. The fourth stock has no values at all, which differs from the zeros of the
        // fifth.
        group_.values = {{10, 10, 1}, {20, 20, 2}, {30, 30, 3}, {}, {0, 0, 0}};
        group_.weights = {1, 3, 0, 0, 0};
        // The members stand in another order than in the group, so a result is right only if each
        // is found through the lookup and not by its position.
        BlockStatBlock bank{"银行", {&stocks_[1], &stocks_[2], &stocks_[3], &stocks_[0]}};
        BlockStatBlock none{"空板块", {}};
        BlockStatBlock zero{"零权", {&stocks_[3], &stocks_[4]}};
        group_.blocks = {bank, none, zero};
        lookup_.Build(group_.instruments);
    }
    std::vector<StockUserInfo> stocks_;
    BlockTypeInfo group_;
    TabStockSortData lookup_;
};

TEST_F(BlockGroup, TheMeanDividesByAllMembersTheWeightedMeanByTheirWeightsAndAZeroWeightGivesNoValue) {
    const auto columns = WithFixed({Column("均", "A", ListColHandName::kMean), Column("权", "A", ListColHandName::kWeightedMean),
                                    Column("和", "B", ListColHandName::kSum)});
    // The weighted mean is 70 / 4 = 17.5: the weights 1 and 3 are summed, and the stocks with
    // weight 0 add nothing above or below the line.
    const LineDrowData bank = AggregateBlock(group_, group_.blocks[0], columns, lookup_);
    ASSERT_EQ(bank.values.size(), 4u);
    EXPECT_EQ(bank.values[0], 4);
    // Three of four members have values: 10 + 20 + 30 over 4.
    EXPECT_DOUBLE_EQ(bank.values[1], 15.0);
    // 000001 of both markets stays apart: the index's weight 1 and value 10 with the bank's 3 x 20.
    EXPECT_DOUBLE_EQ(bank.values[2], (1 * 10 + 3 * 20 + 0 * 30) / 4.0);
    // The sum takes the third value of each record: 2 + 3 from the bank's stocks with values and 1
    // from the index.
    EXPECT_DOUBLE_EQ(bank.values[3], 1 + 2 + 3);
    EXPECT_FALSE(bank.empty[2]);
    // A block without members gives plain zeros; the mean must not divide by its count of 0.
    const LineDrowData none = AggregateBlock(group_, group_.blocks[1], columns, lookup_);
    EXPECT_EQ(none.values, (std::vector<double>{0, 0, 0, 0}));
    const LineDrowData zero = AggregateBlock(group_, group_.blocks[2], columns, lookup_);
    EXPECT_TRUE(zero.empty[2]) << "weights that sum to 0 leave the cell empty";

    ListDrowData rows;
    rows.columnCount = int(columns.size());
    rows.lines = {bank, none};
    // Each cell is formatted by its own column: the stock count has format 0 and shows no
    // decimals, the user columns have format 1 and show two.
    EXPECT_EQ(BlockTableText(columns, rows),
              "板块名\t\t股票数\t\t均\t\t权\t\t和\t\t\r\n"
              "银行\t\t4\t\t15.00\t\t17.50\t\t6.00\t\t\r\n"
              "空板块\t\t0\t\t0.00\t\t0.00\t\t0.00\t\t\r\n");
}

TEST_F(BlockGroup, TheChartCountsTheGroupAndTheBlockInOneHundredBuckets) {
    BlockChartData chart = ComputeBlockChart(group_, lookup_, 0, 0);
    EXPECT_DOUBLE_EQ(chart.minimum, 0);
    // The largest value 30 is raised by one percent. A bucket is then 0.303 wide and 30 falls into
    // bucket 99; without the margin it would land at 100, outside the array.
    EXPECT_DOUBLE_EQ(chart.maximum, 30.3);
    int groupTotal = 0, blockTotal = 0;
    for (int j = 0; j < 100; ++j) {
        groupTotal += chart.groupCounts[j];
        blockTotal += chart.blockCounts[j];
    }
    // Of the five stocks, the one without values is left out of the group's count, while the real
    // 0 of the fifth is counted.
    EXPECT_EQ(groupTotal, 4) << "the largest value lies inside the last bucket";
    EXPECT_EQ(blockTotal, 4) << "a member without values counts with 0";
    ASSERT_EQ(chart.lines.size(), 4u);
    // The lines follow the order of the block's members, so the first is the second stock of the
    // group.
    EXPECT_EQ(chart.lines[0], "平安银行 (20.000)");
    EXPECT_EQ(chart.lines[2], "国农 (0.000)");
    EXPECT_EQ(chart.highestGroup, 2);

    // Every value 0: the range is raised to 0..1, so the zeros have a bucket.
    group_.values = {{0}, {0}, {0}, {0}, {0}};
    chart = ComputeBlockChart(group_, lookup_, 0, 0);
    EXPECT_DOUBLE_EQ(chart.maximum, 1);
    EXPECT_EQ(chart.groupCounts[0], 5);
    // A negative maximum is raised too, so the largest value keeps its bucket.
    group_.values = {{-10}, {-5}, {}, {}, {}};
    // One percent more of -5 would be -5.05, below the value itself. The margin has to move the
    // maximum upwards whatever its sign.
    chart = ComputeBlockChart(group_, lookup_, 0, 0);
    EXPECT_GE(chart.BucketOf(-5), 0);

    // The scale follows the larger end of the range, here 25 million, and gives the unit of one
    // million; a range up to 50 needs none.
    EXPECT_EQ(BlockChartScale(-3, 25000000), 1000000);
    EXPECT_EQ(BlockChartScaleText(1000000), "X1百万");
    EXPECT_EQ(BlockChartScaleText(BlockChartScale(0, 50)), "X1");
    EXPECT_EQ(BlockChartScaleText(100000000), "X1亿");
    EXPECT_EQ(BlockChartScaleText(10000), "X1万");
}

// A host that hands the statistics window its group and computes nothing itself: the values are
// the fixture's.
class BlockWindow : public BlockGroup {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        BlockGroup::SetUp();
        RegisterLibraryMessages();
        // The groups are copies, so values changed in group_ later do not reach the window. Their
        // instrument pointers still lead to the fixture's stocks_.
        groups_.push_back(group_);
        groups_.push_back(BlockTypeInfo{"自定义板块", {}, {}, {}, {}, nullptr});
        // The fake host answers within the request itself: 22 gives it the window, 10 sends the
        // groups back, and 11 reports the calculation as done with the same parameter. The window
        // must therefore cope with an answer that arrives before its own request has returned.
        host_.other = [this](ui::WPARAM code, ui::LPARAM lParam) -> ui::LRESULT {
            if (code == 22) statistics_ = ui::HWND(lParam);
            if (code == 10 && lParam == 0 && statistics_)
                ui::SendMessage(statistics_, GetHostMessages().compileData, 0, ui::PackPtr(&groups_));
            if (code == 11 && statistics_)
                ui::SendMessage(statistics_, GetHostMessages().compileData, 1, lParam);
            return 0;
        };
        ASSERT_TRUE(host_.CreateEx(0, nullptr, "行情", ui::WS_POPUP, 0, 0, 400, 300, 0, 0));
        SetHostWindow(host_.GetSafeHwnd());
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return ui::IDYES;
        });
    }
    void TearDown() override {
        // The window closes while the host and the hook still stand, because closing sends
        // requests and writes the column file.
        CDlgBlockAnalysis::CloseInstance();
        ui::test::PumpUntilIdle(100);
        ui::test::SetMessageBoxHook(nullptr);
        SetHostWindow(0);
    }
    selection_test::ProgramFolder folder_;
    selection_test::FakeHost host_;
    ui::ResourceScope resources_{LibraryResources()};
    BlockTypeInfos groups_;
    ui::HWND statistics_ = 0;
    std::vector<std::string> boxes_;
};

TEST_F(BlockWindow, TheWindowListsTheGroupsBlocksComputesItsColumnsAndKeepsThem) {
    // The file must exist before Show, which reads the columns as it opens the window.
    ASSERT_TRUE(base::AtomicReplaceFile(folder_.setting + "blockanalyse.def", "[均价]\n;MA\n1-0\n"));
    CDlgBlockAnalysis* dialog = CDlgBlockAnalysis::Show(&host_);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(host_.Codes().front(), 22u);
    ASSERT_EQ(dialog->columns().size(), 3u);
    ASSERT_EQ(dialog->rows(0).lines.size(), 3u);
    EXPECT_EQ(dialog->list().GetItemText(0, 1), "4");
    EXPECT_EQ(dialog->list().GetItemText(0, 2), "") << "not computed yet";
    // The window writes the formula names into the host's own group, which was passed by address,
    // so groups_ has to stay alive as long as the window.
    ASSERT_NE(groups_[0].formulaNames, nullptr);
    EXPECT_EQ(*groups_[0].formulaNames, std::vector<std::string>{"MA"});

    dialog->AddColumn(Column("权", "VOL", ListColHandName::kWeightedMean, 2));
    // The host learns of the added formula before the next run, in the order of the user columns;
    // the two fixed columns have no formula and are left out.
    EXPECT_EQ(*groups_[0].formulaNames, (std::vector<std::string>{"MA", "VOL"}));
    host_.requests.clear();
    dialog->Run();
    // Two of the three blocks have members, hence two progress requests between the calculation
    // and the end.
    EXPECT_EQ(host_.Codes(), (std::vector<ui::WPARAM>{11, 13, 13, 14})) << "progress only for blocks with members";
    EXPECT_EQ(dialog->list().GetItemText(0, 2), "15.00");
    EXPECT_EQ(dialog->list().GetItemText(0, 3), "17.500");
    EXPECT_EQ(dialog->list().GetItemText(2, 3), "") << "no weight";
    // Sorting by the mean puts the block with 15.00 before the two with 0.
    dialog->Sort(2);
    EXPECT_EQ(dialog->list().GetItemText(0, 0), "银行");
    dialog->Sort(0);
    EXPECT_EQ(dialog->list().GetItemText(0, 0), "空板块");
    selection_test::Picture(dialog->GetSafeHwnd(), "block_statistics");

    // The chart of the block's first user column (a window that deletes itself when it goes).
    TabStockSortData lookup;
    lookup.Build(groups_[0].instruments);
    // The lookup is borrowed and must outlive the chart. Column 2 is the first user column, after
    // the two fixed ones. There is no delete, and the pointer is dead after DestroyWindow.
    auto* chart = new CDlgBlockPicAnalysis(dialog, &groups_[0], &lookup, 0, 2);
    ASSERT_TRUE(chart->Create(7009, dialog));
    ASSERT_EQ(chart->data().lines.size(), 4u);
    selection_test::Picture(chart->GetSafeHwnd(), "block_chart");
    chart->ChooseLine(0);
    EXPECT_FALSE(host_.dragData.empty()) << "the instrument is shown in the host";
    chart->DestroyWindow();

    const std::string saved = folder_.setting + "result.Bak";
    EXPECT_TRUE(dialog->SaveTo(saved));
    EXPECT_NE(selection_test::ReadText(saved).find("银行\t\t4\t\t"), std::string::npos);
    // Index 3 is the column added above, so the file written on closing must again match the text
    // the test began with.
    dialog->DeleteColumn(3);
    EXPECT_EQ(dialog->columns().size(), 3u);
    host_.requests.clear();
    CDlgBlockAnalysis::CloseInstance();
    EXPECT_EQ(host_.Codes(), (std::vector<ui::WPARAM>{12, 12}));
    EXPECT_EQ(selection_test::ReadText(folder_.setting + "blockanalyse.def"), "[均价]\n;MA\n1-0\n");
    EXPECT_EQ(CDlgBlockAnalysis::Instance(), nullptr);
}

}  // namespace
