// The built Quotation's quote alarm as a user sets it up: an instrument with a break price in
// "预警设置", the alarm switched on, and a hit of the simulator's pushes in the alarm list
// window. A second run of the program finds the same settings in its alarm file and fires again;
// its feedback dialog sends a text to the server.
#include <cstring>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

using QuotationAlarmProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationAlarmProcessTest, AnAlarmFiresOnAPushShowsInTheListAndSurvivesARestart) {
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_alarm";
    for (const char* library : {"Linvora", "Zelcor"}) ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    auto run = [&](const char* mode, const std::string& file) {
        base::File::Remove(base::WinPath(file));
        ended_ = false;
        Start({"--test-alarm", mode, file});
        EXPECT_TRUE(WaitFor([&] { return ended_ || ReadText(file).find("done\n") != std::string::npos; }, 50000))
            << ReadText(file);
        EXPECT_FALSE(ended_) << status_;
        const std::string text = ReadText(file);
        EXPECT_TRUE(Close());
        ExpectCleanEnd();
        return text;
    };

    const std::string first = run("set", report + ".set");
    EXPECT_EQ(first.find("gave up"), std::string::npos) << first;
    EXPECT_NE(first.find("stock AU9999 upper 1.000 lower "), std::string::npos) << first;
    EXPECT_NE(first.find("popup 1\n"), std::string::npos) << first;
    EXPECT_NE(first.find("running 1\n"), std::string::npos) << first;
    EXPECT_NE(first.find("hit\tAU9999\t黄金9999\t"), std::string::npos) << first;
    EXPECT_NE(first.find("冲破上破价预警"), std::string::npos) << first;
    // The alarm asked the server for its own pushes.
    const auto subscription = shelltest::FindRequest(server_, 0x0A03);
    ASSERT_TRUE(subscription);
    EXPECT_TRUE(shelltest::PayloadHas(*subscription, "AU9999"));
    // The alarm file of the program folder holds the instrument and the flag.
    const std::string file = ReadText(dir_ + "/Setting/HqAlarm.Dat");
    ASSERT_GE(file.size(), 80u + 37u);
    int32_t count = 0, popup = 0;
    std::memcpy(&count, file.data() + 64, 4);
    std::memcpy(&popup, file.data() + file.size() - 4, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(popup, 1);

    const std::string second = run("check", report + ".check");
    EXPECT_EQ(second.find("gave up"), std::string::npos) << second;
    EXPECT_NE(second.find("stock AU9999 upper 1.000 lower "), std::string::npos) << second;
    EXPECT_NE(second.find("popup 1\n"), std::string::npos) << second;
    EXPECT_NE(second.find("hit\tAU9999\t"), std::string::npos) << second;
    // The feedback dialog of the same run sends its text to the main quote server.
    EXPECT_NE(second.find("feedback sent, content now \"\"\n"), std::string::npos) << second;
    const auto feedback = shelltest::FindRequest(server_, 0x0C14);
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(shelltest::PayloadHas(*feedback, "\r\n我要建议\r\n"));
    EXPECT_TRUE(shelltest::PayloadHas(*feedback, "预警很及时\r\n\r\n\r\n\r\n"));
    for (const char* step : {".set.sheet", ".set.break_price", ".set.instruments", ".set.list", ".check.list",
                             ".check.feedback"})
        EXPECT_TRUE(base::PathExists(base::WinPath(report + step + ".png"))) << step;
}

}  // namespace
