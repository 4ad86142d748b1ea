// The price and lots input of the order windows: an edit for decimal or whole values with a
// number of decimals, a tick, limits, an optional mode in which backspace writes zeros and a
// paste filter; and its container with a spin button.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "trading/shell/numeric_edit.h"
#include "ui/gdi.h"

namespace trading::shell {

// The price edit's rule for one typed character (backspace included).
KeyDecision DecidePriceKey(const CNumCommn& rules, bool backspaceWritesZero,
                           const std::string& text, int selStart, int selEnd, unsigned ch);
// The text of a value: whole kind "%d" of value + 0.1, decimal kind with the rules' decimals.
std::string FormatNumericValue(const CNumCommn& rules, double value);
// What a paste leaves in the edit.
std::string PastedNumericText(const CNumCommn& rules, const std::string& clipboard);

class CPriceEdit : public ui::Edit, public CNumCommn {
  public:
    CPriceEdit() { decimals = 5; }

    void SetDecimalRange(LimitMode mode, int decimalCount, double tick, double minimum,
                         double maximum);
    void SetIntegerRange(LimitMode mode, double minimum, double maximum);
    void SetSelectCount(int count) { selectCount_ = std::int16_t(count); }
    int GetSelectCount() const { return selectCount_; }
    void SetBackspaceWritesZero(bool on) { backspaceWritesZero_ = on; }
    std::string FormatValue(double value) const { return FormatNumericValue(*this, value); }
    void SetValue(double value) { SetWindowText(FormatValue(value)); }
    // Selects the first-click part of the text.
    void SelectTail();

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Notify();

    bool firstClickDone_ = false;
    std::int16_t selectCount_ = 3;
    bool backspaceWritesZero_ = false;
};

// A CPriceEdit with a spin button, placed in templates as class "ScrollEditEx".
class CScrollEditEx : public ui::Window {
  public:
    CScrollEditEx();
    ~CScrollEditEx() override;
    static void RegisterWindowClass();

    void SetupDecimal(LimitMode mode, int decimals, double step, int selectCount, double minimum,
                      double maximum, bool backspaceWritesZero);
    void SetupInteger(LimitMode mode, int selectCount, double minimum, double maximum,
                      bool backspaceWritesZero);
    void SetText(const std::string& text, bool asNumber);
    void SetValue(double value) { edit_.SetValue(value); }
    std::string FormatValue(double value) const { return edit_.FormatValue(value); }
    std::string GetText() const;
    double GetValue() const;
    void Enable(bool on);
    CPriceEdit& GetEdit() { return edit_; }
    ui::SpinButtonCtrl& GetSpin() { return spin_; }
    void Step(int delta);

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    class SpinPress;
    void CreateChildren();

    CPriceEdit edit_;
    ui::SpinButtonCtrl spin_;
    std::unique_ptr<SpinPress> press_;
    ui::Font font_;
    bool childrenCreated_ = false;
};

}  // namespace trading::shell
