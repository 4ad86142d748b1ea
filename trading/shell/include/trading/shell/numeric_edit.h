// The shared limit rules of the trading client's numeric inputs, the integer-only edit and its
// container with a spin button. Every change of value is told to the dialog by posting WM_CUT
// (wParam 0 from the integer inputs, 1 from the price inputs): the dialogs recompute what
// depends on the value there.
#pragma once

#include <cstdint>
#include <string>

#include "ui/controls.h"
#include "ui/ctl_misc.h"

namespace trading::shell {

// WM_CUT's parameters as the numeric inputs post them.
inline constexpr ui::WPARAM kChangeFromIntegerInput = 0;
inline constexpr ui::WPARAM kChangeFromPriceInput = 1;
// The children of the containers.
inline constexpr int kNumericEditChildId = 235798;
inline constexpr int kNumericSpinChildId = 235799;

enum class NumKind : int { kDecimal = 0, kInteger = 1 };
enum class LimitMode : int { kLowerOnly = 0, kBoth = 3 };

// A text's value as the inputs read it: its leading decimal number, 0 when there is none.
double NumericTextValue(const std::string& text);

class CNumCommn {
  public:
    NumKind kind = NumKind::kInteger;
    LimitMode limitMode = LimitMode::kLowerOnly;
    double minValue = 0.0;
    double maxValue = 0.0;
    double step = 1.0;
    std::int16_t decimals = 1;

    // Half a step of tolerance on both sides; the lower one strict.
    bool AboveMin(double v) const { return v > minValue - step / 2; }
    bool BelowMax(double v) const { return v <= maxValue + step / 2; }
    bool InRange(double v) const {
        return limitMode == LimitMode::kBoth ? AboveMin(v) && BelowMax(v) : AboveMin(v);
    }
    bool MinusAllowed() const { return minValue < 0; }
    void CopyLimits(const CNumCommn& other) { *this = other; }
};

// What a typed key does: let the edit insert it, the text was already changed, or refused.
enum class KeyOutcome { kInsert, kChanged, kRefused };

struct KeyDecision {
    KeyOutcome outcome = KeyOutcome::kRefused;
    std::string text;  // kChanged: the new text
    int caret = 0;     // kChanged: where the caret goes
};

// The integer edit's rule for one typed character; the selection is [selStart, selEnd).
KeyDecision DecideIntegerKey(const CNumCommn& rules, const std::string& text, int selStart,
                             int selEnd, unsigned ch);

// An edit for whole numbers that refuses keys outside its limits.
class CNumEdit : public ui::Edit, public CNumCommn {
  public:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
};

// A CNumEdit with a spin button, placed in templates as class "ScrollEdit".
class CScrollEdit : public ui::Window, public CNumCommn {
  public:
    CScrollEdit();
    static void RegisterWindowClass();

    // Makes the children when needed and sets the limits (passed on to the edit as well).
    void SetIntegerRange(LimitMode mode, double minimum, double maximum, bool selectAllOnClick);
    void SetText(const std::string& text);
    std::string GetText() const;
    CNumEdit& GetEdit() { return edit_; }
    ui::SpinButtonCtrl& GetSpin() { return spin_; }
    // One spin step (+1 up, -1 down), as the spin button reports it.
    void Step(int delta);

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void CreateChildren();

    CNumEdit edit_;
    ui::SpinButtonCtrl spin_;
    bool selectAllOnClick_ = false;
    bool childrenCreated_ = false;
};

}  // namespace trading::shell
