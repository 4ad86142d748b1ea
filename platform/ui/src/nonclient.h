// The caption, system buttons and sizing borders that the layer draws itself for child windows
// with a caption (MDI child frames): the window manager decorates top-level windows only.
#pragma once

#include <QPainter>

#include "core.h"

namespace ui::core {

// A child window whose non-client bands carry a caption of ours.
bool HasOwnCaption(const WindowData& d);
// Its frame and caption bands (left, top = frame + caption, right, bottom).
Rect OwnCaptionBands(const WindowData& d);
// Shows a change of its text, icon or state in the caption.
void RepaintOwnCaption(const WindowData& d);

// Hit code of a point in window coordinates (0, 0 = the window's top left) for such a window.
int OwnCaptionHitTest(const WindowData& d, Point windowPoint);

// Draws the frame, caption, icon, text and buttons over a widget-sized picture (w x h).
void PaintOwnCaption(QPainter& p, const WindowData& d, int w, int h);

// The same decoration for a top-level window (pictures of the whole window: the window manager
// draws the real one), active or not as the caller says.
void PaintTopLevelCaption(QPainter& p, const WindowData& d, int w, int h, bool active);

// One caption button in r (raised, or sunken while pressed) with its glyph.
enum class CaptionGlyph { Close, Max, Restore, Min };
void DrawCaptionButton(QPainter& p, const Rect& r, CaptionGlyph glyph, bool pressed);

// WM_NCACTIVATE's default: the caption shows active or inactive.
void SetCaptionActive(WindowData& d, bool active);
bool IsCaptionActive(HWND hwnd);
void ForgetCaption(HWND hwnd);

// The default WM_NCLBUTTONDOWN / WM_NCLBUTTONDBLCLK for such a window: caption drags move it,
// border drags size it, buttons are pressed and post their WM_SYSCOMMAND when released on them.
void OwnCaptionButtonDown(HWND hwnd, int hit, Point screen);
void OwnCaptionDoubleClick(HWND hwnd, int hit);

// Cursor shape of a sizing hit code (0 when the code is not one).
int SizingCursorOf(int hit);

}  // namespace ui::core
