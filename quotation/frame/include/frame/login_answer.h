// What the page frame takes from a server's login answer: the flags word (standard periods,
// heartbeat, delayed quotes) for the process and the server's status table, and the start of
// the round-robin refresh.
#pragma once

#include "common/comm_binding.h"

// The flags word sits at offset 10 of the answer.
inline constexpr size_t kLoginFlagsOffset = 10;

// A kind-4 record (login answer). False when it carries no answer long enough for its flags.
bool OnLoginAnswer(const CommNotifyData& record);
