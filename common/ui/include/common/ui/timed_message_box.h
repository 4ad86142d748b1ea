// A message box that shows a countdown in its text and closes itself when the time runs out;
// the main frame's boss key tells with it how the hidden window comes back.
#pragma once

#include <cstdint>
#include <string>

#include "ui/types.h"

class CDlgTimedMessageBox {
  public:
    // timeoutMs: how long the box stays; commandId: the answer it gives when the time runs out;
    // countdownFormat: appended to the message with the seconds left (one %i; may be empty).
    CDlgTimedMessageBox(ui::HWND parent, const std::string& message, const std::string& caption,
                        ui::UINT style, int timeoutMs, int commandId,
                        const std::string& countdownFormat);
    ~CDlgTimedMessageBox();
    CDlgTimedMessageBox(const CDlgTimedMessageBox&) = delete;
    CDlgTimedMessageBox& operator=(const CDlgTimedMessageBox&) = delete;

    // Runs the box modally; the result is the pressed button, or the command id on time-out.
    int ShowMessageBox();
    // True when the user closed the box, false when the time ran out.
    bool WasAnswered() const { return !m_bTimedOut; }
    bool IsRunning() const { return m_bRunning; }
    // What the box shows now (the message and the countdown).
    std::string GetCurrentText() const;

    // The one-second tick of a running box: keeps the countdown text.
    void OnTick();

    // The running boxes of the process (by their timer), for the tick and for tests.
    static int RunningCount();

  private:
    std::string TextFor(int leftMs, bool atStart) const;

    ui::HWND m_hParent;
    std::string m_strMessage;
    std::string m_strFormat;
    std::string m_strCaption;
    std::string m_strCurrent;
    ui::UINT m_nStyle;
    int m_nTimeout;  // the caller's milliseconds - 1
    std::uint32_t m_nStartTick = 0;
    std::uintptr_t m_nTimerId = 0;
    bool m_bRunning = false;
    bool m_bTimedOut = false;
    int m_nCommandId;
};

// The box in one call; *answered (when given) is 1 when the user closed it, 0 when the timer did.
int TimedMessageBox(ui::UINT style, const std::string& message, const std::string& caption,
                    int timeoutMs, int commandId, const std::string& countdownFormat,
                    ui::HWND parent = 0, int* answered = nullptr);
