// The fixture of the figure tests: a fresh program folder and registry store per test over the
// shared display settings and formula tables.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/path.h"
#include "base/registry.h"
#include "figure_fixtures.h"

namespace figures_test {

// Points the program folder and the registry store at a temporary directory for one test, then
// restores the process-wide state. A derived fixture calls this SetUp before its own preparations
// and this TearDown after its own clean-up.
class FiguresTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { InitFigureServices(); }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/chart_figures_test_XXXXXX";
        // mkdtemp writes the final name over the X's, so the pattern must be a writable array and
        // is copied only afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        base::SetRegistryStorePath(native_ + "/registry.dat");
        options_ = GetPublicData()->chartOptions;
    }
    void TearDown() override {
        GetPublicData()->chartOptions = options_;
        // The formula table is shared by all suites, so a test's formulas must not reach the next
        // one.
        GetPublicData()->formulaTable->FreeValues();
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        std::filesystem::remove_all(native_);
    }

    static std::string OutPath(const std::string& name) {
        const char* dir = std::getenv("CHART_PNG_DIR");
        return (std::filesystem::path(dir ? dir : ::testing::TempDir()) / name).string();
    }

    std::string native_;
    std::string saved_;
    uint64_t options_ = 0;
};

}  // namespace figures_test
