// The registry store: the current-user and local-machine keys of the suite's programs, kept in
// one file of the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config, then
// "preciousmetals-suite/registry.dat"). Local-machine keys live in the same user file.
//
// Key paths are backslash-separated ("Software\\QxInfo\\ZazEdAdariz\\"; empty components are
// ignored) and compare without ASCII case, as do value names. Every call reads the file afresh,
// so the programs of the suite see each other's writes, and a change replaces the file
// atomically under the same locks as a profile write. Nothing is opened before the first call,
// so the store works from static constructors.
//
// A damaged store file (bad header, bad line, wrong check sum) reads as empty keys and sets
// RegistryLastError(); the first change after that moves the damaged file aside
// ("registry.dat.damaged-<time>") and starts a new one, so its bytes are never lost.
// Keys and values enumerate in the order they were created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

enum class RegistryRoot { kCurrentUser, kLocalMachine };

// Value types keep their Windows numbers.
enum RegistryType : uint32_t {
    kRegNone = 0,
    kRegString = 1,
    kRegExpandString = 2,
    kRegBinary = 3,
    kRegDword = 4,
    kRegMultiString = 7,
};

struct RegistryValue {
    uint32_t type = kRegNone;
    std::string data;  // raw bytes; a string without its NUL; a number as 4 bytes little-endian
};

// A key of the store named by root and path. Holding one opens nothing.
class RegistryKey {
  public:
    RegistryKey(RegistryRoot root, std::string path) : root_(root), path_(std::move(path)) {}

    RegistryRoot root() const { return root_; }
    const std::string& path() const { return path_; }
    RegistryKey SubKey(std::string_view name) const;

    bool Exists() const;
    // Creates the key and every missing key above it; true when it exists afterwards.
    bool Create() const;
    // Deletes the key with all its sub-keys and values; true when it is gone afterwards. The
    // root itself cannot be deleted.
    bool Delete() const;

    // Names of the sub-keys and of the values, in creation order; empty for a missing key.
    std::vector<std::string> SubKeyNames() const;
    std::vector<std::string> ValueNames() const;

    // Nothing when the key or the value is missing.
    std::optional<RegistryValue> GetValue(std::string_view name) const;
    // Only values of the matching type (a string also from kRegExpandString; a number only from
    // exactly 4 bytes).
    std::optional<std::string> GetString(std::string_view name) const;
    std::optional<uint32_t> GetDword(std::string_view name) const;
    std::optional<std::string> GetBinary(std::string_view name) const;

    // Creates missing keys. A value that exists already keeps the spelling of its name.
    bool SetValue(std::string_view name, const RegistryValue& value) const;
    bool SetString(std::string_view name, std::string_view text) const;
    bool SetDword(std::string_view name, uint32_t number) const;
    bool SetBinary(std::string_view name, const void* data, size_t size) const;
    // True when the value is gone afterwards.
    bool DeleteValue(std::string_view name) const;

  private:
    RegistryRoot root_;
    std::string path_;
};

// The store file as a native path. SetRegistryStorePath points it elsewhere (tests); an empty
// path returns to the default location.
std::string RegistryStorePath();
void SetRegistryStorePath(std::string nativePath);
// The last failure of this thread ("" after a call that succeeded): a damaged or unreadable
// store, a failed write.
std::string RegistryLastError();

}  // namespace base
