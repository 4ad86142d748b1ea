// The settings dialogs' tests: a program folder and application profile of their own, the
// window layer headless, the display settings at their defaults, the dialogs' templates, and a
// helper that runs a step once a modal dialog is up.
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
#include "base/profile.h"
#include "base/registry.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "dialogs/settings_dialogs.h"
#include "grid/column_dictionary.h"
#include "grid/grid_resources.h"
#include "ui/message_box.h"
#include "ui/resources.h"
#include "ui/test_driver.h"
#include "ui/window.h"
#include "ui/message_queue.h"

namespace settingstest {

inline std::string PicturePath(const std::string& name) {
    const std::string dir = QUOTATION_DIALOGS_PICTURE_DIR;
    base::MakePath(base::WinPath(dir));
    return dir + "/" + name + ".png";
}

// The visible top-level window that has a control of that id (the dialog a step waits for).
inline ui::HWND FindShownDialog(int controlId) {
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, controlId)) return h;
    return 0;
}

class SettingsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterGridResources(module);
        RegisterSettingsDialogTemplates(module);
        GetPublicData()->InitDefaultColorsAndFonts();
    }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/settings_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
        base::SetRegistryStorePath(native_ + "/registry.dat");
        base::MakePath(win_ + "Setting\\");
        profile_ = base::MakeIniProfile(win_ + "Setting\\ZephyStar.ini");
        SetApplicationProfile(profile_.get());
        BuildColumnDictionary();
        GetPublicData()->InitDefaultColorsAndFonts();
        GetPublicData()->chartOptions = DefaultChartOptions();
        // The window style whose templates the schemes are recorded in.
        GetPublicData()->GetWindowStyle().styleName = "经典风格";
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return boxAnswer;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        GetPublicData()->GetWindowStyle().styleName.clear();
        SetApplicationProfile(nullptr);
        profile_.reset();
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    // Runs `step` on the dialog that holds `controlId` once it shows (from a timer of the modal
    // loop that runs it).
    void WhenUp(int controlId, std::function<void(ui::HWND)> step) {
        pending_.push_back({controlId, std::move(step)});
        if (pending_.size() == 1) Arm();
    }
    static void Press(ui::HWND dialog, int id) { ui::SendMessage(dialog, ui::WM_COMMAND, ui::WPARAM(id), 0); }
    static void Save(ui::HWND dialog, const std::string& name) {
        ui::test::SavePng(ui::test::RenderTopLevelWindow(dialog), PicturePath(name));
    }

    std::string native_;
    std::string win_;
    std::string saved_;
    std::unique_ptr<base::AppProfile> profile_;
    std::vector<std::string> boxes;
    int boxAnswer = ui::IDYES;

  private:
    struct Step {
        int controlId;
        std::function<void(ui::HWND)> run;
    };
    void Arm() {
        Current() = this;
        ui::SetTimer(0, 0, 30, &Fire);
    }
    static SettingsTest*& Current() {
        static SettingsTest* test = nullptr;
        return test;
    }
    static void Fire(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
        SettingsTest* self = Current();
        if (!self || self->pending_.empty()) {
            ui::KillTimer(0, id);
            return;
        }
        ui::HWND dialog = FindShownDialog(self->pending_.front().controlId);
        if (!dialog) return;
        ui::KillTimer(0, id);
        Step step = std::move(self->pending_.front());
        self->pending_.erase(self->pending_.begin());
        if (!self->pending_.empty()) self->Arm();
        step.run(dialog);
    }
    std::vector<Step> pending_;
};

}  // namespace settingstest
