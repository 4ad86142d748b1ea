/*
 * Keeps connection settings in profile (INI) files: one site record, one record per server, and
 * plain text or number keys. A record is a raw structure written as letter pairs under a key named
 * like its section. Reading checks the text, decodes it and then restores the passwords; writing
 * protects the passwords in a copy and encodes that. The server lookups build on these reads,
 * listing sections and keeping those that decode as a server of the wanted type. Free functions
 * below offer the same kind of access without a store object, and also parse INI text held in
 * memory.
 */
#include "common/config_store.h"

#include <base/clock.h>
#include <base/file.h>
#include <base/path.h>
#include <base/profile.h>
#include <base/text.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/app_directory.h"
#include "common/password_protection.h"
#include "common/run_log.h"

namespace {

// Values are read into a buffer of this many bytes, i.e. at most 4,095 characters.
constexpr size_t kBinaryReadBuffer = 4096;
// One byte larger than the buffer for records, so GetString can return one character more than a
// record read.
constexpr size_t kStringReadBuffer = 4097;

// Every layout of the site record reaches the end of the earlier proxy block (the upgrade step
// reads it), so a shorter value is no site record at all.
constexpr size_t kShortestSiteRecord = offsetof(SitePublicInfo, commonUser);

// Shared by all stores, and both constructors set it back to the default, so creating a store
// anywhere, as GetDataServerType does, undoes a different prefix. The string is never destroyed
// and stays usable during program exit.
std::string& KeyPrefix() {
    static auto* prefix = new std::string(kServerListKeyPrefix);
    return *prefix;
}

RasFunctionSlots& RasSlots() {
    static RasFunctionSlots slots;
    return slots;
}

std::string ToString(std::string_view s) { return std::string(s); }

// Stops at the first zero byte or at the field's end, as a full field carries no terminator.
std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Clears the whole field first, so no rest of a longer earlier text stays in the stored record.
// Text of `size` bytes or more fills the field without a terminator; read it back with FieldText.
void CopyText(char* field, size_t size, std::string_view text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(size, text.size()));
}

bool FileExists(std::string_view path) { return !path.empty() && base::File::Exists(path); }

// The raw letter-pair text of a value, at most 4,095 characters; empty when missing.
std::string ReadLetterPairText(std::string_view section, std::string_view key,
                               std::string_view file) {
    std::string buf(kBinaryReadBuffer, '\0');
    const std::string s = ToString(section);
    const std::string k = ToString(key);
    const size_t n =
        base::ReadProfileString(s.c_str(), k.c_str(), "", buf.data(), buf.size(), file);
    buf.resize(n);
    return buf;
}

// Why a stored record text cannot be a record of at least `minBytes` bytes; empty when it can.
std::string RecordTextProblem(std::string_view text, size_t minBytes) {
    // The ranges accept both the signed and the unsigned encoding. Byte 0xFF, for instance, is
    // "@A" in the signed form and "PP" in the unsigned one.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Low halves are 'A' + (-15..15), high halves 'A' + (-8..15).
        const bool ok = (i % 2 == 0) ? (c >= '2' && c <= 'P') : (c >= '9' && c <= 'P');
        if (!ok) return base::Format("第 %zu 个字符不是字母对编码", i + 1);
    }
    // This also catches a value cut off at the read limit, because 4,095 characters is an odd
    // number.
    if (text.size() % 2 != 0) return "字母对不完整";
    if (text.size() / 2 < minBytes) {
        return base::Format("只有 %zu 字节，至少应有 %zu 字节", text.size() / 2, minBytes);
    }
    return {};
}

void LogDamagedRecord(std::string_view file, std::string_view section, std::string_view why) {
    AppendRunLogLine(base::Format("配置记录已损坏，未读取：文件 %s，节 [%s]，%s",
                                  ToString(file).c_str(), ToString(section).c_str(),
                                  ToString(why).c_str()));
}

// The caller carries on after this line: a password that cannot be restored does not make the rest
// of the record unreadable.
void LogPasswordNotRestored(std::string_view file, std::string_view section, std::string_view why) {
    AppendRunLogLine(base::Format("配置记录的密码无法还原，按空密码读取：文件 %s，节 [%s]，%s",
                                  ToString(file).c_str(), ToString(section).c_str(),
                                  ToString(why).c_str()));
}

void LogPasswordNotProtected(std::string_view file, std::string_view section,
                             std::string_view why) {
    AppendRunLogLine(base::Format("配置记录未写入（密码无法加密保存）：文件 %s，节 [%s]，%s",
                                  ToString(file).c_str(), ToString(section).c_str(),
                                  ToString(why).c_str()));
}

// Reads and checks a stored record; false (with a run-log line when it is damaged) unless the
// value holds at least `minBytes` bytes. `record` receives min(size, stored) bytes, zero after.
bool ReadRecord(std::string_view section, std::string_view file, void* record, size_t size,
                size_t minBytes, size_t* chars) {
    // Section and key share one name for records. A missing or empty value returns false without a
    // log line, which matters because GetServerNames tries sections that hold no record.
    const std::string text = ReadLetterPairText(section, section, file);
    if (text.empty()) return false;
    const std::string problem = RecordTextProblem(text, minBytes);
    if (!problem.empty()) {
        LogDamagedRecord(file, section, problem);
        return false;
    }
    const std::string bytes = base::DecodeProfileBinary(text);
    // Clearing first gives fields beyond a shorter, older record the value zero. A longer stored
    // value is cut to `size`.
    std::memset(record, 0, size);
    std::memcpy(record, bytes.data(), std::min(size, bytes.size()));
    *chars = text.size();
    return true;
}

// Locates a password inside a raw record, so the same loops serve the site record and the server
// record.
struct PasswordField {
    size_t offset;
    size_t size;
};

// Both ProtectFields and RestoreFields walk this table. A new password field in the site record
// must be added here, or it is written to the file just as it stands in memory.
constexpr PasswordField kSitePasswords[] = {
    {offsetof(SitePublicInfo, oldProxyPassword), sizeof(SitePublicInfo::oldProxyPassword)},
    {offsetof(SitePublicInfo, commonPassword), sizeof(SitePublicInfo::commonPassword)},
    {offsetof(SitePublicInfo, proxy) + offsetof(StoredProxyRecord, password),
     sizeof(StoredProxyRecord::password)},
};

constexpr PasswordField kServerPasswords[] = {
    {offsetof(tagConnectParam, password), sizeof(tagConnectParam::password)},
};

// Works in place and stops at the first failure, when earlier fields may already be changed.
// Callers therefore pass a copy and drop it on false.
template <size_t N>
bool ProtectFields(void* record, const PasswordField (&fields)[N], std::string* why) {
    for (const PasswordField& f : fields) {
        if (!ProtectPasswordField(static_cast<char*>(record) + f.offset, f.size, why)) return false;
    }
    return true;
}

// Goes on after a failure, unlike ProtectFields, so one bad password does not keep the others from
// being restored.
template <size_t N>
void RestoreFields(void* record, const PasswordField (&fields)[N], std::string_view file,
                   std::string_view section) {
    for (const PasswordField& f : fields) {
        std::string why;
        if (!UnprotectPasswordField(static_cast<char*>(record) + f.offset, f.size, &why)) {
            LogPasswordNotRestored(file, section, why);
        }
    }
}

}  // namespace

// --- the store ------------------------------------------------------------------------------

CQXConfigBase::CQXConfigBase() { KeyPrefix() = kServerListKeyPrefix; }

// An empty name is allowed; GetFileName then picks the default file on first use.
CQXConfigBase::CQXConfigBase(std::string fileName) : fileName_(std::move(fileName)) {
    KeyPrefix() = kServerListKeyPrefix;
}

CQXConfigBase::~CQXConfigBase() = default;

int CQXConfigBase::GetInt(std::string_view section, std::string_view key, int def) {
    return base::ReadProfileInt(section, key, def, GetFileName());
}

bool CQXConfigBase::WriteInt(std::string_view section, std::string_view key, int value) {
    return base::WriteProfileInt(section, key, value, GetFileName());
}

// A missing key gives `def`, with null taken as the empty text. The result is resized to the count
// read, so the buffer's zero filling does not reach the caller.
std::string CQXConfigBase::GetString(std::string_view section, std::string_view key,
                                     const char* def) {
    std::string buf(kStringReadBuffer, '\0');
    const std::string s = ToString(section);
    const std::string k = ToString(key);
    const size_t n = base::ReadProfileString(s.c_str(), k.c_str(), def != nullptr ? def : "",
                                             buf.data(), buf.size(), GetFileName());
    buf.resize(n);
    return buf;
}

bool CQXConfigBase::WriteString(std::string_view section, std::string_view key, const char* text) {
    const std::string s = ToString(section);
    const std::string k = ToString(key);
    return base::WriteProfileString(s.c_str(), k.c_str(), text, GetFileName());
}

// Returns false with empty data when the key is missing or its value is empty. The letters are not
// checked here as they are in ReadRecord.
bool CQXConfigBase::GetBinary(std::string_view section, std::string_view key, std::string* data) {
    data->clear();
    const std::string text = GetString(section, key, "");
    if (text.empty()) return false;
    *data = base::DecodeProfileBinary(text);
    return true;
}

// Uses the unsigned letter pairs, whereas site and server records are written in the signed form.
bool CQXConfigBase::WriteBinary(std::string_view section, std::string_view key, const void* data,
                                size_t length) {
    return WriteString(section, key, EncodeLetterPairsUnsigned(data, length).c_str());
}

// The default path is worked out once and then kept in fileName_, so a later call does not ask for
// the directory again.
std::string CQXConfigBase::GetFileName() {
    if (fileName_.empty()) fileName_ = GetAppSubDirectory(kSubDirSetting) + "Communication.ini";
    return fileName_;
}

std::string CQXConfigBase::ResolveFile(std::string_view file) {
    return file.empty() ? GetFileName() : ToString(file);
}

// Has three kinds of result: 1 when the file does not exist, 0 when the record is missing or
// damaged, otherwise the length of the stored text in characters, which is twice its bytes. In the
// first two cases *site is untouched, so a caller that accepts 1 must have initialised it.
int CQXConfigBase::ReadSiteInfo(SitePublicInfo* site, std::string_view file) {
    const std::string path = ResolveFile(file);
    if (!FileExists(path)) return 1;
    SitePublicInfo record;
    size_t chars = 0;
    if (!ReadRecord(kSiteInfoSection, path, &record, sizeof record, kShortestSiteRecord, &chars)) {
        return 0;
    }
    // Comes before the upgrade below, so that the old proxy password is copied in its restored
    // form.
    RestoreFields(&record, kSitePasswords, path, kSiteInfoSection);

    // Records of older layouts carry the proxy settings in the earlier block only.
    if (record.proxyMigrated == 0) {
        // Marks only the record in memory. The file keeps the earlier layout until WriteSiteInfo
        // stores the upgraded record, after which this block is skipped.
        record.proxyMigrated = 1;
        std::memcpy(record.proxy.user, record.oldProxyUser, sizeof record.proxy.user);
        std::memcpy(record.proxy.password, record.oldProxyPassword, sizeof record.proxy.password);
        // The earlier address field is 17 bytes; the text stops there.
        CopyText(record.proxy.address, sizeof record.proxy.address,
                 FieldText(record.oldProxyAddress, sizeof record.oldProxyAddress));
        record.proxy.port = record.oldProxyPort;
        record.proxy.type = record.oldProxyType;
    }
    // A record with no main login chosen is given the quote type, so the sum in GetDataServerType
    // comes out as kServerQuote.
    if (std::all_of(std::begin(record.mainLogin), std::end(record.mainLogin),
                    [](uint8_t b) { return b == 0; })) {
        record.mainLogin[0] = kServerQuote;
    }
    if (rasLibrary_ == nullptr) LoadRasLibrary();
    *site = record;
    return static_cast<int>(chars);
}

int CQXConfigBase::WriteSiteInfo(const SitePublicInfo& site, std::string_view file) {
    const std::string path = ResolveFile(file);
    // Protection changes the bytes in place; working on a copy leaves the caller's passwords
    // readable.
    SitePublicInfo record = site;
    std::string why;
    // If one password cannot be protected, nothing is written and the record already in the file
    // stays as it was.
    if (!ProtectFields(&record, kSitePasswords, &why)) {
        LogPasswordNotProtected(path, kSiteInfoSection, why);
        return 0;
    }
    return WritePrivateProfileBinary(kSiteInfoSection, kSiteInfoSection, &record, sizeof record,
                                     path);
}

// Fills *param only on success. The stored value must cover the whole structure; a shorter one is
// logged as damaged, and a longer one is cut.
bool CQXConfigBase::ReadServerParam(const char* name, tagConnectParam* param, int type,
                                    std::string_view file) {
    if (name == nullptr || param == nullptr) return false;
    const std::string_view section(name);
    // These sections hold the site and proxy settings. Skipping them keeps them out of server
    // lists and avoids damage reports about records of another layout.
    if (base::EqualsNoCase(section, kSiteInfoSection) || section.starts_with("代理")) return false;
    const std::string path = ResolveFile(file);
    tagConnectParam record;
    size_t chars = 0;
    if (!ReadRecord(section, path, &record, sizeof record, sizeof record, &chars)) return false;
    if (type != kServerAnyType) {
        const std::string_view word = ServerTypeWord(type);
        // Needed because every text starts with the empty word: a type without a word would
        // otherwise match all servers.
        if (word.empty()) return false;
        // The type is judged by the name stored inside the record, not by the section name.
        if (!std::string_view(record.serverName,
                              strnlen(record.serverName, sizeof record.serverName))
                 .starts_with(word)) {
            return false;
        }
    }
    // Left until the type test has passed, so servers filtered out cause no log lines about their
    // passwords.
    RestoreFields(&record, kServerPasswords, path, section);
    *param = record;
    return true;
}

// Returns 1 when written, and 0 for a null name, a password that cannot be protected or a failed
// write.
int CQXConfigBase::WriteServerParam(const char* name, const tagConnectParam& param,
                                    std::string_view file) {
    if (name == nullptr) return 0;
    const std::string path = ResolveFile(file);
    tagConnectParam record = param;
    std::string why;
    if (!ProtectFields(&record, kServerPasswords, &why)) {
        LogPasswordNotProtected(path, name, why);
        return 0;
    }
    return WritePrivateProfileBinary(name, name, &record, sizeof record, path);
}

int CQXConfigBase::GetServerNames(std::vector<std::string>* names, int type,
                                  std::string_view file) {
    names->clear();
    const std::string path = ResolveFile(file);
    std::vector<std::string> sections;
    ReadConfigKeys(nullptr, &sections, path);
    tagConnectParam record;
    // Each section is read in full just to test it, so a damaged server record is logged again on
    // every listing.
    for (std::string& section : sections) {
        if (ReadServerParam(section.c_str(), &record, type, path)) {
            // The name is moved out only after the read, which still needs it.
            names->push_back(std::move(section));
        }
    }
    return static_cast<int>(names->size());
}

bool CQXConfigBase::ReadRandomServer(tagConnectParam* param, int type, std::string_view file) {
    const std::string path = ResolveFile(file);
    std::vector<std::string> names;
    const int n = GetServerNames(&names, type, path);
    if (n == 0) return false;
    // This restarts the rand() sequence for other users of std::rand in the program as well.
    std::srand(static_cast<unsigned>(base::UnixTime()));
    // n is at least 1 here, so the remainder is a valid index: a draw of 17 with 5 names picks
    // names[2].
    return ReadServerParam(names[std::rand() % n].c_str(), param, type, path);
}

// Returns false when `current` is not among the servers of that type, so a deleted or renamed
// server has no successor.
bool CQXConfigBase::ReadNextServer(const char* current, tagConnectParam* param, int type,
                                   std::string_view file) {
    if (current == nullptr) return false;
    const std::string path = ResolveFile(file);
    std::vector<std::string> names;
    GetServerNames(&names, type, path);
    for (size_t i = 0; i < names.size(); ++i) {
        if (base::EqualsNoCase(names[i], current)) {
            // Wraps from the last name to the first: with three names, index 2 leads to 3 % 3 = 0.
            // A sole server is its own successor.
            const std::string& next = names[(i + 1) % names.size()];
            return ReadServerParam(next.c_str(), param, type, path);
        }
    }
    return false;
}

int CQXConfigBase::SetCurrentServer(const char* name, int type, std::string_view file) {
    const std::string path = ResolveFile(file);
    SitePublicInfo site{};
    // Refuses to go on from an unreadable record, which would replace the site settings with
    // zeros. A missing file yields 1 and passes, so the zeroed `site` becomes the first record.
    if (ReadSiteInfo(&site, path) == 0) return 0;
    // A type without a slot changes no name, yet the record is still written back. A null name
    // clears the slot.
    if (SiteTypeSlot(type) >= 0) {
        CopyText(site.currentServer[SiteTypeSlot(type)], sizeof site.currentServer[0],
                 name != nullptr ? std::string_view(name) : std::string_view());
    }
    return WriteSiteInfo(site, path);
}

bool CQXConfigBase::LoadCurrentServer(tagConnectParam* param, int type, SitePublicInfo* site,
                                      std::string_view file) {
    if (param == nullptr) return false;
    const std::string path = ResolveFile(file);
    // Without a file, the parameters the caller already holds decide: they are good enough if they
    // have an address and a port. This test is also needed because ReadSiteInfo reports a missing
    // file as 1.
    if (!FileExists(path)) return param->address[0] != '\0' && param->port != 0;
    SitePublicInfo local{};
    // With `site` given, the caller receives the site record too, even if the server lookup after
    // it fails.
    SitePublicInfo* record = site != nullptr ? site : &local;
    if (ReadSiteInfo(record, path) == 0) return false;
    const char* field = CurrentServerField(record, type);
    const std::string name = field != nullptr ? FieldText(field, 128) : std::string();
    tagConnectParam server{};
    if (!ReadServerParam(name.c_str(), &server, type, path)) return false;
    // Only name, address, port and login are taken over; other members of *param keep the caller's
    // values.
    CopyServerToParam(param, &server, record);
    return true;
}

// Reads one entry of a numbered list, with keys built from the prefix, a field name and the index,
// such as <prefix>_Address2. Output pointers may be null. The other outputs are set even when the
// address is empty and the result is -1.
int CQXConfigBase::ReadServerEntry(std::string section, std::string* name, std::string* address,
                                   std::string* virtualPath, int* port, int index) {
    const std::string& prefix = KeyPrefix();
    if (index < 0) {
        // A negative index means the current server: its value names another section, and entry 0
        // of that section is read.
        section = base::TruncateText(GetString(section, prefix + "_Cur_Server", ""), 127);
        index = 0;
    }
    const char* p = prefix.c_str();
    std::string entryName = GetString(section, base::Format("%s_Name%d", p, index), "");
    std::string entryAddress = GetString(section, base::Format("%s_Address%d", p, index), "");
    const int entryPort = GetInt(section, base::Format("%s_Port%d", p, index), 8001);
    std::string entryPath = GetString(section, base::Format("%s_HttpVirtualPath%d", p, index), "");
    const bool empty = entryAddress.empty();
    if (name != nullptr) *name = std::move(entryName);
    if (address != nullptr) *address = std::move(entryAddress);
    if (virtualPath != nullptr) *virtualPath = std::move(entryPath);
    if (port != nullptr) *port = entryPort;
    return empty ? -1 : index;
}

// Leaves rasLibrary_ as it is, so while that is null each successful ReadSiteInfo calls here again
// and merely empties the slots once more.
bool CQXConfigBase::LoadRasLibrary() {
    // No remote-access library exists on this platform: the slots stay empty and the dial-up
    // dialogs report dialling as not available.
    RasSlots() = RasFunctionSlots{};
    return false;
}

void CQXConfigBase::FreeRasLibrary() { rasLibrary_ = nullptr; }

const RasFunctionSlots& GetRasFunctionSlots() { return RasSlots(); }

const std::string& ServerListKeyPrefix() { return KeyPrefix(); }

// --- free functions -------------------------------------------------------------------------

bool CopyServerToParam(tagConnectParam* param, const tagConnectParam* server,
                       const SitePublicInfo* site) {
    if (param == nullptr || server == nullptr) return false;
    std::memcpy(param->serverName, server->serverName, sizeof param->serverName);
    std::memcpy(param->address, server->address, sizeof param->address);
    param->port = server->port;
    // With a common login, user, password and login source come from the site record for every
    // server; name, address and port still come from the server. A null `site` means the server's
    // own login.
    if (site != nullptr && site->commonLogin != 0) {
        std::memcpy(param->user, site->commonUser, sizeof param->user);
        std::memcpy(param->password, site->commonPassword, sizeof param->password);
        param->loginSource = site->commonLoginSource;
    } else {
        std::memcpy(param->user, server->user, sizeof param->user);
        std::memcpy(param->password, server->password, sizeof param->password);
        param->loginSource = server->loginSource;
    }
    return true;
}

int GetDataServerType() {
    CQXConfigBase store;
    // Must be tested first: ReadSiteInfo returns 1 for a missing file, and the zeroed record would
    // then sum to 0.
    if (!FileExists(store.GetFileName())) return kServerQuote;
    SitePublicInfo site{};
    if (store.ReadSiteInfo(&site) == 0) return kServerQuote;
    uint8_t sum = 0;
    // Adds up all the login bytes, so a single nonzero byte gives its own value. The sum is kept
    // to 8 bits and wraps: 200 + 100 becomes 44.
    for (uint8_t b : site.mainLogin) sum = static_cast<uint8_t>(sum + b);
    return sum;
}

// Writes the low half first, then the high half, from the byte taken as signed. Division truncates
// toward zero, so both halves of a negative byte are zero or negative: 0x7F gives "PH", 0x80
// (-128) gives "A9" and 0xFF (-1) gives "@A". RecordTextProblem's ranges depend on this.
std::string EncodeLetterPairsSigned(const void* data, size_t length) {
    std::string text;
    text.reserve(length * 2);
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < length; ++i) {
        const int v = static_cast<signed char>(bytes[i]);
        text.push_back(static_cast<char>('A' + v % 16));
        text.push_back(static_cast<char>('A' + v / 16));
    }
    return text;
}

std::string EncodeLetterPairsUnsigned(const void* data, size_t length) {
    return base::EncodeProfileBinary(data, length);
}

// The buffer is cleared even when the value is missing. The result counts characters of text, two
// per byte, and may exceed what fitted; a null buffer just asks for that count.
int GetPrivateProfileBinary(std::string_view section, std::string_view key, void* buffer,
                            size_t size, std::string_view file) {
    if (buffer != nullptr && size > 0) std::memset(buffer, 0, size);
    const std::string text = ReadLetterPairText(section, key, file);
    if (text.empty()) return 0;
    if (buffer != nullptr) {
        const std::string bytes = base::DecodeProfileBinary(text);
        std::memcpy(buffer, bytes.data(), std::min(size, bytes.size()));
    }
    return static_cast<int>(text.size());
}

int WritePrivateProfileBinary(std::string_view section, std::string_view key, const void* data,
                              size_t length, std::string_view file) {
    const std::string s = ToString(section);
    const std::string k = ToString(key);
    const std::string text = EncodeLetterPairsSigned(data, length);
    return base::WriteProfileString(s.c_str(), k.c_str(), text.c_str(), file) ? 1 : 0;
}

std::string ReadConfigText(std::string_view section, std::string_view key, const char* def,
                           std::string_view file) {
    return base::ReadProfileText(section, key, def, file);
}

namespace {

// The file is named, exists and holds something.
bool HasContent(std::string_view file) {
    if (file.empty()) return false;
    base::FileStatus status;
    return base::File::GetStatus(file, &status) && !status.isFolder && status.size > 0;
}

}  // namespace

// A null section lists the section names, otherwise the keys of that section. True means the file
// had content, not that the list holds anything.
bool ReadConfigKeys(const char* section, std::vector<std::string>* list, std::string_view file) {
    list->clear();
    if (!HasContent(file)) return false;
    const base::ProfileFile profile{ToString(file)};
    *list = section != nullptr ? profile.KeyNames(section) : profile.SectionNames();
    return true;
}

bool ReadConfigValues(const char* section, std::vector<std::string>* list, std::string_view file) {
    if (!ReadConfigKeys(section, list, file)) return false;
    if (section == nullptr) return true;
    // Swaps each key for its value in place, keeping the order; the key is read before the
    // assignment overwrites it. With a null section the list stays a list of section names.
    for (std::string& item : *list) item = ReadConfigText(section, item, "", file);
    return true;
}

// An empty value counts as missing. *text stays untouched only when the file does not exist.
bool ReadConfigString(std::string_view section, std::string_view key, std::string* text,
                      std::string_view file) {
    if (!FileExists(file)) return false;
    *text = ReadConfigText(section, key, "", file);
    return !text->empty();
}

bool ReadConfigInt(std::string_view section, std::string_view key, int* value,
                   std::string_view file) {
    if (!FileExists(file)) return false;
    // INT_MIN serves as the mark for a missing key, so a stored INT_MIN is also reported as
    // missing.
    const int v = base::ReadProfileInt(section, key, INT_MIN, file);
    if (v == INT_MIN) {
        *value = 0;
        return false;
    }
    *value = v;
    return true;
}

bool WriteConfigString(const char* section, const char* key, const char* text,
                       std::string_view file) {
    if (file.empty()) return false;
    return base::WriteProfileString(section, key, text, file);
}

bool WriteConfigInt(const char* section, const char* key, int value, std::string_view file) {
    return WriteConfigString(section, key, base::Format("%d", value).c_str(), file);
}

namespace {

bool IsCommentStart(char c) { return c == ';' || c == ',' || c == '#' || c == '$'; }

std::string TrimLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return base::TrimText(line);
}

// Has three uses: a null section collects section names, a list collects the keys of one section,
// and key with value looks up one entry. Once a list is passed, the result says only whether the
// list has items, even if the key was found.
bool ParseIniTextUnguarded(const char* section, const char* key, std::string* value,
                           std::vector<std::string>* list, std::string_view text) {
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A carriage return ends a line only when no line feed is left in the text. In CR LF text
        // the CR stays on the line and TrimLine removes it.
        if (end == std::string_view::npos) end = text.find('\r', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = TrimLine(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || IsCommentStart(line[0])) continue;

        if (line[0] == '[') {
            // For "[abc]" the bracket is found at 4, giving 3 characters from position 1. Without
            // a closing bracket the rest of the line is the name.
            size_t close = base::FindChar(line, ']', 1);
            const std::string name = base::TrimText(std::string_view(line).substr(
                1, close == std::string::npos ? std::string::npos : close - 1));
            if (section == nullptr) {
                if (list != nullptr) list->push_back(name);
                continue;
            }
            // The next header ends the search, so a second section of the same name further down
            // is not read.
            if (inSection) break;
            inSection = base::EqualsNoCase(name, section);
            continue;
        }
        if (!inSection) continue;
        const size_t eq = base::FindChar(line, '=');
        if (eq == std::string::npos) continue;
        const std::string name = base::TrimText(std::string_view(line).substr(0, eq));
        if (list != nullptr) list->push_back(name);
        if (key != nullptr && value != nullptr && base::EqualsNoCase(name, key)) {
            const std::string v = base::TrimText(std::string_view(line).substr(eq + 1));
            // An empty value does not overwrite one found earlier. With a list the scan continues,
            // so the last non-empty duplicate wins; without one the first match ends it, even if
            // empty.
            if (!v.empty()) *value = v;
            if (list == nullptr) break;
        }
    }
    if (list != nullptr) return !list->empty();
    return value != nullptr && !value->empty();
}

}  // namespace

// The text needs no terminator, since `length` sets its end. Null text or a length below 1 returns
// before the outputs are cleared.
bool ParseIniText(const char* section, const char* key, std::string* value,
                  std::vector<std::string>* list, const char* text, int length) {
    if (text == nullptr || length < 1) return false;
    if (list != nullptr) list->clear();
    if (value != nullptr) value->clear();
    try {
        return ParseIniTextUnguarded(section, key, value, list,
                                     std::string_view(text, static_cast<size_t>(length)));
    } catch (const std::bad_alloc&) {
        AppendErrorReport("DAZodiv", "WriteReadStandardConfig", __LINE__, kMemoryExceptionText);
        return false;
    }
}

// Finds the text stored after `key` in a help-like file. For key "[12]" and text "[12] CR LF Hello
// CR LF [13]", the entry runs up to the next "[" and the answer is what follows its first "]",
// without leading line breaks but with the trailing one.
std::string LookupTextFileEntry(std::string_view file, std::string_view key) {
    std::string answer;
    base::File f;
    if (!key.empty() && f.Open(file, base::File::modeReadWrite | base::File::shareDenyWrite)) {
        try {
            const int64_t length = f.GetLength();
            std::string text(static_cast<size_t>(std::max<int64_t>(length, 0)), '\0');
            text.resize(f.Read(text.data(), text.size()));
            const size_t at = base::FindText(text, key);
            if (at != std::string::npos) {
                const std::string_view first = key.substr(0, base::CharLength(key, 0));
                size_t lastPos = 0;
                // Steps by whole characters, so that a multi-byte last character is not split.
                for (size_t i = 0; i < key.size(); i += base::CharLength(key, i)) lastPos = i;
                const std::string_view last = key.substr(lastPos);
                // The search starts behind the key, as the key itself begins with this character.
                // The same character inside the answer would end the entry early.
                size_t end = base::FindText(text, first, at + key.size());
                if (end == std::string::npos) end = text.size();
                const std::string_view entry = std::string_view(text).substr(at, end - at);
                const size_t lp = base::FindText(entry, last);
                if (lp != std::string::npos) {
                    std::string_view rest = entry.substr(lp + last.size());
                    while (!rest.empty() && (rest.front() == '\r' || rest.front() == '\n')) {
                        rest.remove_prefix(1);
                    }
                    answer = std::string(rest);
                }
            } else {
                // An unknown key is added on a line of its own, ready for its text to be filled
                // in, which is why the file is opened for writing too.
                f.SeekToEnd();
                f.Write("\r\n" + std::string(key) + "\r\n");
            }
            f.Close();
        } catch (const base::FileException&) {
            f.Abort();
        }
    }
    // Covers an empty key, a file that did not open, a failed read, and a key that is absent or
    // has no text.
    if (answer.empty()) answer = "这是什么?";
    return answer;
}
