// A fresh program folder and registry store for each test, with the window layer up (fonts and
// drawing need it).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "base/path.h"
#include "base/registry.h"
#include "ui/test_driver.h"

class ChartCoreTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/chart_core_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
        base::SetRegistryStorePath(native_ + "/registry.dat");
    }
    void TearDown() override {
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    std::string native_;  // native path, no trailing '/'
    std::string win_;     // Windows form with trailing '\'
    std::string saved_;
};
