// The moving averages, window statistics, regressions and extremes checked against values that
// numpy computes from the definitions (builtins_reference.py, run by this test), over a random
// walk with bars without value.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "builtins_test_support.h"

using namespace builtins_test;

namespace {

class ReferenceTest : public BuiltinsTest {};

// Runs the script and gives its lines by name; empty when it could not run.
std::map<std::string, std::vector<double>> RunReference(std::string* error) {
    const std::filesystem::path script =
        std::filesystem::path(FORMULA_TEST_SOURCE_DIR) / "builtins_reference.py";
    const std::string command = "/usr/bin/python3 '" + script.string() + "' 2>&1";
    std::map<std::string, std::vector<double>> lines;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        *error = "cannot start /usr/bin/python3";
        return lines;
    }
    std::string output;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    if (status != 0) {
        *error = "the reference script failed (python3-numpy installed?): " + output;
        return {};
    }
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, field;
        fields >> name;
        std::vector<double>& values = lines[name];
        while (fields >> field) {
            values.push_back(field == "nan" ? NV : std::stod(field));
        }
    }
    return lines;
}

TEST_F(ReferenceTest, AgreesWithNumpy) {
    std::string error;
    const auto reference = RunReference(&error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(reference.count("INPUT"), 1u);
    const std::vector<double>& close = reference.at("INPUT");
    ASSERT_GT(close.size(), 100u);
    Use({{"C", close}});
    int checked = 0;
    for (const auto& [formula, expected] : reference) {
        if (formula == "INPUT") continue;
        SCOPED_TRACE(formula);
        const Result r = Eval(formula);
        ASSERT_TRUE(r.series);
        EXPECT_TRUE(CellsNear(r.cells, expected, 1e-8));
        ++checked;
    }
    EXPECT_EQ(checked, 16);
}

}  // namespace
