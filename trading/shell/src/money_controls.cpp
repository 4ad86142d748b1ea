// The money edit with its amount in words, and the year-and-month picker.
#include <ctime>

#include "trading/shell/base_dialog.h"
#include "ui/message_queue.h"

namespace trading::shell {

namespace {

// Indexed by digit value; kPositionWords is indexed by the distance from the group's right end, so
// a group may not exceed four digits.
constexpr const char* kDigitWords[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
constexpr const char* kPositionWords[] = {"", "拾", "佰", "仟"};

// A group of at most four digits with its suffix; nothing at all for a group of zeros.
std::string Group(const std::string& digits, const char* suffix) {
    // Stopping at the last non-zero digit keeps trailing zeros silent: 1200 gives 壹仟贰佰.
    const size_t last = digits.find_last_not_of('0');
    if (last == std::string::npos) return {};
    std::string out;
    bool inZeros = false;
    for (size_t i = 0; i <= last; ++i) {
        const int d = digits[i] - '0';
        if (d == 0) {
            // A run of zeros inside the group, leading ones included, is spoken once: 1001 gives
            // 壹仟零壹, 0005 gives 零伍.
            if (!inZeros) out += kDigitWords[0];
            inZeros = true;
            continue;
        }
        inZeros = false;
        out += kDigitWords[d];
        out += kPositionWords[digits.size() - 1 - i];
    }
    return out + suffix;
}

std::string NoLeadingZeros(long long n) { return n == 0 ? "0" : std::to_string(n); }

// w counts ten-thousands and u is the rest below that. lastFour keeps its leading zeros so that
// Group can speak the gap: 10005 gives 壹万零伍. Without w, u is printed with no leading 零.
std::string SmallIntegerWords(long long w, long long u, const std::string& lastFour) {
    if (w != 0) return Group(NoLeadingZeros(w), "万") + Group(lastFour, "");
    if (u != 0) return Group(NoLeadingZeros(u), "");
    return kDigitWords[0];
}

}  // namespace

// Splits at the point and words the integer in groups of four digits, then the first two decimals.
// Empty text and any other character, a minus sign included, give an empty string.
std::string AmountInWords(const std::string& amount) {
    if (amount.empty()) return {};
    const size_t dot = amount.find('.');
    const std::string integer = amount.substr(0, dot);
    std::string decimals = dot == std::string::npos ? std::string() : amount.substr(dot + 1);
    // Zero decimals count as none, so 12.00 ends in 整 just as 12 does.
    if (decimals == "0" || decimals == "00") decimals.clear();
    for (char c : integer + decimals)
        if (c < '0' || c > '9') return {};
    std::string out;
    if (integer.size() < 9) {
        const long long n = integer.empty() ? 0 : std::stoll(integer);
        const std::string lastFour = std::string(integer.size() < 4 ? 4 - integer.size() : 0, '0') +
                                     integer.substr(integer.size() > 4 ? integer.size() - 4 : 0);
        out = SmallIntegerWords(n / 10000, n % 10000, lastFour);
    } else {
        const std::string yText = integer.substr(0, integer.size() - 8);
        const std::string wText = integer.substr(integer.size() - 8, 4);
        const std::string uText = integer.substr(integer.size() - 4);
        const long long y = std::stoll(yText), w = std::stoll(wText), u = std::stoll(uText);
        if (y != 0) {
            out = Group(NoLeadingZeros(y), "亿");
            // An all-zero wText yields nothing from Group, so the gap needs a 零 from elsewhere.
            // Below 1000, uText starts with a zero and supplies it; from 1000 up it must be added
            // here: 100001234 gives 壹亿零壹仟贰佰叁拾肆.
            out += (w != 0 || u < 1000) ? Group(wText, "万") : std::string(kDigitWords[0]);
            out += Group(uText, "");
        } else {
            // Reached only when the digits above the last eight are all zeros, so no 亿 is written.
            out = SmallIntegerWords(w, u, uText);
        }
    }
    out += "元";
    if (decimals.empty()) return out + "整";
    // The extra zero makes decimals[1] valid for a single decimal: 5 becomes 50, giving 伍角 alone.
    // Digits past the second are ignored, not rounded.
    decimals += "0";
    if (decimals[0] != '0') out += std::string(kDigitWords[decimals[0] - '0']) + "角";
    if (decimals[1] != '0') out += std::string(kDigitWords[decimals[1] - '0']) + "分";
    return out;
}

// Judges a key against the text before it is inserted, with selStart as the caret position.
bool MoneyAccepts(const std::string& text, int selStart, unsigned ch, int integerDigits,
                  int decimalDigits) {
    // Backspace arrives as a character too and must pass, or nothing could be deleted with it.
    if (ch == 8) return true;
    if (ch == '.') return text.find('.') == std::string::npos && selStart != 0;
    if (ch < '0' || ch > '9') return false;
    const size_t dot = text.find('.');
    // A caret right before the point still edits the integer part. With 12.34, caret 4 and two
    // decimals allowed, the count is already 2 and the digit is refused.
    if (dot != std::string::npos && selStart > static_cast<int>(dot))
        return static_cast<int>(text.size() - dot - 1) < decimalDigits;
    const std::string integer = text.substr(0, dot);
    // After a leading 0 only a point may follow, so 05 cannot be typed.
    if (selStart > 0 && !integer.empty() && integer[0] == '0') return false;
    return static_cast<int>(integer.size()) < integerDigits;
}

BEGIN_MESSAGE_MAP(CRMBEdit, ui::Edit)
ON_WM_CHAR()
END_MESSAGE_MAP()

void CRMBEdit::OnChar(ui::UINT ch, ui::UINT, ui::UINT) {
    int start = 0, end = 0;
    GetSel(start, end);
    if (!MoneyAccepts(GetWindowText(), start, ch)) return;
    // The edit inserts the character here; the text has to be read afterwards to include it.
    Default();
    const std::string words = AmountInWords(GetWindowText());
    // The message carries the address of a local string, so it must be sent, not posted: the
    // receiver runs before words is destroyed and has to copy what it keeps.
    ui::SendMessage(notify_ ? notify_ : ui::GetParent(m_hWnd), kAmountInWordsMessage,
                    ui::PackPtr<ui::WPARAM>(&words), 0);
}

namespace {
constexpr int kPrevYear = 1135;
constexpr int kYearText = 1122;
constexpr int kNextYear = 1136;
// The month ids are consecutive and start right after kYearText; CreateIn, the message map and
// OnMonth all depend on that.
constexpr int kFirstMonth = 1123;
constexpr int kLastMonth = 1134;
}  // namespace

BEGIN_MESSAGE_MAP(CMonthCalendarDlg, CBaseDialog)
ON_COMMAND(kPrevYear, OnPrevYear)
ON_COMMAND(kNextYear, OnNextYear)
ON_COMMAND_RANGE(kFirstMonth, kLastMonth, OnMonth)
END_MESSAGE_MAP()

bool CMonthCalendarDlg::CreateIn(ui::Window* parent, int x, int y) {
    ui::DialogTemplate t = ShellTemplate(116, "", ui::kChildDialogStyle | ui::WS_BORDER, 96, 74);
    t.x = x;
    t.y = y;
    t.items = {ui::PushButton("<", kPrevYear, 2, 2, 14, 12),
               ui::CText("", kYearText, 18, 4, 60, 10),
               ui::PushButton(">", kNextYear, 80, 2, 14, 12)};
    // Four columns by three rows: m = 6 lands in column 2, row 1, at x 48, y 36.
    for (int m = 0; m < 12; ++m)
        t.items.push_back(ui::PushButton(std::to_string(m + 1) + "月", kFirstMonth + m,
                                         2 + (m % 4) * 23, 18 + (m / 4) * 18, 22, 16));
    return CreateIndirect(t, parent);
}

bool CMonthCalendarDlg::OnInitDialog() {
    CBaseDialog::OnInitDialog();
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // tm_year counts from 1900; if the local time cannot be had, the year shown is 0.
    SetYear(localtime_r(&now, &tm) ? tm.tm_year + 1900 : 0);
    return true;
}

// Changes the stored year and the caption together, so the year OnMonth reports is the one on
// display.
void CMonthCalendarDlg::SetYear(int year) {
    year_ = year;
    SetDlgItemText(kYearText, std::to_string(year));
}

void CMonthCalendarDlg::OnMonth(ui::UINT id) {
    // Year and month travel by value, so posting is fine and the parent handles them after this
    // click is done. Id 1127 minus 1122 gives month 5.
    ui::PostMessage(ui::GetParent(m_hWnd), kMonthPickedMessage, static_cast<ui::WPARAM>(year_),
                    static_cast<ui::LPARAM>(static_cast<int>(id) - kYearText));
}

}  // namespace trading::shell
