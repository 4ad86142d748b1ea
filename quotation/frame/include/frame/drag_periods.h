// A chart period typed as text in the keyboard wizard ("D7", "M15", "S30"): which period command
// of the page frame it stands for, and for the multi-period its kind and count.
#pragma once

#include <cstddef>
#include <optional>

#include "ui/types.h"

inline constexpr ui::UINT kCmdTechnicalAnalysis = 30023;
inline constexpr ui::UINT kCmdMultiPeriod = 29863;

// The multi-period's kind as the profile keeps it.
enum class MultiPeriodKind { kDays = 0, kMinutes = 1, kSeconds = 2 };

struct PeriodChoice {
    ui::UINT command = 0;
    // Set for the multi-period command only.
    std::optional<MultiPeriodKind> multiKind;
    int count = 0;
};

// The period of a letter and a decimal count, read up to `size` bytes; nothing for another
// letter or a text without a count.
std::optional<PeriodChoice> PeriodChoiceOfText(const char* text, std::size_t size);

// Writes the multi-period's kind and count where the multi-period command reads them.
void StoreMultiPeriod(MultiPeriodKind kind, int count);
