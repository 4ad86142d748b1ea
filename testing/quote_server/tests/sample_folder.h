// A fresh temporary program folder (with the data roots of the local store in it) for one test.
#pragma once

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "qdata/local_files.h"

namespace sample_test {

class ProgramFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/quote_sim_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        FixDataRoots(nullptr);
    }
    void TearDown() override {
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    std::string native_;
    std::string saved_;
};

}  // namespace sample_test
