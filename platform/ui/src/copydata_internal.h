// Inside the cross-process channel: what its tests reach.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace ui::copydata {

// The socket of a process slot.
std::string SocketPath(unsigned slot);
// The user id a caller must have to be served (the own one unless a test pretends otherwise,
// to see a foreign user's call refused).
void SetExpectedPeerUid(std::optional<uid_t> uid);

}  // namespace ui::copydata
