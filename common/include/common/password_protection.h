// Reversible protection of the passwords that the settings files keep, so that none of them is
// stored in the clear. The key is the user's own: 32 random bytes in a 0600 file of the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config, then "preciousmetals-suite/"), made
// on first use and never inside the program folder. The cipher is AES-256-GCM.
//
// A protected fixed-size field keeps its size: it begins with a NUL and the byte 0x01, so that a
// reader that takes it as plain text sees an empty password; then the 12-byte nonce, an 8-byte
// tag and the cipher text of the password zero-padded to the rest of the field. A field of 64
// bytes therefore holds a password of at most 42 bytes. Any other field is plain and is read as
// it stands.
//
// A protected text (for values of text settings) is "$PW1$" followed by Base64 of nonce, tag
// and cipher text; any other text is plain.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kProtectedFieldOverhead = 22;

// The longest password that a protected field of `fieldSize` bytes holds.
constexpr size_t MaxProtectedPasswordLength(size_t fieldSize) {
    return fieldSize > kProtectedFieldOverhead ? fieldSize - kProtectedFieldOverhead : 0;
}

bool IsProtectedPasswordField(const void* field, size_t size);

// Turns the NUL-terminated password in the field into its protected form in place. An empty
// password makes the field all zero (so that no earlier text stays behind it); a field that is
// already protected stays as it is. False with a reason in *error, the field unchanged, when the
// password is longer than the field can hold protected or no key is available.
bool ProtectPasswordField(void* field, size_t size, std::string* error = nullptr);

// Restores a protected field in place (the password, zero-padded); a plain field stays as it
// is. False with a reason when a protected field cannot be restored (no key, a different key,
// damaged bytes): the field is then all zero, i.e. an empty password.
bool UnprotectPasswordField(void* field, size_t size, std::string* error = nullptr);

bool IsProtectedPasswordText(std::string_view stored);
// The protected form of a password; an empty password stays empty. False with a reason when no
// key is available.
bool ProtectPasswordText(std::string_view plain, std::string* stored, std::string* error = nullptr);
// The password of a stored text: a plain text as it stands, a protected one restored. False
// (and an empty password) when a protected text cannot be restored.
bool UnprotectPasswordText(std::string_view stored, std::string* plain,
                           std::string* error = nullptr);

// The key file as a native path. SetPasswordKeyFile points it elsewhere (tests); an empty path
// goes back to the default. Either forgets the key held in memory.
std::string PasswordKeyFile();
void SetPasswordKeyFile(std::string nativePath);
