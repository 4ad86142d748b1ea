// Sending and posting messages, the thread queues and registered messages.
//
// SendMessage on the owning thread is a direct, re-entrant call. From another thread it runs on
// the owner's thread when that thread next pumps (its loops, PeekMessage, GetMessage, or while it
// waits in a send of its own) and the sender waits; while waiting, the sender still runs the
// messages other threads send to its own windows, so that two threads sending to each other never
// deadlock. Posted messages are FIFO per thread. A thread's queue yields sent messages first, then
// posted ones, then input, and WM_PAINT and WM_TIMER only when nothing else waits.
#pragma once

#include <cstdint>
#include <string>

#include "ui/messages.h"
#include "ui/types.h"

namespace ui {

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// SendMessageTimeout flags.
constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
constexpr UINT SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
// Answers false on time-out, abort or a dead window. A message that the owner has already
// started is always waited for, so records on the sender's stack stay valid while it runs.
bool SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                        UINT timeoutMs, LRESULT* result);
// Ends the waits of the sends of `senderThreadId` that the owners have not started yet (they
// answer 0 and are dropped), and refuses that thread's further cross-thread sends until
// AllowSends. For stopping a worker that may be sending to a thread which is about to join it.
void AbortSends(std::uint32_t senderThreadId);
void AllowSends(std::uint32_t senderThreadId);
// True while the current message came from another thread's SendMessage.
bool InSendMessage();

// Thread-safe. False for a dead window (a foreign handle goes to the cross-process channel).
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// A posted message that owns a payload: `release(lParam)` runs after the message was
// dispatched, or when it is dropped because the window died or the queue went away.
bool PostMessageOwned(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                      void (*release)(LPARAM));
bool PostThreadMessage(std::uint32_t threadId, UINT message, WPARAM wParam, LPARAM lParam);
// WM_QUIT after the posted messages of the calling thread.
void PostQuitMessage(int exitCode);

// PeekMessage flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
// Filters: hwnd 0 = any message of the thread, a window = that window only, (HWND)-1 = thread
// messages only; min = max = 0 = every message.
bool PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Blocks; false on WM_QUIT (msg->wParam the exit code).
bool GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Key messages: posts WM_CHAR / WM_SYSCHAR / WM_IME_CHAR for the text of the key.
bool TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Sleeps until something arrives for the thread (serves sends meanwhile).
void WaitMessage();

// Input records of the current thread.
std::uint32_t GetMessageTime();
Point GetMessagePos();
// The message being handled on this thread (the innermost), or null.
const MSG* GetCurrentMessage();
std::uint32_t GetTickCount();

// Process-wide registered messages: names compared without case (GBK), ids from 0xC000 in
// first-registration order. 0 for an empty name or a full table.
UINT RegisterWindowMessage(const std::string& name);
// The name of a registered id, or empty.
std::string GetRegisteredMessageName(UINT id);

}  // namespace ui
