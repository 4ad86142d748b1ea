/*
 * Encrypts passwords with AES-256-GCM under a per-user key file, either in place in a fixed field
 * or as marked Base64 text. The Protect functions create the key file when it is missing; the
 * Unprotect functions only read it, since a new key could not open old data. Each gets its key
 * through GetKey, then calls Seal or Open. The loaded key and its path are shared state behind one
 * mutex. Input without the marker passes through the Unprotect functions unchanged, so plain and
 * protected values can be mixed.
 */
#include "common/password_protection.h"

#include <base/base64.h>
#include <base/text.h>
#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// These sizes and the markers define the stored layout, so changing one makes existing passwords
// unreadable. A field starts with 2 bytes of marker, 12 of nonce and 8 of tag.
// MaxProtectedPasswordLength must leave out these 22 bytes, or Seal would write past the buffer.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kFieldTagSize = 8;
constexpr size_t kTextTagSize = 16;
// The leading NUL sets a protected field apart from a non-empty C string. Code that reads the
// field as text sees an empty password.
constexpr unsigned char kFieldMarker[2] = {0x00, 0x01};
constexpr std::string_view kTextMarker = "$PW1$";
// Binds the cipher text to its form, so that a field cannot pass for a text or the reverse.
constexpr std::string_view kFieldAad = "password field 1";
constexpr std::string_view kTextAad = "password text 1";

using Key = std::array<unsigned char, kKeySize>;

// `mutex` guards all the other members. `key` is meaningful only while `loadedPath` is not empty.
struct KeyState {
    std::mutex mutex;
    std::string overridePath;
    std::string loadedPath;  // the file `key` came from; empty while none is held
    Key key{};
};

KeyState& State() {
    static auto* state = new KeyState;  // never destroyed: usable from static destructors
    return *state;
}

std::string SystemText(int err) { return base::GbkFromUtf8(strerror(err)); }

// Tries XDG_CONFIG_HOME, then HOME, then the user database. Only absolute paths count, so that the
// key's place does not depend on the working directory. Empty when none is found.
std::string ConfigFolder() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return std::string(found->pw_dir) + "/.config";
    }
    return {};
}

std::string DefaultKeyPath() {
    std::string folder = ConfigFolder();
    if (folder.empty()) return {};
    return folder + "/preciousmetals-suite/password.key";
}

// Creates every missing folder above `path` (mode 0700 for the ones made here).
bool MakeParentFolders(const std::string& path, std::string* error) {
    // The search starts at 1 to skip the root. For "/a/b/key" it makes "/a" and "/a/b" but not the
    // last part. EEXIST is no failure, because the folder may be old or just made by another
    // process.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        std::string folder = path.substr(0, pos);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            *error = base::Format("无法建立文件夹 %s：%s", base::GbkFromUtf8(folder).c_str(),
                                  SystemText(errno).c_str());
            return false;
        }
    }
    return true;
}

// Only kMissing lets GetKey create a key. A file that is unreadable or has the wrong length is
// kFailed and stays as it is, since replacing it would make the passwords sealed with it
// unrecoverable.
enum class ReadResult { kRead, kMissing, kFailed };

ReadResult ReadKeyFile(const std::string& path, Key* key, std::string* error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return ReadResult::kMissing;
        *error = base::Format("无法读取密钥文件 %s：%s", base::GbkFromUtf8(path).c_str(),
                              SystemText(errno).c_str());
        return ReadResult::kFailed;
    }
    // One byte more than a key, so that a file that is too long gives a total of 33 and is
    // refused.
    unsigned char buf[kKeySize + 1];
    size_t total = 0;
    // read() may return less than asked or be interrupted by a signal. A real error ends the loop
    // and shows up as a wrong length.
    while (total < sizeof buf) {
        ssize_t n = read(fd, buf + total, sizeof buf - total);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += static_cast<size_t>(n);
    }
    close(fd);
    if (total != kKeySize) {
        *error = base::Format("密钥文件 %s 已损坏（长度不是 %zu 字节），未改动",
                              base::GbkFromUtf8(path).c_str(), kKeySize);
        return ReadResult::kFailed;
    }
    std::memcpy(key->data(), buf, kKeySize);
    OPENSSL_cleanse(buf, sizeof buf);
    return ReadResult::kRead;
}

// Writes a new key to a private temporary file and links it into place, so that two processes
// that start at once end up with the same key.
bool CreateKeyFile(const std::string& path, Key* key, std::string* error) {
    if (!MakeParentFolders(path, error)) return false;
    Key fresh;
    if (RAND_bytes(fresh.data(), static_cast<int>(fresh.size())) != 1) {
        *error = "无法生成随机密钥";
        return false;
    }
    // In the same folder as the target, because link() cannot cross file systems.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());  // mode 0600
    if (fd < 0) {
        *error = base::Format("无法建立密钥文件 %s：%s", base::GbkFromUtf8(path).c_str(),
                              SystemText(errno).c_str());
        return false;
    }
    // The data is flushed before link() gives the file its final name, so other processes do not
    // find a partly written key there.
    bool written = fchmod(fd, 0600) == 0 &&
                   write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
                   fsync(fd) == 0;
    // Saved now because close() and unlink() can change errno.
    int err = errno;
    close(fd);
    // Unlike rename(), link() fails when the name exists, so it cannot replace a key that another
    // process has just made.
    if (written && link(temp.c_str(), path.c_str()) != 0) {
        err = errno;
        written = false;
    }
    // Removes only the temporary name; after a successful link the file lives on under `path`.
    unlink(temp.c_str());
    if (!written) {
        // Another process was first, so its key is the one to use and `fresh` is dropped.
        if (err == EEXIST) return ReadKeyFile(path, key, error) == ReadResult::kRead;
        *error = base::Format("无法建立密钥文件 %s：%s", base::GbkFromUtf8(path).c_str(),
                              SystemText(err).c_str());
        return false;
    }
    *key = fresh;
    OPENSSL_cleanse(fresh.data(), fresh.size());
    return true;
}

// The user's key; made when `create` and there is none yet.
bool GetKey(bool create, Key* key, std::string* error) {
    KeyState& state = State();
    // Held while the file is read or made, so threads of this process cannot load or create the
    // key at the same time.
    std::lock_guard<std::mutex> lock(state.mutex);
    std::string path = state.overridePath.empty() ? DefaultKeyPath() : state.overridePath;
    if (path.empty()) {
        *error = "找不到用户的配置文件夹，无法取得密钥";
        return false;
    }
    // The path is part of the test, so a changed location leads to a new read instead of the old
    // key.
    if (!state.loadedPath.empty() && state.loadedPath == path) {
        *key = state.key;
        return true;
    }
    ReadResult read = ReadKeyFile(path, &state.key, error);
    if (read == ReadResult::kFailed) return false;
    if (read == ReadResult::kMissing) {
        if (!create) {
            *error = base::Format("密钥文件 %s 不存在", base::GbkFromUtf8(path).c_str());
            return false;
        }
        if (!CreateKeyFile(path, &state.key, error)) return false;
    }
    // Set only after a successful load, so that a failed one is tried again on the next call.
    state.loadedPath = path;
    *key = state.key;
    return true;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

// Writes cipher text of exactly `size` bytes to `out`, plus the nonce and the tag that Open needs.
// OpenSSL requires this order: cipher, nonce length, key and nonce, extra data (null output),
// plain text, final, and only then the tag.
bool Seal(const Key& key, std::string_view aad, const unsigned char* plain, size_t size,
          unsigned char* nonce, unsigned char* tag, size_t tagSize, unsigned char* out) {
    // A new nonce for each call: GCM loses its protection when a nonce repeats under the same key.
    // It also makes equal passwords look different when stored.
    if (RAND_bytes(nonce, static_cast<int>(kNonceSize)) != 1) return false;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    return ctx != nullptr &&
           EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
           EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
           EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char*>(aad.data()),
                             static_cast<int>(aad.size())) == 1 &&
           EVP_EncryptUpdate(ctx.get(), out, &len, plain, static_cast<int>(size)) == 1 &&
           EVP_EncryptFinal_ex(ctx.get(), out + len, &len) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize), tag) ==
               1;
}

// The tag is checked only in the final step. Until this returns true, `out` may hold unverified
// bytes that the caller must throw away.
bool Open(const Key& key, std::string_view aad, const unsigned char* nonce,
          const unsigned char* tag, size_t tagSize, const unsigned char* sealed, size_t size,
          unsigned char* out) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    return ctx != nullptr &&
           EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
           EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce) == 1 &&
           EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char*>(aad.data()),
                             static_cast<int>(aad.size())) == 1 &&
           EVP_DecryptUpdate(ctx.get(), out, &len, sealed, static_cast<int>(size)) == 1 &&
           EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize),
                               const_cast<unsigned char*>(tag)) == 1 &&
           EVP_DecryptFinal_ex(ctx.get(), out + len, &len) == 1;
}

void SetError(std::string* error, std::string text) {
    if (error != nullptr) *error = std::move(text);
}

}  // namespace

// The size test comes first, so a short field is neither read past its end nor taken as protected.
bool IsProtectedPasswordField(const void* field, size_t size) {
    return field != nullptr && size > kProtectedFieldOverhead &&
           std::memcmp(field, kFieldMarker, sizeof kFieldMarker) == 0;
}

// Works in place and needs the whole `size` bytes. On failure the field keeps its plain password,
// so the caller must look at the result before storing it.
bool ProtectPasswordField(void* field, size_t size, std::string* error) {
    if (field == nullptr || size == 0) return true;
    auto* bytes = static_cast<unsigned char*>(field);
    // Makes a second call harmless: the field is not encrypted twice.
    if (IsProtectedPasswordField(field, size)) return true;
    // The password may fill the field without a closing NUL.
    const size_t length = strnlen(reinterpret_cast<const char*>(bytes), size);
    if (length == 0) {
        // An empty password needs no key. Clearing the whole field also removes leftovers behind
        // the NUL, which could otherwise look like the marker.
        std::memset(bytes, 0, size);
        return true;
    }
    const size_t room = MaxProtectedPasswordLength(size);
    if (length > room) {
        SetError(error,
                 base::Format("密码长 %zu 字节，受保护的字段最多容纳 %zu 字节", length, room));
        return false;
    }
    std::string why;
    Key key;
    if (!GetKey(true, &key, &why)) {
        SetError(error, why);
        return false;
    }
    // The whole room is encrypted with its zero padding, so the cipher text does not show the
    // password's length.
    std::vector<unsigned char> plain(room, 0);
    std::memcpy(plain.data(), bytes, length);
    // Built apart from the field, so that a failed Seal leaves the field unchanged.
    std::vector<unsigned char> out(size, 0);
    std::memcpy(out.data(), kFieldMarker, sizeof kFieldMarker);
    unsigned char* nonce = out.data() + sizeof kFieldMarker;
    unsigned char* tag = nonce + kNonceSize;
    unsigned char* sealed = tag + kFieldTagSize;
    const bool ok = Seal(key, kFieldAad, plain.data(), room, nonce, tag, kFieldTagSize, sealed);
    // Both wipes stand before the test of `ok`, so they cover success and failure alike.
    OPENSSL_cleanse(plain.data(), plain.size());
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        SetError(error, "加密失败");
        return false;
    }
    std::memcpy(bytes, out.data(), size);
    return true;
}

bool UnprotectPasswordField(void* field, size_t size, std::string* error) {
    if (!IsProtectedPasswordField(field, size)) return true;
    auto* bytes = static_cast<unsigned char*>(field);
    const size_t room = MaxProtectedPasswordLength(size);
    std::vector<unsigned char> plain(room, 0);
    std::string why;
    Key key;
    // On failure `why` already says whether the key file is missing or unreadable.
    bool ok = GetKey(false, &key, &why);
    if (ok) {
        const unsigned char* nonce = bytes + sizeof kFieldMarker;
        const unsigned char* tag = nonce + kNonceSize;
        const unsigned char* sealed = tag + kFieldTagSize;
        ok = Open(key, kFieldAad, nonce, tag, kFieldTagSize, sealed, room, plain.data());
        if (!ok) why = "密码无法还原（密钥不符或数据已损坏）";
        OPENSSL_cleanse(key.data(), key.size());
    }
    // Must follow Open, whose inputs point into this field. After a failure the field is left
    // empty, so cipher text is not taken for a password. After success the bytes behind the
    // password are zero.
    std::memset(bytes, 0, size);
    if (ok) std::memcpy(bytes, plain.data(), room);
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!ok) SetError(error, why);
    return ok;
}

bool IsProtectedPasswordText(std::string_view stored) { return stored.starts_with(kTextMarker); }

// An empty password is stored as empty text and needs no key file. Otherwise the blob is nonce,
// tag and cipher text: 10 bytes of password give 12 + 16 + 10 = 38 bytes, or 52 Base64 characters
// after the marker.
bool ProtectPasswordText(std::string_view plain, std::string* stored, std::string* error) {
    if (plain.empty()) {
        stored->clear();
        return true;
    }
    std::string why;
    Key key;
    if (!GetKey(true, &key, &why)) {
        SetError(error, why);
        return false;
    }
    std::vector<unsigned char> blob(kNonceSize + kTextTagSize + plain.size());
    unsigned char* nonce = blob.data();
    unsigned char* tag = nonce + kNonceSize;
    const bool ok = Seal(key, kTextAad, reinterpret_cast<const unsigned char*>(plain.data()),
                         plain.size(), nonce, tag, kTextTagSize, tag + kTextTagSize);
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        SetError(error, "加密失败");
        return false;
    }
    *stored =
        std::string(kTextMarker) + base::Base64Encode(std::string_view(
                                       reinterpret_cast<const char*>(blob.data()), blob.size()));
    return true;
}

// `stored` must not view the string behind `plain`, which is cleared before the rest of `stored`
// is read. On failure `plain` stays empty.
bool UnprotectPasswordText(std::string_view stored, std::string* plain, std::string* error) {
    if (!IsProtectedPasswordText(stored)) {
        *plain = std::string(stored);
        return true;
    }
    plain->clear();
    std::string_view encoded = stored.substr(kTextMarker.size());
    if (encoded.empty() || encoded.size() % 4 != 0) {
        SetError(error, "受保护的密码文本已损坏");
        return false;
    }
    const std::optional<std::string> decoded =
        base::Base64Decode(encoded, base::Base64Input::kExact);
    // The size test also protects the subtraction below, which would wrap around for fewer than 28
    // bytes. Exactly 28 is allowed and means an empty cipher text.
    if (!decoded || decoded->size() < kNonceSize + kTextTagSize) {
        SetError(error, "受保护的密码文本已损坏");
        return false;
    }
    const std::vector<unsigned char> blob(decoded->begin(), decoded->end());
    const size_t sealedSize = blob.size() - kNonceSize - kTextTagSize;
    std::string why;
    Key key;
    if (!GetKey(false, &key, &why)) {
        SetError(error, why);
        return false;
    }
    std::string out(sealedSize, '\0');
    const unsigned char* nonce = blob.data();
    const unsigned char* tag = nonce + kNonceSize;
    const bool ok = Open(key, kTextAad, nonce, tag, kTextTagSize, tag + kTextTagSize, sealedSize,
                         reinterpret_cast<unsigned char*>(out.data()));
    OPENSSL_cleanse(key.data(), key.size());
    if (!ok) {
        // The bytes failed the tag check, so they are wiped and do not reach `plain`.
        OPENSSL_cleanse(out.data(), out.size());
        SetError(error, "密码无法还原（密钥不符或数据已损坏）");
        return false;
    }
    *plain = std::move(out);
    return true;
}

// Chooses the path as GetKey does, but does not check that the file exists. Empty when no
// configuration folder is found.
std::string PasswordKeyFile() {
    KeyState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.overridePath.empty() ? DefaultKeyPath() : state.overridePath;
}

// An empty path goes back to the default place. The held key is dropped even if the path stays the
// same, so the next GetKey reads the file again.
void SetPasswordKeyFile(std::string nativePath) {
    KeyState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.overridePath = std::move(nativePath);
    state.loadedPath.clear();
    OPENSSL_cleanse(state.key.data(), state.key.size());
}
