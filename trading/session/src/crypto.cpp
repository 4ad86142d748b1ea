/*
 * Wraps OpenSSL and zlib for RSA with certificate files, triple DES in CBC mode and gzip
 * unpacking. RSA data of any length is cut into blocks, and each block is processed on its own.
 * The public functions clear the output first and fill it only on success, so the input must not
 * be a view of the output string. OpenSSL objects are held by owning pointers or freed by hand on
 * each path, and the error queue is cleared after failed cipher calls so that old entries do not
 * confuse later ones.
 */
#include "trading/crypto.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "base/path.h"

namespace trading {
namespace {

// A unique_ptr does not call its deleter for null, so fclose never receives a null file.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Gives null both when the path cannot be converted and when the file cannot be opened.
FilePtr OpenFile(const std::string& winPath, const char* mode) {
    std::string native;
    if (!base::NativePath(winPath, &native)) return nullptr;
    return FilePtr(std::fopen(native.c_str(), mode));
}

// Accepts null, so callers can pass the result of a failed load directly.
bool IsRsa(EVP_PKEY* key) { return key && EVP_PKEY_is_a(key, "RSA"); }

// Older client key files protect their keys with algorithms that OpenSSL 3 keeps in its legacy
// provider; it is loaded once, only when a file needs it, and unloaded at exit.
struct LegacyProviders {
    OSSL_PROVIDER* legacy;
    OSSL_PROVIDER* fallback;
    ~LegacyProviders() {
        if (legacy) OSSL_PROVIDER_unload(legacy);
        if (fallback) OSSL_PROVIDER_unload(fallback);
    }
};

// The static object makes loading happen once, even with several threads. The default provider is
// loaded by name too, because OpenSSL stops adding it on its own once another provider was loaded
// explicitly.
void LoadLegacyProvider() {
    static LegacyProviders providers{OSSL_PROVIDER_try_load(nullptr, "legacy", 1),
                                     OSSL_PROVIDER_try_load(nullptr, "default", 1)};
    (void)providers;
}

// A failed parse may come from a wrong password or from an algorithm not yet available, so the
// second attempt runs with the legacy provider loaded. A file that cannot be opened or decoded
// fails at once. The caller owns the returned key.
PkeyPtr LoadPkcs12Key(const std::string& path, const std::string& password) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Opened again for each attempt, because decoding has already consumed the stream.
        FilePtr f = OpenFile(path, "rb");
        if (!f) return nullptr;
        PKCS12* p12 = d2i_PKCS12_fp(f.get(), nullptr);
        if (!p12) return nullptr;
        EVP_PKEY* key = nullptr;
        X509* cert = nullptr;
        int ok = PKCS12_parse(p12, password.c_str(), &key, &cert, nullptr);
        PKCS12_free(p12);
        X509_free(cert);
        if (ok && key) return PkeyPtr(key);
        // A parse can fail or yield no key; freeing null is allowed, so both cases end here.
        EVP_PKEY_free(key);
        ERR_clear_error();
        if (attempt == 0) LoadLegacyProvider();
    }
    return nullptr;
}

}  // namespace

// Encrypts with the public key of a PEM certificate. Each input block gives one full key-sized
// cipher block: with a 1024-bit key, 250 bytes are split into 100, 100 and 50 and yield 384 bytes.
// Empty input succeeds with empty output.
int RsaEncryptWithCert(std::string* out, std::string_view data, const std::string& certPath) {
    out->clear();
    FilePtr f = OpenFile(certPath, "r");
    if (!f) return -1;
    X509* cert = PEM_read_X509(f.get(), nullptr, nullptr, nullptr);
    if (!cert) {
        ERR_clear_error();
        return -1;
    }
    PkeyPtr key(X509_get_pubkey(cert));
    X509_free(cert);
    if (!IsRsa(key.get())) return -1;
    int keySize = EVP_PKEY_get_size(key.get());
    // Keeps the block size above zero; at zero the loop below would never advance, and a smaller
    // key would make the subtraction wrap.
    if (keySize <= 28) return -1;
    // PKCS#1 padding needs at least 11 bytes, so a block 28 bytes shorter than the key fits. The
    // decrypting side does not depend on this number, since it cuts by key size.
    size_t block = static_cast<size_t>(keySize) - 28;  // 100 for a 1024-bit key
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        ERR_clear_error();
        return -1;
    }
    std::string result;
    result.reserve((data.size() / block + 1) * static_cast<size_t>(keySize));
    for (size_t at = 0; at < data.size(); at += block) {
        size_t n = std::min(block, data.size() - at);
        std::string cipher(static_cast<size_t>(keySize), '\0');
        size_t outLen = cipher.size();
        if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &outLen,
                             reinterpret_cast<const unsigned char*>(data.data() + at), n) <= 0) {
            ERR_clear_error();
            return -1;
        }
        result.append(cipher.data(), outLen);
    }
    *out = std::move(result);
    return 0;
}

// Reverses the block scheme with the private key from a PKCS#12 file. The result separates a key
// that could not be loaded or set up from a block that failed to decrypt, so callers can react
// differently.
int RsaDecryptWithPkcs12(std::string* out, std::string_view data, const std::string& pfxPath,
                         const std::string& password) {
    out->clear();
    PkeyPtr key = LoadPkcs12Key(pfxPath, password);
    if (!IsRsa(key.get())) return kRsaNoKey;
    int keySize = EVP_PKEY_get_size(key.get());
    if (keySize <= 0) return kRsaNoKey;
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        ERR_clear_error();
        return kRsaNoKey;
    }
    // Newer OpenSSL answers a bad block with random bytes unless told not to; 3.0 fails it.
    EVP_PKEY_CTX_ctrl_str(ctx.get(), "rsa_pkcs1_implicit_rejection", "0");
    // An OpenSSL without this option reports an error for it; the call is optional, so that entry
    // is removed.
    ERR_clear_error();
    std::string result;
    for (size_t at = 0; at < data.size(); at += static_cast<size_t>(keySize)) {
        size_t n = std::min(static_cast<size_t>(keySize), data.size() - at);
        std::string plain(static_cast<size_t>(keySize), '\0');
        size_t outLen = plain.size();
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &outLen,
                             reinterpret_cast<const unsigned char*>(data.data() + at), n) <= 0) {
            ERR_clear_error();
            // Blocks decrypted before the failure are discarded, and out stays empty.
            return kRsaBadBlock;
        }
        result.append(plain.data(), outLen);
    }
    *out = std::move(result);
    return kRsaOk;
}

namespace {

// Key and vector must have exactly 24 and 8 bytes, because OpenSSL reads those lengths without
// being told the size. With tolerantFinal a failed last step is accepted, and the bytes produced
// up to then are kept.
bool TripleDes(bool encrypt, std::string_view key, std::string_view iv, std::string_view in,
               std::string* out, bool tolerantFinal) {
    out->clear();
    if (key.size() != 24 || iv.size() != 8) return false;
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !EVP_CipherInit_ex2(ctx.get(), EVP_des_ede3_cbc(),
                                    reinterpret_cast<const unsigned char*>(key.data()),
                                    reinterpret_cast<const unsigned char*>(iv.data()),
                                    encrypt ? 1 : 0, nullptr)) {
        ERR_clear_error();
        return false;
    }
    // Padding adds at most one 8-byte block, so 16 spare bytes are enough: 13 bytes of plain text
    // encrypt to 16, and 16 bytes to 24.
    std::string result(in.size() + 16, '\0');
    int n = 0;
    if (!EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(result.data()), &n,
                          reinterpret_cast<const unsigned char*>(in.data()),
                          static_cast<int>(in.size()))) {
        ERR_clear_error();
        return false;
    }
    int tail = 0;
    if (!EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(result.data()) + n,
                            &tail)) {
        ERR_clear_error();
        if (!tolerantFinal) return false;
        // The last block is held back until the final step, so it is missing when its padding is
        // wrong: 24 cipher bytes then give 16 plain ones.
        tail = 0;
    }
    result.resize(static_cast<size_t>(n + tail));
    *out = std::move(result);
    return true;
}

}  // namespace

bool TripleDesEncrypt(std::string_view key, std::string_view iv, std::string_view plain,
                      std::string* out) {
    return TripleDes(true, key, iv, plain, out, false);
}

// A true result does not prove that the padding was correct, so the caller has to judge the
// content itself.
bool TripleDesDecrypt(std::string_view key, std::string_view iv, std::string_view cipher,
                      std::string* out) {
    return TripleDes(false, key, iv, cipher, out, true);
}

// Returns 0 on success, -1 for damaged or incomplete data and -2 when the buffer is full at the
// limit before the stream has ended. Only the first gzip member is unpacked; bytes behind it are
// ignored.
int GzipInflate(std::string_view in, size_t initialCapacity, size_t limit, std::string* out) {
    out->clear();
    z_stream zs{};
    if (inflateInit2(&zs, 31) != Z_OK) return -1;  // 31: a gzip header is required
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    // Starts with at least 256 bytes, even if the limit is smaller, so doubling always makes
    // progress.
    std::string result(std::max<size_t>(std::min(initialCapacity, limit), 256), '\0');
    int rc = Z_OK;
    while (true) {
        if (zs.total_out >= result.size()) {
            if (result.size() >= limit) {
                inflateEnd(&zs);
                return -2;
            }
            // Doubles up to the limit: from 256 with a limit of 1000, the sizes are 256, 512 and
            // 1000.
            result.resize(std::min(limit, result.size() * 2));
        }
        // Worked out again in each round, since resizing may have moved the buffer.
        zs.next_out = reinterpret_cast<Bytef*>(result.data()) + zs.total_out;
        zs.avail_out = static_cast<uInt>(result.size() - zs.total_out);
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR only says that no progress was possible; the check below decides whether
        // room or input was lacking.
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        if (zs.avail_out != 0) {
            rc = Z_DATA_ERROR;  // input ran out before the stream ended
            break;
        }
    }
    // Read before inflateEnd, while the stream state is still in use.
    size_t produced = zs.total_out;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return -1;
    result.resize(produced);
    *out = std::move(result);
    return 0;
}

}  // namespace trading
