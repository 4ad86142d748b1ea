// Keyboard and mouse state, capture, focus and the cursor.
#pragma once

#include <cstdint>

#include "ui/keys.h"
#include "ui/types.h"

namespace ui {

// Key state as of the message being handled: high bit (0x8000 as a short) down, low bit toggle.
short GetKeyState(int vk);
// The state now.
short GetAsyncKeyState(int vk);
// Runs a stretch of code with one key's state replaced (both queries see it); restores on exit.
class KeyStateOverride {
  public:
    KeyStateOverride(int vk, bool down);
    ~KeyStateOverride();
    KeyStateOverride(const KeyStateOverride&) = delete;
    KeyStateOverride& operator=(const KeyStateOverride&) = delete;

  private:
    int vk_;
    int saved_;
};

// Capture of the calling thread: the loser gets WM_CAPTURECHANGED (lParam the new owner).
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Keyboard focus of the calling thread: WM_KILLFOCUS(new) to the old window, then
// WM_SETFOCUS(old) to the new one. Answers the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Mouse tracking.
constexpr std::uint32_t TME_HOVER = 0x00000001;
constexpr std::uint32_t TME_LEAVE = 0x00000002;
constexpr std::uint32_t TME_CANCEL = 0x80000000;
constexpr std::uint32_t HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT {
    std::uint32_t dwFlags = 0;
    HWND hwndTrack = 0;
    std::uint32_t dwHoverTime = HOVER_DEFAULT;
};
bool TrackMouseEvent(TRACKMOUSEEVENT* tme);

// The pointer in screen coordinates (the last position seen, clamped to the ClipCursor box).
bool GetCursorPos(Point* pt);
// The pointer is never warped: a synthetic WM_MOUSEMOVE at the last position goes to the window
// under it (or the capture), so that what follows a warp still redraws.
bool SetCursorPos(int x, int y);
// Instead of confining the pointer, the points that mouse messages report are clamped into the
// box (screen coordinates, right and bottom excluded); null frees them.
bool ClipCursor(const Rect* rect);
bool GetClipCursor(Rect* rect);

// Cursors. System cursors by their ids; our own cursors come from resources (ui/resources.h).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_UPARROW = 32516;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;
constexpr int IDC_HELP = 32651;
// The handle of a system cursor, or 0 for an unknown id.
HCURSOR LoadSystemCursor(int id);
// The id of a system cursor handle, or 0.
int GetSystemCursorId(HCURSOR cursor);
// Sets the pointer shape over the windows of the thread; answers the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The counter of the cursor's visibility: shown while >= 0.
int ShowCursor(bool show);
// A wait cursor for a scope.
class WaitCursor {
  public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    HCURSOR previous_;
};

// Mouse tracking record of a window: its last mouse message (client coordinates), 0 if none.
bool GetLastMouseMessage(HWND hwnd, UINT* message, WPARAM* wParam, LPARAM* lParam);

void MessageBeep(unsigned type = 0);

}  // namespace ui
