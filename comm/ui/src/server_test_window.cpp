// The server test window. It runs on the calling thread (the sessions and their notifications
// stay on the thread that owns the library's session list); the caller's call pumps the thread's
// messages until the window is gone.
#include "comm/ui/server_test_window.h"

#include <base/profile.h>
#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/controls.h>
#include <ui/loop.h>
#include <ui/message_map.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/resources.h>
#include <ui/styles.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "comm/communication.h"
#include "comm/ui/comm_settings.h"
#include "comm/ui/server_list_file.h"
#include "comm/ui/server_tests.h"
#include "common/config_store.h"
#include "common/run_log.h"
#include "common/ui/dialog_head.h"

using namespace ui;

namespace {

constexpr std::uintptr_t kTestTimer = 0x5137;
// Used for an external entry that has no colon, and so no port, in its value.
constexpr int kDefaultExternalPort = 9999;

// The open window, or null. StartServerTest brings it to the front instead of opening a second
// one, and PostNcDestroy clears it.
CSrvTest* g_test = nullptr;
// Ends the message loop in StartServerTest. PostNcDestroy sets it, so the loop never has to look
// at the deleted window.
bool g_done = false;
HWND* g_resultBox = nullptr;
// Keeps the last file name passed in; a start with a null file uses it again.
std::string g_file;

DialogTemplate TestTemplate() {
    DialogTemplate t = DialogHead(kTemplateServerTest, "优选服务器",
                                  kDialogStyle | WS_CAPTION | WS_SYSMENU, 353, 189);
    t.items = {
        Control("", kIdTestList, WC_LISTVIEW,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER |
                    WS_TABSTOP,
                7, 7, 339, 150),
        AutoCheckBox("超过", kIdTestLimitSwitch, 7, 166, 30, 10, 0, WS_VISIBLE),
        EditText(kIdTestLimit, 40, 164, 40, 13, ES_NUMBER | WS_DISABLED, WS_VISIBLE),
        LText("毫秒自动停止测试。", IDC_STATIC, 84, 166, 80, 9, 0, WS_VISIBLE),
        AutoCheckBox("站点测试完毕后，自动关闭。", kIdTestAutoClose, 7, 168, 140, 10),
        DefPushButton("测试", IDOK, 240, 166, 50, 14),
        PushButton("登录", IDCANCEL, 296, 166, 50, 14),
    };
    return t;
}

}  // namespace

// Takes whole seconds. Upper bounds are inclusive: 5 is still in the second class, 6 falls in the
// third.
std::string ServerTestRating(int s) {
    if (s <= 0) return "最快 (<=0)";
    if (s <= 5) return "较快 (>0 <=5)";
    if (s <= 10) return "一般 (>5 <=10)";
    if (s <= 15) return "较慢 (>10 <=15)";
    return "最慢 (>15)";
}

BEGIN_MESSAGE_MAP(CSrvTest, CTavBaseDialog)
ON_WM_TIMER()
ON_CONTROL(BN_CLICKED, kIdTestLimitSwitch, OnLimitSwitch)
END_MESSAGE_MAP()

CSrvTest::CSrvTest(const std::string& file, int flags, HWND* resultBox, Window* parent)
    : CTavBaseDialog(kTemplateServerTest, nullptr),
      file_(file),
      flags_(flags),
      resultBox_(resultBox),
      parent_(parent),
      notifyMessage_(RegisterWindowMessage(kTavCommDataMessage)) {}

// Does nothing more after OnCancel, because CloseSessions leaves the handles at zero.
CSrvTest::~CSrvTest() { CloseSessions(); }

// The template is registered once per process, before the first window needs it. On failure the
// caller still owns the object.
bool CSrvTest::Create() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(CommResourceModule(), TestTemplate()); });
    ResourceScope resources(CommResourceModule());
    if (!CTavBaseDialog::Create(kTemplateServerTest, nullptr)) return false;
    ShowWindow(SW_SHOW);
    // Posted rather than called, so OnOK runs from the loop in StartServerTest, when the window is
    // complete and g_test is set.
    ui::PostMessage(m_hWnd, WM_COMMAND, IDOK, 0);  // the test starts at once
    return true;
}

// Fills the list from one of two sources. With a result box, each key of the external section is a
// server name and its value "address:port". Without one and with flags 0, the sections of the
// profile are read as server records. With other flags and no box the list stays empty.
bool CSrvTest::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    list_.SubclassDlgItem(kIdTestList, this);
    list_.SetExtendedStyle(list_.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list_.InsertColumn(0, "服务器名称", LVCFMT_LEFT, 248);
    list_.InsertColumn(1, "服务器地址", LVCFMT_LEFT, 104);
    list_.InsertColumn(2, "端口", LVCFMT_LEFT, 36);
    list_.InsertColumn(3, "测试状态", LVCFMT_LEFT, 90);
    if (resultBox_) {
        std::vector<std::string> keys;
        ReadConfigKeys(kExternalServerSection, &keys, file_);
        for (const std::string& key : keys) {
            std::string value;
            ReadConfigString(kExternalServerSection, key, &value, file_);
            if (value.empty()) continue;
            const std::size_t colon = value.find(':');
            Row row;
            std::strncpy(row.record.serverName, key.c_str(), 127);
            std::strncpy(row.record.address, value.substr(0, colon).c_str(), 127);
            // "host:7709" gives port 7709; plain "host" gives 9999. In the second case substr(0,
            // npos) above takes the whole value as the address.
            row.record.port = uint16_t(colon == std::string::npos
                                           ? kDefaultExternalPort
                                           : std::atoi(value.substr(colon + 1).c_str()));
            AppendRow(row);
            const int i = int(rows_.size()) - 1;
            // The list allows a single selection, so selecting each new row leaves the last one
            // selected.
            list_.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            list_.SetSelectionMark(i);
        }
    } else if (flags_ == 0) {
        std::vector<std::string> sections;
        ReadConfigKeys(nullptr, &sections, CommProfilePath());
        const std::string current = RecordText(CommSite().currentServer[0], 128);
        CQXConfigBase store(CommProfilePath());
        for (const std::string& section : sections) {
            Row row;
            // A section that cannot be read as a server record gets no row.
            if (!store.ReadServerParam(section.c_str(), &row.record, kServerQuote)) continue;
            // Save needs the section name to read the stored record again and to move the section
            // in the file.
            row.section = section;
            AppendRow(row);
            // Preselects the server in use, matched by name without case, and scrolls to it.
            if (base::CompareNoCase(RecordText(row.record.serverName, 128), current) == 0) {
                const int i = int(rows_.size()) - 1;
                list_.EnsureVisible(i, false);
                list_.SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
                list_.SetSelectionMark(i);
            }
        }
    }
    CenterWindow();
    return true;
}

// Adds to the vector and the list together, so that a row has the same index in both. ShowRow and
// SetStatus depend on this. Growing the vector can move its rows, so no Row pointer may be kept
// across this call.
void CSrvTest::AppendRow(const Row& row) {
    rows_.push_back(row);
    const int i = list_.InsertItem(list_.GetItemCount(), "");
    (void)i;
    ShowRow(int(rows_.size()) - 1);
}

void CSrvTest::ShowRow(int i) {
    const Row& row = rows_[std::size_t(i)];
    list_.SetItemText(i, 0, ServerDisplayName(RecordText(row.record.serverName, 128)).c_str());
    list_.SetItemText(i, 1, RecordText(row.record.address, 128).c_str());
    list_.SetItemText(i, 2, std::to_string(unsigned(row.record.port)).c_str());
    list_.SetItemText(i, 3, row.status.c_str());
}

// The text and the state choose the case. A text marks the row as failed and is shown as it is. An
// empty text on a finished row (state 2) shows the rating. An empty text on a running row shows
// the counter and then raises it, so successive ticks show 0, 1, 2.
void CSrvTest::SetStatus(Row& row, const std::string& text) {
    if (!text.empty()) {
        row.elapsed = kElapsedFailed;
        row.status = text;
    } else if (row.state == 2) {
        // While a test runs, elapsed counts timer ticks; here it becomes whole seconds between
        // start and end. An answer within the same clock second gives 0, the best rating.
        row.elapsed = int(row.end - row.start);
        row.status = ServerTestRating(row.elapsed);
    } else {
        row.status = std::to_string(row.elapsed) + " ";
        ++row.elapsed;
    }
    // The index comes from pointer distance, so row must be an element of rows_ and not a copy.
    ShowRow(int(&row - rows_.data()));
}

// Resets the row and opens a session for it. If Connect fails, hasEntry stays false: the timer
// skips the row, notifications cannot match it, and Sort puts it behind the tested rows. Its old
// status text stays.
void CSrvTest::StartRow(Row& row) {
    row.hasEntry = false;
    row.session = 0;
    tagConnectParam record{};
    std::memcpy(record.address, row.record.address, sizeof record.address);
    record.port = row.record.port;
    record.flags = uint16_t(flags_ | kFlagLoginFlag8 | kFlagOwnLogin);
    // Ties the session to this window: its notifications arrive in WindowProc, which finds the row
    // by the session handle.
    record.notifyWindow = m_hWnd;
    record.serverKind = 0x0102;
    TavHandle h = 0;
    if (CQXCommunication::Instance().Connect(&record, false, nullptr, nullptr, 0, &h) != 1 || !h) {
        return;
    }
    row.hasEntry = true;
    row.session = h;
    row.state = 1;
    row.elapsed = 0;
    row.end = 0;
    row.start = int64_t(std::time(nullptr));
}

// A row that has given up its session no longer holds the handle, so late notifications for that
// handle find nothing.
CSrvTest::Row* CSrvTest::FindRow(TavHandle session) {
    for (Row& row : rows_) {
        if (row.hasEntry && row.session == session) return &row;
    }
    return nullptr;
}

// Zeroing the handles makes repeated calls harmless.
void CSrvTest::CloseSessions() {
    for (Row& row : rows_) {
        if (row.session) CQXCommunication::Instance().Disconnect(row.session);
        row.session = 0;
    }
}

// Handles the registered notification message and passes others to the base class. A login answer
// returns 1 even when no row matches; other notifications return 0. State 2 marks a row as
// finished, which is what OnTimer waits for.
LRESULT CSrvTest::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != notifyMessage_) return CTavBaseDialog::WindowProc(message, wParam, lParam);
    auto* n = UnpackPtr<const CommNotifyData>(lParam);
    if (wParam != 0 || n == nullptr) return 0;
    Row* row = FindRow(n->session);
    if (!row) return n->kind == kNotifyLoginAnswer ? 1 : 0;
    switch (n->kind) {
        case kNotifyLoginAnswer: {
            row->state = 2;
            row->end = int64_t(std::time(nullptr));
            SetStatus(*row, "");
            // The handle is cleared before Disconnect, so a notification raised from inside that
            // call finds no row and cannot replace the rating.
            const TavHandle h = std::exchange(row->session, 0);
            CQXCommunication::Instance().Disconnect(h);
            return 1;
        }
        case kNotifyError: {
            row->state = 2;
            row->end = int64_t(std::time(nullptr));
            // Built from pointer and length, so the text needs no terminator.
            std::string text = n->pointer ? std::string(static_cast<const char*>(n->pointer), n->length)
                                          : std::string();
            // An empty text would make SetStatus show a speed rating for a failed connection,
            // hence the fallback. The session stays open here; OnTimer closes it once no row is
            // pending.
            SetStatus(*row, text.empty() ? "连接站点失败" : text);
            return 0;
        }
        case kNotifyDisconnected:
            // A disconnect after an answer or an error must not overwrite the result already
            // shown.
            if (row->state != 2) {
                row->state = 2;
                row->end = int64_t(std::time(nullptr));
                SetStatus(*row, "连接站点失败");
            }
            return 0;
        default:
            return 0;
    }
}

void CSrvTest::SetTestButton(const char* text) {
    SetDlgItemText(IDOK, text);
    // The shaded button draws its text itself: show the new one now.
    if (Window* button = GetDlgItem(IDOK)) button->Invalidate();
}

// One button both starts and stops, with running_ telling which. Stopping marks the unfinished
// rows as failed, and rows that already have a result keep it.
void CSrvTest::OnOK() {
    if (running_) {
        running_ = false;
        SetTestButton("测试");
        KillTimer(kTestTimer);
        for (Row& row : rows_) {
            if (row.hasEntry && row.state == 1) {
                row.state = 2;
                SetStatus(row, "终止测试");
            }
        }
        // Must come before Save, which writes the rows in their current order and makes the first
        // one the current server.
        Sort();
        Save();
        return;
    }
    running_ = true;
    SetTestButton("停止");
    SetTimer(kTestTimer, 1, nullptr);
    // Read once per start, so editing the field during a run has no effect until the next. 0 means
    // no limit, and an empty field gives 0 too.
    limit_ = IsDlgButtonChecked(kIdTestLimitSwitch) ? std::atoi(GetDlgItemText(kIdTestLimit).c_str()) : 0;
    for (Row& row : rows_) StartRow(row);
}

// Ends a run over several ticks. While rows are pending, each tick advances their counters. The
// first tick without pending rows closes the sessions still open and returns. The next one finds
// none, stops the timer, sorts and resets the button.
void CSrvTest::OnTimer(std::uintptr_t id) {
    if (id != kTestTimer) return;
    bool pending = false;
    for (Row& row : rows_) {
        if (!row.hasEntry || row.state == 2) continue;
        SetStatus(row, "");
        // The counter was raised just above. With a limit of 100 the row is stopped on its 101st
        // tick, when 101 > 100.
        if (limit_ > 0 && row.elapsed > limit_) {
            row.state = 2;
            SetStatus(row, "终止测试");
        }
        // Also set for a row stopped in this very tick, so its session is closed on a later one.
        pending = true;
    }
    if (pending) return;
    bool closing = false;
    for (Row& row : rows_) {
        // Rows that got a login answer gave up their session in WindowProc; those left here failed
        // or were stopped.
        if (row.session) {
            CQXCommunication::Instance().Disconnect(std::exchange(row.session, 0));
            closing = true;
        }
    }
    if (closing) return;
    KillTimer(kTestTimer);
    running_ = false;
    Sort();
    SetTestButton("测试");
    // Must stay last: OnCancel destroys the window, and PostNcDestroy then deletes this object.
    // Without automatic closing, the sorted result is saved when the user closes the window.
    if (IsDlgButtonChecked(kIdTestAutoClose)) OnCancel();
}

void CSrvTest::Sort() {
    // Fastest first; rows without a test keep their place after the tested ones.
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        // Two rows without a test compare as equal, which the stable sort needs to keep their
        // order. Elapsed values 7, untested, 2 become 2, 7, untested.
        if (a.hasEntry != b.hasEntry) return a.hasEntry;
        return a.hasEntry && a.elapsed < b.elapsed;
    });
    // The list control does not follow the vector, so each line is written again.
    for (int i = 0; i < int(rows_.size()); ++i) ShowRow(i);
}

// Writes the row order back to where the rows came from: the external section and the caller's
// combo box, or the profile's server sections and the login dialog's box. With other flags and no
// box nothing is saved.
void CSrvTest::Save() {
    if (resultBox_) {
        // The caller's box can be destroyed while the message loop runs; the file is then left
        // alone as well.
        if (!ui::IsWindow(*resultBox_)) return;
        const HWND box = *resultBox_;
        ui::SendMessage(box, CB_RESETCONTENT);
        std::vector<std::pair<std::string, std::string>> entries;
        for (const Row& row : rows_) {
            const std::string name = ServerDisplayName(RecordText(row.record.serverName, 128));
            ui::SendMessage(box, CB_ADDSTRING, 0, PackPtr(name.c_str()));
            entries.emplace_back(name, RecordText(row.record.address, 128) + ":" +
                                           std::to_string(unsigned(row.record.port)));
        }
        // The whole list is replaced at once: a failed write keeps the old list.
        if (!commui::RewriteProfileFile(file_, [&](std::string_view bytes) {
                return commui::ReplaceSection(bytes, kExternalServerSection, entries);
            }))
            AppendRunLogLine("server test: the server list " + file_ + " could not be written");
        if (ui::SendMessage(box, CB_GETCOUNT) > 0) ui::SendMessage(box, CB_SETCURSEL, 0);
        return;
    }
    // The emptiness test also protects rows_[0] below.
    if (flags_ != 0 || rows_.empty()) return;
    StoreCurrentServer(ServerDisplayName(RecordText(rows_[0].record.serverName, 128)), kServerQuote);
    // The rows' sections are written again in row order, each with its own stored record; a
    // section without a row (added meanwhile) stays as it is.
    CQXConfigBase store(CommProfilePath());
    std::vector<std::pair<std::string, tagConnectParam>> kept;
    for (const Row& row : rows_) {
        tagConnectParam record{};
        // Reads the record afresh, so a section removed during the test is skipped and not brought
        // back. The fresh record also supplies the box entries below.
        if (row.section.empty() || !store.ReadServerParam(row.section.c_str(), &record, kServerQuote))
            continue;
        kept.emplace_back(row.section, record);
    }
    // The sections move as they are stored, in one replacement of the file.
    std::vector<std::string> order;
    for (const auto& [section, record] : kept) order.push_back(section);
    if (!commui::RewriteProfileFile(CommProfilePath(), [&](std::string_view bytes) {
            return commui::MoveSectionsToEnd(bytes, order);
        }))
        AppendRunLogLine("server test: the server list " + CommProfilePath() + " could not be written");
    // The file is already written here; without a parent or its combo box just the refresh is
    // skipped.
    Window* box = parent_ ? parent_->GetDlgItem(kIdLoginServer) : nullptr;
    if (!box) return;
    box->SendMessage(CB_RESETCONTENT);
    for (const auto& [section, record] : kept) {
        const std::string entry = ServerDisplayName(RecordText(record.serverName, 128)) + "(" +
                                  RecordText(record.address, 128) + ")";
        box->SendMessage(CB_ADDSTRING, 0, PackPtr(entry.c_str()));
    }
    if (box->SendMessage(CB_GETCOUNT) > 0) box->SendMessage(CB_SETCURSEL, 0);
}

// The template creates the limit field disabled, so this handler is what opens it for input.
void CSrvTest::OnLimitSwitch() {
    if (Window* edit = GetDlgItem(kIdTestLimit)) edit->EnableWindow(IsDlgButtonChecked(kIdTestLimitSwitch) != 0);
}

// The timer stops first so that no tick works on the rows during the shutdown. DestroyWindow comes
// last because it leads to the deletion of this object.
void CSrvTest::OnCancel() {
    KillTimer(kTestTimer);
    Save();
    CloseSessions();
    DestroyWindow();
}

// The window owns itself once StartServerTest has released it, so it is deleted here. The globals
// are reset first, which lets the loop end and a later call open a new window.
void CSrvTest::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    if (g_test == this) g_test = nullptr;
    // The caller's combo box belongs to this run only.
    g_resultBox = nullptr;
    g_done = true;
    delete this;
}

// Blocks until the window is gone, but returns 1 at once when a test window is already open; the
// arguments of that second call are ignored.
int StartServerTest(Window* parent, const char* file, int flags, HWND* resultBox) {
    if (g_test) {
        g_test->ShowWindow(SW_RESTORE);
        g_test->ShowWindow(SW_SHOW);
        return 1;
    }
    if (file == nullptr && g_resultBox != nullptr) return 0;
    g_done = false;
    g_resultBox = resultBox;
    if (file) g_file = file;
    auto window = std::make_unique<CSrvTest>(g_file, flags, resultBox, parent);
    if (!window->Create()) return 0;
    // Until Create succeeds the unique_ptr frees the object. From here on PostNcDestroy does, so
    // ownership must be released before the loop runs.
    g_test = window.release();
    while (!g_done) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) return int(msg.wParam);
        // Windows see the message first; one they consume is not dispatched again.
        if (!WalkPreTranslate(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    return 1;
}

// Flags 0 without a result box select the profile's own server sections as the source.
void StartServerTest(Window* parent) { StartServerTest(parent, nullptr, 0, nullptr); }
