/*
 * Shows a message box that ends itself with a given command after a time-out, and keeps a copy of
 * its countdown text for callers. ShowMessageBox starts a one-second timer, enters the object in a
 * map under the timer's id and blocks in ui::MessageBox; meanwhile the timer procedure finds the
 * object by that id and calls OnTick, which renews the text. One mutex guards both the map and the
 * current text. TimedMessageBox wraps all this in a single call.
 */
#include "common/ui/timed_message_box.h"

#include <map>
#include <mutex>

#include "base/text.h"
#include "ui/messages.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// The timers of the running boxes and their objects; boxes run on any thread that shows one.
std::mutex& BoxLock() {
    static std::mutex m;
    return m;
}
std::map<std::uintptr_t, CDlgTimedMessageBox*>& Boxes() {
    static std::map<std::uintptr_t, CDlgTimedMessageBox*> m;
    return m;
}

std::uint32_t Now() { return ui::GetTickCount(); }

void TimedMessageBoxTimerProc(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    CDlgTimedMessageBox* box = nullptr;
    {
        // The lock ends with this block, because OnTick takes the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(BoxLock());
        auto it = Boxes().find(id);
        if (it != Boxes().end()) box = it->second;
    }
    if (box) box->OnTick();
}

}  // namespace

CDlgTimedMessageBox::CDlgTimedMessageBox(ui::HWND parent, const std::string& message,
                                         const std::string& caption, ui::UINT style, int timeoutMs,
                                         int commandId, const std::string& countdownFormat)
    : m_hParent(parent ? parent : ui::GetMainWindow()),
      m_strMessage(message),
      m_strFormat(countdownFormat),
      m_strCaption(caption),
      m_nStyle(style),
      m_nTimeout(timeoutMs - 1),
      m_nCommandId(commandId) {}

CDlgTimedMessageBox::~CDlgTimedMessageBox() {
    std::lock_guard<std::mutex> lock(BoxLock());
    // Searches by object, not by timer id, so that a late tick finds no entry pointing to a
    // destroyed box.
    for (auto it = Boxes().begin(); it != Boxes().end();) {
        if (it->second == this)
            it = Boxes().erase(it);
        else
            ++it;
    }
}

int CDlgTimedMessageBox::RunningCount() {
    std::lock_guard<std::mutex> lock(BoxLock());
    return int(Boxes().size());
}

std::string CDlgTimedMessageBox::TextFor(int leftMs, bool atStart) const {
    if (m_strFormat.empty()) return m_strMessage;
    // m_nTimeout is one less than the time asked for. For 5000 ms it is 4999: the start shows 5,
    // and a tick after 1000 ms leaves 3999, which with the added 100 gives 4. A tick up to 99 ms
    // late still shows the same second.
    const int secs = atStart ? (m_nTimeout + 1) / 1000 : (leftMs + 100) / 1000;
    return m_strMessage + base::FormatDynamic(m_strFormat.c_str(), secs);
}

std::string CDlgTimedMessageBox::GetCurrentText() const {
    std::lock_guard<std::mutex> lock(BoxLock());
    return m_strCurrent;
}

int CDlgTimedMessageBox::ShowMessageBox() {
    {
        std::lock_guard<std::mutex> lock(BoxLock());
        m_nTimerId = ui::SetTimer(0, 0, 1000, &TimedMessageBoxTimerProc);
        if (m_nTimerId) Boxes()[m_nTimerId] = this;
    }
    m_bRunning = true;
    m_bTimedOut = false;
    m_nStartTick = Now();
    {
        std::lock_guard<std::mutex> lock(BoxLock());
        m_strCurrent = TextFor(m_nTimeout + 1, true);
    }
    // The box keeps its own countdown text and ends itself with the command at the time-out;
    // no search for its window is needed.
    ui::MessageBoxOptions options;
    // A time-out of zero or less becomes 1 ms, so the box still ends by itself.
    options.timeoutMs = m_nTimeout + 1 > 0 ? m_nTimeout + 1 : 1;
    options.timeoutResult = m_nCommandId;
    options.countdownFormat = m_strFormat;
    // Starts as true, so the box counts as answered unless ui::MessageBox clears the flag.
    bool answered = true;
    options.answered = &answered;
    const int result = ui::MessageBox(m_hParent, m_strMessage, m_strCaption, m_nStyle, options);
    m_bRunning = false;
    {
        std::lock_guard<std::mutex> lock(BoxLock());
        if (m_nTimerId) {
            ui::KillTimer(0, m_nTimerId);
            Boxes().erase(m_nTimerId);
            m_nTimerId = 0;
        }
    }
    // The box's own answer overrides what a last tick may have set.
    m_bTimedOut = !answered;
    return result;
}

void CDlgTimedMessageBox::OnTick() {
    if (!m_bRunning) return;
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps to zero.
    const int elapsed = int(Now() - m_nStartTick);
    std::lock_guard<std::mutex> lock(BoxLock());
    if (elapsed < m_nTimeout)
        m_strCurrent = TextFor(m_nTimeout - elapsed, false);
    else
        m_bTimedOut = true;  // the box ends itself with the command
}

int TimedMessageBox(ui::UINT style, const std::string& message, const std::string& caption,
                    int timeoutMs, int commandId, const std::string& countdownFormat,
                    ui::HWND parent, int* answered) {
    CDlgTimedMessageBox box(parent, message, caption, style, timeoutMs, commandId, countdownFormat);
    const int result = box.ShowMessageBox();
    if (answered) *answered = box.WasAnswered() ? 1 : 0;
    return result;
}
