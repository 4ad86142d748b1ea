// The ciphers and the inflater of the short connections, through OpenSSL 3 (EVP) and zlib.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trading {

// RSA with the public key of a PEM certificate (Windows-form path), RSAES-PKCS1-v1_5. The data is
// cut into blocks of (key size - 28) bytes (100 for a 1024-bit key); each block's ciphertext (the
// key size) is appended to *out. 0, or -1 when the file, the certificate or its RSA key is
// missing or a block does not encrypt.
int RsaEncryptWithCert(std::string* out, std::string_view data, const std::string& certPath);

// Results of RsaDecryptWithPkcs12.
enum RsaDecryptResult { kRsaOk = 0, kRsaNoKey = -1, kRsaBadBlock = -2 };
// Cuts the data into blocks of the key size (the last may be shorter), decrypts each with the
// private key of a PKCS#12 file (RSAES-PKCS1-v1_5) and appends the plaintexts.
int RsaDecryptWithPkcs12(std::string* out, std::string_view data, const std::string& pfxPath,
                         const std::string& password);

// Triple DES EDE3-CBC with PKCS#7 padding. The key is 24 bytes and the IV 8; other lengths fail.
bool TripleDesEncrypt(std::string_view key, std::string_view iv, std::string_view plain,
                      std::string* out);
// A final block that fails its padding check is not an error: *out keeps the bytes decrypted
// before it. False only for a key or IV of the wrong length or a cipher failure.
bool TripleDesDecrypt(std::string_view key, std::string_view iv, std::string_view cipher,
                      std::string* out);

// Inflates a gzip stream (RFC 1952), starting with a buffer of `initialCapacity` bytes and
// growing it as needed up to `limit`. 0; -1 for a stream that is not gzip, is damaged or ends
// early; -2 when the output would exceed the limit.
int GzipInflate(std::string_view in, size_t initialCapacity, size_t limit, std::string* out);

// The largest output of a reply inflation.
inline constexpr size_t kMaxInflatedReply = 64u << 20;

}  // namespace trading
