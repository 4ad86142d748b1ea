// Process-wide values that the page frames, pages, tables and chart objects share. All are
// touched on the user-interface thread only, except the two atomic state words below.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "ui/types.h"

namespace ui {
class FrameWnd;
class Window;
}

namespace shell {

using ui::LPARAM;
using ui::UINT;
using ui::WPARAM;

// The page frame constructed last: the fallback of GetActiveChildFrame while no page frame is
// the main frame's active child. A frame going away forgets itself (only when it is the one
// recorded, so a later frame's record survives an older frame's end).
void RecordConstructedPageFrame(ui::FrameWnd* frame);
void ForgetConstructedPageFrame(ui::FrameWnd* frame);
ui::FrameWnd* LastConstructedPageFrame();

// While off, no frame sends requests and no page refreshes (pages switch it off around their
// opening so that one request goes out for the finished page). Initially on.
void EnableRequestSending(bool on);
bool IsRequestSendingEnabled();

// The flags word of the last quote-server login answer.
constexpr std::uint16_t kServerFlagHkDelay = 0x100;         // delayed Hong Kong quotes
constexpr std::uint16_t kServerFlagHeartbeat = 0x200;
constexpr std::uint16_t kServerFlagStandardPeriod = 0x4000;  // bars of standard periods
void SetServerFlagsWord(std::uint16_t flags);
std::uint16_t ServerFlagsWord();
bool ServerHasStandardPeriods();

// The delay factor of Hong Kong quotes: 10 times the signed byte at offset 3 of the HK login
// answer (at least 1) when that answer's flags carry kServerFlagHkDelay, else 0. While it is not
// 0 the tick lists leave HK ticks alone.
int HkDelayFromLoginAnswer(std::uint16_t flags, std::int8_t delayByte);
void SetHKQuoteDelay(int delay);
int HKQuoteDelay();

// Switches whose addresses go to the communication library and the chart objects.
std::uint8_t& LineTimingSwitch();
int& ChartKeyConsumedFlag();
int& SyntheticDoubleClickFlag();
// Set to 1 when a download starts; the progress window clears it to stop the download. Shared
// with the download's worker.
std::atomic<int>& DownloadRunningFlag();
// The batch calculation job's state word, shared with its threads: 1 while a job thread starts,
// kCalcJobRunning while it runs, 0 when it has ended; a job stops at its next check when it finds
// another value (the progress window's stop writes kCalcJobStopRequested).
inline constexpr int kCalcJobRunning = -2;
inline constexpr int kCalcJobStopRequested = 2;
std::atomic<int>& CalcJobState();
// The status bar's quote ticker runs: tables add a request for its instruments to theirs.
void SetQuoteTickerOn(bool on);
bool IsQuoteTickerOn();

// The modeless dialogs that want the answers the page frame receives. Adding does not check for
// a duplicate (a dialog added twice is told twice); removing drops every entry of the dialog.
void AddOpenDialog(ui::Window* dialog);
void RemoveOpenDialog(ui::Window* dialog);
// Sends the message to every listed dialog whose window still lives, the last added first.
void BroadcastToOpenDialogs(UINT message, WPARAM wParam, LPARAM lParam);
std::vector<ui::Window*> OpenDialogs();

}  // namespace shell
