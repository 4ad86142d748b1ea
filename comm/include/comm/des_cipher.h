// Single-block DES (through OpenSSL's legacy provider) and the string encryption that turns the
// login password into the 32-character token of the login record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True when single DES can be used (OpenSSL's legacy provider loads). Without it the login
// token cannot be made and every DES call below fails.
bool DesAvailable();

// One block of DES on 8 bytes under an 8-byte key (parity bits ignored); direction non-zero
// enciphers, 0 deciphers. False, with `out` zeroed, when DES is not available.
bool DesCipherBlock(const uint8_t in[8], uint8_t out[8], const uint8_t key[8], int direction);

// The same for callers with plain byte pointers.
bool DesEcbBlock(const uint8_t* in, uint8_t* out, const uint8_t* key, int direction);

// The 32 upper-case hexadecimal characters made of the first 16 bytes of `text` (padded with
// blanks) and the first seven bytes of `keyWord` (a shorter word is padded with zero bytes).
// Empty when DES is not available.
std::string DesEncryptString(std::string_view text, std::string_view keyWord);
