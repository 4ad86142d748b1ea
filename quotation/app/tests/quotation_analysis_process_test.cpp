// The built Quotation with the built formula library and the sample day bars of the gold
// instruments: a user block of three of them is compared in the block statistics by the
// shipped indicator MA over the local day bars, its chart lists the members with their values,
// and the linkage analysis opens with the columns kept from before.
#include <sstream>

#include "base/archive.h"
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationAnalysisProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationAnalysisProcessTest, BlockStatisticsWithItsChartAndTheLinkageAnalysisOverTheSampleBars) {
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const char* bin = std::getenv("SUITE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // Windows-form paths keep the folder's GBK name as it stands.
    const std::string folder = "data\\黄金-上海现货\\day\\";
    base::MakePath(base::WinPath(dir_ + "/") + folder);
    for (const char* code : {"AU9999", "AU9995", "AG9999"}) {
        ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(std::string(bin) + "/") + folder + code + ".day",
                                         base::WinPath(dir_ + "/") + folder + code + ".day"));
    }
    const std::string setting = base::WinPath(dir_ + "/Setting/");
    ASSERT_TRUE(base::AtomicReplaceFile(setting + "blockanalyse.def", "[均线]\n;MA\n1-0\n[合计]\n;MA\n1-2\n"));
    std::string columns;
    {
        base::Archive ar(&columns);
        ar << int32_t(2) << uint16_t(11223) << std::string("A股代码") << uint16_t(11224) << std::string("A股名称");
        ar.Close();
    }
    ASSERT_TRUE(base::AtomicReplaceFile(setting + "UniteAnalyseColName.def", columns));
    ASSERT_TRUE(base::AtomicReplaceFile(setting + "UniteAnalyseStock.ini", "[0]\r\nA-Type=1\r\nA-Code=600600\r\n"));

    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_analysis";
    base::File::Remove(base::WinPath(report));
    Start({"--test-analysis", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; }, 50000))
        << ReadText(report);
    const std::string text = ReadText(report);
    ExpectCleanEnd();
    EXPECT_NE(text.find("members 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("statistics 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("gave up"), std::string::npos) << text;
    EXPECT_NE(text.find("statistics-columns 4\n"), std::string::npos) << text;
    bool found = false;
    for (const auto& row : shelltest::ReportLines(text, "statistics")) {
        if (row.size() < 5 || row[1] != "贵金属") continue;
        found = true;
        EXPECT_EQ(row[2], "3");
        // The mean and the sum of MA over the three instruments' bars.
        const double mean = std::stod(row[3]), sum = std::stod(row[4]);
        EXPECT_GT(mean, 0) << text;
        EXPECT_NEAR(sum, 3 * mean, 0.05) << text;
    }
    EXPECT_TRUE(found) << text;
    const auto chart = shelltest::ReportLines(text, "chart");
    ASSERT_EQ(chart.size(), 3u) << text;
    for (const auto& line : chart) EXPECT_NE(line[1].find(" ("), std::string::npos) << line[1];
    EXPECT_NE(text.find("linkage-columns 2\n"), std::string::npos) << text;
    for (const char* picture : {".statistics.png", ".chart.png", ".linkage.png"})
        EXPECT_TRUE(base::PathExists(base::WinPath(report + picture))) << picture;
}

}  // namespace
