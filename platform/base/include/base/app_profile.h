// The application profile: the settings of one module's application object, kept either in an
// INI file ("Setting\\ZephyStar.ini", "Setting\\Zelcor.INI") or in the registry store under
// "Software\\<registry key>\\<profile name>\\<section>" of the current user (the trading client).
// Every module owns its own profile object; both backends have the same behaviour towards callers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace base {

class AppProfile {
  public:
    virtual ~AppProfile() = default;

    // The whole value, or `def` (null reads as "") when it is missing.
    virtual std::string GetProfileString(std::string_view section, std::string_view key,
                                         const char* def = nullptr) const = 0;
    // Missing: `def`. The INI backend reads the leading sign and digits of the text; the registry
    // backend reads a number value (anything else gives `def`).
    virtual int GetProfileInt(std::string_view section, std::string_view key, int def) const = 0;
    // False when the value is missing.
    virtual bool GetProfileBinary(std::string_view section, std::string_view key,
                                  std::string* bytes) const = 0;

    // `value` null deletes the key; `key` null deletes the whole section.
    virtual bool WriteProfileString(std::string_view section, const char* key,
                                    const char* value) = 0;
    virtual bool WriteProfileInt(std::string_view section, std::string_view key, int value) = 0;
    virtual bool WriteProfileBinary(std::string_view section, std::string_view key,
                                    const void* data, size_t size) = 0;
};

// An INI file (Windows-form path, relative to the program folder). Binary values are letter
// pairs, numbers "%d".
std::unique_ptr<AppProfile> MakeIniProfile(std::string path);
// The registry store of the current user: strings, 32-bit numbers and binary values.
std::unique_ptr<AppProfile> MakeRegistryProfile(std::string registryKey, std::string profileName);

}  // namespace base
