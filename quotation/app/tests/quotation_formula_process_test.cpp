// The built Quotation with the built formula library in its program folder: the library is bound
// and takes the client's tables, the shipped formula trees load, and a name's initials typed on
// the first page open the library's keyboard wizard listing the simulator's instruments; Enter
// hands the chosen one back to the page. Without the library the client still starts and shows
// its page.
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::FindRequest;
using shelltest::WaitFor;

using QuotationFormulaProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationFormulaProcessTest, TheLibraryIsBoundAndATypedNameOpensItsWizardOverThePage) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    // The initials of the simulator's instrument names that the test types.
    ASSERT_TRUE(base::AtomicReplaceFile(
        base::WinPath(dir_ + "/Setting/pyjc.dat"),
        "[B]\r\nB=白,铂\r\n[H]\r\nH=黄,号\r\n[J]\r\nJ=金\r\n[Q]\r\nQ=期\r\n[Y]\r\nY=延,银,一\r\n"));
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_wizard";
    base::File::Remove(base::WinPath(report));
    Start({"--test-wizard", "hjyq", report});

    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; },
                        40000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    std::vector<std::string> rows;
    std::string current;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("row ", 0) == 0) rows.push_back(line.substr(line.find_first_not_of(' ', 4)));
        if (line.rfind("current ", 0) == 0) current = line.substr(8);
    }
    // Bound, the handshake's eleven slots taken, the four shipped trees in the formula table.
    EXPECT_NE(text.find("bound 1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("slots 11\n"), std::string::npos) << text;
    EXPECT_NE(text.find("functions 1\n"), std::string::npos) << text;
    for (const char* kind : {"1", "2", "4", "8"})
        EXPECT_EQ(text.find(std::string("formulas ") + kind + " 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MACD 1\n"), std::string::npos) << text;
    // The initials of 黄金延期 match the deferred gold contracts and nothing else.
    EXPECT_NE(text.find("typed HJYQ\n"), std::string::npos) << text;
    ASSERT_FALSE(rows.empty()) << text;
    for (const char* code : {"AUTD", "AUTN1", "AUTN2"})
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const std::string& r) { return r.find(code) != std::string::npos; }))
            << code << "\n" << text;
    for (const std::string& row : rows) {
        EXPECT_EQ(row.find("AG"), std::string::npos) << row;
        EXPECT_EQ(row.find("AU9999"), std::string::npos) << row;
    }
    // Enter: the first row's instrument becomes the page's, its tab shows the code, the wizard hides.
    EXPECT_FALSE(current.empty()) << text;
    EXPECT_EQ(rows.front().rfind(current, 0), 0u) << text;
    EXPECT_NE(text.find("tab " + current + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("wizard shown 0\n"), std::string::npos) << text;
    EXPECT_TRUE(base::PathExists(base::WinPath(report + ".png")));
    EXPECT_TRUE(Close());
    ExpectCleanEnd();
}

TEST_F(QuotationFormulaProcessTest, WithoutTheLibraryItStartsAndShowsItsPage) {
    ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, "Linvora"));
    const std::string picture = std::string(SHELL_PICTURE_DIR) + "/quotation_without_formulas.png";
    base::File::Remove(base::WinPath(picture + ".online.png"));
    Start({"--test-picture", picture});
    EXPECT_TRUE(WaitFor([&] { return ended_ || base::PathExists(base::WinPath(picture + ".online.png")); },
                        40000));
    ASSERT_FALSE(ended_) << status_;
    std::optional<quote_server::Message> quotes;
    EXPECT_TRUE(WaitFor([&] { return (quotes = FindRequest(server_, 0x0201)).has_value(); }, 10000))
        << "the first page asked for nothing";
    EXPECT_TRUE(Close());
    ExpectCleanEnd();
}

}  // namespace
