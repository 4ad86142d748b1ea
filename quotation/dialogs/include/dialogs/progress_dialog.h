// The waiting window of long operations ("请等待..."): a message line, a progress bar, an optional
// history of the messages, and a button that stops the operation in the way its kind asks for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/ui/base_dialog.h"
#include "common/ui/progress_bar.h"
#include "frame/frame_windows.h"

inline constexpr ui::UINT kProgressDialogId = 102;

enum ProgressControl : int {
    kProgressBar = 1000,
    kProgressMessage = 1003,
    kProgressHistory = 10320,
    kProgressDetails = 10321,
};

// How a stop is carried out.
enum ProgressKind : int {
    kProgressPlain = 1,
    kProgressConnection = 2,   // the window goes
    kProgressCalculation = 3,  // the calculation job is asked to stop
    kProgressDownload = 4,     // asked first while a download runs
    kProgressPartialCalculation = 6,  // asked first: the partial result would be wrong
};

struct SendingProgress {
    unsigned done = 0;
    unsigned total = 0;
    int reset = 0;
    std::string text;
};

// What a sender of a long transfer reports to its window.
class CSendingDlgBase {
  public:
    virtual ~CSendingDlgBase() = default;
    virtual int ReportProgress(SendingProgress progress) {
        (void)progress;
        return 1;
    }
    virtual int PutText(std::string text) {
        (void)text;
        return 1;
    }
    virtual void DropText(std::string text) { (void)text; }
};

// Asks a running calculation job to stop: its state word goes from running (-2) to stop (2),
// then the job gets 100 ms to see it. False when no job ran.
bool RequestCalcJobStop();

class CProgressDlg : public CTavBaseDialog, public CSendingDlgBase {
  public:
    // Creates the window modeless at once (hidden until the creator shows it).
    CProgressDlg(int creatorValue, ui::Window* parent, bool details);
    ~CProgressDlg() override;

    void SetText(const std::string& text);
    void SetPos(float fraction);
    int ReportProgress(SendingProgress progress) override;

    int operationKind = kProgressPlain;
    int stopAllowed = 1;
    int noQuestion = 0;
    // What the creator does on a confirmed stop besides the kind's own step.
    std::function<void()> onStop;

    bool IsClosed() const { return closed_; }
    int CreatorValue() const { return creatorValue_; }
    float Position() const { return bar_.GetPos(); }

    void OnCancel() override;

  protected:
    bool OnInitDialog() override;
    void PostNcDestroy() override;

  private:
    DECLARE_MESSAGE_MAP()
    void OnDetails();
    void OnPaint();

    CTavProgressCtrl bar_;
    int creatorValue_;
    bool details_;
    bool closed_ = false;
};

// The frame's progress windows made of this dialog, for its window factory.
std::unique_ptr<ProgressWindow> MakeProgressDialogWindow(ProgressSlot slot, int kind, ui::Window* parent);
