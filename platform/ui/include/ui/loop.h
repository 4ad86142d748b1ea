// Message loops: the main loop, one-message pumps, the modal loop with idle processing and the
// capture sub-loop of drag and selection loops.
#pragma once

#include <functional>

#include "ui/messages.h"
#include "ui/types.h"

namespace ui {

// Pre-translation of a message taken by a loop: first the input filters (key and mouse messages
// only), then PreTranslateMessage of the target window and each parent up to the top level,
// then the application's hook. True when some stage consumed the message.
bool WalkPreTranslate(MSG* msg);

// Application-wide filters that see every key and mouse message of the thread's loops before
// pre-translation, nested loops included. True consumes the message. Answers an id for removal.
int AddInputFilter(std::function<bool(MSG*)> filter);
void RemoveInputFilter(int id);
// The application object's part of pre-translation (accelerators of the main frame and so on).
void SetAppPreTranslateHook(std::function<bool(MSG*)> hook);
// The main loop's idle work: called with 0, 1, 2, ... while it answers true and nothing waits.
void SetIdleHook(std::function<bool(long count)> hook);

// A message that does not end idling (a mouse move to the same place, WM_PAINT, WM_SYSTIMER).
bool IsIdleMessage(const MSG* msg);

// Takes one message (waiting for it), pre-translates, translates and dispatches it. False when
// it was WM_QUIT, which is posted again for the loop outside.
bool PumpMessage();
// Runs the main loop until WM_QUIT; answers its exit code.
int RunMessageLoop();
// Handles everything that waits now (sends, posts, input, paints, due timers) without waiting.
// Answers the number of messages dispatched.
int PumpPending();
// Pumps until done() holds (checked after every message, and after every message sent from
// another thread that it serves) or timeoutMs passes (-1 = no limit).
// False on time-out or WM_QUIT (posted again).
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = -1);

// The modal loop of a window (Window::RunModalLoop). Flags: MLF_NOIDLEMSG no WM_ENTERIDLE to the
// parent, MLF_NOKICKIDLE no WM_KICKIDLE, MLF_SHOWONIDLE show the window at the first idle moment.
// Runs while the window's WF_CONTINUEMODAL flag stays set and the window lives; answers the modal
// result, or -1 after WM_QUIT (posted again). A handler's exception ends it with the current
// result.
int RunModalLoop(HWND hwnd, UINT flags);

// The capture sub-loop's step: waits for the next key or mouse message and returns it removed
// and undispatched; everything else (sends, posts, timers, paints) is dispatched meanwhile. False
// when `capture` no longer holds the capture or WM_QUIT arrived (posted again).
bool GetInputMessage(HWND capture, MSG* msg);

}  // namespace ui
