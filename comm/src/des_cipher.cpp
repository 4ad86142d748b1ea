/*
 * Runs single DES on eight-byte blocks through OpenSSL and derives a 32-character hex string from
 * a text and a key word. The cipher is fetched once, on first use, and the other functions work
 * through DesCipherBlock.
 */
#include "comm/des_cipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <mutex>

namespace {

// A library context of our own, so that loading the legacy provider for single DES changes
// nothing for other users of OpenSSL in the process.
struct DesProvider {
    OSSL_LIB_CTX* ctx = nullptr;
    EVP_CIPHER* cipher = nullptr;

    DesProvider() {
        ctx = OSSL_LIB_CTX_new();
        if (!ctx) return;
        // Loading a provider by name stops OpenSSL from loading the default one by itself, so both
        // are named.
        if (!OSSL_PROVIDER_load(ctx, "legacy") || !OSSL_PROVIDER_load(ctx, "default")) return;
        cipher = EVP_CIPHER_fetch(ctx, "DES-ECB", nullptr);
    }
};

const EVP_CIPHER* DesEcb() {
    // Never freed: the cipher lives as long as the process, like the provider it came from.
    static DesProvider* provider = new DesProvider();
    return provider->cipher;
}

}  // namespace

bool DesAvailable() { return DesEcb() != nullptr; }

bool DesCipherBlock(const uint8_t in[8], uint8_t out[8], const uint8_t key[8], int direction) {
    // Working in a local block lets out overlap in or key, and a failure yields zeros.
    uint8_t result[8] = {};
    bool ok = false;
    const EVP_CIPHER* cipher = DesEcb();
    EVP_CIPHER_CTX* ctx = cipher ? EVP_CIPHER_CTX_new() : nullptr;
    // Padding must be off: decryption would otherwise hold back the block and leave n at 0.
    if (ctx && EVP_CipherInit_ex2(ctx, cipher, key, nullptr, direction ? 1 : 0, nullptr) &&
        EVP_CIPHER_CTX_set_padding(ctx, 0)) {
        int n = 0;
        ok = EVP_CipherUpdate(ctx, result, &n, in, 8) && n == 8;
    }
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) std::memset(result, 0, sizeof result);
    std::memcpy(out, result, 8);
    return ok;
}

bool DesEcbBlock(const uint8_t* in, uint8_t* out, const uint8_t* key, int direction) {
    uint8_t block[8];
    uint8_t k[8];
    std::memcpy(block, in, 8);
    std::memcpy(k, key, 8);
    return DesCipherBlock(block, out, k, direction);
}

std::string DesEncryptString(std::string_view text, std::string_view keyWord) {
    uint8_t data[16];
    std::memset(data, ' ', sizeof data);
    std::memcpy(data, text.data(), text.size() < 16 ? text.size() : 16);

    // Byte 0 stays zero and up to seven characters follow: "abc" gives 0, a, b, c and four zeros.
    uint8_t k0[8] = {0};
    for (size_t i = 0; i < 7 && i < keyWord.size(); ++i)
        k0[i + 1] = static_cast<uint8_t>(keyWord[i]);

    // Each result keys the next step: x keys the second half, y keys the first half again. All
    // three run in the decrypt direction.
    uint8_t x[8], y[8], z[8];
    if (!DesCipherBlock(data, x, k0, 0) || !DesCipherBlock(data + 8, y, x, 0) ||
        !DesCipherBlock(data, z, y, 0)) {
        return {};
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(32);
    // The bytes alternate: z[0] 0x1A and y[0] 0xB2 begin the string with "1AB2".
    for (int i = 0; i < 8; ++i) {
        out += kHex[z[i] >> 4];
        out += kHex[z[i] & 15];
        out += kHex[y[i] >> 4];
        out += kHex[y[i] & 15];
    }
    return out;
}
