// A small driver for window tests: headless windows (QT_QPA_PLATFORM=offscreen), input sent
// through the toolkit's events exactly as a user's would arrive, pumping, and pictures of
// windows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui::test {

// Starts the layer on the calling thread (the test's main thread).
void InitHeadless();

// Handles everything that waits, repeatedly, until nothing did for a short while (posted
// messages, input, paints; timers that fall due meanwhile too). False if still busy at timeoutMs.
bool PumpUntilIdle(int timeoutMs = 2000);
// Pumps until cond() holds (checked after every message taken or sent from another thread);
// false on time-out.
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 2000);

// A picture: rows of COLORREF values (0x00BBGGRR).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF Pixel(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};
// The client area of a window as it shows: its backing image with its visible descendants on
// top in z-order; client coordinates.
Image RenderWindow(HWND hwnd);
// A whole top-level window as it shows on a screen: the caption and frame (drawn by the layer the
// way it draws child captions; the window manager draws the real ones), the menu bar band with
// its bar, and the client area; window coordinates.
Image RenderTopLevelWindow(HWND hwnd);
// Writes the image as a PNG file (a native path), to look at a window; false when it cannot.
bool SavePng(const Image& image, const std::string& path);
// One pixel of a window's own backing image (no children), or CLR_INVALID 0xFFFFFFFF.
COLORREF SurfacePixel(HWND hwnd, int x, int y);

// Input through the toolkit. The window must be shown (it then has its widget). Points are client
// coordinates of hwnd; the layer routes them as it would route a user's input (capture included).
enum class Button { Left, Right, Middle };
void MouseMove(HWND hwnd, Point client);
void MouseDown(HWND hwnd, Point client, Button button = Button::Left);
void MouseUp(HWND hwnd, Point client, Button button = Button::Left);
void Click(HWND hwnd, Point client, Button button = Button::Left);
// The toolkit's double-click event (as the second press of a double click arrives).
void DoubleClick(HWND hwnd, Point client, Button button = Button::Left);
void Wheel(HWND hwnd, Point client, int delta);  // delta in units of 120 per notch
void MouseLeave(HWND hwnd);
// Keys by virtual-key code. Modifiers are the keys held down: KeyDown(VK_SHIFT) first.
void KeyDown(int vk, bool autoRepeat = false);
void KeyUp(int vk);
void KeyPress(int vk);  // down and up
// Text typed on the keyboard (ASCII) or committed by the input method (anything else); GBK.
void TypeText(const std::string& gbk);
void CommitInputMethod(const std::string& gbk);
// Clicks the restore (SC_RESTORE) or close (SC_CLOSE) button that a maximised MDI child shows on
// its frame's menu bar; false when the bar shows none.
bool ClickMenuBarChildButton(HWND frame, UINT command);
// Activation of a top-level window as the window manager would report it.
void Activate(HWND hwnd);

}  // namespace ui::test
