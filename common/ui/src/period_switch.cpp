/*
 * Defines one program-wide integer, which starts out as 1.
 */
#include "common/ui/period_switch.h"

std::int32_t MultiPeriodPromptSwitch = 1;
