// The INI-file store of the settings owners, with the communication settings that the
// quotation client and the communication library share: the configured servers (one
// tagConnectParam per server), the site record SitePublicInfo and the older text server list.
//
// Binary values are stored as letter pairs: per byte 'A' + its low four bits, then 'A' + its high
// four bits. WriteBinary writes bytes unsigned ('A' to 'P'); WritePrivateProfileBinary, which
// also writes the site and server records, takes each byte as a signed value (bytes of 0x80 and
// above give characters from '2' to 'A'); every reader restores the byte from either form.
//
// The passwords in the site and server records are protected (password_protection.h) when a
// record is written and restored when it is read; a record with plain password fields is still
// read. A stored record that is damaged (characters that are no letter pairs, half a pair, too
// short to be any layout of the record) is not read: the read fails with a run-log line and the
// caller's record stays as it was.
//
// Paths are Windows form. An empty file argument of a store operation means GetFileName().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/connect_param.h"
#include "common/site_info.h"

namespace base {
struct Module;
}

// Section and key of the site record.
inline constexpr const char* kSiteInfoSection = "站点公共信息";
// The key prefix of the older text server list.
inline constexpr const char* kServerListKeyPrefix = "Socket/Http/Https";
// The quote servers' section of the older text server list.
inline constexpr const char* kQuoteSiteSection = "行情站点信息";

class CQXConfigBase {
  public:
    CQXConfigBase();
    explicit CQXConfigBase(std::string fileName);
    CQXConfigBase(const CQXConfigBase&) = delete;
    CQXConfigBase& operator=(const CQXConfigBase&) = delete;
    // Does not free the dial-up library.
    virtual ~CQXConfigBase();

    virtual int GetInt(std::string_view section, std::string_view key, int def);
    virtual bool WriteInt(std::string_view section, std::string_view key, int value);
    // At most 4,096 characters; a null default reads as "".
    virtual std::string GetString(std::string_view section, std::string_view key, const char* def);
    virtual bool WriteString(std::string_view section, std::string_view key, const char* text);
    // The letter-pair value decoded into *data (characters / 2 bytes; an unpaired last character
    // is ignored). An empty value gives false and an empty *data.
    virtual bool GetBinary(std::string_view section, std::string_view key, std::string* data);
    // The bytes as unsigned letter pairs, written with WriteString.
    virtual bool WriteBinary(std::string_view section, std::string_view key, const void* data,
                             size_t length);
    // The store's file; by default the Setting folder followed by "Communication.ini", kept once
    // made.
    virtual std::string GetFileName();

    // 1 with the record unchanged when the file does not exist; 0 when the record is missing or
    // damaged; otherwise the number of characters read. See the source for the upgrade steps.
    int ReadSiteInfo(SitePublicInfo* site, std::string_view file = {});
    // The platform write's result; 0 (file unchanged) when a password cannot be protected.
    int WriteSiteInfo(const SitePublicInfo& site, std::string_view file = {});
    // The record stored under `name` when it is one of `type` (1 to 8, or 20 for any type).
    // `param` is written only on success.
    bool ReadServerParam(const char* name, tagConnectParam* param, int type,
                         std::string_view file = {});
    int WriteServerParam(const char* name, const tagConnectParam& param,
                         std::string_view file = {});
    // The names of the configured servers of `type`, in file order; their count.
    int GetServerNames(std::vector<std::string>* names, int type, std::string_view file = {});
    bool ReadRandomServer(tagConnectParam* param, int type, std::string_view file = {});
    // The server after `current` (the first after the last); false when `current` is not listed.
    bool ReadNextServer(const char* current, tagConnectParam* param, int type,
                        std::string_view file = {});
    // Records `name` as the current server of `type` (1 to 6 and 8) and writes the site record.
    int SetCurrentServer(const char* name, int type, std::string_view file = {});
    // Fills `param` with the current server of `type`; `site`, when given, receives the record.
    bool LoadCurrentServer(tagConnectParam* param, int type, SitePublicInfo* site = nullptr,
                           std::string_view file = {});
    // The older text layout; returns the index read, or -1 when the address is empty. Index < 0
    // first takes the section named by the section's current-server key, and index 0.
    int ReadServerEntry(std::string section, std::string* name, std::string* address,
                        std::string* virtualPath, int* port, int index);

    // The dial-up functions. The platform offers no remote-access service, so nothing is loaded:
    // the result is false and the function slots stay empty ("not available" to the dialogs).
    bool LoadRasLibrary();
    void FreeRasLibrary();

  protected:
    std::string ResolveFile(std::string_view file);

  private:
    base::Module* rasLibrary_ = nullptr;
    std::string fileName_;
};

// The dial-up function slots, in binding order. Empty while no library is bound.
struct RasFunctionSlots {
    void* RasEnumEntriesA = nullptr;
    void* RasGetEntryDialParamsA = nullptr;
    void* RasSetEntryDialParamsA = nullptr;
    void* RasDialA = nullptr;
    void* RasHangUpA = nullptr;
    void* RasGetErrorStringA = nullptr;
    void* RasEnumConnectionsA = nullptr;
    void* RasGetConnectStatusA = nullptr;
};
const RasFunctionSlots& GetRasFunctionSlots();

// The key prefix of the older server list; every store constructor (re)sets it.
const std::string& ServerListKeyPrefix();

// Name, address and port from the server record; user, password and login source from the
// site's common login when its common-login byte is set, else from the server record. False only
// without a server record.
bool CopyServerToParam(tagConnectParam* param, const tagConnectParam* server,
                       const SitePublicInfo* site);

// The server type that carries market data: the type whose main-login byte is set in the site
// record of the Setting folder's "Communication.ini"; 1 when the record cannot be read.
int GetDataServerType();

// The letter-pair value of a file. The buffer is zero-filled, at most 4,095 characters are read,
// min(size, characters / 2) bytes are copied; the result is the number of characters read (0 when
// the key is missing). Decoding never writes past `size`.
int GetPrivateProfileBinary(std::string_view section, std::string_view key, void* buffer,
                            size_t size, std::string_view file);
// Writes the bytes as signed letter pairs; the platform write's result.
int WritePrivateProfileBinary(std::string_view section, std::string_view key, const void* data,
                              size_t length, std::string_view file);
// The two letter-pair forms.
std::string EncodeLetterPairsSigned(const void* data, size_t length);
std::string EncodeLetterPairsUnsigned(const void* data, size_t length);

// A value of any length, or `def` (null reads as "") when missing.
std::string ReadConfigText(std::string_view section, std::string_view key, const char* def,
                           std::string_view file);
// Empties *list; false when no file is named, it does not exist or is empty; otherwise the key
// names of the section in file order, or with a null section the section names; true.
bool ReadConfigKeys(const char* section, std::vector<std::string>* list, std::string_view file);
// Like ReadConfigKeys, with the value of each key of the section.
bool ReadConfigValues(const char* section, std::vector<std::string>* list, std::string_view file);
// False (text unchanged) when the file does not exist; else the value (default "") and whether
// it is not empty.
bool ReadConfigString(std::string_view section, std::string_view key, std::string* text,
                      std::string_view file);
// False (value unchanged) when the file does not exist; a missing key (or the value
// -2147483648) gives 0 and false.
bool ReadConfigInt(std::string_view section, std::string_view key, int* value,
                   std::string_view file);
// False without a file name; a null key deletes the section, a null text the key. Otherwise the
// platform write's result.
bool WriteConfigString(const char* section, const char* key, const char* text,
                       std::string_view file);
bool WriteConfigInt(const char* section, const char* key, int value, std::string_view file);

// Reads INI-formatted text held in memory. With `section`, collects the key names of that section
// into *list (when given) and takes the value of `key` (when asked for) into *value; without a
// section, collects the section names. True when the list is not empty or, without a list, the
// value is not empty.
bool ParseIniText(const char* section, const char* key, std::string* value,
                  std::vector<std::string>* list, const char* text, int length);

// The text kept in a plain text file for `key`; a key that the file does not hold is appended to
// it. Never empty: an entry without text gives "这是什么?".
std::string LookupTextFileEntry(std::string_view file, std::string_view key);
