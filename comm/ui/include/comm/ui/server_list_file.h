// The server lists rewritten as one replacement of their whole file: a crash or a failed write
// leaves the old list or the new one, never a list with sections missing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace commui {

// `bytes` with every section named in `order` (names compared without ASCII case) taken out and
// the first section of each name put back at the end, in that order; every other line is kept
// byte for byte. A name with no section is skipped.
std::string MoveSectionsToEnd(std::string_view bytes, const std::vector<std::string>& order);

// `bytes` with every section named `section` replaced by one section holding `entries`, at the
// place of the first (the end of the file when there is none). Keys and values are written up to
// their first line break.
std::string ReplaceSection(std::string_view bytes, std::string_view section,
                           const std::vector<std::pair<std::string, std::string>>& entries);

// Passes the file's bytes to `change` under the profile update lock and replaces the file once
// with the result (temporary file, then rename). False when the file cannot be read or written.
bool RewriteProfileFile(const std::string& path,
                        const std::function<std::string(std::string_view)>& change);

}  // namespace commui
