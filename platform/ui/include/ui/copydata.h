// Messages between the programs of the suite. Window handles are unique across the suite's
// processes (bits 22-30 name the owning process's slot), so a handle of another program can be
// sent to like any other: SendMessage, SendMessageTimeout, PostMessage and IsWindow on such a
// handle travel over a local socket to the owning process once its channel runs.
//
// Transport: one listening Unix socket per process, "<slot>.sock" in the suite's private runtime
// folder ($XDG_RUNTIME_DIR/pmsuite/channel, else /tmp/pmsuite-<uid>/channel, mode 0700). Both ends
// check that the peer runs as the same user. WM_COPYDATA carries its data (the receiver's handler
// sees a record valid for the call, wParam the sender's window); other messages carry their
// numbers only, so system messages whose parameters are pointers are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ui/types.h"

namespace ui {

// How long a send to another process waits when the caller gave no limit (SendMessage).
constexpr UINT kForeignSendTimeoutMs = 5000;
// Larger WM_COPYDATA payloads are refused on both ends.
constexpr std::uint32_t kMaxCopyDataBytes = 16u << 20;

// Starts this process's end: its listening socket and the routing of foreign handles. Call once
// the window layer runs (the application object does at start-up). True when it listens; calling
// it again does nothing.
bool StartCopyDataChannel();
// Stops listening and waits for the calls in progress (serving sends meanwhile).
void StopCopyDataChannel();
bool CopyDataChannelRunning();

// The suite's main-window record in the registry store (current user,
// "Software\QxInfo\ZazEdAdariz\": "Handle", "Name", "Title"), through which the other programs
// find it.
struct SuiteWindowRecord {
    HWND hwnd = 0;
    std::string name;   // GBK
    std::string title;  // GBK
};
bool PublishMainWindow(HWND hwnd, const std::string& name, const std::string& title);
// The record, when it names a window that still lives (in this process or another one).
std::optional<SuiteWindowRecord> FindSuiteMainWindow();
// Removes the record when it still names `hwnd` (a program ending).
void WithdrawMainWindow(HWND hwnd);

}  // namespace ui
