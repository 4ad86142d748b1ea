// Shared pieces of the bar tests: a frame-like window with command and update handlers, a
// resource module with a tool-bar strip and strings, and a fixture that keeps the registry
// store in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/registry.h"
#include "ui/control_bars.h"
#include "ui/message_map.h"
#include "ui/resources.h"
#include "ui/window.h"
#include "window_test_util.h"

namespace barstest {

using namespace ui;

// Commands 100..109 have handlers; 150 has none.
constexpr UINT kCmdOpen = 100, kCmdSave = 101, kCmdBold = 102, kCmdLeft = 103, kCmdRight = 104,
               kCmdNoHandler = 150;
constexpr UINT kPaneState = 300;  // a status pane with an update handler
constexpr UINT kStrip = 500;      // tool-bar resource and strip
constexpr UINT kBlankView = 0xE900;

// A stand-in for a frame: records commands, answers update handlers as told.
class TestFrame : public Window {
  public:
    std::vector<UINT> commands;
    bool saveEnabled = true;
    int boldCheck = 0;
    std::string stateText = "idle";
    int updates = 0;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnCommandRange(UINT id) { commands.push_back(id); }
    void OnUpdateSave(CmdUI* ui) {
        ++updates;
        ui->Enable(saveEnabled);
    }
    void OnUpdateBold(CmdUI* ui) { ui->SetCheck(boldCheck); }
    void OnUpdateState(CmdUI* ui) { ui->SetText(stateText); }
};

inline HINSTANCE TestModule() {
    static HINSTANCE module = [] {
        HINSTANCE m = GetResourceModule("BarsTest");
        // Four 16x15 images on the light grey tool-bar background, each with its own colour.
        PixelImage strip;
        strip.width = 64;
        strip.height = 15;
        strip.pixels.assign(std::size_t(64 * 15), 0xFFC0C0C0u);
        const std::uint32_t colours[4] = {0xFFFF0000u, 0xFF00A000u, 0xFF0000FFu, 0xFF000000u};
        for (int i = 0; i < 4; ++i) {
            for (int y = 3; y < 12; ++y) {
                for (int x = 3; x < 13; ++x)
                    strip.pixels[std::size_t(y * 64 + i * 16 + x)] = colours[i];
            }
        }
        m->AddBitmap(kStrip, strip);
        m->AddTemplate<ToolBarResource>(
            kStrip, ToolBarResource{16, 15, {kCmdOpen, kCmdSave, 0, kCmdBold, kCmdNoHandler}});
        m->AddStrings({{kCmdOpen, "Open a file\nOpen"},
                       {kCmdSave, "Save the file\nSave"},
                       {kCmdBold, "Bold text"},
                       {kCmdNoHandler, "Nothing\nNo handler"},
                       {kPaneState, "STATE-PANE"},
                       {ID_INDICATOR_CAPS, "CAP"},
                       {ID_INDICATOR_NUM, "NUM"}});
        return m;
    }();
    return module;
}

class BarsTest : public wintest::UiTest {
  protected:
    void SetUp() override {
        prev_ = GetResourceHandle();
        SetResourceHandle(TestModule());
        dir_ = std::filesystem::temp_directory_path() /
               ("bars_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        base::SetRegistryStorePath((dir_ / "registry.dat").string());
    }
    void TearDown() override {
        wintest::UiTest::TearDown();
        base::SetRegistryStorePath("");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        SetResourceHandle(prev_);
    }
    // A frame 400 x 300 with a pane that takes what the bars leave.
    void MakeFrame(TestFrame& frame, Window& view) {
        ASSERT_TRUE(wintest::MakeTop(frame, 50, 50, 400, 300));
        ASSERT_TRUE(wintest::MakeChild(view, frame, Rect(0, 0, 10, 10), kBlankView));
    }
    static Rect ChildRect(const Window& w) {
        Rect r;
        w.GetWindowRect(&r);
        if (Window* p = w.GetParent()) p->ScreenToClient(&r);
        return r;
    }

    HINSTANCE prev_ = nullptr;
    std::filesystem::path dir_;
};

}  // namespace barstest
