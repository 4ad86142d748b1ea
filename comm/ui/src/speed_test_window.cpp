// The speed test window and the automatic test of the login dialog.
#include "comm/ui/speed_test_window.h"

#include <base/profile.h>
#include <ui/commctrl.h>
#include <ui/controls.h>
#include <ui/loop.h>
#include <ui/message_map.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/resources.h>
#include <ui/styles.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "comm/communication.h"
#include "comm/ui/comm_settings.h"
#include "comm/ui/server_tests.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/ui/dialog_head.h"

using namespace ui;

namespace {

// Tests the stored quote servers one at a time, lists how long each took to answer, and can then
// store them in order of speed. StartTest loads the current server and TestCurrentServer connects
// to it. The outcome arrives as a registered message in WindowProc or as a timeout in OnTimer, and
// both go through EndAttempt to TryNextServer, which starts the next attempt or shows the summary.
// session_ ties notices to the attempt in progress, and remaining_ reaches 0 when the round is
// complete, which OnCancel requires before it saves. The functions at the end run one such window
// for the login dialog through g_speedTest.
constexpr std::uintptr_t kOverallTimer = 0x5141;
constexpr std::uintptr_t kServerTimer = kServerQuote;  // one attempt at a time: the type's id
// Upper bound in milliseconds from which PickFastest starts; a connected server that took this
// long or longer is not picked.
constexpr int kNoFastest = 5000000;
constexpr const char* kNoConnectText = "不能够连接到服务器,请确认地址、端口是否正确！";

// Does not own the window, which deletes itself in PostNcDestroy and clears this pointer there.
CSpeedTestDlg* g_speedTest = nullptr;
// Cleared when EndAutoSpeedTest breaks off an unfinished test. Callers can set it again through
// the reference from AutoSpeedTestAllowed.
bool g_autoAllowed = true;

DialogTemplate SpeedTemplate() {
    DialogTemplate t = DialogHead(kTemplateSpeedTest, "服务器连接速度测试",
                                  kDialogStyle | WS_CAPTION | WS_SYSMENU, 153, 159);
    t.items = {
        LText("等待测试\n点击测试按钮开始连接速度测试", kIdSpeedStatus, 7, 7, 139, 20),
        ListBoxItem(kIdSpeedResults, 7, 30, 139, 100, WS_VSCROLL | WS_BORDER),
        AutoCheckBox("保存最快连接站点", kIdSpeedSaveFastest, 7, 134, 80, 10, 0, WS_VISIBLE),
        EditText(kIdSpeedSeconds, 90, 133, 30, 12, ES_NUMBER, WS_VISIBLE),
        DefPushButton("测试", kIdSpeedStart, 40, 138, 50, 14),
        PushButton("关闭", IDCANCEL, 96, 138, 50, 14),
    };
    return t;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSpeedTestDlg, CTavBaseDialog)
ON_WM_TIMER()
ON_COMMAND(kIdSpeedStart, StartTest)
END_MESSAGE_MAP()

CSpeedTestDlg::CSpeedTestDlg(Window* parent)
    : CTavBaseDialog(kTemplateSpeedTest, parent),
      notifyMessage_(RegisterWindowMessage(kTavCommDataMessage)) {}

CSpeedTestDlg::~CSpeedTestDlg() { CloseSession(); }

bool CSpeedTestDlg::Create() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(CommResourceModule(), SpeedTemplate()); });
    ResourceScope resources(CommResourceModule());
    return CTavBaseDialog::Create(kTemplateSpeedTest, m_pParentWnd);
}

bool CSpeedTestDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    CQXConfigBase(CommProfilePath()).ReadSiteInfo(&site_);
    // Zero means no time limit per server. Because this runs during creation, PrepareAutoTest has
    // to be called after Create or its seconds would be lost.
    perServerSeconds_ = 0;
    CheckDlgButton(kIdSpeedSaveFastest, saveFastest_ ? 1 : 0);
    SetDlgItemText(kIdSpeedSeconds, std::to_string(perServerSeconds_));
    return true;
}

void CSpeedTestDlg::CountServers() {
    std::vector<std::string> names;
    serverCount_ = CQXConfigBase(CommProfilePath()).GetServerNames(&names, kServerQuote);
}

int CSpeedTestDlg::PrepareAutoTest(int seconds) {
    automatic_ = 1;
    perServerSeconds_ = seconds;
    CountServers();
    return serverCount_;
}

void CSpeedTestDlg::StartAutoTest() {
    CountServers();
    StartTest();
}

void CSpeedTestDlg::SetStatus(int colour, const std::string& text) {
    statusColour_ = colour;
    SetDlgItemText(kIdSpeedStatus, text);
}

void CSpeedTestDlg::StartTest() {
    cancelled_ = 0;
    if (!automatic_) {
        saveFastest_ = IsDlgButtonChecked(kIdSpeedSaveFastest) ? 1 : 0;
        // Empty or non-numeric text gives 0, which leaves the per-server timer off.
        perServerSeconds_ = std::atoi(GetDlgItemText(kIdSpeedSeconds).c_str());
    }
    // Comes before the results are cleared, so a late notice from the previous run no longer
    // matches session_ and is dropped.
    CloseSession();
    current_ = tagConnectParam{};
    CQXConfigBase(CommProfilePath()).LoadCurrentServer(&current_, kServerQuote);
    remaining_ = 1;
    results_.clear();
    if (Window* list = GetDlgItem(kIdSpeedResults)) list->SendMessage(LB_RESETCONTENT);
    SetStatus(1, "开始测试...\n测试过程中关闭将不会保存结果!");
    SetTimer(kOverallTimer, UINT(overallLimit_) * 1000u, nullptr);
    // An automatic run with a single server has nothing to compare and makes no attempt;
    // remaining_ then stays 1.
    if (!automatic_ || serverCount_ > 1) TestCurrentServer();
}

void CSpeedTestDlg::TestCurrentServer() {
    if (cancelled_) return;
    // Without a server name there is nothing to connect to, so the round ends here.
    if (current_.serverName[0] == '\0') {
        if (--remaining_ == 0) {
            statusColour_ = 2;
            ShowSummary();
        }
        return;
    }
    CloseSession();
    SpeedTestRecord record;
    // Holds the start time for now; EndAttempt replaces it with the elapsed milliseconds.
    record.tick = int(GetTickCount());
    record.server = current_;
    results_.push_back(record);
    // The connection settings go into a copy, so current_ keeps the server's data for the later
    // steps.
    tagConnectParam param = current_;
    param.notifyWindow = m_hWnd;
    param.flags = kFlagDefault;
    param.serverKind = 0x0102;
    TavHandle h = 0;
    if (CQXCommunication::Instance().Connect(&param, false, nullptr, nullptr, 0, &h) != 1 || !h) {
        results_.back().tick = 0;
        results_.back().status = kSpeedNotStarted;
        AddResultLine(current_.serverName, kSpeedNotStarted, 0, "");
        TryNextServer();
        return;
    }
    // Until this is set, WindowProc ignores every notice, because CloseSession has left session_
    // at 0.
    session_ = h;
    if (perServerSeconds_ > 0) SetTimer(kServerTimer, UINT(perServerSeconds_) * 1000u, nullptr);
}

// The pointer refers into results_ and is invalid once the next attempt appends a record. The
// comparison is bounded by the field size, so a name that fills the field needs no terminator.
SpeedTestRecord* CSpeedTestDlg::FindResult(const char* name) {
    for (SpeedTestRecord& r : results_) {
        if (std::strncmp(r.server.serverName, name, sizeof r.server.serverName) == 0) return &r;
    }
    return nullptr;
}

void CSpeedTestDlg::EndAttempt(uint8_t status, const std::string& text) {
    // Stopped first, so that this server's timeout cannot be charged to the next one.
    KillTimer(kServerTimer);
    SpeedTestRecord* r = FindResult(current_.serverName);
    if (!r) return;
    // Start time becomes duration: started at 10000 and answered at 10350 gives 350 ms.
    r->tick = int(GetTickCount()) - r->tick;
    r->status = status;
    AddResultLine(current_.serverName, status, r->tick, text);
    CloseSession();
    TryNextServer();
}

LRESULT CSpeedTestDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != notifyMessage_) return CTavBaseDialog::WindowProc(message, wParam, lParam);
    auto* n = UnpackPtr<const CommNotifyData>(lParam);
    // Notices from a session that is already closed are dropped here, so they cannot end the
    // attempt of another server.
    if (wParam != 0 || n == nullptr || n->session != session_ || session_ == 0) return 0;
    if (n->kind == kNotifyLoginAnswer) {
        EndAttempt(kSpeedConnected, "");
    } else if (n->kind == kNotifyError) {
        std::string text = n->pointer ? std::string(static_cast<const char*>(n->pointer), n->length)
                                      : std::string();
        EndAttempt(kSpeedFailed, text.empty() ? kNoConnectText : text);
    }
    return 0;
}

void CSpeedTestDlg::OnTimer(std::uintptr_t id) {
    // Makes both timers fire once instead of repeating.
    KillTimer(id);
    if (id == kOverallTimer) {
        // The attempt in progress is not cut off; TestCurrentServer sees the flag and starts no
        // further one.
        cancelled_ = 1;
        return;
    }
    if (id == kServerTimer) EndAttempt(kSpeedTimedOut, "");
}

void CSpeedTestDlg::TryNextServer() {
    std::string name = current_.serverName;
    if (name.empty()) name = RecordText(site_.currentServer[0], 128);
    tagConnectParam next{};
    if (CQXConfigBase(CommProfilePath()).ReadNextServer(name.c_str(), &next, kServerQuote)) {
        // A server that already has a record means the list has come round. With A, B and C
        // tested, getting A again takes remaining_ from 1 to 0 and shows the summary.
        if (FindResult(next.serverName)) {
            if (--remaining_ == 0) {
                statusColour_ = 2;
                ShowSummary();
            }
            return;
        }
        CopyServerToParam(&current_, &next, &site_);
    }
    TestCurrentServer();
}

void CSpeedTestDlg::AddResultLine(const std::string& name, uint8_t status, int elapsed,
                                  const std::string& text) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", elapsed / 1000.0);
    // Padding stops at 25 bytes (25 * 6 = 150); a longer name is kept whole.
    std::string line = ServerDisplayName(name);
    // Padded to about 150 pixels of the list's font (6 pixels a half-width character).
    while (line.size() * 6 < 150) line += ' ';
    switch (status) {
        case kSpeedNotTested: line += "未测试"; break;
        case kSpeedConnected: line += ">>"; break;
        case kSpeedTimedOut: line += "测试失败"; break;
        case kSpeedNotStarted: line += "测试错误"; break;
        default: line += text; break;
    }
    line += seconds;
    if (Window* list = GetDlgItem(kIdSpeedResults)) list->SendMessage(LB_ADDSTRING, 0, PackPtr(line.c_str()));
}

void CSpeedTestDlg::ShowSummary() {
    int counts[4] = {};
    for (const SpeedTestRecord& r : results_) {
        // The status is used as the array index, so larger values are kept out.
        if (r.status < 4) ++counts[r.status];
    }
    char text[160];
    std::snprintf(text, sizeof text, "测试结束!结果查看下面列表.\n成功:%d, 失败:%d, 错误:%d, 未测试:%d",
                  counts[1], counts[2], counts[3], counts[0]);
    SetStatus(2, text);
}

// Returns the index, or -1 if no record of this type connected. Equal times keep the earlier one:
// 420, 350, 350 gives index 1.
int CSpeedTestDlg::PickFastest(const std::vector<SpeedTestRecord>& records, int type) {
    int best = -1, bestTime = kNoFastest;
    for (int i = 0; i < int(records.size()); ++i) {
        const SpeedTestRecord& r = records[std::size_t(i)];
        if (r.type == type && r.status == kSpeedConnected && r.tick < bestTime) {
            best = i;
            bestTime = r.tick;
        }
    }
    return best;
}

void CSpeedTestDlg::SaveFastest() {
    // Picked records are erased from this copy, which is what ends the loop below and leaves
    // results_ intact.
    std::vector<SpeedTestRecord> copy = results_;
    CQXConfigBase store(CommProfilePath());
    // Each server's own stored record goes back, not the test connection's block.
    auto rewrite = [&](const SpeedTestRecord& r) {
        tagConnectParam stored{};
        // Read before the section is rewritten; a server that can no longer be read is skipped and
        // not created again.
        if (!store.ReadServerParam(r.server.serverName, &stored, kServerQuote)) return;
        WriteConfigString(r.server.serverName, nullptr, nullptr, CommProfilePath());
        store.WriteServerParam(r.server.serverName, stored);
    };
    bool first = true;
    // With A at 420 ms, B at 350 ms and C failed, B becomes the current server and the records are
    // rewritten as B, A, C. If none connected, the current server stays as it was.
    for (int i = PickFastest(copy, kServerQuote); i >= 0; i = PickFastest(copy, kServerQuote)) {
        if (first) store.SetCurrentServer(copy[std::size_t(i)].server.serverName, kServerQuote);
        first = false;
        rewrite(copy[std::size_t(i)]);
        copy.erase(copy.begin() + i);
    }
    for (const SpeedTestRecord& r : copy) rewrite(r);
}

void CSpeedTestDlg::CloseSession() {
    // The member is zeroed before Disconnect runs, so a notice sent during the call is ignored and
    // a second CloseSession does nothing.
    if (session_) CQXCommunication::Instance().Disconnect(std::exchange(session_, 0));
}

void CSpeedTestDlg::OnCancel() {
    KillTimer(kOverallTimer);
    KillTimer(kServerTimer);
    if (m_hWnd) saveFastest_ = IsDlgButtonChecked(kIdSpeedSaveFastest) ? 1 : 0;
    // A run that was cancelled or is still going has not brought remaining_ to 0, so its partial
    // times are not stored.
    if (saveFastest_ && remaining_ == 0) {
        SaveFastest();
        ReadCommSite();
    }
    CloseSession();
    // Leads to PostNcDestroy and the deletion of this object, so no member may be used afterwards.
    DestroyWindow();
}

void CSpeedTestDlg::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (g_speedTest == this) g_speedTest = nullptr;
    delete this;
}

// --- the automatic test of the login dialog ---

bool& AutoSpeedTestAllowed() { return g_autoAllowed; }
bool AutoSpeedTestRunning() { return g_speedTest != nullptr; }
CSpeedTestDlg* ActiveSpeedTest() { return g_speedTest; }

void StartAutoSpeedTest(Window* over) {
    auto window = std::make_unique<CSpeedTestDlg>(nullptr);
    if (!window->Create()) return;
    // From here the window owns itself; if Create failed, the unique_ptr has already freed it.
    CSpeedTestDlg* test = window.release();
    g_speedTest = test;
    if (over && over->m_hWnd) test->CenterWindow(over);
    const std::string zephyr = GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini";
    int seconds = 2;
    ReadConfigInt("通讯测试时间", "自动连接测试最长等待时间", &seconds, zephyr);
    const int n = test->PrepareAutoTest(seconds);
    if (n > 0) {
        // Three servers at 2 seconds each give 6 seconds. Set before StartAutoTest, because
        // StartTest starts the overall timer.
        test->SetTimeLimit(n * seconds);
        test->StartAutoTest();
    } else {
        test->DestroyWindow();
    }
}

void EndAutoSpeedTest(bool waitForResult) {
    CSpeedTestDlg* test = g_speedTest;
    if (!test) return;
    if (waitForResult) {
        // The window can be closed while messages are pumped, so the global is read afresh here
        // and below instead of using test.
        PumpUntil([&] { return g_speedTest == nullptr || g_speedTest->IsTestFinished(); });
    } else if (!test->IsTestFinished()) {
        g_autoAllowed = false;
    }
    if (g_speedTest) g_speedTest->OnCancel();
}
