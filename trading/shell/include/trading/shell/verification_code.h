// The verification code that a customer types back before a login or a password reset: four
// letters drawn white over coloured noise by a picture control. Letters that read alike on the
// noise are left out: "o"/"O" (like a zero) and "I"/"l" (like each other); no digits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace trading::shell {

inline constexpr char kCodeAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr int kCodeAlphabetSize = int(sizeof kCodeAlphabet) - 1;
inline constexpr int kCodeLength = 4;

class CCreateVerificationCode {
  public:
    static CCreateVerificationCode& Instance();
    // A new code; seeded from the millisecond count at every call, so two codes of the same
    // millisecond are equal.
    std::string Generate() const;
};

// The picture control of a code: takes the place of a static of the dialog, paints the noise and
// the current code, and reports a click to the dialog as the static's STN_CLICKED.
class CodePicture : public ui::Window {
  public:
    // Replaces control `id` of `dialog` (same place, size and id) and sizes the noise to it.
    bool Setup(ui::Window* dialog, int id);
    // A new code and new noise, drawn; the code.
    std::string GenerateAndDraw();
    // The current code on the current noise.
    void Redraw();
    const std::string& Code() const { return code_; }
    // Whether the code is painted (a login dialog shows it once it is set up).
    void SetShown(bool shown);

  protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    void OnLButtonDown(ui::UINT flags, ui::Point point);

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> noise_;  // 0x00RRGGBB
    std::string code_;
    bool shown_ = true;
};

// A case-insensitive comparison of a typed code with the shown one.
bool CodeMatches(const std::string& typed, const std::string& shown);

}  // namespace trading::shell
