// The data interface window.
#include "comm/ui/data_interface_window.h"

#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <ui/commctrl.h>
#include <ui/dc.h>
#include <ui/message_map.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/resources.h>
#include <ui/styles.h>
#include <ui/system.h>
#include <ui/win_app.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "comm/communication.h"
#include "comm/compressed_envelope.h"
#include "comm/ui/comm_settings.h"
#include "comm/ui/data_interface_handover.h"
#include "comm/ui/data_interface_packets.h"
#include "comm/ui/data_interface_query.h"
#include "comm/wire_bytes.h"
#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/ui/dialog_head.h"

using namespace ui;
using namespace commui;

namespace {

// Runs a small dialog that keeps a quote connection and passes its data to registered client
// windows. DataInterfaceCall creates the window on demand and sends it a request, which OnRequest
// answers from the local tables or turns into a packet for the server. Server answers arrive under
// the same registered message, go through OnCommEvent and OnPacket, and end as a file that the
// clients are told about. The hand-over file is shared by quotes and lists and removed after each
// announcement, so clients have to read it while they handle the message.
constexpr std::uintptr_t kStartTimer = 1;
// The drag-icon query (WM_QUERYDRAGICON): answered with the window's icon.
constexpr UINT kQueryDragIcon = 0x0037;
// Leaves the user two seconds to press the connect button before OnTimer does it.
constexpr UINT kStartDelayMs = 2000;
constexpr uint16_t kConnectExtraFlags = kFlagLoginFlag8;
// The buffer in target_.address has to be larger than this, since the copies bring no terminator
// and rely on the zeroed bytes behind them.
constexpr size_t kFieldChars = 127;
constexpr size_t kStatusHistoryLength = 200;

constexpr const char* kSection = "通讯设置";
constexpr const char* kMessageSection = "通讯消息";
constexpr const char* kNoConnectText = "不能够连接到服务器,请确认地址、端口是否正确！";
constexpr const char* kForwardedText = "转发数据";
constexpr const char* kNotWindowText = "不是有效窗口";
constexpr const char* kCannotOpenText = "收到实时数据-文件打不开";

// Does not own the window, which deletes itself in PostNcDestroy.
CDataInterfaceDlg* g_window = nullptr;

DialogTemplate DataInterfaceTemplate() {
    DialogTemplate t = DialogHead(kTemplateDataInterface, "数据处理中心",
                                  kDialogStyle | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 220, 50);
    t.items = {
        LText("地址：", IDC_STATIC, 7, 9, 26, 9),
        EditText(kIdDataAddress, 34, 7, 96, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("端口：", IDC_STATIC, 136, 9, 26, 9),
        EditText(kIdDataPort, 163, 7, 50, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("状态：", IDC_STATIC, 7, 31, 26, 9),
        EditText(kIdDataStatus, 34, 29, 128, 13, ES_AUTOHSCROLL | ES_READONLY),
        PushButton("连接", kIdDataConnect, 169, 28, 44, 14),
    };
    return t;
}

std::string CodeText(const CodeInfo& code) { return code.GetCode(); }

}  // namespace

BEGIN_MESSAGE_MAP(CDataInterfaceDlg, CTavBaseDialog)
ON_WM_TIMER()
ON_WM_PAINT()
ON_COMMAND(kIdDataConnect, OnConnect)
END_MESSAGE_MAP()

CDataInterfaceDlg::CDataInterfaceDlg()
    : CTavBaseDialog(kTemplateDataInterface, nullptr),
      notifyMessage_(RegisterWindowMessage(kTavCommDataMessage)) {}

// Close runs after DataInterfaceCall has already cleared the pointer, and by then it could name a
// newer window; hence the comparison.
CDataInterfaceDlg::~CDataInterfaceDlg() {
    if (g_window == this) g_window = nullptr;
}

// The template has to be in the module before the dialog is created, and the scope covers the
// creation so that the lookup uses the library's module.
bool CDataInterfaceDlg::Create() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(CommResourceModule(), DataInterfaceTemplate()); });
    ResourceScope resources(CommResourceModule());
    return CTavBaseDialog::Create(kTemplateDataInterface, nullptr);
}

bool CDataInterfaceDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    icon_ = HICON(SendMessage(WM_GETICON, 1, 0));  // the one the dialog base set
    iniPath_ = GetAppSubDirectory(kSubDirSetting) + "DataInterface.ini";
    handOverPath_ = GetAppDirectory() + "init.dat";
    // Zeroes the address buffer, so that the copy below ends in a NUL.
    target_ = LoginTarget{};

    std::string address = base::ReadProfileText(kSection, "地址", "127.0.0.1", iniPath_);
    std::string port = base::ReadProfileText(kSection, "端口", "8001", iniPath_);
    if (address.size() > kFieldChars) address.resize(kFieldChars);
    if (port.size() > kFieldChars) port.resize(kFieldChars);
    SetDlgItemText(kIdDataAddress, address);
    SetDlgItemText(kIdDataPort, port);
    std::memcpy(target_.address, address.data(), address.size());
    // Only a first value: OnConnect parses the port field again and checks its range before
    // connecting.
    target_.port = uint16_t(std::atoi(port.c_str()));

    // The keeper works on the library's own settings file, whatever the host named.
    if (!CQXCommunication::Instance().profilePath().empty()) {
        CommIniPath() = CQXCommunication::Instance().profilePath();
    }
    // The manager reports to this window under the same message number that clients use;
    // WindowProc tells the two apart.
    manager_.CreateServerConnections(m_hWnd, notifyMessage_, true, false, false, false, false,
                                     false, false, false, nullptr);

    // Handle and message number are written as decimal text, where another program can read them
    // to reach this window.
    base::WriteProfileString(kMessageSection, "窗口句柄", std::to_string(int(m_hWnd)).c_str(),
                             iniPath_);
    base::WriteProfileString(kMessageSection, "消息ID", std::to_string(int(notifyMessage_)).c_str(),
                             iniPath_);
    SetTimer(kStartTimer, kStartDelayMs, nullptr);
    return true;
}

// The timer is killed on its first tick, which makes it a single delayed start. If the button was
// pressed in the meantime, nothing is left to do.
void CDataInterfaceDlg::OnTimer(std::uintptr_t id) {
    if (id != kStartTimer) return;
    KillTimer(kStartTimer);
    if (!connectPressed_) OnConnect();
}

// Sets connectPressed_ before the input is checked, so after a refused address the start timer
// does not try again by itself.
void CDataInterfaceDlg::OnConnect() {
    connectPressed_ = 1;
    manager_.Reconnect(-1);
    std::string address = GetDlgItemText(kIdDataAddress);
    if (address.size() > kFieldChars) address.resize(kFieldChars);
    const std::string port = GetDlgItemText(kIdDataPort);
    char* end = nullptr;
    const long number = std::strtol(port.c_str(), &end, 10);
    // An end pointer still at the start means that the text held no number. Ports such as 0 and
    // 70000 are refused here, before the cast to 16 bits could change them.
    if (address.empty() || end == port.c_str() || number < 1 || number > 65535) {
        SetStatus("请输入正确的地址和端口!");
        return;
    }
    // Without clearing, a shorter address would keep the tail of the previous one.
    std::memset(target_.address, 0, sizeof target_.address);
    std::memcpy(target_.address, address.data(), address.size());
    base::WriteProfileString(kSection, "地址", address.c_str(), iniPath_);
    target_.port = uint16_t(number);
    base::WriteProfileString(kSection, "端口", port.c_str(), iniPath_);
    ReconnectServerType(&manager_, kServerQuote, &target_, kConnectExtraFlags);
    SetStatus("连接");
}

// Draws only while the window is minimized and leaves the normal state to the dialog. The icon is
// centred with rounding: a client width of 48 and an icon of 32 give x = 8.
void CDataInterfaceDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    PaintDC dc(m_hWnd);
    Rect client;
    GetClientRect(&client);
    const int x = (client.Width() - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.Height() - GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, icon_);
}

LRESULT CDataInterfaceDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kQueryDragIcon) return LRESULT(icon_);
    // RegisterWindowMessage returns 0 on failure, and 0 is also WM_NULL, so an unregistered number
    // must not match here.
    if (message != notifyMessage_ || notifyMessage_ == 0) {
        return CTavBaseDialog::WindowProc(message, wParam, lParam);
    }
    if (lParam == 0) return 0;
    // A client request carries the message number itself in wParam; other values are codes of the
    // connection manager. The request is read through the sender's pointer, so it has to stay
    // alive until this returns.
    if (wParam == WPARAM(notifyMessage_))
        return OnRequest(*UnpackPtr<const DataInterfaceRequest>(lParam));
    return manager_.OnCommNotify(this, wParam, lParam);
}

// Moves the session along: a login answer triggers the table request, and finished packets go to
// OnPacket. The other cases report the connection's state or run idle work.
int CDataInterfaceDlg::OnCommEvent(uintptr_t code, intptr_t data) {
    if (code != 0 || data == 0) return 0;
    const auto* r = UnpackPtr<const CommNotifyData>(data);
    // Only the window's own session: the manager hands on records it does not know as well.
    if (manager_.FindConnectionByHandle(r->session) == nullptr) return 0;
    switch (r->kind) {
        case kNotifyConnecting:
            SetStatus("正在尝试连接...");
            return 0;
        case kNotifyError: {
            std::string text;
            // The record states its own size, and the text pointer is read only when the record is
            // long enough to hold it.
            if (r->size >= 24 && r->pointer != nullptr) {
                text.assign(static_cast<const char*>(r->pointer),
                            strnlen(static_cast<const char*>(r->pointer), r->length));
            }
            SetStatus(text.empty() ? kNoConnectText : "服务器无权访问，原因：" + text);
            return 0;
        }
        case kNotifyLoginAnswer:
            SendOnQuoteConnection(BuildInitRequest(r->serverKind));
            return 1;
        case kNotifyReceived:
            // Partial progress is ignored; the packet is handled once, when it is complete.
            if (r->size >= 36 && r->status == kProgressComplete && r->data != nullptr) {
                OnPacket(r->data, r->total);
            }
            return 0;
        case 256:
            SetStatus("正在连接...");
            return 0;
        case 512: {
            // The application's idle work while nothing waits; a message ends the idle cycle.
            WinApp* app = GetApp();
            MSG msg;
            // PM_NOREMOVE leaves a waiting message in the queue for the normal loop. OnIdle gets a
            // rising count and ends the loop by returning false.
            for (long count = 0; app != nullptr && !PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE);)
                if (!app->OnIdle(count++)) break;
            return 1;
        }
        default:
            return 0;
    }
}

// Unpacks an enveloped packet first, then dispatches on the 16-bit type at its start. The handlers
// have to finish with the data before they return, because an unpacked packet lives in the local
// buffer.
void CDataInterfaceDlg::OnPacket(const uint8_t* packet, size_t length) {
    comm::Bytes expanded;
    if (LooksLikeEnvelope(packet, length)) {
        if (!UnpackEnvelope(packet, length, &expanded)) {
            Drop("压缩数据无法解开");
            return;
        }
        packet = expanded.data();
        length = expanded.size();
    }
    // Checked after unpacking, since the type is read from the expanded bytes.
    if (length < 2) {
        Drop("应答过短");
        return;
    }
    switch (comm::GetU16(packet)) {
        case kPacketInit:
            OnInitAnswer(packet, length);
            break;
        case kPacketRealtime:
        case kPacketRealtimePush:
            SetStatus("收到实时数据");
            RelayRealtime(packet, length);
            break;
        case kPacketInfoFile:
            StoreInformationFile(packet, length);
            break;
        default:
            break;
    }
}

void CDataInterfaceDlg::OnInitAnswer(const uint8_t* packet, size_t length) {
    if (length <= kInitAnswerHeadSize) return;
    bool complete = true;
    const auto blocks = SplitInitAnswer(reinterpret_cast<const char*>(packet), length, &complete);
    for (const InitBlockView& block : blocks) {
        CQXBourseInfo* bourse = nullptr;
        // A return of 0 ends the loop, so the blocks behind that one are not applied.
        if (BuildCodeTables(block.data, block.size, block.stockCount, &bourse, nullptr, true) ==
            0) {
            break;
        }
    }
    SetStatus("收到初始化数据-连接成功");
}

// No usable record is an error, and nothing is handed over. If the walk stopped early, the records
// before that point are still passed on and the run log notes how many, for example 3/10.
void CDataInterfaceDlg::RelayRealtime(const uint8_t* packet, size_t length) {
    RealtimeAnswer answer;
    int relayed = 0;
    std::string text;
    if (ReadRealtimeAnswer(packet, length, &answer)) {
        text = RealtimeHandoverText(answer.records, answer.length, answer.count, &relayed);
    }
    if (relayed == 0) {
        SetStatus("收到实时数据-error");
        return;
    }
    if (relayed < answer.count) {
        AppendRunLogLine("数据处理中心: 实时数据只转发了" + std::to_string(relayed) + "/" +
                         std::to_string(answer.count) + "条记录");
    }
    // The announcement goes in as a callback because the file exists only between HandOver's write
    // and its removal.
    HandOver(text, [&] {
        SetStatus("窗口数：" + std::to_string(clients_.size()));
        Announce(kDataRequestInstruments);
    });
}

// ReadInfoFileAnswer has already reduced the name to its last part, so the file lands directly in
// the folder. It stays there after the announcement, unlike the hand-over file.
void CDataInterfaceDlg::StoreInformationFile(const uint8_t* packet, size_t length) {
    InfoFileAnswer answer;
    std::string fault;
    if (!ReadInfoFileAnswer(packet, length, &answer, &fault)) {
        Drop("资讯文件应答无效(" + fault + ")");
        return;
    }
    const std::string folder = GetAppDirectory() + "LMEDATA\\";
    if (!base::MakeFolder(folder) || !base::AtomicReplaceFile(folder + answer.name, answer.data)) {
        SetStatus(kCannotOpenText);
        return;
    }
    Announce(kDataInformationFile);
}

// Tells each registered window in turn; one that no longer exists is reported and passed over but
// stays registered.
void CDataInterfaceDlg::Announce(uint32_t code) {
    for (HWND client : clients_) {
        if (!ui::IsWindow(client)) {
            SetStatus(kNotWindowText);
            continue;
        }
        // An information file remains on disk, so posting is enough. For the other codes
        // SendMessage has to wait until the client has handled the message, because HandOver then
        // deletes the file.
        if (code == kDataInformationFile) {
            ui::PostMessage(client, notifyMessage_, code, LPARAM(client));
        } else {
            ui::SendMessage(client, notifyMessage_, code, LPARAM(client));
        }
        SetStatus(kForwardedText);
    }
}

// Writes, announces and removes, in that order. The callback must not return before the clients
// have read the file, so it may not post its messages. If the write fails, nobody is told.
bool CDataInterfaceDlg::HandOver(const std::string& text, const std::function<void()>& announce) {
    if (!base::AtomicReplaceFile(handOverPath_, text)) {
        SetStatus(kCannotOpenText);
        return false;
    }
    announce();
    base::File::Remove(handOverPath_);
    return true;
}

// The three values change meaning with the code: a pointer and a count or length in value1 and
// value2, a window handle in value3. Unknown codes return 0.
int CDataInterfaceDlg::OnRequest(const DataInterfaceRequest& request) {
    switch (request.code) {
        case kDataRequestInstruments:
            return RequestInstruments(reinterpret_cast<const CodeInfo*>(request.value1),
                                      int(request.value2));
        case kDataInstrumentList:
            return SendInstrumentList(reinterpret_cast<const void*>(request.value1),
                                      HWND(request.value3));
        case kDataRegister:
            if (request.value3 != 0) clients_.insert(HWND(request.value3));
            return 1;
        case kDataUnregister:
            clients_.erase(HWND(request.value3));
            return 1;
        case kDataInformationFile:
            return RequestInformationFile(reinterpret_cast<const char*>(request.value1),
                                          size_t(request.value2));
        default:
            return 0;
    }
}

// Each code passes through the status field, so the field ends up showing the last one.
int CDataInterfaceDlg::RequestInstruments(const CodeInfo* codes, int count) {
    if (codes == nullptr || count <= 0) return 0;
    for (int i = 0; i < count; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "%i,%s", int(int16_t(codes[i].marketType)),
                      CodeText(codes[i]).c_str());
        SetStatus(text);
    }
    return SendOnQuoteConnection(BuildRealtimeRequest(codes, count));
}

// Answers from the tables in memory without asking the server, and tells only the client that
// asked. With DataInterfaceCall the client gets this message while its own request is still
// running, so it has to cope with the nesting.
int CDataInterfaceDlg::SendInstrumentList(const void* query, HWND client) {
    if (query == nullptr) return 0;
    DataInterfaceQuery q;
    std::memcpy(&q, query, sizeof q);
    std::string problem;
    const std::vector<const StockUserInfo*> found = CollectQueryInstruments(q, &problem);
    // A problem does not end the request: markets that were found are still delivered.
    if (!problem.empty()) SetStatus(problem);
    const std::string text = InstrumentListText(found);
    if (text.empty()) {
        SetStatus("没有数据");
        return 0;
    }
    const bool done = HandOver(text, [&] {
        ui::SendMessage(client, notifyMessage_, kDataInstrumentList, LPARAM(client));
        SetStatus("返回OK");
    });
    return done ? 1 : 0;
}

// The prefix is read from the settings file for each request. The length is an upper bound, as a
// NUL ends the text earlier.
int CDataInterfaceDlg::RequestInformationFile(const char* text, size_t length) {
    if (text == nullptr) return 0;
    const std::string prefix = base::ReadProfileText(kSection, "LME路径", "", iniPath_);
    SetStatus(prefix);
    const int sent = SendOnQuoteConnection(
        BuildInfoFileRequest(prefix, std::string_view(text, strnlen(text, length))));
    SetStatus("发送请求数据");
    return sent;
}

// Returns 0 when there is no quote connection or when the builder refused its input and gave an
// empty packet.
int CDataInterfaceDlg::SendOnQuoteConnection(const std::vector<uint8_t>& packet) {
    CommConnection* c = manager_.GetConnection(kServerQuote);
    if (c == nullptr || packet.empty()) return 0;
    return c->Send(packet.data(), int(packet.size()));
}

void CDataInterfaceDlg::SetStatus(const std::string& text) {
    // The window runs all day: only the latest texts are kept.
    if (statusHistory_.size() >= kStatusHistoryLength) {
        // At 200 entries the older 100 go at once, so the costly erase at the front happens once
        // in 100 texts.
        statusHistory_.erase(statusHistory_.begin(),
                             statusHistory_.begin() + kStatusHistoryLength / 2);
    }
    statusHistory_.push_back(text);
    SetDlgItemText(kIdDataStatus, text);
}

void CDataInterfaceDlg::Drop(const std::string& what) {
    SetStatus(what);
    AppendRunLogLine("数据处理中心: " + what + "，已丢弃");
}

// The timer goes first so that it cannot start a connection during the shutdown, and the manager's
// own start timers are turned off before the connections close. DestroyWindow has to be last: it
// leads to PostNcDestroy, which deletes the object.
void CDataInterfaceDlg::Close() {
    KillTimer(kStartTimer);
    manager_.SetStartTimersOnCreation(false);
    clients_.clear();
    manager_.Reconnect(-1);
    manager_.CloseAllConnections();
    DestroyWindow();
}

void CDataInterfaceDlg::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    // The object has to come from new, and no member may be touched after this line.
    delete this;
}

CDataInterfaceDlg* ActiveDataInterface() { return g_window; }

int DataInterfaceCall(uint32_t code, uintptr_t value1, uintptr_t value2, uintptr_t value3) {
    if (code == kDataClose) {
        // Clears the pointer before closing, so a call that arrives during the shutdown does not
        // find the dying window.
        if (g_window != nullptr) std::exchange(g_window, nullptr)->Close();
        return 0;
    }
    // Any code other than close brings the window up, minimized, even a request to unregister.
    if (g_window == nullptr) {
        auto window = std::make_unique<CDataInterfaceDlg>();
        if (!window->Create()) return 0;
        // From here on the window deletes itself in PostNcDestroy, so the unique_ptr has to let
        // go.
        g_window = window.release();
        g_window->ShowWindow(SW_SHOWMINIMIZED);
    }
    const DataInterfaceRequest request{code, value1, value2, value3};
    // SendMessage returns only after the request is handled, which keeps the local struct valid; a
    // posted message would outlive it. The message number in wParam marks it as a client request
    // for WindowProc.
    return int(g_window->SendMessage(RegisterWindowMessage(kTavCommDataMessage),
                                     WPARAM(RegisterWindowMessage(kTavCommDataMessage)),
                                     PackPtr(&request)));
}
