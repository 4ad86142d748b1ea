// The base of the trading client's dialogs and the filtering edit box of its input fields.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/dialog.h"
#include "ui/gdi.h"

namespace trading::shell {

// Posted by a filter edit to its parent after every change of its text (the number of WM_CUT).
inline constexpr ui::UINT kFilterEditChangedMessage = 768;

// A template of the trading windows' look (9-point 宋体), its size in dialog units.
ui::DialogTemplate ShellTemplate(ui::UINT id, const std::string& caption, std::uint32_t style,
                                 int cx, int cy);

// The base of the trading dialogs: one background colour (the button highlight colour unless
// set) under the dialog and its labels and buttons.
class CBaseDialog : public ui::Dialog {
  public:
    CBaseDialog();
    void SetPopup(bool popup) { popup_ = popup; }
    bool IsPopup() const { return popup_; }
    void SetBackgroundColor(ui::COLORREF color);
    ui::COLORREF BackgroundColor() const { return background_; }

  protected:
    DECLARE_MESSAGE_MAP()
    ui::LRESULT OnCtlColor(ui::WPARAM wParam, ui::LPARAM lParam);
    void OnPaint();

    bool popup_ = false;

  private:
    ui::COLORREF background_;
    ui::Brush brush_;
};

enum class FilterMode : int {
    kDigits = 0,
    kWholeNumber = 1,
    kDecimal = 2,
    kAny = 3,
    kLettersAndDigits = 4,
};

// Whether `ch` may be typed into `text` whose selection starts at `selStart` (`selEnd` its
// end), under the mode, the digit limits and the length limit (-1 none).
bool FilterAccepts(FilterMode mode, int integerDigits, int decimalDigits, int lengthLimit,
                   const std::string& text, int selStart, int selEnd, unsigned ch);

class CFilterEdit : public ui::Edit {
  public:
    void SetFilter(FilterMode mode, int lengthLimit) {
        mode_ = mode;
        limit_ = lengthLimit;
    }
    void SetMode(FilterMode mode) { mode_ = mode; }
    void SetIntegerMode(int integerDigits, bool blockContextMenu) {
        integerDigits_ = integerDigits;
        blockMenu_ = blockContextMenu;
        mode_ = FilterMode::kWholeNumber;
    }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags);
    void OnRButtonDown(ui::UINT flags, ui::Point point);

  private:
    FilterMode mode_ = FilterMode::kDigits;
    int integerDigits_ = 100;
    int decimalDigits_ = 100;
    bool blockMenu_ = false;
    int limit_ = -1;
};

}  // namespace trading::shell

namespace trading::shell {

// Sent by a money edit to its notify window after every accepted key: wParam points to the
// amount in words (valid during the call).
inline constexpr ui::UINT kAmountInWordsMessage = 3369;
// Posted by the month picker to its parent: wParam the year, lParam the month (1 to 12).
inline constexpr ui::UINT kMonthPickedMessage = 1137;

// A decimal amount in Chinese capital numerals ("贰万零叁佰肆拾伍元整"); empty for empty.
std::string AmountInWords(const std::string& amount);
// Whether the money edit takes `ch` at `selStart` of `text` (11 integer digits, 2 decimals).
bool MoneyAccepts(const std::string& text, int selStart, unsigned ch, int integerDigits = 11,
                  int decimalDigits = 2);

class CRMBEdit : public ui::Edit {
  public:
    void SetNotifyWindow(ui::HWND hwnd) { notify_ = hwnd; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags);

  private:
    ui::HWND notify_ = 0;
};

// The year-and-month picker: "<" and ">" change the year, a month button posts 1137.
class CMonthCalendarDlg : public CBaseDialog {
  public:
    // Creates it as a child of `parent` at `x`, `y`.
    bool CreateIn(ui::Window* parent, int x, int y);
    int Year() const { return year_; }

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnPrevYear() { SetYear(year_ - 1); }
    void OnNextYear() { SetYear(year_ + 1); }
    void OnMonth(ui::UINT id);

  private:
    void SetYear(int year);
    int year_ = 0;
};

}  // namespace trading::shell
