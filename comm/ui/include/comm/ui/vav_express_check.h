// The formula-verification dialog ("公式验证"): a user id, a password and one line of text, OK and
// Cancel. It checks nothing and changes neither its result nor its output value, so its callers
// always get 0 for both.
#pragma once

#include <string>

#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kTemplateVavExpressCheck = 11050;

enum VavExpressControl : int {
    kIdVavUser = 11051,
    kIdVavPassword = 11052,
    kIdVavText = 11053,
};

class CVavExpressCheck : public CTavBaseDialog {
  public:
    CVavExpressCheck(const std::string& text, const std::string& caption, int value);

    bool OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    int result() const { return result_; }
    int output() const { return output_; }

  private:
    std::string text_;
    std::string caption_;
    int value_ = 0;
    int result_ = 0;
    int output_ = 0;
    ui::UINT notifyMessage_ = 0;
};

// Runs the dialog modally; *output (when given) receives its output value. The dialog's result
// value.
int RunVavExpressCheck(const char* text, const char* caption, int value, int* output);
