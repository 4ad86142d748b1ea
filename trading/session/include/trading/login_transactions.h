// Pure helpers of the session transactions (authentication 8006, login 8001, logout 8002,
// password reset 2202): the password digest, host resolution, the version comparison, the notice
// about other logins and the base of the local order numbers. The transactions themselves are
// members of CTraderCpMgr (session_manager.h).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "trading/trans_records.h"

namespace trading {

// The MD5 digest in lower-case hexadecimal; with `shortForm` the 16 characters from position 8.
std::string Md5Text(const std::string& text, bool shortForm);

// The dotted IPv4 text of the host's first address; empty for an empty host and for a host that
// does not resolve (the caller's connect then fails and the next server is tried, never a
// connect to 0.0.0.0).
std::string ResolveHost(const std::string& host);

// True when the server version is newer than the local one, comparing at most `parts` dotted
// parts as numbers and stopping at the first part that differs; false when either is empty.
bool IsNewerVersion(const std::string& local, const std::string& server, int parts);

// What to tell the customer about this and other logins of the same user; empty for nothing.
std::string SameUserNoticeText(const Rsp8001Login& reply);

// The base of the local order numbers: the user id's digits followed by DDHHMMSS of `now`, read
// as a decimal number (the id's non-digit characters are skipped).
uint64_t OrderNoBaseOf(const std::string& userId, const std::tm& now);

// The updater entry of Update.ini split into a program name and its parameters; false when the
// program name is not a plain file name of the program folder (no separator, no "..").
bool SplitUpdaterEntry(const std::string& entry, std::string& program, std::string& parameters);

}  // namespace trading
