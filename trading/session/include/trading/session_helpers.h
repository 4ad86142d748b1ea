// Small helpers of the session manager that the query pages, the order panel and the push
// handlers call: display texts, text/number conversions and a text kept in several encodings.
// The session manager's own helper operations (bank transfer records, substitute varieties,
// window registration groups) are members of CTraderCpMgr (session_manager.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trading {

// "卖" for "s", "买" for "b", the text itself otherwise.
std::string BuySellText(const std::string& code);
// "是" for "1", the text itself otherwise.
std::string YesText(const std::string& code);

// The text as a number in base 16 (base 16), 8 (base 8) or 10 (any other base); 0 when it holds
// no number.
int32_t TextToInt(const std::string& text, int base);
uint32_t TextToUInt(const std::string& text, int base);
double TextToDouble(const std::string& text, int base);
// value × 10^n (or / 10^-n), rounded to the nearest integer.
int ScaledToInt(double value, int n);

// The window kinds of the order, cancel and deal notices of a market ("00" spot, "01" forward,
// "02" deferred; empty: all three).
std::vector<int> OrderKindsOf(const std::string& market);
std::vector<int> CancelKindsOf(const std::string& market);
std::vector<int> MatchKindsOf(const std::string& market);

// A text kept in up to three forms: the wide (UTF-16) form is made on first request from the
// ANSI (GBK) form, or else from the UTF-8 form.
class WideText {
  public:
    enum Kind { kAnsi = 2, kUtf8 = 3 };
    WideText() = default;
    WideText(const std::string& text, int kind) { Set(text, kind); }
    // Any other kind keeps no text.
    void Set(const std::string& text, int kind);
    // Nothing when there is no text or it does not convert.
    std::optional<std::u16string> Wide();
    const std::optional<std::string>& Ansi() const { return ansi_; }
    const std::optional<std::string>& Utf8() const { return utf8_; }

  private:
    std::optional<std::string> ansi_;
    std::optional<std::string> utf8_;
    std::optional<std::u16string> wide_;
    bool tried_ = false;
};

}  // namespace trading
