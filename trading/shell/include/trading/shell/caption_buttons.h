// The close, maximise/restore and minimise buttons of the stand-alone main window's own caption,
// drawn in code: white glyphs on the caption colour, a lighter face under the mouse.
#pragma once

#include "trading/shell/owner_buttons.h"

namespace trading::shell {

enum class CaptionButtonKind { kClose, kMaximise, kMinimise };

// Control ids of the three buttons.
inline constexpr ui::UINT kCaptionCloseId = 1297;
inline constexpr ui::UINT kCaptionMaximiseId = 1298;
inline constexpr ui::UINT kCaptionMinimiseId = 1299;

// The buttons' square, and their distance from each other.
inline constexpr int kCaptionButtonSize = 19;
inline constexpr int kCaptionButtonStep = 22;

class CCaptionButton : public CGuiBitmapButton {
  public:
    CCaptionButton(CaptionButtonKind kind, ui::COLORREF caption) : kind_(kind), caption_(caption) {}
    bool Create(ui::Window* parent, ui::UINT id);
    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    CaptionButtonKind Kind() const { return kind_; }

  private:
    CaptionButtonKind kind_;
    ui::COLORREF caption_;
};

// Where button `index` (0 close, 1 maximise/restore, 2 minimise) stands in a caption of the
// client width `width`.
ui::Rect CaptionButtonRect(int width, int index);

}  // namespace trading::shell
