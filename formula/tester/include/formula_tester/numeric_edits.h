// Small controls for entering numbers: an edit that takes only number text, the same edit with a
// range that clamps or wraps, a spin button that steps its buddy edit, the two joined into one
// control, and that control bound to a formula parameter.
#pragma once

#include <string>
#include <string_view>

#include "ui/controls.h"
#include "ui/ctl_spin.h"
#include "ui/types.h"
#include "ui/window.h"

class CNumericValue;

// ---- the rules behind the controls

// Empty, or a digit, sign or point first, at most one point, and no sign after the first place.
bool IsNumberText(std::string_view text);
// A character the number edit lets through to the edit: a digit, backspace, '+', '-' or '.'.
bool IsNumberKey(unsigned ch);
// 10 to the power `exponent` by repeated squaring; a negative exponent gives the reciprocal.
double PowerOfTen(int exponent);
// The value rounded to `decimals` places, with trailing zeros and a trailing point cut.
std::string FormatEditNumber(double value, int decimals);

enum class RangeCheck : int { kBelow = -1, kInside = 0, kAbove = 1 };
// What a range edit shows for `value`: the value inside the range; outside it the nearer bound,
// or with `wrap` the other one.
double BoundedValue(double value, double minimum, double maximum, bool wrap);

// Where a spin edit puts its two children in a client of `width` x `height`: the spin takes
// the right 15 pixels when the width reaches `threshold`, else it gets no width at all.
struct SpinEditLayout {
    ui::Rect edit;
    ui::Rect spin;
};
inline constexpr int kSpinWidth = 15;
inline constexpr int kSpinLayoutThresholdOnSize = 60;
inline constexpr int kSpinLayoutThresholdOnMove = 20;
SpinEditLayout LayOutSpinEdit(int width, int height, int threshold);

// The spin button's position is kept away from the ends of its range so that it never stops
// reporting steps: true when the reported position is to be put back to the middle.
bool SpinPositionNeedsRecentre(int position, int delta);
inline constexpr int kSpinRecentredPosition = 500;

// ---- the controls

// An edit that accepts only number text and shows values with a number of decimals.
class CTavNumEdit : public ui::Edit {
  public:
    int decimals = 3;

    virtual double GetValue();
    virtual void SetValue(double value);
    // Filters a typed character; true when it was consumed (dropped or handled).
    virtual bool OnChar(unsigned ch);
    virtual RangeCheck CheckRange(double value);
    virtual double GetMinimum() { return 0.0; }
    virtual double GetMaximum() { return 0.0; }

    // The value of the text as written, without the range.
    double TextValue() const;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* result) override;

  private:
    void OnKillFocus();
};

class CTavNumRangeEdit : public CTavNumEdit {
  public:
    void SetRange(double minimum, double maximum) {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    bool wrap() const { return wrap_; }

    void SetValue(double value) override;
    RangeCheck CheckRange(double value) override;
    double GetMinimum() override { return minimum_; }
    double GetMaximum() override { return maximum_; }

  private:
    double maximum_ = 0.0;
    double minimum_ = 0.0;
    bool wrap_ = false;
};

// An up-down button that steps the number of its buddy edit; its own position never counts.
class CTavSpin : public ui::SpinButtonCtrl {
  public:
    void SetStep(double step) { step_ = step; }
    double step() const { return step_; }
    // Adds count x step to the buddy's value, when the buddy is a number edit.
    void Step(int count);

    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* result) override;

  private:
    double step_ = 1.0;
};

// A range edit and a spin in one window.
class CTavNumSpinEdit : public ui::Window {
  public:
    CTavNumSpinEdit();
    ~CTavNumSpinEdit() override;

    // Makes the window (class "TavNumSpinEdit") with its two children.
    bool CreateControl(std::uint32_t style, const ui::Rect& rect, ui::Window* parent, ui::UINT id);

    void SetRange(double minimum, double maximum, double value, bool wrap);
    void SetTextColor(int red, int green, int blue) { textColour_ = ui::RGB(red, green, blue); }
    ui::COLORREF textColour() const { return textColour_; }
    void SetStep(double step) { spin_.SetStep(step); }
    void SetControlFont(ui::HFONT font, bool redraw = true);
    double GetValue() { return edit_.GetValue(); }
    void Move(int x, int y, int width, int height, bool repaint = true);

    CTavNumRangeEdit& edit() { return edit_; }
    CTavSpin& spin() { return spin_; }

    // Called for every change of the edit's text.
    virtual ui::LRESULT OnEditUpdate() { return 0; }

    bool PreTranslateMessage(ui::MSG* msg) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    static const char* const kClassName;
    static ui::UINT EditUpdateMessage();

  private:
    void CreateChildren();
    void Place(const SpinEditLayout& layout);
    bool StepByPage(ui::WPARAM key);

    CTavSpin spin_;
    CTavNumRangeEdit edit_;
    ui::COLORREF textColour_ = 0;
};

// A spin edit bound to a formula parameter: every change is written into the parameter and
// told to the parent with "Compile Update Data".
class CSpinEditEx : public CTavNumSpinEdit {
  public:
    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id);
    // Binds a parameter value (a numeric value of a formula); anything else unbinds.
    void Attach(CNumericValue* value);
    CNumericValue* attached() const { return value_; }
    // Keeps the size, moves to (x, y) and shows the control when hidden.
    void MoveTo(int x, int y);

    ui::LRESULT OnEditUpdate() override;

  private:
    CNumericValue* value_ = nullptr;
};
