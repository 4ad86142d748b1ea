// The exported interface of the built libLinvora.so, loaded from a program folder the way a host
// loads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/library.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/window.h"
#include "comm/communication.h"
#include "quote_server/quote_server.h"
#include "session_fixture.h"

namespace {

using ZIVConnectFn = TavHandle (*)(const char*, int, int, uint32_t, int, const char*, const char*,
                                   const char*, int, int, const uint8_t*, int);
using TavDelphiConnectFn = int (*)(const TavDelphiRequest*);
using CheckVavExpressFn = int (*)(const char*, const char*, int, int*);
using ZIVReadRecvDataFn = int (*)(TavHandle, void*, int);
using TavSrvTestFn = int (*)(const char*, int, void*);
using ZIVInterFaceFn = int (*)(uint32_t, uintptr_t, uintptr_t, uintptr_t);
using TavZivFn = int (*)(int, int, int);

class LinvoraExports : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        folder_ = std::make_unique<session_test::ProgramFolder>();
        const char* bin = std::getenv("SUITE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        const std::string library = std::string(bin) + "/libLinvora.so";
        ASSERT_EQ(::symlink(library.c_str(), (folder_->native + "/libLinvora.so").c_str()), 0);
        ASSERT_TRUE(module_.Load("Linvora")) << module_.error();
        ASSERT_TRUE(window_.CreateMessageOnly());
        auto init = module_.Function<TavCommInitFn>("TavCommInit");
        ASSERT_NE(init, nullptr);
        init(folder_->profile.c_str(), nullptr);
    }
    void TearDown() override {
        ui::test::PumpUntilIdle(100);
        window_.DestroyWindow();
        module_.Free();
        folder_.reset();
    }
    template <typename Fn>
    Fn Entry(const char* name) {
        Fn f = module_.Function<Fn>(name);
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    std::string LastError() {
        char buffer[128] = {};
        Entry<TavGetLastErrorFn>("TavGetLastError")(buffer, sizeof buffer);
        return buffer;
    }

    std::unique_ptr<session_test::ProgramFolder> folder_;
    base::LoadedModule module_;
    session_test::Recorder window_;
};

}  // namespace

TEST_F(LinvoraExports, OnlyTheCEntriesAreExported) {
    for (const char* name :
         {"TavCommInit", "TavConnect", "TavIsConnect", "TavDisconnect", "TavSendData",
          "TavSendFile", "TavGetLastError", "TavSetCommOptions", "SetControlColor",
          "TavGetConnectStatus", "ZIVConnect", "ZIVSetCommOptions", "ZIVReadRecvData",
          "ZIVInterFace", "TavDelphiConnect", "TavSrvTest", "CheckVavExpress", "Tav_ZIV"}) {
        EXPECT_NE(base::ModuleExport(module_.get(), name), nullptr) << name;
    }
    // The library's own copies of shared code stay hidden.
    EXPECT_EQ(base::ModuleExport(module_.get(), "_ZN16CQXCommunication8InstanceEv"), nullptr);
}

TEST_F(LinvoraExports, HandlesAndErrorsThroughTheEntries) {
    EXPECT_EQ(Entry<TavIsConnectFn>("TavIsConnect")(0), 0);
    EXPECT_EQ(LastError(), kBadHandleText);
    EXPECT_EQ(Entry<TavGetConnectStatusFn>("TavGetConnectStatus")(0, 0), -1);
    EXPECT_EQ(Entry<TavSendFileFn>("TavSendFile")(0, 0), 0);
    char buffer[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(Entry<ZIVReadRecvDataFn>("ZIVReadRecvData")(0, buffer, 4), 0);
    EXPECT_EQ(Entry<TavGetLastErrorFn>("TavGetLastError")(buffer, 1), 1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'b');

    auto delphi = Entry<TavDelphiConnectFn>("TavDelphiConnect");
    const char data[] = "xy";
    EXPECT_EQ(delphi(nullptr), 0);
    TavDelphiRequest request{0x100000, data, 2, 0};
    EXPECT_EQ(delphi(&request), 0);
    request.code = 0x0202;
    EXPECT_EQ(delphi(&request), -1);
    request.code = 0x0A03;
    EXPECT_EQ(delphi(&request), 0);
    request.code = 0x00120101;  // low 16 bits 0x0101: a send, refused for the unknown handle
    Entry<TavSetCommOptionsFn>("TavSetCommOptions")(0, "", 0, 4, nullptr);  // empties the error
    EXPECT_EQ(delphi(&request), 0);
    EXPECT_EQ(LastError(), kBadHandleText);
}

// Presses Cancel of every window of the library that shows, from a timer inside its modal loop,
// and remembers their captions.
std::vector<std::string>& CancelledWindows() {
    static std::vector<std::string> captions;
    return captions;
}
void CancelLibraryWindows(ui::HWND, ui::UINT, std::uintptr_t, std::uint32_t) {
    for (ui::HWND h : ui::GetTopLevelWindows()) {
        ui::Window* w = ui::Window::FromHandle(h);
        if (!w || !ui::IsWindowVisible(h)) continue;
        const std::string caption = w->GetWindowText();
        if (caption.rfind("通讯设置", 0) == 0 || caption == "用户登录" || caption == "优选服务器" ||
            caption == "公式验证") {
            CancelledWindows().push_back(caption);
            ui::PostMessage(h, ui::WM_COMMAND, ui::IDCANCEL, 0);
        }
    }
}

// Each window entry opens its window; cancelled, it answers 0.
TEST_F(LinvoraExports, WindowEntriesOpenTheirWindows) {
    auto options = Entry<TavSetCommOptionsFn>("TavSetCommOptions");
    tagConnectParam param{};
    CancelledWindows().clear();
    const std::uintptr_t timer = ui::SetTimer(0, 0, 50, &CancelLibraryWindows);
    EXPECT_EQ(options(0, "t", 0, 0x02, &param), 0);   // settings sheet
    EXPECT_EQ(options(0, "t", 0, 0x10, &param), 0);   // advanced settings sheet
    EXPECT_EQ(options(0, "t", 0, 0x08, nullptr), 1);  // server test, closed by its user
    EXPECT_EQ(options(0, "t", 0, 0x01, nullptr), 0);  // login page without a record
    EXPECT_EQ(options(0, "t", 0, 0x01, &param), 0);   // login page, cancelled
    folder_->site.skipLoginDialog = 1;
    folder_->WriteSite();
    EXPECT_EQ(options(0, "t", 0, 0x01, &param), 1);    // not shown at all
    EXPECT_EQ(options(0, nullptr, 0, 2, nullptr), 0);  // log mode for no session
    EXPECT_EQ(Entry<TavSrvTestFn>("TavSrvTest")("x.ini", 0, nullptr), 1);
    auto check = Entry<CheckVavExpressFn>("CheckVavExpress");
    int output = 9;
    EXPECT_EQ(check("formula", nullptr, 0, &output), 0);
    EXPECT_EQ(output, 9);  // not run without a caption
    EXPECT_EQ(check("formula", "验证", 7, &output), 0);
    EXPECT_EQ(output, 0);  // the dialog never sets its output
    ui::KillTimer(0, timer);
    EXPECT_EQ(CancelledWindows(), (std::vector<std::string>{"通讯设置", "通讯设置 [高级设置]",
                                                            "优选服务器", "用户登录",
                                                            "优选服务器", "公式验证"}));
    EXPECT_EQ(Entry<TavZivFn>("Tav_ZIV")(1, 2, 3), 0);
}

// The data interface window through its entry: made on first use, answering the requests it
// knows, gone after the close code.
TEST_F(LinvoraExports, ZivInterFaceMakesAndClosesTheDataInterfaceWindow) {
    auto call = Entry<ZIVInterFaceFn>("ZIVInterFace");
    EXPECT_EQ(call(0x100005, 0, 0, 0), 0);  // nothing to close
    EXPECT_EQ(call(0x100003, 0, 0, window_.m_hWnd), 1);
    ui::HWND found = 0;
    for (ui::HWND h : ui::GetTopLevelWindows()) {
        ui::Window* w = ui::Window::FromHandle(h);
        if (w && w->GetWindowText() == "数据处理中心") found = h;
    }
    ASSERT_NE(found, 0u);
    EXPECT_TRUE(ui::IsIconic(found));
    EXPECT_EQ(call(0x100004, 0, 0, window_.m_hWnd), 1);
    EXPECT_EQ(call(0x1000FF, 0, 0, 0), 0);  // unknown code
    EXPECT_EQ(call(0x100005, 0, 0, 0), 0);
    ui::test::PumpUntilIdle(100);
    EXPECT_FALSE(ui::IsWindow(found));
}

TEST_F(LinvoraExports, ZivConnectWithoutAProxyPortGoesDirect) {
    quote_server::QuoteServer server;
    server.SetScript([](quote_server::Connection& c) {
        quote_server::Message m;
        c.ReadMessage(&m, 2000);
    });
    ASSERT_TRUE(server.Start());
    auto connect = Entry<ZIVConnectFn>("ZIVConnect");
    // A proxy host with port 0 is no proxy: a SOCKS5 attempt at port 0 would fail at once.
    const TavHandle h = connect("127.0.0.1", server.port(), kFlagRaw, window_.m_hWnd, 0, "u", "p",
                                "127.0.0.1", 0, 2, nullptr, 0);
    ASSERT_NE(h, 0u);
    auto isConnect = Entry<TavIsConnectFn>("TavIsConnect");
    EXPECT_TRUE(session_test::PumpUntil([&] { return isConnect(h) == 1; }));
    EXPECT_EQ(Entry<TavSendDataFn>("TavSendData")(h, "raw", 3), 1);
    ASSERT_TRUE(server.WaitFor([](const auto& r) { return !r.empty() && !r[0].messages.empty(); }));
    EXPECT_EQ(server.record(0).messages[0].wire, (comm::Bytes{'r'}));  // unframed
    EXPECT_EQ(Entry<TavDisconnectFn>("TavDisconnect")(h), 0);
    EXPECT_EQ(isConnect(h), 0);
}
