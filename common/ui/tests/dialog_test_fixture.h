// Shared pieces of the dialog-base tests: the layer started headless, a program folder of the
// test's own (the Setting folder's help files live there), the pictures of the shared controls
// in the module's resources, steps run from a timer inside whatever loop is running, and PNG
// pictures of windows written beside the test program.
#pragma once

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>
#include <ui/input.h>
#include <ui/loop.h>
#include <ui/message_queue.h>
#include <ui/resources.h>
#include <ui/test_driver.h>
#include <ui/window.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../../tests/temp_program_folder.h"
#include "common/app_directory.h"
#include "common/ui/data_tip.h"
#include "common/ui/dialog_pictures.h"
#include "testing/timer_script.h"

namespace dlgbase {

// Steps that run one after the other from a timer of the thread, inside any loop that pumps.
using Script = suitetest::TimerScript<20>;

// A window that records the commands it gets.
class CommandRecorder : public ui::Window {
  public:
    std::vector<ui::UINT> commands;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == ui::WM_COMMAND) commands.push_back(ui::LOWORD(w));
        return ui::Window::WindowProc(m, w, l);
    }
};

class DialogBaseTest : public TempProgramFolderTest {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        ui::SetResourceHandle(ui::GetResourceModule("Quotation"));
        RegisterDialogPictures(ui::GetResourceHandle());
    }
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        GetAppSubDirectory(kSubDirSetting);  // makes the folder
    }
    void TearDown() override {
        Script::Get().Clear();
        DestroyDataTip();
        ui::ReleaseCapture();
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        }
        ui::test::PumpUntilIdle(300);
        TempProgramFolderTest::TearDown();
    }

    std::string SettingFile(const std::string& name) const {
        std::string native;
        base::NativePath(GetAppSubDirectory(kSubDirSetting) + name, &native);
        return native;
    }
    std::string ReadSetting(const std::string& name) const {
        std::string bytes;
        base::ReadWholeFile(SettingFile(name), &bytes);
        return bytes;
    }
    void WriteSetting(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(base::AtomicReplaceFile(SettingFile(name), bytes));
    }
    // Writes the picture into the build tree's picture folder, to look at.
    static std::string SavePicture(const ui::test::Image& image, const std::string& name) {
        const std::string folder = COMMON_UI_PICTURE_DIR;
        const std::string path = folder + "/" + name + ".png";
        EXPECT_TRUE(ui::test::SavePng(image, path));
        // And four times larger, to look at small parts.
        ui::test::Image big;
        big.width = image.width * 4;
        big.height = image.height * 4;
        big.pixels.resize(std::size_t(big.width) * big.height);
        for (int y = 0; y < big.height; ++y)
            for (int x = 0; x < big.width; ++x)
                big.pixels[std::size_t(y) * big.width + x] = image.Pixel(x / 4, y / 4);
        ui::test::SavePng(big, folder + "/" + name + "_x4.png");
        return path;
    }
    // Distinct colours of a picture: a blank one has one or two.
    static std::size_t ColourCount(const ui::test::Image& image) {
        std::set<ui::COLORREF> colours(image.pixels.begin(), image.pixels.end());
        return colours.size();
    }
    static bool Pump(const std::function<bool()>& cond, int ms = 3000) {
        return ui::test::PumpUntil(cond, ms);
    }
};

}  // namespace dlgbase
