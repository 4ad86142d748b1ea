// Points the program folder and the data roots at a fresh temporary folder for one test.
#pragma once

#include <base/path.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "qdata/local_files.h"

// A derived fixture calls this SetUp before its own steps and this TearDown after them, since the
// folder exists just between the two.
class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to be read before SetProgramFolder replaces it, so that TearDown can put it back.
        saved_ = base::ProgramFolderNative();
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/qdata_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
        // The default roots lie below the program folder, so they are set after it.
        FixDataRoots(nullptr);
    }
    void TearDown() override {
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }
    // Native form of a Windows-form path.
    static std::string Native(const std::string& path) {
        std::string native;
        base::NativePath(path, &native);
        return native;
    }
    // A file that cannot be opened reads as an empty string.
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(Native(path), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteAll(const std::string& path, const std::string& bytes) {
        std::ofstream out(Native(path), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::string native_;
    std::string win_;
    std::string saved_;
};
