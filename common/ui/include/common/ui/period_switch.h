// Whether the multi-period command asks for its kind and count: a period that arrives with its
// own kind and count turns the asking off for the block of code that issues the command.
#pragma once

#include <cstdint>

// Non-zero (as at start): the multi-period command asks with its input dialog; 0: it applies
// what the profile holds. Read directly by the page frame; never stored.
extern std::int32_t MultiPeriodPromptSwitch;

class CMultiPeriodPromptGuard {
  public:
    CMultiPeriodPromptGuard() { MultiPeriodPromptSwitch = 0; }
    // Back to asking, whatever the switch held before, also when an exception leaves the block.
    ~CMultiPeriodPromptGuard() { MultiPeriodPromptSwitch = 1; }
    CMultiPeriodPromptGuard(const CMultiPeriodPromptGuard&) = delete;
    CMultiPeriodPromptGuard& operator=(const CMultiPeriodPromptGuard&) = delete;
};
