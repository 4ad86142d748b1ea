// Points the program folder at a fresh temporary folder for one test and restores it after.
#pragma once

#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

class TempProgramFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/common_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
    }
    void TearDown() override {
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    std::string native_;  // native path, no trailing '/'
    std::string win_;     // Windows form with trailing '\'
    std::string saved_;
};
