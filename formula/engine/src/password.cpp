// Formula passwords: only a salted one-way digest is kept,
// "$pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "base/numbers.h"
#include "base/text.h"
#include "formula/expression.h"

namespace {

constexpr std::string_view kPrefix = "$pbkdf2-sha256$";
// Applies to new digests only, as each digest carries its own count. A change of kHashBytes, by
// contrast, makes ParseDigest refuse the digests already stored.
constexpr int kIterations = 20000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string ToHex(const unsigned char* data, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0xF];
    }
    return out;
}

// Takes lower-case digits only, which is what ToHex writes; "1f" becomes 1 * 16 + 15 = 31. Empty
// input succeeds with an empty result, so callers check the length themselves. On failure the
// output may hold the bytes decoded so far.
bool FromHex(std::string_view hex, std::string* out) {
    if (hex.size() % 2) return false;
    out->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = hex[i + k];
            int d;
            if (c >= '0' && c <= '9') {
                d = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                d = c - 'a' + 10;
            } else {
                return false;
            }
            v = v * 16 + d;
        }
        out->push_back(static_cast<char>(v));
    }
    return true;
}

// The caller's hash buffer must have room for kHashBytes bytes.
bool Derive(std::string_view plain, const std::string& salt, int iterations, unsigned char* hash) {
    return PKCS5_PBKDF2_HMAC(plain.data(), static_cast<int>(plain.size()),
                             reinterpret_cast<const unsigned char*>(salt.data()),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                             hash) == 1;
}

struct ParsedDigest {
    int iterations = 0;
    std::string salt;
    std::string hash;
};

// Splits the text after the prefix at the first two '$' signs into count, salt and hash. A further
// '$' ends up in the hash part, where FromHex refuses it. The salt may have any length but zero;
// the hash must be exactly kHashBytes long.
bool ParseDigest(std::string_view stored, ParsedDigest* parsed) {
    if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
    std::string_view rest = stored.substr(kPrefix.size());
    const size_t a = rest.find('$');
    if (a == std::string_view::npos) return false;
    const size_t b = rest.find('$', a + 1);
    if (b == std::string_view::npos) return false;
    const std::string_view iterations = rest.substr(0, a);
    // Seven digits give at most 9999999, which fits an int, so the conversion below cannot
    // overflow.
    if (iterations.empty() || iterations.size() > 7) return false;
    for (char c : iterations) {
        if (c < '0' || c > '9') return false;
    }
    parsed->iterations = base::AtoI(iterations);
    if (parsed->iterations < 1) return false;
    return FromHex(rest.substr(a + 1, b - a - 1), &parsed->salt) && !parsed->salt.empty() &&
           FromHex(rest.substr(b + 1), &parsed->hash) && parsed->hash.size() == kHashBytes;
}

}  // namespace

bool IsPasswordDigest(std::string_view stored) {
    ParsedDigest parsed;
    return ParseDigest(stored, &parsed);
}

// Every call draws a new salt, so the same password gives a different digest each time and two
// digests cannot be compared to match passwords. The output is written only on success.
bool MakePasswordDigest(std::string_view plain, std::string* digest) {
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt, sizeof(salt)) != 1) return false;
    const std::string saltText(reinterpret_cast<const char*>(salt), sizeof(salt));
    if (!Derive(plain, saltText, kIterations, hash)) return false;
    *digest = std::string(kPrefix) + std::to_string(kIterations) + "$" + ToHex(salt, sizeof(salt)) +
              "$" + ToHex(hash, sizeof(hash));
    return true;
}

// An empty password removes the protection. If no digest can be made, the previous password stays
// in force and the result is false.
bool CExpression::SetPassword(std::string_view plain) {
    if (plain.empty()) {
        password_.clear();
        return true;
    }
    std::string digest;
    if (!MakePasswordDigest(plain, &digest)) return false;
    password_ = digest;
    return true;
}

// Repeats the derivation with the salt and count from the stored digest, so digests made with
// another count still match. Without a password only an empty entry gives 1. A stored value that
// is not a digest gives 0 for every entry, so ReplacePlainPassword has to convert plain text
// beforehand.
int CExpression::CheckPassword(std::string_view entered) const {
    if (password_.empty()) return entered.empty() ? 1 : 0;
    ParsedDigest parsed;
    if (!ParseDigest(password_, &parsed)) return 0;
    unsigned char hash[kHashBytes];
    if (!Derive(entered, parsed.salt, parsed.iterations, hash)) return 0;
    // CRYPTO_memcmp takes the same time wherever the bytes differ, unlike memcmp.
    return CRYPTO_memcmp(hash, parsed.hash.data(), kHashBytes) == 0 ? 1 : 0;
}

void CExpression::ReplacePlainPassword() {
    // A value that already parses as a digest is left alone; hashing it again would lock out the
    // real password. This also makes repeated calls harmless.
    if (password_.empty() || IsPasswordDigest(password_)) return;
    std::string digest;
    // Without a digest the protection is kept as it stands rather than dropped.
    if (MakePasswordDigest(password_, &digest)) password_ = digest;
}
