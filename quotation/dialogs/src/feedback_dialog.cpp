/*
 * Collects a feedback text with its kind and sends it as one packet to the quote server through
 * the active main frame. The constructor registers the dialog template, OnInitDialog limits the
 * text's length, and OnOK runs ComposeMessage and then BuildFeedbackPacket before sending. The
 * dialog stays open after a submission, emptied for the next one.
 */
#include "dialogs/feedback_dialog.h"

#include <cstring>
#include <ctime>

#include "chart/frame_host.h"
#include "shell/main_frame.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/message_map.h"
#include "ui/resources.h"

namespace {

constexpr size_t kHead = 20;
constexpr size_t kUnit = 8;
constexpr int kMainQuoteServer = 1;
constexpr const char* kTimeFormat = "%Y/%m/%d-%H:%M:%S";
constexpr const char* kTail = "\r\n\r\n\r\n\r\n";
// The longest kind line and time stamp, for the content's limit.
constexpr size_t kKindAndTimeBytes = 24 + 19 + 2;

struct Kind {
    int radio;
    const char* line;
};
constexpr Kind kKinds[] = {{kFeedbackSuggestion, "我要建议\r\n"},
                           {kFeedbackOpinion, "我的意见\r\n"},
                           {kFeedbackBug, "报告BUG\r\n"},
                           {kFeedbackNoConnection, "报告不能连接服务器\r\n"}};

// Called from the constructor's base initialiser through the comma operator, so the template
// exists before the base class receives its id. The lookup keeps later dialogs from adding it a
// second time.
void RegisterTemplate() {
    ui::ResourceModule* module = ui::GetResourceHandle();
    if (!module || ui::FindDialogTemplate(kFeedbackDialogId, module)) return;
    ui::DialogTemplate t;
    t.id = kFeedbackDialogId;
    t.caption = "用户反馈";
    t.cx = 280;
    t.cy = 186;
    t.fontFace = "宋体";
    t.items = {ui::AutoRadioButton("我要建议", kFeedbackSuggestion, 10, 10, 56, 10, ui::WS_GROUP | ui::WS_TABSTOP),
               ui::AutoRadioButton("我的意见", kFeedbackOpinion, 72, 10, 56, 10),
               ui::AutoRadioButton("报告BUG", kFeedbackBug, 134, 10, 50, 10),
               ui::AutoRadioButton("报告不能连接服务器", kFeedbackNoConnection, 188, 10, 86, 10),
               ui::GroupBox("反馈内容(&C):", ui::IDC_STATIC, 7, 26, 266, 132),
               ui::EditText(kFeedbackContent, 14, 40, 252, 110,
                            ui::ES_MULTILINE | ui::ES_WANTRETURN | ui::ES_AUTOVSCROLL | ui::WS_VSCROLL | ui::WS_GROUP),
               ui::DefPushButton("提交(&S)", ui::IDOK, 110, 166, 50, 14),
               ui::PushButton("取消(&C)", ui::IDCANCEL, 166, 166, 50, 14),
               ui::PushButton("重新输入", kFeedbackRetype, 222, 166, 50, 14)};
    ui::AddDialogTemplate(module, std::move(t));
}

}  // namespace

// Lays out a 20-byte head followed by the text, padded to whole 8-byte units. The head holds the
// type at offset 0, the text's length with its terminating zero at 4 and the number of units at
// 16, all in the machine's byte order. A message of 10 bytes has length 11, takes 2 units and
// makes a packet of 36 bytes. A message over the limit gives an empty vector, which OnOK tests
// for.
std::vector<uint8_t> BuildFeedbackPacket(const std::string& message) {
    const size_t length = message.size() + 1;
    if (length > kFeedbackMaxBytes) return {};
    // Rounds up: 8 bytes take one unit, 9 take two.
    const size_t units = (length + kUnit - 1) / kUnit;
    std::vector<uint8_t> packet(kHead + units * kUnit, 0);
    const uint16_t type = kFeedbackType;
    const uint32_t l = uint32_t(length);
    const uint16_t u = uint16_t(units);
    std::memcpy(packet.data(), &type, 2);
    std::memcpy(packet.data() + 4, &l, 4);
    std::memcpy(packet.data() + 16, &u, 2);
    // The vector began as zeros, so the terminating zero and the padding are already in place.
    std::memcpy(packet.data() + kHead, message.data(), message.size());
    return packet;
}

BEGIN_MESSAGE_MAP(CAdvance, CTavBaseDialog)
ON_COMMAND(kFeedbackRetype, OnRetype)
END_MESSAGE_MAP()

CAdvance::CAdvance(ui::Window* parent) : CTavBaseDialog((RegisterTemplate(), kFeedbackDialogId), parent) {}

// Subtracts what ComposeMessage puts around the typed text, and the terminating zero that
// BuildFeedbackPacket counts. The comparison keeps the unsigned subtraction from wrapping when
// leadingText alone is too long. A change to the message's layout has to be repeated here.
size_t CAdvance::ContentLimit() const {
    const size_t fixed = leadingText.size() + 2 + kKindAndTimeBytes + std::strlen(kTail) + 1;
    return fixed < kFeedbackMaxBytes ? kFeedbackMaxBytes - fixed : 0;
}

bool CAdvance::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    CheckDlgButton(kFeedbackSuggestion, 1);
    if (ui::DlgItemRef<ui::Edit> edit(this, kFeedbackContent); edit) edit->SetLimitText(ui::UINT(ContentLimit()));
    return true;
}

std::string CAdvance::ComposeMessage() const {
    std::string kind;
    // The first checked button in table order gives the kind; with none checked the kind stays
    // empty and the message simply lacks that line.
    for (const Kind& k : kKinds)
        if (IsDlgButtonChecked(k.radio)) {
            kind = k.line;
            break;
        }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, kTimeFormat, &local);
    return leadingText + "\r\n" + kind + stamp + "\r\n" + GetDlgItemText(kFeedbackContent) + kTail;
}

void CAdvance::OnOK() {
    ui::Window* content = GetDlgItem(kFeedbackContent);
    if (GetDlgItemText(kFeedbackContent).empty()) {
        // An empty text is not sent; the focus goes back to the edit and the dialog stays open.
        if (content) content->SetFocus();
        return;
    }
    const std::vector<uint8_t> packet = BuildFeedbackPacket(ComposeMessage());
    // The active frame may be missing or of another class, and the cast then gives null.
    if (auto* frame = dynamic_cast<CQXBaseMainFrame*>(shell::GetActiveChildFrame()); frame && !packet.empty())
        frame->SendQuotePacket(packet.data(), int(packet.size()), 0, kMainQuoteServer);
    OnRetype();
}

void CAdvance::OnRetype() {
    SetDlgItemText(kFeedbackContent, "");
    if (ui::Window* content = GetDlgItem(kFeedbackContent)) content->SetFocus();
}
