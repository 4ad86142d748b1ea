/*
 * Holds the shell's process-wide state in one heap record, reached through V() and the free
 * functions below. Most values have a plain setter and getter, while some functions hand out a
 * reference so that callers read and write the field in place. The two atomic fields can be shared
 * between threads; the others carry no lock of their own. The dialog list holds borrowed pointers,
 * so a dialog has to be taken off it before it is destroyed.
 */
#include "shell/process_values.h"

#include <algorithm>
#include <atomic>

#include "ui/frame.h"
#include "ui/window.h"

namespace shell {

namespace {

struct Values {
    ui::FrameWnd* lastPageFrame = nullptr;
    bool requestSending = true;
    std::uint16_t serverFlags = 0;
    int hkDelay = 0;
    std::uint8_t lineTiming = 0;
    int chartKeyConsumed = 0;
    int syntheticDoubleClick = 0;
    std::atomic<int> downloadRunning{0};
    std::atomic<int> calcJobState{0};
    bool quoteTicker = false;
    std::vector<ui::Window*> openDialogs;
};

// Never destroyed: the process ends by terminating and windows may ask late.
Values& V() {
    static Values* values = new Values;
    return *values;
}

}  // namespace

void RecordConstructedPageFrame(ui::FrameWnd* frame) { V().lastPageFrame = frame; }
// Clears the record just when it still names this frame, so the end of an older frame does not
// wipe out a newer one.
void ForgetConstructedPageFrame(ui::FrameWnd* frame) {
    if (V().lastPageFrame == frame) V().lastPageFrame = nullptr;
}
ui::FrameWnd* LastConstructedPageFrame() { return V().lastPageFrame; }

void EnableRequestSending(bool on) { V().requestSending = on; }
bool IsRequestSendingEnabled() { return V().requestSending; }

void SetServerFlagsWord(std::uint16_t flags) { V().serverFlags = flags; }
std::uint16_t ServerFlagsWord() { return V().serverFlags; }
bool ServerHasStandardPeriods() { return (V().serverFlags & kServerFlagStandardPeriod) != 0; }

int HkDelayFromLoginAnswer(std::uint16_t flags, std::int8_t delayByte) {
    if (!(flags & kServerFlagHkDelay)) return 0;
    // Ten times the byte, but at least 1: a byte of 3 gives 30, while 0 or a negative byte gives
    // 1. So 0 is left to mean that the flag is not set.
    return std::max(1, 10 * int(delayByte));
}
void SetHKQuoteDelay(int delay) { V().hkDelay = delay; }
int HKQuoteDelay() { return V().hkDelay; }

std::uint8_t& LineTimingSwitch() { return V().lineTiming; }
int& ChartKeyConsumedFlag() { return V().chartKeyConsumed; }
int& SyntheticDoubleClickFlag() { return V().syntheticDoubleClick; }
std::atomic<int>& DownloadRunningFlag() { return V().downloadRunning; }
std::atomic<int>& CalcJobState() { return V().calcJobState; }
void SetQuoteTickerOn(bool on) { V().quoteTicker = on; }
bool IsQuoteTickerOn() { return V().quoteTicker; }

void AddOpenDialog(ui::Window* dialog) {
    if (dialog) V().openDialogs.push_back(dialog);
}

void RemoveOpenDialog(ui::Window* dialog) {
    auto& list = V().openDialogs;
    // Going from the back keeps the indexes still to be visited valid after an erase, and takes
    // out duplicates as well.
    for (auto i = list.size(); i-- > 0;) {
        if (list[i] == dialog) list.erase(list.begin() + std::ptrdiff_t(i));
    }
}

void BroadcastToOpenDialogs(UINT message, WPARAM wParam, LPARAM lParam) {
    // The newest dialog first. A dialog may remove itself (or another) while it is told: walk
    // a copy, skip the gone.
    const auto snapshot = V().openDialogs;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        ui::Window* dialog = *it;
        const auto& live = V().openDialogs;
        // The pointer is looked up in the live list before it is dereferenced, since an earlier
        // receiver may have destroyed this dialog.
        if (std::find(live.begin(), live.end(), dialog) == live.end()) continue;
        if (dialog->GetSafeHwnd() && ui::IsWindow(dialog->GetSafeHwnd()))
            dialog->SendMessage(message, wParam, lParam);
    }
}

std::vector<ui::Window*> OpenDialogs() { return V().openDialogs; }

}  // namespace shell
