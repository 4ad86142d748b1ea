// Inside the cross-process channel: what its tests reach.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ui::copydata {

// The socket of a process slot.
std::string SocketPath(unsigned slot);
// The user id a caller must have to be served (the own one unless a test pretends otherwise,
// to see a foreign user's call refused).
void SetExpectedPeerUid(std::optional<uid_t> uid);
// Asks the process that owns `hwnd` for the native window id of that top-level window
// (ui/embedding.h). False when it could not be asked or has none.
bool ForeignNativeWindowId(std::uint32_t hwnd, unsigned timeoutMs, std::uint64_t* id);

}  // namespace ui::copydata
