// What the page frame takes from the keepers' connection events: from a login answer the flags
// word (standard periods, heartbeat, delayed quotes) for the process and the server's status
// table, the initialisation request and the start of the round-robin refresh; from an error the
// keeper's last error, which the status bar shows in place of "断开". Each event refreshes the
// status bar's connection text.
#pragma once

#include "common/comm_binding.h"

// The flags word sits at offset 10 of the answer.
inline constexpr size_t kLoginFlagsOffset = 10;

// A kind-4 record (login answer). False when it carries no answer long enough for its flags.
bool OnLoginAnswer(const CommNotifyData& record);
// A kind-2 record: the error text (or a default) becomes the keeper's last error.
void OnConnectionError(const CommNotifyData& record);
// The status bar's connection pane from the keepers' states.
void RefreshConnectionStatus();

// The text of a connection error that came without one.
inline constexpr const char* kNoConnectionText = "不能够连接到服务器";
