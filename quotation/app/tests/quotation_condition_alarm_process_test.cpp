// The built Quotation with the built formula library and the sample day bars of 黄金9999: an
// alarm condition kept in the program folder is watched once the user starts the alarms, fires
// on the simulator's market within one alarm period, shows in the alarm manager's hit list with
// its time and the alarm sound, and the condition, its count and its hit are there again after
// the program was ended with the manager still open.
#include <sstream>

#include "base/archive.h"
#include "base/clock.h"
#include "base/text.h"
#include "formula/select_condition.h"
#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationConditionAlarmProcessTest = shelltest::QuotationProcess;

constexpr int32_t kPeriodSeconds = 3;

// One condition on 黄金9999: the shipped condition formula "创新高" compared with -1, which
// every bar fulfils; sound, pop-up, keep watching, activated.
std::string ConditionFile() {
    std::string bytes;
    base::Archive ar(&bytes);
    ar << int32_t(1);
    ar << std::string("新高预警") << std::string() << uint16_t(0xC04E) << kPeriodSeconds << int32_t(0)
       << std::string("Setting\\AlarmSound.wav");
    ar << int32_t(1) << std::string("AU9999") << uint16_t(0x6101);
    ar << int32_t(1) << int32_t(1);
    SingleSelCondition condition;
    condition.formulaName = "创新高";
    condition.kind = 2;
    condition.period = kSelPeriodDay;
    condition.comparison.op = kSelGreater;
    condition.comparison.first = "-1";
    condition.Serialize(ar);
    ar.Close();
    return bytes;
}

TEST_F(QuotationConditionAlarmProcessTest, AConditionAlarmFiresShowsItsHitAndSurvivesTheProgramsEnd) {
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const char* bin = std::getenv("SUITE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    // Windows-form paths keep the folder's GBK name as it stands.
    const std::string folder = "data\\黄金-上海现货\\day\\";
    base::MakePath(base::WinPath(dir_ + "/") + folder);
    ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(std::string(bin) + "/") + folder + "AU9999.day",
                                     base::WinPath(dir_ + "/") + folder + "AU9999.day"));
    ASSERT_TRUE(base::AtomicReplaceFile(base::WinPath(dir_ + "/Setting/AlarmCondition.dat"), ConditionFile()));

    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_condition_alarm";
    base::File::Remove(base::WinPath(report));
    Start({"--test-condition-alarm", "start", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; }, 50000))
        << ReadText(report);
    std::string text = ReadText(report);
    ExpectCleanEnd();
    EXPECT_NE(text.find("manager 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("button 关闭预警\n"), std::string::npos) << text;
    ASSERT_EQ(shelltest::ReportLines(text, "gave up").size(), 0u) << text;
    const auto conditions = shelltest::ReportLines(text, "condition");
    ASSERT_EQ(conditions.size(), 1u) << text;
    EXPECT_EQ(conditions[0], (std::vector<std::string>{"condition", "新高预警", "创新高", "1支股票", "0", "预警停止"}));
    const auto hits = shelltest::ReportLines(text, "hit");
    ASSERT_GE(hits.size(), 1u) << text;
    EXPECT_EQ(hits[0][1], "AU9999");
    EXPECT_EQ(hits[0][2], "新高预警");
    const base::LocalTime now = base::LocalTimeNow();
    EXPECT_EQ(hits[0][3].substr(0, 6), base::Format("%02d-%02d ", now.month, now.day)) << hits[0][3];
    EXPECT_NE(text.find("sound 1\n"), std::string::npos) << "the condition plays the alarm sound\n" << text;
    // The first hit comes within one alarm period (and the monitor's first instrument pause).
    int seconds = 99;
    std::istringstream(text.substr(text.find("seconds ") + 8)) >> seconds;
    EXPECT_LE(seconds, kPeriodSeconds + 1) << text;
    const auto after = shelltest::ReportLines(text, "after");
    ASSERT_EQ(after.size(), 1u) << text;
    EXPECT_EQ(after[0][5], "预警中...") << "a condition that keeps watching stays armed";
    EXPECT_TRUE(base::PathExists(base::WinPath(report + ".png")));

    // The program ended from its main window with the manager open: the next run finds the
    // condition with its count and the hit.
    base::File::Remove(base::WinPath(report));
    ended_ = false;
    Start({"--test-condition-alarm", "look", report});
    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; }, 50000))
        << ReadText(report);
    text = ReadText(report);
    ExpectCleanEnd();
    const auto kept = shelltest::ReportLines(text, "condition");
    ASSERT_EQ(kept.size(), 1u) << text;
    EXPECT_EQ(kept[0][1], "新高预警");
    EXPECT_GE(std::stoi(kept[0][4]), int(hits.size())) << text;
    EXPECT_EQ(kept[0][5], "预警停止") << "alarms start stopped";
    const auto keptHits = shelltest::ReportLines(text, "hit");
    ASSERT_GE(keptHits.size(), hits.size()) << text;
    EXPECT_EQ(keptHits[0], hits[0]);
}

}  // namespace
