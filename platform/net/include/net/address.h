// IPv4 addresses and name resolution. An address is kept as the socket layer keeps it: a 32-bit
// value in network byte order (the first byte of "a.b.c.d" is the lowest byte in memory).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace net {

// Strict dotted quad: four decimal numbers 0-255 and nothing else.
bool ParseIpv4(std::string_view text, uint32_t* address);
std::string FormatIpv4(uint32_t address);

// A dotted quad as it stands, otherwise the first IPv4 address the resolver gives for the name.
// Returns 0, or kWsaHostNotFound (11001) for a name that does not resolve; *address is then left
// alone, so an unknown host can never turn into 0.0.0.0 or 255.255.255.255. Blocks while the
// resolver works.
int ResolveIpv4(std::string_view host, uint32_t* address);

}  // namespace net
