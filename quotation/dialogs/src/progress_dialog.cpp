/*
 * Shows a modeless progress window with a message, a bar and a history that can be folded out, and
 * stops the running work when the user closes it. MakeProgressDialogWindow wraps a CProgressDlg in
 * the frame's ProgressWindow interface and owns it. Closing goes through OnCancel, which may ask
 * first, signals the work according to operationKind, calls onStop and destroys the window. The
 * C++ object outlives its window: PostNcDestroy sets closed_, and the wrapper checks it before
 * passing on text or positions.
 */
#include "dialogs/progress_dialog.h"

#include <chrono>
#include <thread>

#include "frame/frame_calc_jobs.h"
#include "shell/process_values.h"
#include "ui/commctrl.h"
#include "ui/controls.h"
#include "ui/dc.h"
#include "ui/dialog.h"
#include "ui/input.h"
#include "ui/message_box.h"
#include "ui/message_map.h"

namespace {

constexpr int kDetailsGapPx = 10;  // below the details button while the history is hidden
// Used below the history when it is folded out and above it when folded in.
constexpr int kHistoryGapPx = 5;
// Time given to the running job to notice the stop request.
constexpr auto kStopPause = std::chrono::milliseconds(100);

ui::DialogTemplate ProgressTemplate() {
    ui::DialogTemplate t;
    t.id = kProgressDialogId;
    t.caption = "请等待...";
    // WS_VISIBLE is absent, so the window can be sized and centred before ProgressDialogWindow
    // shows it.
    t.style = ui::WS_POPUP | ui::WS_CAPTION | ui::WS_SYSMENU | ui::DS_SETFONT | ui::DS_3DLOOK;
    t.cx = 224;
    t.cy = 134;
    t.fontFace = "宋体";
    t.items = {
        ui::LText("", kProgressMessage, 8, 8, 208, 10, ui::SS_NOPREFIX),
        ui::PushButton("详细信息(&M)", kProgressDetails, 8, 40, 64, 14),
        ui::PushButton("停止(&S)", ui::IDCANCEL, 152, 40, 64, 14),
        ui::EditText(kProgressHistory, 8, 62, 208, 66,
                     ui::ES_MULTILINE | ui::ES_READONLY | ui::ES_AUTOVSCROLL | ui::WS_VSCROLL),
    };
    return t;
}

ui::Rect WindowRectOf(ui::Window* w) {
    ui::Rect r;
    if (w) w->GetWindowRect(&r);
    return r;
}

// The frame's progress slot over one dialog; the dialog's window goes when the user stops.
class ProgressDialogWindow : public ProgressWindow {
  public:
    // The details button is offered only for a connection in the connection slot. The window is
    // built inside CProgressDlg's constructor, so operationKind and onStop are set just after it
    // exists and before it is shown.
    ProgressDialogWindow(ProgressSlot slot, int kind, ui::Window* parent)
        : dialog_(std::make_unique<CProgressDlg>(0, parent, slot == ProgressSlot::kConnection && kind == kProgressConnection)) {
        dialog_->operationKind = kind;
        // Captures the slot by value, so the callback holds no pointer to this wrapper.
        dialog_->onStop = [slot] { StopProgress(slot); };
        if (dialog_->m_hWnd) {
            dialog_->CenterWindow();
            dialog_->ShowWindow(ui::SW_SHOW);
        }
    }
    ~ProgressDialogWindow() override {
        if (dialog_->m_hWnd) dialog_->DestroyWindow();
    }
    void SetText(const std::string& text) override {
        if (!dialog_->IsClosed()) dialog_->SetText(text);
    }
    void SetPos(float fraction) override {
        if (!dialog_->IsClosed()) dialog_->SetPos(fraction);
    }
    // noQuestion skips the warning about incomplete results. stopAllowed still decides in OnCancel
    // whether the window closes.
    void CancelWithoutQuestion() override {
        if (dialog_->IsClosed()) return;
        dialog_->noQuestion = 1;
        dialog_->OnCancel();
    }
    // A window that could not be created counts as closed too, which MakeProgressDialogWindow
    // relies on.
    bool IsClosed() const override { return dialog_->IsClosed() || !dialog_->m_hWnd; }

  private:
    std::unique_ptr<CProgressDlg> dialog_;
};

}  // namespace

// The exchange succeeds only from the running state, so a second request, or one with no job
// running, returns false without the pause. True means that the request was placed, not that the
// job has ended. The calling thread sleeps for 100 ms.
bool RequestCalcJobStop() {
    int running = shell::kCalcJobRunning;
    if (!shell::CalcJobState().compare_exchange_strong(running, shell::kCalcJobStopRequested)) return false;
    std::this_thread::sleep_for(kStopPause);
    return true;
}

BEGIN_MESSAGE_MAP(CProgressDlg, CTavBaseDialog)
ON_WM_PAINT()
ON_COMMAND(kProgressDetails, OnDetails)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(int creatorValue, ui::Window* parent, bool details)
    : creatorValue_(creatorValue), details_(details) {
    // OnInitDialog runs within this call, so the members it reads, such as details_, have to be
    // set in the initializer list.
    CreateIndirect(ProgressTemplate(), parent);
}

// Only a download's window stops the download when it goes.
CProgressDlg::~CProgressDlg() {
    if (m_hWnd) DestroyWindow();
    if (operationKind == kProgressDownload) shell::DownloadRunningFlag() = 0;
}

bool CProgressDlg::OnInitDialog() {
    CTavBaseDialog::OnInitDialog();
    // The bar isn't part of the template, so its rectangle is given in dialog units and turned
    // into pixels by MapDialogRect. It fills the strip between the message, which ends at 18, and
    // the buttons, which start at 40.
    ui::Rect barRect(8, 24, 216, 34);
    MapDialogRect(&barRect);
    bar_.Create(ui::WS_CHILD | ui::WS_VISIBLE, barRect, this, kProgressBar);
    if (ui::Window* detailsButton = GetDlgItem(kProgressDetails)) detailsButton->ShowWindow(details_ ? ui::SW_SHOW : ui::SW_HIDE);
    // Only the caption changes; the id stays IDCANCEL, so a click still reaches OnCancel.
    SetDlgItemText(ui::IDCANCEL, "关闭");
    // The history stays below the visible part until "详细信息(&M)".
    const ui::Rect window = WindowRectOf(this);
    // A hidden button still has a rectangle, so the height comes out the same with or without
    // details. With the window's top at 100 and the button's bottom at 190, the height is 190 + 10
    // - 100 = 100 pixels.
    const ui::Rect button = WindowRectOf(GetDlgItem(kProgressDetails));
    SetWindowPos(nullptr, 0, 0, window.Width(), button.bottom + kDetailsGapPx - window.top,
                 ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
    return true;
}

// The message line shows the latest text only, while the history gathers all of them.
// EM_LINESCROLL moves relative to the current position, so scrolling by the full line count is
// enough to reach the end from wherever the user had scrolled.
void CProgressDlg::SetText(const std::string& text) {
    if (GetDlgItem(kProgressMessage)) SetDlgItemText(kProgressMessage, text);
    if (ui::Window* history = GetDlgItem(kProgressHistory)) {
        const std::string all = history->GetWindowText() + text + "\r\n";
        history->SetWindowText(all);
        const int lines = int(history->SendMessage(ui::EM_GETLINECOUNT, 0, 0));
        history->SendMessage(ui::EM_LINESCROLL, 0, lines);
    }
}

void CProgressDlg::SetPos(float fraction) {
    if (bar_.m_hWnd) bar_.SetPos(fraction);
}

// A reset wins over the numbers, and a total of 0 leaves the bar where it is, which avoids
// dividing by zero. The casts matter: 30 of 120 gives 0.25, where integer division would give 0.
// The result turns 0 once the window has closed, telling the sender so.
int CProgressDlg::ReportProgress(SendingProgress progress) {
    if (!progress.text.empty()) SetText(progress.text);
    if (progress.reset)
        SetPos(0);
    else if (progress.total != 0)
        SetPos(float(progress.done) / float(progress.total));
    return closed_ ? 0 : 1;
}

// The fold state is read from the geometry, with no flag to keep in step. With the history from
// 205 to 330, a window ending at 200 grows to 335; at the next click 335 is past 330, so it
// shrinks back to 200.
void CProgressDlg::OnDetails() {
    const ui::Rect window = WindowRectOf(this);
    const ui::Rect history = WindowRectOf(GetDlgItem(kProgressHistory));
    const int bottom = window.bottom < history.bottom ? history.bottom + kHistoryGapPx : history.top - kHistoryGapPx;
    SetWindowPos(nullptr, 0, 0, window.Width(), bottom - window.top, ui::SWP_NOMOVE | ui::SWP_NOZORDER | ui::SWP_NOACTIVATE);
}

// The dialog's own background only: the controls draw themselves.
void CProgressDlg::OnPaint() { ui::PaintDC dc(m_hWnd); }

void CProgressDlg::OnCancel() {
    if (!stopAllowed || !m_hWnd) return;
    // A partial calculation warns first and then stops like a full one. Answering no leaves the
    // window open and the work running.
    switch (operationKind) {
        case kProgressPartialCalculation:
            if (!noQuestion && ui::MessageBox(m_hWnd, "这将导致计算结果不完整甚至错误!\n确实要停止吗?", "提示",
                                              ui::MB_YESNO | ui::MB_ICONEXCLAMATION) != ui::IDYES)
                return;
            [[fallthrough]];
        case kProgressCalculation:
            RequestCalcJobStop();
            GetFrameCalcJobs().StopBatchCalculation();
            break;
        case kProgressDownload:
            // The flag is the download's stop signal as well as its state: once it is 0 there is
            // nothing left to interrupt, and the window closes without a question. "No" is the
            // default button, so pressing Enter keeps the download going.
            if (shell::DownloadRunningFlag() != 0) {
                if (ui::MessageBox(m_hWnd, "当前正在处理，是否终止？", "提示：",
                                   ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
                    return;
                shell::DownloadRunningFlag() = 0;
            }
            break;
        default:
            break;
    }
    // Runs while the window still exists; closed_ turns true only in the destruction that follows.
    if (onStop) onStop();
    DestroyWindow();
}

// Reached however the window is destroyed, not just through OnCancel, so closed_ and the download
// flag are settled here.
void CProgressDlg::PostNcDestroy() {
    closed_ = true;
    if (operationKind == kProgressDownload) shell::DownloadRunningFlag() = 0;
    CTavBaseDialog::PostNcDestroy();
}

// Returns null if the window could not be created. Otherwise the caller owns the result, and
// dropping it destroys the window.
std::unique_ptr<ProgressWindow> MakeProgressDialogWindow(ProgressSlot slot, int kind, ui::Window* parent) {
    auto window = std::make_unique<ProgressDialogWindow>(slot, kind, parent);
    if (window->IsClosed()) return nullptr;
    return window;
}
