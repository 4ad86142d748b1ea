// Periods typed as text: the fixed period commands and the multi-period's profile entries.
#include "frame/drag_periods.h"

#include <cctype>
#include <cstring>

#include "ui/win_app.h"

namespace {

struct FixedPeriod {
    char letter;
    int count;
    ui::UINT command;
};
// Day, week and month; the minute periods (0 is the frame's one-minute trend period).
constexpr FixedPeriod kFixedPeriods[] = {
    {'D', 1, 29860},  {'D', 7, 29861},  {'D', 30, 29862}, {'M', 0, 30049}, {'M', 1, 29855},
    {'M', 5, 29856},  {'M', 15, 29857}, {'M', 30, 29858}, {'M', 60, 29859},
};

constexpr char kMultiPeriodSection[] = "多日线天数";
constexpr char kMultiPeriodKindKey[] = "多周期类型";
// The count's key by kind.
constexpr const char* kMultiPeriodCountKeys[] = {"多日线天数", "多分钟", "多秒钟"};

// A count too long to be a period is no period.
constexpr std::size_t kMaxCountDigits = 6;

}  // namespace

std::optional<PeriodChoice> PeriodChoiceOfText(const char* text, std::size_t size) {
    if (!text || size < 2) return std::nullopt;
    const std::size_t length = ::strnlen(text, size);
    const char letter = text[0];
    std::size_t digits = 0;
    int count = 0;
    for (std::size_t i = 1; i < length && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (++digits > kMaxCountDigits) return std::nullopt;
        count = count * 10 + (text[i] - '0');
    }
    if (digits == 0) return std::nullopt;
    MultiPeriodKind kind;
    switch (letter) {
        case 'D': kind = MultiPeriodKind::kDays; break;
        case 'M': kind = MultiPeriodKind::kMinutes; break;
        case 'S': kind = MultiPeriodKind::kSeconds; break;
        default: return std::nullopt;
    }
    for (const FixedPeriod& fixed : kFixedPeriods)
        if (fixed.letter == letter && fixed.count == count) return PeriodChoice{fixed.command, std::nullopt, count};
    return PeriodChoice{kCmdMultiPeriod, kind, count};
}

void StoreMultiPeriod(MultiPeriodKind kind, int count) {
    ui::WinApp* app = ui::GetApp();
    if (!app) return;
    app->WriteProfileInt(kMultiPeriodSection, kMultiPeriodKindKey, int(kind));
    app->WriteProfileInt(kMultiPeriodSection, kMultiPeriodCountKeys[int(kind)], count);
}
