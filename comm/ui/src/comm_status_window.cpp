// The communication status window.
#include "comm/ui/comm_status_window.h"

#include <ui/commctrl.h>
#include <ui/dialog.h>
#include <ui/input.h>
#include <ui/menu.h>
#include <ui/message_map.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/resources.h>
#include <ui/styles.h>
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "comm/communication.h"
#include "comm/session.h"
#include "comm/ui/comm_settings.h"
#include "common/run_log.h"
#include "common/ui/dialog_head.h"

using namespace ui;

namespace {

constexpr std::uintptr_t kAgeTimer = 1;
// Posted by the monitor's callback and handled by OnMonitorWake, which takes the work from the
// sessions to the window's own thread.
constexpr UINT kMonitorWake = WM_USER + 0x142;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kReceiveStart = RGB(83, 83, 255);
constexpr COLORREF kSendStart = RGB(240, 80, 80);
constexpr COLORREF kReceiveEnd = RGB(0, 0, 213);
constexpr COLORREF kSendEnd = RGB(240, 0, 0);
// Sent bytes begin with this many bytes ahead of the packet, and LogSend skips them. Received
// bytes are described from their first byte.
constexpr int kFrameHead = 8;
// Compressed, combined and test packets can contain further packets. This bounds the recursion in
// DescribePacket, whatever the data says.
constexpr int kMaxDepth = 4;


// The one open status window, or null. It is set only after the window has been created, and
// cleared by OnCancel or the destructor.
CDlgCommStatus* g_status = nullptr;

struct Name {
    uint16_t type;
    const char* name;
};
// Searched from the front by RequestName, so the order does not matter for the result. The texts
// go into the log as they stand, including the tab in one of them.
constexpr Name kRequestNames[] = {
    {0x0000, "维持连接请求包"}, {0x0101, "客户端数据所有初始化"}, {0x0102, "客户端登录"},
    {0x0103, "主站信息"}, {0x0104, "紧急公告(主推)\t"}, {0x0105, "客户端数据部分初始化"},
    {0x0107, "登陆港股服务器"}, {0x0108, "登陆期货服务器"}, {0x0109, "登陆外汇服务器"},
    {0x010A, "登陆外盘服务器"}, {0x010B, "资讯客户端登录"},
    {0x0201, "行情报价表:1-6乾隆操作键"},
    {0x0202, "强弱分析;指标排序;热门板块分析;区间分析;跑马灯股票列表数据;预警"},
    {0x0203, "排名报价表:61-66、点击列排序"}, {0x0204, "综合排名报表:81-86"},
    {0x0205, "新综合排名报表:81-86"}, {0x0301, "分时走势"}, {0x0302, "走势图叠加、多股同列"},
    {0x0303, "买卖力道"}, {0x0304, "历史回忆;多日分时;右小图下分时走势"}, {0x0305, "分笔图"},
    {0x0400, "盘后分析"}, {0x0401, "文件请求（盘后数据下载）"}, {0x0402, "盘后分析"},
    {0x0501, "正序资讯索引数据"}, {0x0502, "倒序资讯索引数据"}, {0x0503, "资讯内容数据"},
    {0x0504, "自定义资讯请求（如菜单等）"}, {0x0505, "配置文件笔请求"},
    {0x0601, "个股分笔、个股详细的分笔数据"}, {0x0602, "个股买卖盘"},
    {0x0603, "指定长度的分笔请求"}, {0x0604, "历史的分笔请求"}, {0x0605, "大盘明细"},
    {0x0606, "右小图“值”"}, {0x0607, "个股买卖盘(港股）"}, {0x0608, "个股买卖盘(期货）"},
    {0x0609, "右小图“值”(港股)"}, {0x060A, "右小图“值”(期货)"}, {0x060B, "总持请求包"},
    {0x0702, "大盘领先指标"}, {0x0703, "大盘走势"}, {0x0704, "大盘走势－ADL"},
    {0x0705, "大盘走势－多空指标"}, {0x0706, "大盘走势－买卖力道"}, {0x0801, "最新的财务数据"},
    {0x0802, "历史财务数据"}, {0x0803, "除权数据"}, {0x0805, "港股经纪席位下委托情况"},
    {0x0901, "大单"}, {0x0903, "保活通信包"}, {0x0904, "测试通信包"}, {0x0A01, "常用主推"},
    {0x0A02, "精简主推"}, {0x0A03, "请求主推"}, {0x0A05, "经纪主推"}, {0x0A06, "港股分笔主推"},
    {0x0A08, "实时解盘主推"}, {0x0B01, "增量的财务报表数据"},
};

// The push kinds and the age each one resets (index into CDlgCommStatus::ages).
constexpr struct {
    uint16_t type;
    int age;
} kPushAges[] = {{0x0A01, 1}, {0x0A02, 0}, {0x0A03, 2}, {0x0A05, 3}, {0x0A06, 4}};
// Position i shows ages[i], so this order must agree with the age column above. A 0x0A03 push, for
// example, resets ages[2], which appears in kIdStatusAgeAlert.
constexpr int kAgeControls[5] = {kIdStatusAgeIndexBar, kIdStatusAgeRealTime, kIdStatusAgeAlert,
                                 kIdStatusAgeBroker, kIdStatusAgeTicks};

// Copies a value out of the packet only if it lies entirely within length. Copying bytes also
// avoids unaligned access. On failure *out is left alone, so callers that ignore the result set
// their variables to 0 first.
template <typename T>
bool ReadAt(const uint8_t* p, size_t length, size_t at, T* out) {
    if (at + sizeof(T) > length) return false;
    std::memcpy(out, p + at, sizeof(T));
    return true;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The result is limited to 1023 bytes and longer text is cut: if vsnprintf reports 1500, 1023
// bytes are kept. An error gives an empty string. This also applies to packet descriptions passed
// in as %s, so a long nested description can lose its end.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer, std::min<size_t>(std::max(n, 0), sizeof buffer - 1));
}

// Builds the dialog in code, with positions in dialog units. Fixed captions share IDC_STATIC,
// while the fields that change get their own ids so that Show can address them later.
DialogTemplate StatusTemplate() {
    DialogTemplate t =
        DialogHead(kTemplateCommStatus, "通信状态",
                   kDialogStyle | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 327, 259);
    auto label = [&](const char* text, int x, int y, int cx) {
        t.items.push_back(LText(text, IDC_STATIC, x, y, cx, 9));
    };
    auto value = [&](int id, int x, int y, int cx) {
        t.items.push_back(LText("", id, x, y, cx, 9));
    };
    t.items.push_back(GroupBox("基本状态...", IDC_STATIC, 7, 4, 210, 62));
    label("被监控服务器:", 13, 16, 56);
    value(kIdStatusServer, 70, 16, 142);
    label("当前收发状态:", 13, 28, 56);
    value(kIdStatusTransfer, 70, 28, 142);
    label("发送请求包数:", 13, 40, 56);
    value(kIdStatusPacketsSent, 70, 40, 36);
    label("接收返回包数:", 110, 40, 56);
    value(kIdStatusPacketsReceived, 167, 40, 46);
    label("发送数据总量:", 13, 52, 56);
    value(kIdStatusBytesSent, 70, 52, 36);
    label("接收数据总量:", 110, 52, 56);
    value(kIdStatusBytesReceived, 167, 52, 46);
    t.items.push_back(GroupBox("主推状态...", IDC_STATIC, 222, 4, 98, 62));
    const char* pushes[] = {"指数条", "实时:", "预警:", "经纪:", "分笔:"};
    const int pushIds[] = {kIdStatusAgeIndexBar, kIdStatusAgeRealTime, kIdStatusAgeAlert,
                           kIdStatusAgeBroker, kIdStatusAgeTicks};
    // The rows are 9 units apart, from y = 18 for the first to y = 54 for the fifth. The captions
    // and ids are parallel arrays and must keep the same order.
    for (int i = 0; i < 5; ++i) {
        label(pushes[i], 228, 18 + i * 9, 30);
        value(pushIds[i], 262, 18 + i * 9, 50);
    }
    t.items.push_back(Control("", kIdStatusLog, RICHEDIT_CLASS,
                              WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                              7, 70, 313, 140));
    // The ids of these five boxes must lie between kIdStatusClearOnSend and kIdStatusServerTypes,
    // because the message map sends that whole range to OnSwitch.
    t.items.push_back(AutoCheckBox("每次发送时更新日志信息", kIdStatusClearOnSend, 7, 216, 110, 10));
    t.items.push_back(AutoCheckBox("发送测试包", kIdStatusTestPacket, 122, 216, 60, 10));
    t.items.push_back(AutoCheckBox("加入TICK数", kIdStatusTickStamps, 186, 216, 60, 10));
    t.items.push_back(AutoCheckBox("停止收包(通信窗口)", kIdStatusStop, 7, 230, 96, 10));
    t.items.push_back(AutoCheckBox("加入服务器类型", kIdStatusServerTypes, 122, 230, 80, 10));
    t.items.push_back(PushButton("服务器->", kIdStatusServerMenu, 214, 240, 50, 14));
    // Carries IDCANCEL, so the button closes the window through OnCancel like the system close
    // command.
    t.items.push_back(DefPushButton("关闭", IDCANCEL, 270, 240, 50, 14));
    return t;
}

}  // namespace

// Null means the type is not in the table; DescribePacket then logs it as unknown with its number.
const char* RequestName(uint16_t type) {
    for (const Name& n : kRequestNames) {
        if (n.type == type) return n.name;
    }
    return nullptr;
}

// An unlisted code gives an empty string, so a log line then shows empty brackets instead of a
// kind.
std::string ServerKindName(int32_t code) {
    switch (code) {
        case 0x0102: return "股票";
        case 0x0107: return "港股";
        case 0x0108: return "期货";
        case 0x0109: return "外汇";
        case 0x010A: return "外盘";
        case 0x010B: return "资讯";
        case 0x0110: return "黄金";
        default: return "";
    }
}

// Turns a packet into log text by its type, the first two bytes, and calls itself for packets
// carried inside. Lengths found in the data are checked against the buffer before use. The sent
// flag matters for test packets, whose layout differs by direction. Fewer than two bytes give an
// empty text.
std::string DescribePacket(const uint8_t* p, size_t length, bool sent, int depth) {
    uint16_t type = 0;
    if (!ReadAt(p, length, 0, &type)) return "";
    // The byte is read as signed, so 0xFF is printed as -1. A packet of just two bytes counts as
    // index 0.
    const int index = length > 2 ? int(int8_t(p[2])) : 0;
    switch (type) {
        case 0x8001: {
            int32_t packed = 0, expanded = 0;
            // The packed size is at 4, the expanded size at 8 and the data from 12. The order of
            // the tests matters: reading at 8 proves that length is at least 12, so length - 12
            // cannot wrap. The expanded size is capped at 100 MB before that much memory is
            // allocated.
            if (depth < kMaxDepth && ReadAt(p, length, 4, &packed) && ReadAt(p, length, 8, &expanded) &&
                packed > 0 && expanded > 0 && size_t(packed) <= length - 12 &&
                expanded <= 100 * 1024 * 1024) {
                std::vector<uint8_t> out(static_cast<size_t>(expanded));
                uLongf outLength = uLongf(expanded);
                // outLength goes in as the capacity and comes back as the size produced. The
                // content is described only if it matches the announced size exactly; otherwise
                // the plain line below is returned.
                if (uncompress(out.data(), &outLength, p + 12, uLong(packed)) == Z_OK &&
                    outLength == uLongf(expanded)) {
                    return Format("(%d)\"压缩数据包\"\r\n", index) + "\t\t\t" +
                           DescribePacket(out.data(), out.size(), sent, depth + 1);
                }
            }
            return Format("(%d)\"压缩数据包\"", index);
        }
        case 0x8FFE: {
            int16_t count = 0;
            ReadAt(p, length, 16, &count);
            std::string text = Format("(%d)\"组合请求包\" -- 子请求个数:%d\r\n", index, count);
            // A table of two-byte lengths starts at 18 and the bodies follow it. With a count of 3
            // the first body begins at 18 + 3 * 2 = 24. A negative count is treated as an empty
            // table.
            size_t at = 18 + size_t(std::max<int16_t>(count, 0)) * 2;
            for (int i = 0; i < count; ++i) {
                int16_t sub = 0;
                // The negative test comes before the conversion to size_t, where -1 would become a
                // huge length. A length that does not fit ends the list, but the lines collected
                // so far are kept.
                if (!ReadAt(p, length, 18 + size_t(i) * 2, &sub) || sub < 0 ||
                    at + size_t(sub) > length || depth >= kMaxDepth) {
                    break;
                }
                text += Format("\t\t\t%02d.%s\t长度 %d\r\n", i + 1,
                               DescribePacket(p + at, size_t(sub), sent, depth + 1).c_str(), sub);
                at += size_t(sub);
            }
            return text;
        }
        case 0x0505: {
            std::string name;
            // The file name starts at byte 228 and ends at a zero byte or at the end of the
            // packet, so a missing terminator does no harm. A shorter packet is logged with an
            // empty name.
            if (length > 228) name.assign(reinterpret_cast<const char*>(p + 228), strnlen(reinterpret_cast<const char*>(p + 228), length - 228));
            return Format("(%d)\"配置文件请求包:%s\"", index, name.c_str());
        }
        case 0x0905:
            return "通讯测试数据包";
        case 0x0904: {
            int32_t size = 0, sendTick = 0, startTick = 0, endTick = 0;
            ReadAt(p, length, 4, &size);
            ReadAt(p, length, 8, &sendTick);
            // Taken once, so that the difference and the receive time printed below refer to the
            // same moment.
            const int now = int(GetTickCount());
            if (sent) {
                std::string text = Format("测试包 发送时间:%d(%d) 大小:%d\r\n\t\t\t\t", sendTick,
                                          now - sendTick, size);
                // An outgoing test packet has its payload at 16, the answer has it at 32 behind
                // the server's two times. The payload is described only when it fits completely.
                if (size > 0 && depth < kMaxDepth && 16 + size_t(size) <= length)
                    text += DescribePacket(p + 16, size_t(size), sent, depth + 1);
                return text;
            }
            ReadAt(p, length, 20, &startTick);
            ReadAt(p, length, 24, &endTick);
            // Only the difference of the two server times is used, so the server's clock need not
            // agree with the local one. Sent at 1000, received at 1250, and processed from 5000 to
            // 5080: work is 80 and the delay printed is 250 - 80 = 170, for both directions
            // together.
            const int work = endTick - startTick;
            std::string text = Format(
                "测试包 S处理时间(%d) N传输延时(%d) C发送时间(%d) C接收时间(%d) S开始处理(%d) "
                "S处理完成(%d)\r\n\t\t\t\t",
                work, now - sendTick - work, sendTick, now, startTick, endTick);
            if (size > 0 && depth < kMaxDepth && 32 + size_t(size) <= length)
                text += DescribePacket(p + 32, size_t(size), sent, depth + 1);
            return text;
        }
        default:
            if (const char* name = RequestName(type))
                return Format("(%d)(0x%X) \"%s\"", index, unsigned(type), name);
            return Format("(%d)(0x%X) \"未知\"", index, unsigned(type));
    }
}

// The switch boxes are mapped as one id range, so a new box with an id inside it also arrives in
// OnSwitch.
BEGIN_MESSAGE_MAP(CDlgCommStatus, CTavBaseDialog)
ON_WM_TIMER()
ON_MESSAGE(kMonitorWake, OnMonitorWake)
ON_COMMAND_RANGE(kIdStatusClearOnSend, kIdStatusServerTypes, OnSwitch)
ON_COMMAND(kIdStatusServerMenu, OnServerMenu)
END_MESSAGE_MAP()

CDlgCommStatus::CDlgCommStatus(Window* parent, const std::string& title)
    : CTavBaseDialog(kTemplateCommStatus, parent), server_(title) {}

// Repeats the cleanup of OnCancel for a window that goes away by another route, such as one whose
// Create failed. The g_status test keeps it from clearing the pointer to a different window.
CDlgCommStatus::~CDlgCommStatus() {
    CQXCommunication::Instance().statusMonitor().Detach();
    if (g_status == this) g_status = nullptr;
}

// The template is registered once per process, however often the window is opened. The resource
// scope has to exist before the base class looks the template up.
bool CDlgCommStatus::Create() {
    static std::once_flag once;
    std::call_once(once, [] { AddDialogTemplate(CommResourceModule(), StatusTemplate()); });
    ResourceScope resources(CommResourceModule());
    return CTavBaseDialog::Create(kTemplateCommStatus, m_pParentWnd);
}

bool CDlgCommStatus::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    log.SubclassDlgItem(kIdStatusLog, this);
    // Replaces the title given to the constructor, since the display starts with all servers and
    // not with one session.
    server_ = "所有服务器";
    Show(kIdStatusServer, server_);
    CheckDlgButton(kIdStatusTestPacket, testSwitch_ && *testSwitch_ ? 1 : 0);
    SetTimer(kAgeTimer, 1000, nullptr);
    // The sessions queue their notifications; one message per batch brings them here.
    const HWND self = m_hWnd;
    // The callback captures the window handle and not the object, so the notifying side touches no
    // member of this class.
    CQXCommunication::Instance().statusMonitor().Attach(
        [self] { ui::PostMessage(self, kMonitorWake, 0, 0); });
    return true;
}

// The caller keeps ownership of the integer, and OnSwitch writes to it, so it must live as long as
// the window uses it. Null disables the box.
void CDlgCommStatus::SetTestPacketSwitch(int* value) {
    testSwitch_ = value;
    if (Window* box = GetDlgItem(kIdStatusTestPacket)) box->EnableWindow(value != nullptr);
}

LRESULT CDlgCommStatus::OnMonitorWake(WPARAM, LPARAM) {
    // Take hands over the whole batch, which fits the single wake-up message posted for it.
    for (const StatusEvent& e : CQXCommunication::Instance().statusMonitor().Take()) {
        // Caught for each event, so one that fails is reported and the rest of the batch is still
        // shown.
        try {
            OnCommData(e);
        } catch (const std::exception&) {
            AppendErrorReport("RiriDev", "DlgCommStatus", 344,
                              Format("CommStatus Wnd Comm Notify Press Error %d(%x)",
                                     int(e.record.kind), unsigned(e.record.kind)));
        }
    }
    return 0;
}

void CDlgCommStatus::OnTimer(std::uintptr_t id) {
    if (id != kAgeTimer) return;
    // The age is shown before it is raised, so the first tick after a push shows 0 s and the next
    // one 1 s.
    for (int i = 0; i < 5; ++i) Show(kAgeControls[i], Format("%d s", ages[i]++));
}

// Copies the box into the matching member, which the next event then reads. The test packet switch
// belongs to the caller and may be absent.
void CDlgCommStatus::OnSwitch(UINT id) {
    const int on = IsDlgButtonChecked(id) ? 1 : 0;
    switch (id) {
        case kIdStatusClearOnSend: clearOnSend = on; break;
        case kIdStatusTickStamps: tickStamps = on; break;
        case kIdStatusStop: stop = on; break;
        case kIdStatusServerTypes: serverTypes = on; break;
        case kIdStatusTestPacket:
            if (testSwitch_) *testSwitch_ = on;
            break;
        default: break;
    }
}

void CDlgCommStatus::OnServerMenu() {
    Menu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING | (selected == 0 ? MF_CHECKED : 0), 1, "所有服务器");
    std::vector<TavHandle> handles;
    for (const auto& [handle, where] : sessions_) {
        CSession* s = CQXCommunication::Instance().Find(handle);
        // Remembered sessions that are gone or no longer connected get no menu entry.
        if (!s || !s->exSession() || s->exSession()->IsConnect() == 0) continue;
        // Kept in step with the menu because skipped sessions would upset an index into sessions_.
        // The handle is added before the id is computed, so the first one gets 1 + 1 = 2 and is
        // found again at handles[2 - 2].
        handles.push_back(handle);
        const std::string text = serverTypes ? kinds_[handle] + " " + where : where;
        menu.AppendMenu(MF_STRING | (selected == handle ? MF_CHECKED : 0),
                        UINT(1 + handles.size()), text.c_str());
    }
    Point at;
    GetCursorPos(&at);
    // TPM_RETURNCMD makes the call return the chosen id instead of sending a command. Closing the
    // menu without a choice returns 0, which matches neither branch and leaves the selection
    // alone.
    const UINT chosen = UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, this));
    if (chosen == 1) {
        selected = 0;
        Show(kIdStatusServer, "所有服务器");
    } else if (chosen >= 2 && chosen - 2 < handles.size()) {
        selected = handles[chosen - 2];
        Show(kIdStatusServer, sessions_[selected]);
    }
}

std::string CDlgCommStatus::Stamp(const std::string& plain) const {
    return tickStamps ? Format("(%d)", int(GetTickCount())) + plain : plain;
}

// Applied outside Stamp, so the server kind stands before the tick count. Without a known endpoint
// the line stays unchanged.
std::string CDlgCommStatus::TypePrefix(const StatusEvent& e, const std::string& line) const {
    if (!serverTypes || !e.hasEnd) return line;
    return "(" + ServerKindName(e.record.serverKind) + ") " + line;
}

// Remembers the endpoint, then logs by kind. Connection events are shown for every session; only
// received and sent data obey the server chosen in the menu. While stop is set, events are dropped
// and not kept for later, so the totals and the server menu miss them too.
void CDlgCommStatus::OnCommData(const StatusEvent& e) {
    if (stop) return;
    const CommNotifyData& r = e.record;
    const std::string where = e.hasEnd ? Format("%s : %d", e.address.c_str(), e.port) : "";
    if (e.hasEnd) {
        // Done before the selection filter, so the server menu also learns of sessions that are
        // not being watched.
        sessions_[r.session] = Format("%s:%d", e.address.c_str(), e.port);
        kinds_[r.session] = ServerKindName(r.serverKind);
    }
    switch (r.kind) {
        case kNotifyConnecting:
            if (!e.hasEnd) return;
            log.AddMessage(Format("开始连接(%s) %s : %d\r\n", ServerKindName(r.serverKind).c_str(),
                                  e.address.c_str(), e.port),
                           kBlack);
            Show(kIdStatusTransfer, where);
            return;
        case kNotifyError:
            log.AddMessage(e.text.empty() ? Format("连接失败(%s)\r\n", where.c_str())
                                          : Format("连接失败(%s):%s\r\n", where.c_str(),
                                                   e.text.c_str()),
                           kBlack);
            return;
        case kNotifyLoginAnswer:
            log.AddMessage(Format("连接成功(%s)\r\n",
                                  e.hasEnd ? (ServerKindName(r.serverKind) + " " + where).c_str()
                                           : ""),
                           kBlack);
            return;
        case kNotifyDisconnected:
            // A nonzero status means that the server closed the connection, zero that the client
            // did.
            log.AddMessage(Format("连接断开(%s):%s\r\n", where.c_str(),
                                  r.status != 0 ? "服务器端主动" : "客户端主动"),
                           kBlack);
            return;
        case kNotifyReceived:
            if (selected != 0 && r.session != selected) return;
            // The packet type takes two bytes, so nothing can be said about the data before they
            // have arrived.
            if (r.done < 2 || e.bytes.empty()) return;
            LogReceive(e);
            return;
        case kNotifySent:
            if (selected != 0 && r.session != selected) return;
            LogSend(e);
            return;
        default:
            return;
    }
}

// Follows one transfer over several progress events. sendStartPending_ is raised by a completed
// transfer and taken down by the next start line, so each transfer is announced and counted once.
// A restart leaves it down, so the resumed transfer is not announced or counted again. Transports
// 3 and 4 log a start line of their own and bypass the flag.
void CDlgCommStatus::LogSend(const StatusEvent& e) {
    const CommNotifyData& r = e.record;
    if (r.transport == 3 || r.transport == 4) {
        log.AddMessage(Format("<HTTP<Get>>发送开始\t%i\r\n", int(r.total)), kSendStart);
    } else if (sendStartPending_) {
        sendStartPending_ = 0;
        // Data no longer than the frame head holds no packet, and the start line then carries an
        // empty description.
        const uint8_t* packet = e.bytes.size() > kFrameHead ? e.bytes.data() + kFrameHead : nullptr;
        const std::string what =
            packet ? DescribePacket(packet, e.bytes.size() - kFrameHead, true) : std::string();
        // Clears before the new line is added, so the line survives. Transfers of 10 bytes or less
        // do not clear the log, which keeps the previous packet readable.
        if (int(r.total) > 10 && clearOnSend) log.Clear();
        log.AddMessage(TypePrefix(e, Stamp(Format("发送开始\t%s\r\n", what.c_str()))), kSendStart);
        Show(kIdStatusTransfer, Format("发送:%d/%d", int(r.done), int(r.total)));
        Show(kIdStatusPacketsSent, Format("%i", ++packetsSent));
    }
    if (r.status == kProgressComplete) {
        log.AddMessage(TypePrefix(e, Stamp(Format("发送完成\t%i\t%i。\r\n", int(r.total), int(r.done)))),
                       kSendEnd);
        Show(kIdStatusTransfer, Format("发送:%d/%d", int(r.done), int(r.total)));
        bytesSentBefore_ += int(r.total);
        sendStartPending_ = 1;
    } else if (r.status == kProgressRestart) {
        log.AddMessage(Stamp(Format("发送取消\t%i\t%i。\r\n", int(r.total), int(r.done))), kSendEnd);
    } else if (r.status == kProgressPart) {
        Show(kIdStatusTransfer, Format("发送:%d/%d", int(r.done), int(r.total)));
    }
    // The total is the completed transfers plus the running one. With 500 before and 120 done it
    // shows 620. When a transfer of 300 completes, 500 has already become 800, so nothing more is
    // added; adding done as well would count it twice.
    bytesSent = bytesSentBefore_ + (r.status == kProgressComplete ? 0 : int(r.done));
    Show(kIdStatusBytesSent, Format("%d B", bytesSent));
}

// The counterpart of LogSend, with its own start flag and totals. The text of a packet is produced
// at completion here, not at the start.
void CDlgCommStatus::LogReceive(const StatusEvent& e) {
    const CommNotifyData& r = e.record;
    uint16_t type = 0;
    ReadAt(e.bytes.data(), e.bytes.size(), 0, &type);
    if ((type & 0x0A00) == 0x0A00) {
        // Pushes just restart their age. They return before the log, the packet count and the byte
        // totals, so frequent ones do not flood the display.
        for (const auto& push : kPushAges) {
            if (push.type == type) ages[push.age] = 0;
        }
        return;
    }
    if (receiveStartPending_) {
        receiveStartPending_ = 0;
        log.AddMessage(TypePrefix(e, Stamp(Format("接收开始\t%i\t%i\r\n", int(r.total), int(r.done)))),
                       kReceiveStart);
        Show(kIdStatusTransfer, Format("接收:%d/%d", int(r.done), int(r.total)));
        Show(kIdStatusPacketsReceived, Format("%i", ++packetsReceived));
    }
    if (r.status == kProgressComplete) {
        // The bytes carry no frame head here, so they are passed on from the first one. The false
        // flag selects the received layout of a test packet.
        const std::string what = DescribePacket(e.bytes.data(), e.bytes.size(), false);
        log.AddMessage(TypePrefix(e, Stamp(Format("接收完成\t%s\r\n", what.c_str()))), kReceiveEnd);
        Show(kIdStatusTransfer, Format("接收:%d/%d", int(r.done), int(r.total)));
        bytesReceivedBefore_ += int(r.total);
        receiveStartPending_ = 1;
    } else if (r.status == kProgressRestart) {
        log.AddMessage(Stamp(Format("接收取消\t%i\t%i。\r\n", int(r.total), int(r.done))), kReceiveEnd);
    } else if (r.status == kProgressPart) {
        // Transport 3 gets a log line for each part, while the others only refresh the transfer
        // field.
        if (r.transport == 3) {
            log.AddMessage(Format("HTTP<Get>接收:%d/%d\r\n", int(r.done), int(r.total)), kReceiveStart);
        } else {
            Show(kIdStatusTransfer, Format("接收:%d/%d", int(r.done), int(r.total)));
        }
    }
    // Same sum as in LogSend: the finished packets are already in bytesReceivedBefore_, so the
    // running count is added only until completion.
    bytesReceived = bytesReceivedBefore_ + (r.status == kProgressComplete ? 0 : int(r.done));
    Show(kIdStatusBytesReceived, Format("%d B", bytesReceived));
}

// The timer and the monitor are stopped before the window goes, so neither addresses a destroyed
// window. DestroyWindow must stay last, because PostNcDestroy deletes the object and no member may
// be used afterwards.
void CDlgCommStatus::OnCancel() {
    KillTimer(kAgeTimer);
    CQXCommunication::Instance().statusMonitor().Detach();
    if (g_status == this) g_status = nullptr;
    DestroyWindow();
}

// The window owns itself from creation on, so it must be allocated with new and nobody else may
// delete it. The base class runs first, while the object still exists.
void CDlgCommStatus::PostNcDestroy() {
    CTavBaseDialog::PostNcDestroy();
    delete this;
}

CDlgCommStatus* ActiveCommStatusWindow() { return g_status; }

void ShowCommStatusWindow(TavHandle session, int* testSwitch) {
    // Only one window exists at a time. A second call brings up the open one and does not use its
    // session and testSwitch arguments.
    if (g_status) {
        g_status->ShowWindow(SW_SHOW);
        return;
    }
    std::string title;
    // The session may be unknown or have no connection object; the title then stays empty.
    if (CSession* s = CQXCommunication::Instance().Find(session); s && s->exSession()) {
        title = Format("%s : %d", s->exSession()->address().c_str(), s->exSession()->port());
    }
    // Owned here until Create succeeds. After that the pointer is released, since PostNcDestroy
    // deletes the object.
    auto window = std::make_unique<CDlgCommStatus>(nullptr, title);
    if (!window->Create()) return;
    g_status = window.release();
    g_status->SetTestPacketSwitch(testSwitch);
    g_status->ShowWindow(SW_SHOW);
}

void CloseCommStatusWindow() {
    // OnCancel clears g_status itself, so a second call does nothing.
    if (g_status) g_status->OnCancel();
}
