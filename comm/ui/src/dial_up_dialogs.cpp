// The dial-up dialogs and the dial-up step of the connect path.
#include "comm/ui/dial_up_dialogs.h"

#include <base/text.h>
#include <ui/commctrl.h>
#include <ui/ddx.h>
#include <ui/message_box.h>
#include <ui/message_map.h>
#include <ui/message_queue.h>
#include <ui/messages.h>
#include <ui/resources.h>
#include <ui/styles.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "comm/ui/comm_settings.h"
#include "comm/ui/proxy_settings.h"
#include "common/config_store.h"
#include "common/run_log.h"

using namespace ui;

namespace {

constexpr UINT kDialIcon = 104;
constexpr int kIdDialIcon = 1056;  // the icon beside the texts
// The wParam values of WM_SETICON: 0 sets the small icon of a window, 1 the big one.
constexpr WPARAM kIconSmall = 0;
constexpr WPARAM kIconBig = 1;
// The frames take the icon ids 100 to 103, that is kFirstFrameIcon plus the frame number. The next
// id, 104, is kDialIcon, so a fifth frame would collide with it.
constexpr UINT kFirstFrameIcon = 100;
constexpr int kFrameCount = 4;
constexpr int kFrameSize = 32;

enum DialText : UINT {
    kTextInitialising = 120,
    kTextDialling = 122,
    kTextAuthenticating = 123,
    kTextNetworkLogon = 124,
    kTextDisconnecting = 127,
};

// The status dialog that receives the dial events; the last one opened.
CDlgDialStatus* g_statusDialog = nullptr;
// Guards g_statusDialog. DialEventCallback holds it from the test of the pointer to the end of the
// post, so OnDestroy and the destructor cannot clear the pointer in between.
std::mutex g_statusMutex;

// The frames of the dial animation: a line that fills from left to right, on grey.
PixelImage FrameIcon(int frame) {
    PixelImage image;
    image.width = kFrameSize;
    image.height = kFrameSize;
    image.pixels.assign(size_t(kFrameSize) * kFrameSize, 0xFFC0C0C0u);
    // The bar covers rows 12 to 19 and starts at column 2. Frame 0 ends before column 9, frame 3
    // before column 2 + 4 * 7 = 30, which still fits the 32 pixels of a row; one more frame would
    // run over into the next row.
    for (int y = 12; y < 20; ++y)
        for (int x = 2; x < 2 + (frame + 1) * 7; ++x) image.pixels[size_t(y) * kFrameSize + x] = 0xFF004080u;
    return image;
}

DialogTemplate DialTemplate(UINT id, const char* caption, int cx, int cy) {
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.style = kDialogStyle | DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_CENTER;
    t.cx = cx;
    t.cy = cy;
    t.fontFace = "宋体";
    return t;
}

DialogTemplate ParamTemplate() {
    DialogTemplate t = DialTemplate(kTemplateDialParam, "连接到", 200, 118);
    t.items = {
        Control("", kIdDialIcon, "Static", SS_ICON, 10, 8, 20, 20),
        LText("", kIdDialEntryName, 40, 14, 150, 9),
        LText("用户名(&U):", IDC_STATIC, 10, 36, 56, 9),
        EditText(kIdDialUser, 70, 34, 120, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        LText("口令(&P): ", IDC_STATIC, 10, 54, 56, 9),
        EditText(kIdDialPassword, 70, 52, 120, 13, ES_AUTOHSCROLL | ES_PASSWORD | WS_TABSTOP),
        AutoCheckBox("保存口令(&S)", kIdDialSavePassword, 70, 68, 80, 10),
        LText("电话号码(&N): ", IDC_STATIC, 10, 84, 56, 9),
        EditText(kIdDialPhone, 70, 82, 120, 13, ES_AUTOHSCROLL | WS_TABSTOP),
        DefPushButton("连接", IDOK, 84, 100, 50, 14),
        PushButton("取消", IDCANCEL, 140, 100, 50, 14),
    };
    return t;
}

// The caption is a printf format: OnInitDialog puts the entry name in place of its %s.
DialogTemplate StatusTemplate() {
    DialogTemplate t = DialTemplate(kTemplateDialStatus, "正在与 %s 连接...", 200, 62);
    t.items = {
        Control("", kIdDialIconFrame, "Static", SS_ICON, 10, 8, 22, 20),
        LText("状态:", kIdDialStatusLabel, 40, 10, 30, 9),
        LText("正在初始化...", kIdDialStatusText, 72, 10, 120, 9),
        PushButton("", kIdDialHidden, 10, 42, 10, 14),
        PushButton("取消", IDCANCEL, 140, 42, 50, 14),
    };
    return t;
}

// "否" is the default button and carries IDCANCEL, so both Enter and Escape leave the line up
// unless the user moves to "是".
DialogTemplate CloseTemplate() {
    DialogTemplate t = DialTemplate(kTemplateDialClose, kDialUpCaption, 170, 62);
    t.items = {
        Control("", kIdDialIcon, "Static", SS_ICON, 10, 8, 20, 20),
        LText("拨号网络正处于连接状态。", IDC_STATIC, 40, 10, 120, 9),
        LText("您想断开它吗？", IDC_STATIC, 40, 22, 120, 9),
        PushButton("是", IDOK, 54, 42, 50, 14),
        DefPushButton("否", IDCANCEL, 110, 42, 50, 14),
    };
    return t;
}

// Each dialog constructor calls this, because the template must be registered before the window is
// created from it. The once flag keeps repeated openings from adding the templates, strings and
// icons again.
void RegisterDialResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        ResourceModule* module = CommResourceModule();
        AddDialogTemplate(module, ParamTemplate());
        AddDialogTemplate(module, StatusTemplate());
        AddDialogTemplate(module, CloseTemplate());
        module->AddStrings({{kTextInitialising, "正在初始化..."},
                            {kTextDialling, "正在拨号..."},
                            {kTextAuthenticating, "检验用户名及口令..."},
                            {kTextNetworkLogon, "正在进行网络登录..."},
                            {kTextDisconnecting, "正在断开..."}});
        for (int i = 0; i < kFrameCount; ++i) module->AddIcon(kFirstFrameIcon + i, FrameIcon(i));
        // The still icon is the last frame, the one with the full bar.
        module->AddIcon(kDialIcon, FrameIcon(kFrameCount - 1));
    });
}

void SetDialIcon(Window* dialog) {
    const HICON icon = LoadIcon(CommResourceModule(), kDialIcon);
    dialog->SendMessage(WM_SETICON, kIconBig, LPARAM(icon));
    dialog->SendMessage(WM_SETICON, kIconSmall, LPARAM(icon));
    // The place in the dialog is optional: without such a control just the two window icons are
    // set.
    if (Window* place = dialog->GetDlgItem(kIdDialIcon)) place->SendMessage(STM_SETICON, WPARAM(icon));
}

// A text into a fixed field of the record, cut to the field.
template <size_t N>
void CopyField(char (&field)[N], const std::string& text, size_t limit) {
    // N - 1 keeps one byte for the terminating zero even if the limit is larger than the field.
    // With a field of 129 bytes and a limit of 128, a text of 200 bytes is cut to 128.
    const size_t n = std::min({text.size(), limit, N - 1});
    // Clearing the whole field first terminates the text and removes the rest of a longer earlier
    // one.
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), n);
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // strnlen stops at the end of the field, so a field filled to its last byte without a zero is
    // read correctly too.
    return std::string(field, strnlen(field, N));
}

// No remote-access service is bound on this system: nothing dials.
class UnavailableDialUpService : public DialUpService {
  public:
    bool Available() const override {
        return GetRasFunctionSlots().RasDialA != nullptr;
    }
    unsigned StartDial(const DialParams&, DialConnection* connection) override {
        *connection = 0;
        // A non-zero result makes CDlgDialStatus::OnInitDialog post a kStartFailed event. Its
        // handler finds a zero handle, so it hangs nothing up and shows ErrorText.
        return kNotAvailable;
    }
    void HangUp(DialConnection) override {}
    std::string ErrorText(unsigned) override { return kDialUpNotAvailableText; }

  private:
    static constexpr unsigned kNotAvailable = 1;
};

}  // namespace

DialUpService& PlatformDialUpService() {
    // Built at the first call and kept until the program ends, so dialogs may hold the returned
    // reference.
    static UnavailableDialUpService service;
    return service;
}

// Takes the events of the dialling service and hands them to the status dialog as
// kDialEventMessage, with the state in WPARAM and the error in LPARAM. Events that come while no
// status dialog is open are dropped. The message is posted and not sent: a send would keep the
// lock held while OnDialEvent runs, and closing the dialog takes the same lock.
void DialEventCallback(UINT message, int state, unsigned error) {
    if (message != kRemoteAccessDialEvent) return;
    std::lock_guard<std::mutex> lock(g_statusMutex);
    if (g_statusDialog && IsWindow(g_statusDialog->m_hWnd))
        PostMessage(g_statusDialog->m_hWnd, kDialEventMessage, WPARAM(state), LPARAM(error));
}

// --- CDlgDialParam ---

CDlgDialParam::CDlgDialParam(DialParams* params, Window* parent)
    : CTavBaseDialog(kTemplateDialParam, parent), params_(params) {
    // The record belongs to the caller and must outlive the dialog, which reads it in OnInitDialog
    // and writes it in OnOK.
    RegisterDialResources();
}

bool CDlgDialParam::OnInitDialog() {
    // The members are filled before the base class call, since nothing later in this method moves
    // them into the controls.
    entryName = FieldText(params_->entryName);
    userName = FieldText(params_->userName);
    password = FieldText(params_->password);
    phoneNumber = FieldText(params_->phoneNumber);
    // An empty number is shown as a placeholder, which OnOK recognises by its leading angle
    // bracket.
    if (phoneNumber.empty()) phoneNumber = kDefaultNumberText;
    CTavBaseDialog::OnInitDialog();
    SetDialIcon(this);
    return true;
}

void CDlgDialParam::DoDataExchange(DataExchange* pDX) {
    CTavBaseDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdDialEntryName, entryName);
    DDX_Text(pDX, kIdDialPhone, phoneNumber);
    DDX_Text(pDX, kIdDialUser, userName);
    DDX_Text(pDX, kIdDialPassword, password);
    DDX_Check(pDX, kIdDialSavePassword, savePassword);
}

void CDlgDialParam::OnOK() {
    // On a failed exchange the dialog stays open and the record is unchanged. The record is
    // written only from here, so a cancelled dialog leaves it as it was.
    if (!UpdateData(true)) return;
    CopyField(params_->userName, userName, 256);
    CopyField(params_->password, password, 256);
    // The placeholder (or any text in angle brackets) keeps the stored number empty: the
    // entry's own number is dialled.
    if (phoneNumber.empty() || phoneNumber[0] != '<') CopyField(params_->phoneNumber, phoneNumber, 128);
    EndDialog(IDOK);
}

// --- CDlgDialStatus ---

BEGIN_MESSAGE_MAP(CDlgDialStatus, CTavBaseDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(kDialEventMessage, OnDialEvent)
END_MESSAGE_MAP()

CDlgDialStatus::CDlgDialStatus(DialConnection* connection, const DialParams& params,
                               DialUpService& service, Window* parent)
    : CTavBaseDialog(kTemplateDialStatus, parent),
      connection_(connection),
      params_(params),
      service_(service),
      entryName_(FieldText(params.entryName)) {
    RegisterDialResources();
}

// Covers a dialog whose window never reached OnDestroy. The comparison matters because a dialog
// opened later may have taken the place of this one, and it must stay registered.
CDlgDialStatus::~CDlgDialStatus() {
    std::lock_guard<std::mutex> lock(g_statusMutex);
    if (g_statusDialog == this) g_statusDialog = nullptr;
}

bool CDlgDialStatus::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    const DialogTemplate* t = FindDialogTemplate(kTemplateDialStatus, CommResourceModule());
    char caption[80] = {};
    // The caption of the template serves as the format, so it may hold one %s and no other
    // conversion. Without a template the entry name alone is the caption; a long name is cut to
    // the 79 characters the buffer can hold.
    std::snprintf(caption, sizeof caption, t ? t->caption.substr(0, 79).c_str() : "%s",
                  entryName_.c_str());
    SetWindowText(caption);
    if (Window* hidden = GetDlgItem(kIdDialHidden)) hidden->ShowWindow(SW_HIDE);
    SetDialIcon(this);
    SetTimer(kDialAnimationTimer, 500, nullptr);
    // Posts one timer message by hand, so the animation starts with the message loop and not half
    // a second later.
    PostMessage(WM_TIMER, kDialAnimationTimer, 0);
    {
        // The dialog is registered before dialling starts, or the first events would be lost. The
        // lock ends with this block, because a service that calls DialEventCallback from within
        // StartDial would otherwise block on it.
        std::lock_guard<std::mutex> lock(g_statusMutex);
        g_statusDialog = this;
    }
    const unsigned error = service_.StartDial(params_, connection_);
    // A failed start goes the same way as a later dial error. It is posted so that OnInitDialog
    // finishes before the handler ends the dialog.
    if (error != 0) PostMessage(kDialEventMessage, WPARAM(DialState::kStartFailed), LPARAM(error));
    return true;
}

void CDlgDialStatus::SetStatus(UINT textId) {
    std::string text;
    LoadString(textId, &text, CommResourceModule());
    SetDlgItemText(kIdDialStatusText, text);
}

// Any error ends the attempt, whatever the state says. Without an error the state either changes
// the status text or closes the dialog.
LRESULT CDlgDialStatus::OnDialEvent(WPARAM state, LPARAM error) {
    if (error != 0) {
        SetStatus(kTextDisconnecting);
        if (*connection_ != 0) {
            // The line is dropped and the handle zeroed before the message box opens, so the
            // OnCancel that follows does not hang up a second time.
            service_.HangUp(*connection_);
            *connection_ = 0;
        }
        const std::string text = service_.ErrorText(unsigned(error)).substr(0, 256);
        MessageBox(m_hWnd, text, kDialUpCaption, MB_OK | MB_ICONEXCLAMATION);
        OnCancel();
        return 0;
    }
    switch (DialState(int(state))) {
        case DialState::kOpenPort: SetStatus(kTextInitialising); break;
        case DialState::kPortOpened: SetStatus(kTextDialling); break;
        case DialState::kAuthenticate:
        case DialState::kAuthNotify: SetStatus(kTextAuthenticating); break;
        case DialState::kLogonNetwork: SetStatus(kTextNetworkLogon); break;
        case DialState::kConnected:
            // Must be set before OnCancel, which would otherwise hang up the line that has just
            // come up.
            connected_ = true;
            OnCancel();
            break;
        case DialState::kDisconnected: OnCancel(); break;
        // The other states leave the last status text in place.
        default: break;
    }
    return 0;
}

// The one way out of the dialog, for the cancel button, a failure, a disconnection and a success
// alike.
void CDlgDialStatus::OnCancel() {
    // The slot keeps a handle only when the line came up.
    if (!connected_ && *connection_ != 0) {
        service_.HangUp(*connection_);
        *connection_ = 0;
    }
    // The result is IDCANCEL even after a success. BringUpDialUp therefore looks at the handle and
    // not at the result of DoModal.
    EndDialog(IDCANCEL);
}

void CDlgDialStatus::OnTimer(std::uintptr_t id) {
    if (id != kDialAnimationTimer) return;
    // The frame runs forth and back: from frame 0 with step 1 the ticks show 1, 2, 3, 2, 1, 0, 1.
    // The step turns at both ends, before the next tick could leave the range.
    frame_ += step_;
    if (frame_ <= 0) step_ = 1;
    if (frame_ >= kFrameCount - 1) step_ = -1;
    ShowFrame();
}

// The frame's picture (drawn on light grey) goes into the icon place beside the status.
void CDlgDialStatus::ShowFrame() {
    Window* place = GetDlgItem(kIdDialIconFrame);
    if (!place || frame_ < 0 || frame_ >= kFrameCount) return;
    place->SendMessage(STM_SETICON, WPARAM(LoadIcon(CommResourceModule(), kFirstFrameIcon + UINT(frame_))));
}

void CDlgDialStatus::OnDestroy() {
    // The timer is stopped and the dialog unregistered while the window still exists, so no later
    // dial event is posted to it.
    KillTimer(kDialAnimationTimer);
    {
        std::lock_guard<std::mutex> lock(g_statusMutex);
        if (g_statusDialog == this) g_statusDialog = nullptr;
    }
    CTavBaseDialog::OnDestroy();
}

// --- CDlgDialClose ---

CDlgDialClose::CDlgDialClose(Window* parent) : CTavBaseDialog(kTemplateDialClose, parent) {
    RegisterDialResources();
}

bool CDlgDialClose::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    SetDialIcon(this);
    if (Window* no = GetDlgItem(IDCANCEL)) GotoDlgCtrl(no);
    // False tells the dialog manager that the focus is already set; true would move it to the
    // first control again.
    return false;
}

// --- the connect path's step ---

int BringUpDialUp(const std::string& entry, DialUpService& service) {
    // The result is 1 when connecting may go on, 0 when the user cancelled or the line did not
    // come up, and -1 when there is no dialling service. A blank entry means that no dialling is
    // wanted, hence 1.
    if (base::TrimText(entry).empty()) return 1;
    if (!service.Available()) {
        AppendRunLogLine("dial-up entry " + entry + ": " + kDialUpNotAvailableText);
        return -1;
    }
    DialParams params;
    CopyField(params.entryName, base::TrimText(entry), 256);
    CDlgDialParam ask(&params, nullptr);
    if (ask.DoModal() != IDOK) return 0;
    DialConnection connection = 0;
    // The status dialog writes the handle through this pointer, and it stays non-zero only if the
    // line came up.
    CDlgDialStatus status(&connection, params, service, nullptr);
    status.DoModal();
    return connection != 0 ? 1 : 0;
}

int BringUpDialUp(const std::string& entry, bool systemDefault, DialUpService& service) {
    // With the system default the entry argument is ignored and the autodial entry is used. If
    // that one is blank, the other overload returns 1 as well.
    if (!systemDefault) return BringUpDialUp(entry, service);
    std::string automatic;
    if (!ReadAutodialEntry(nullptr, &automatic)) return 1;  // the system dials nothing
    return BringUpDialUp(automatic, service);
}
