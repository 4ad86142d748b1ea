// A program folder and application profile of its own for each test of the calculators and
// analysis dialogs, the window layer headless, message boxes answered by script, and a way to
// act on a modal dialog while it runs.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/path.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace calctest {

inline std::string PicturePath(const std::string& name) {
    const std::string dir = QUOTATION_DIALOGS_PICTURE_DIR;
    base::MakePath(base::WinPath(dir));
    return dir + "/" + name + ".png";
}

// Takes a picture of a top-level window, caption and frame included.
inline void Picture(ui::HWND window, const std::string& name) {
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderTopLevelWindow(window), PicturePath(name));
}

class CalculatorsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        ui::SetResourceHandle(ui::GetResourceModule("Quotation"));
        GetPublicData()->InitDefaultColorsAndFonts();
    }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/calc_dialogs_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        base::SetRegistryStorePath(native_ + "/registry.dat");
        base::MakePath(base::ProgramFolder() + "Setting\\");
        profile_ = base::MakeIniProfile(base::ProgramFolder() + "Setting\\ZephyStar.ini");
        SetApplicationProfile(profile_.get());
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return answer;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        SetApplicationProfile(nullptr);
        profile_.reset();
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    base::AppProfile& Profile() { return *profile_; }
    std::string NativeFolder() const { return native_; }

    // The texts of the message boxes shown, in order, and the answer they all get.
    std::vector<std::string> boxes;
    int answer = ui::IDOK;

  private:
    std::string saved_;
    std::string native_;
    std::unique_ptr<base::AppProfile> profile_;
};

// Runs `step` on the first visible top-level window whose item `itemId` exists, once the modal
// loop has shown it.
void WhenShown(int itemId, std::function<void(ui::HWND)> step);

}  // namespace calctest
