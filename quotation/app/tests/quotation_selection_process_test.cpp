// The built Quotation with the built formula library and the sample day bars: the condition
// selection of the library runs over the gold instruments, once with a formula condition and once
// with a saved combined condition; each run is computed by the client's batch jobs, writes its
// result block "条件选股" and hands it to the page.
#include <cstring>
#include <filesystem>
#include <sstream>

#include "quotation_process_fixture.h"

namespace {

using shelltest::WaitFor;

// The archive form of a text: a one-byte length, then the bytes.
void PutText(std::string* out, const std::string& text) {
    out->push_back(char(text.size()));
    out->append(text);
}
template <typename T>
void Put(std::string* out, T value) {
    out->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Union.exp with one combined condition: every one of its conditions "MA.MA1 大于 <value>".
std::string UnionFile(const std::string& name, const std::vector<std::string>& values) {
    std::string f;
    Put<int32_t>(&f, 1);
    Put<int32_t>(&f, 100001001);
    PutText(&f, "组合条件");
    f.push_back(1);
    PutText(&f, name);
    Put<int32_t>(&f, 1);
    PutText(&f, "下列条件同时成立");
    Put<int16_t>(&f, 0);
    Put<int16_t>(&f, 0);
    Put<int16_t>(&f, 0);
    Put<int32_t>(&f, 0);
    f.push_back(1);
    Put<int32_t>(&f, int32_t(values.size()));
    for (const std::string& value : values) {
        PutText(&f, "MA");
        Put<int32_t>(&f, 1);
        Put<int16_t>(&f, 6);
        PutText(&f, "MA1");
        f.push_back(0);
        PutText(&f, value);
        PutText(&f, "");
    }
    return f;
}

std::vector<std::string> Codes(const std::string& text, const std::string& key) {
    std::vector<std::string> codes;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key + " ", 0) != 0) continue;
        std::istringstream words(line.substr(key.size() + 1));
        for (std::string w; words >> w;) codes.push_back(w);
    }
    return codes;
}

bool Has(const std::vector<std::string>& codes, const std::string& code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

using QuotationSelectionProcessTest = shelltest::QuotationProcess;

TEST_F(QuotationSelectionProcessTest, AFormulaAndACombinedConditionSelectWriteTheirBlockAndShowIt) {
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir_, library));
    CopyShippedFormulas();
    const char* bin = std::getenv("SUITE_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    std::error_code error;
    std::filesystem::copy(std::string(bin) + "/data", dir_ + "/data", std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    // The selection's range: the gold exchange's spot and deferred contracts.
    ASSERT_TRUE(base::AtomicReplaceFile(base::WinPath(dir_ + "/Setting/Zelcor.INI"),
                                        "[选股-时间-股票范围-选项]\r\n股票范围=24833,现货合约;24834,延期合约;\r\n"
                                        "选项=64\r\n"));
    // The silver instruments close above 1000, the gold ones near 560.
    ASSERT_TRUE(base::AtomicReplaceFile(base::WinPath(dir_ + "/Setting/Union.exp"),
                                        UnionFile("银价组合", {"0", "1000"})));
    const std::string report = std::string(SHELL_PICTURE_DIR) + "/quotation_selection";
    base::File::Remove(base::WinPath(report));
    Start({"--test-selection", "银价组合", report});

    ASSERT_TRUE(WaitFor([&] { return ended_ || ReadText(report).find("done\n") != std::string::npos; }, 60000))
        << ReadText(report);
    ASSERT_FALSE(ended_) << status_;
    const std::string text = ReadText(report);
    EXPECT_NE(text.find("chosen1 MA"), std::string::npos) << text;
    EXPECT_NE(text.find("chosen2 银价组合"), std::string::npos) << text;
    // The formula condition: every gold and silver instrument of the range with day bars.
    const std::vector<std::string> first = Codes(text, "block1");
    ASSERT_FALSE(first.empty()) << text;
    EXPECT_EQ(first[0], "888") << text;
    for (const char* code : {"AU9999", "AG9999", "AUTD", "AGTD"}) EXPECT_TRUE(Has(first, code)) << code << "\n" << text;
    for (const char* code : {"AU06", "XAU", "1A0001"}) EXPECT_FALSE(Has(first, code)) << code << "\n" << text;
    // The combined condition: the silver ones only.
    const std::vector<std::string> second = Codes(text, "block2");
    ASSERT_FALSE(second.empty()) << text;
    EXPECT_TRUE(Has(second, "AG9999")) << text;
    EXPECT_TRUE(Has(second, "AGTD")) << text;
    EXPECT_FALSE(Has(second, "AU9999")) << text;
    // The page was handed the block "条件选股" and lists its instruments.
    const std::vector<std::string> page = Codes(text, "page1");
    for (size_t i = 1; i < first.size(); ++i) EXPECT_TRUE(Has(page, first[i])) << first[i] << "\n" << text;
    Close();
}

}  // namespace
