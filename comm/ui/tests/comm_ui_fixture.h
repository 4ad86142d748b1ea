// Shared pieces of the tests of the library's windows: the layer started headless, a program
// folder of the test's own with the library's profile in its Setting folder, steps run from a
// timer inside whatever modal loop is running, every message box answered and recorded, and
// pictures written into the build tree.
#pragma once

#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <gtest/gtest.h>
#include <ui/input.h>
#include <ui/keys.h>
#include <ui/loop.h>
#include <ui/message_box.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/property_sheet.h>
#include <ui/resources.h>
#include <ui/test_driver.h>
#include <ui/window.h>

#include <cstring>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../../../common/tests/temp_program_folder.h"
#include "comm/communication.h"
#include "comm/ui/comm_settings.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/ui/dialog_pictures.h"
#include "quote_server/quote_server.h"
#include "testing/timer_script.h"

namespace commui {

// Steps that run one after the other from a timer of the thread, inside any loop that pumps.
using Script = suitetest::TimerScript<30>;

inline tagConnectParam ServerRecord(const std::string& section, const std::string& address,
                                    int port) {
    tagConnectParam r{};
    std::strncpy(r.serverName, section.c_str(), sizeof r.serverName - 1);
    std::strncpy(r.address, address.c_str(), sizeof r.address - 1);
    r.port = uint16_t(port);
    return r;
}

class CommUiTest : public TempProgramFolderTest {
  protected:
    // A quote server on loopback that takes any login and answers it as asked.
    static void StartQuoteServer(quote_server::QuoteServer& server, quote_server::LoginReply reply,
                                 const std::string& refuseText = "") {
        quote_server::Scenario s;
        s.checkLogin = false;
        s.reply = reply;
        s.refuseText = refuseText;
        server.SetScenario(s);
        ASSERT_TRUE(server.Start());
    }
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        RegisterDialogPictures(CommResourceModule());
    }
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        GetAppSubDirectory(kSubDirSetting);  // makes the folder
        profile_ = GetAppSubDirectory(kSubDirSetting) + "Communication.ini";
        CQXCommunication::Instance().CommInit(profile_.c_str(), nullptr);
        InstallCommWindows();
        CommSite() = SitePublicInfo{};
        boxes.clear();
        answer = ui::IDOK;
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return answer;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        Script::Get().Clear();
        ui::ReleaseCapture();
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            if (ui::GetWindowThreadProcessId(h) == ui::GetCurrentThreadId()) ui::DestroyWindow(h);
        }
        ui::test::PumpUntilIdle(300);
        TempProgramFolderTest::TearDown();
    }

    void AddServer(const std::string& section, const std::string& address = "127.0.0.1",
                   int port = 9988) {
        CQXConfigBase store(profile_);
        ASSERT_GT(store.WriteServerParam(section.c_str(), ServerRecord(section, address, port)), 0);
    }
    void SetCurrent(int type, const std::string& section) {
        std::strncpy(CurrentServerField(&CommSite(), type), section.c_str(), 127);
        WriteCommSite();
    }
    SitePublicInfo StoredSite() {
        SitePublicInfo site{};
        CQXConfigBase store(profile_);
        store.ReadSiteInfo(&site);
        return site;
    }
    std::vector<std::string> Sections() {
        std::vector<std::string> list;
        ReadConfigKeys(nullptr, &list, profile_);
        return list;
    }

    // The visible top-level window with that caption.
    static ui::HWND FindTopLevel(const std::string& caption) {
        for (ui::HWND h : ui::GetTopLevelWindows()) {
            ui::Window* w = ui::Window::FromHandle(h);
            if (w && ui::IsWindowVisible(h) && w->GetWindowText() == caption) return h;
        }
        return 0;
    }
    static void ClickItem(ui::HWND parent, int id) {
        const ui::HWND item = ui::GetDlgItem(parent, id);
        ASSERT_NE(item, 0u) << id;
        ui::test::Click(item, ui::Point(4, 4));
    }
    static void SetItemText(ui::HWND parent, int id, const std::string& text) {
        ASSERT_TRUE(ui::SetDlgItemText(parent, id, text)) << id;
    }
    static ui::HWND CurrentPage(ui::HWND sheet) {
        return ui::HWND(ui::SendMessage(sheet, ui::PSM_GETCURRENTPAGEHWND));
    }
    // Writes the picture into the build tree's picture folder, to look at.
    static void SavePicture(ui::HWND hwnd, const std::string& name) {
        const ui::test::Image image = ui::test::RenderWindow(hwnd);
        std::set<ui::COLORREF> colours(image.pixels.begin(), image.pixels.end());
        EXPECT_GT(colours.size(), 4u) << name << " is blank";
        EXPECT_TRUE(ui::test::SavePng(image, std::string(COMM_UI_PICTURE_DIR) + "/" + name + ".png"));
    }

    std::string profile_;
    std::vector<std::string> boxes;
    int answer = ui::IDOK;
};

}  // namespace commui
