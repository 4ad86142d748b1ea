// The two backends of the application profile.
#include "base/app_profile.h"

#include "base/profile.h"
#include "base/registry.h"

namespace base {

namespace {

// Forwards each call to one ProfileFile. The deletions that callers express as null pointers are
// told apart here, so the file object gets a separate call for each kind.
class IniProfile final : public AppProfile {
  public:
    explicit IniProfile(std::string path) : file_(std::move(path)) {}

    std::string GetProfileString(std::string_view section, std::string_view key,
                                 const char* def) const override {
        // A null default is read as an empty string.
        return file_.GetString(section, key, def ? def : "");
    }
    int GetProfileInt(std::string_view section, std::string_view key, int def) const override {
        return file_.GetInt(section, key, def);
    }
    bool GetProfileBinary(std::string_view section, std::string_view key,
                          std::string* bytes) const override {
        return file_.GetBinary(section, key, bytes);
    }
    bool WriteProfileString(std::string_view section, const char* key, const char* value) override {
        // The key is tested before the value: a null key deletes the whole section whatever the
        // value is, and a null value deletes just that key.
        if (!key) return file_.DeleteSection(section);
        if (!value) return file_.DeleteKey(section, key);
        return file_.WriteString(section, key, value);
    }
    bool WriteProfileInt(std::string_view section, std::string_view key, int value) override {
        return file_.WriteInt(section, key, value);
    }
    bool WriteProfileBinary(std::string_view section, std::string_view key, const void* data,
                            size_t size) override {
        return file_.WriteBinary(section, key, data, size);
    }

  private:
    ProfileFile file_;
};

// Maps a section to a subkey of app_ and a profile key to a value in it. The subkey is derived
// afresh in each call, so no section state is kept between calls.
class RegistryProfile final : public AppProfile {
  public:
    // With registryKey "Vendor" and profileName "Tool" the root is Software\Vendor\Tool under the
    // current user, and section "Main" is the subkey Main below it.
    RegistryProfile(std::string registryKey, std::string profileName)
        : app_(RegistryRoot::kCurrentUser, "Software\\" + registryKey + "\\" + profileName) {}

    std::string GetProfileString(std::string_view section, std::string_view key,
                                 const char* def) const override {
        std::optional<std::string> v = app_.SubKey(section).GetString(key);
        return v ? std::move(*v) : std::string(def ? def : "");
    }
    int GetProfileInt(std::string_view section, std::string_view key, int def) const override {
        std::optional<uint32_t> v = app_.SubKey(section).GetDword(key);
        // Undoes the cast made in WriteProfileInt: -1 is stored as 0xFFFFFFFF and comes back as
        // -1.
        return v ? static_cast<int>(*v) : def;
    }
    bool GetProfileBinary(std::string_view section, std::string_view key,
                          std::string* bytes) const override {
        std::optional<std::string> v = app_.SubKey(section).GetBinary(key);
        if (!v) {
            // A missing value empties the buffer, so the caller cannot take old contents for data.
            bytes->clear();
            return false;
        }
        *bytes = std::move(*v);
        return true;
    }
    bool WriteProfileString(std::string_view section, const char* key, const char* value) override {
        RegistryKey sec = app_.SubKey(section);
        // Same null rules as in the INI backend; here a null key removes the section's subkey.
        if (!key) return sec.Delete();
        if (!value) return sec.DeleteValue(key);
        return sec.SetString(key, value);
    }
    bool WriteProfileInt(std::string_view section, std::string_view key, int value) override {
        return app_.SubKey(section).SetDword(key, static_cast<uint32_t>(value));
    }
    bool WriteProfileBinary(std::string_view section, std::string_view key, const void* data,
                            size_t size) override {
        return app_.SubKey(section).SetBinary(key, data, size);
    }

  private:
    RegistryKey app_;
};

}  // namespace

std::unique_ptr<AppProfile> MakeIniProfile(std::string path) {
    return std::make_unique<IniProfile>(std::move(path));
}

std::unique_ptr<AppProfile> MakeRegistryProfile(std::string registryKey, std::string profileName) {
    return std::make_unique<RegistryProfile>(std::move(registryKey), std::move(profileName));
}

}  // namespace base
