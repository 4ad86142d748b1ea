/*
 * Works out where a provider keeps its information items, builds the requests for them and reads
 * the index answers. A provider name and a key, often made from a market word, select a value in
 * an INI file; its parts, split at semicolons, give the server paths, and the same two names give
 * the local folder. The request builders put the resolved path and a joined key text into a fixed
 * structure, and the answer parser splits such a text again to check what kind of index has
 * arrived. The chosen provider name is shared by all callers behind a mutex. Download records in
 * the local folders carry the state of a transfer from one request to the next.
 */
#include "common/info_provider.h"

#include <base/app_profile.h>
#include <base/file.h>
#include <base/library.h>
#include <base/path.h>
#include <base/profile.h>
#include <base/text.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>

#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/text_helpers.h"

namespace {

constexpr const char* kProviderSection = "资讯商配置";
constexpr const char* kCninfoProvider = "巨潮资讯";
constexpr const char* kLiveCommentProvider = "实时解盘";
constexpr const char* kDownloadRecordFile = "DownLoadCfg.cfg";
constexpr size_t kDownloadRecordSize = 16;
constexpr size_t kEntrySize = sizeof(InfoIndex);
constexpr size_t kIndexHeaderSize = 16;
constexpr size_t kTitleLimit = 62;

struct ProviderCache {
    std::mutex mutex;
    std::string name;
};

ProviderCache& Cache() {
    // Never deleted, so the cache stays usable while other static objects are being destroyed at
    // exit.
    static auto* cache = new ProviderCache;
    return *cache;
}

std::string SettingFile(std::string_view name) {
    return GetAppSubDirectory(kSubDirSetting) + std::string(name);
}

// The current quote server as the older server list names it.
std::string CurrentQuoteServer() {
    return base::ReadProfileText(kQuoteSiteSection, ServerListKeyPrefix() + "_Cur_Server", "",
                                 SettingFile("Communication.ini"));
}

// The entry is named after the current quote server, so each server remembers its own provider.
// Without an application profile nothing is stored and the choice lives only in the cache.
void StoreProvider(std::string_view name) {
    base::AppProfile* profile = GetApplicationProfile();
    if (profile == nullptr) return;
    const std::string server = CurrentQuoteServer();
    const std::string value(name);
    profile->WriteProfileString(kProviderSection, server.c_str(), value.c_str());
}

// Stops at the first zero byte or at the end of the field, so a field filled to its last byte
// needs no terminator.
std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Copies text into a fixed field and keeps a terminator (never cutting a character).
void PutText(char* field, size_t size, std::string_view text) {
    // Clearing the whole field first keeps leftover bytes out of the packet and supplies the
    // terminator. One byte is held back for it, so size must be at least 1.
    std::memset(field, 0, size);
    const size_t n = base::CharBoundary(text, size - 1);
    std::memcpy(field, text.data(), n);
}

// Fills "%s" of a key format. The format may come from a server answer, so it is never used as
// a printf format.
std::string FillPercentS(std::string_view format, std::string_view word) {
    return base::ReplaceAll(format, "%s", word);
}

// An INI name of the Setting folder must stay a file of that folder.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && base::FindOneOf(name, "\\/:") == std::string::npos &&
           base::FindText(name, "..") == std::string::npos;
}

// One component of a local file name made from server text: cleaned of characters that cannot stand in
// a file title, and of separators and "..", so that it cannot leave its folder.
std::string SafeNamePart(std::string_view text) {
    std::string part(text);
    CleanFileTitle(&part);
    // Pairs of dots are replaced but this loop leaves a single dot alone, so an extension can
    // stay.
    for (const char* bad : {"\\", "/", ":", ".."}) part = base::ReplaceAll(part, bad, "_");
    return part;
}

std::string LastPathElement(std::string_view path) {
    size_t cut = std::string::npos;
    // Steps by whole characters, because a later byte of a multi-byte character can have the value
    // of a backslash. Text without a separator comes back whole, and text ending in one gives an
    // empty name.
    for (size_t i = 0; i < path.size(); i += base::CharLength(path, i)) {
        if (path[i] == '\\' || path[i] == '/') cut = i;
    }
    return std::string(cut == std::string::npos ? path : path.substr(cut + 1));
}

// Server type of a server code (as the connection keepers number them).
int ServerTypeOfCode(uint16_t code) {
    switch (code) {
        case 258:
            return 1;
        case 264:
            return 2;
        case 267:
            return 3;
        case 265:
            return 4;
        case 263:
            return 5;
        case 266:
            return 6;
        case 272:
            return 8;
        default:
            return 0;
    }
}

// The local folder of a provider and key under InfoData, created.
std::string InfoLocalDirectory(const std::string& provider, const std::string& key) {
    std::string dir = GetAppSubDirectory(kSubDirInfoData) + provider + "\\" + key + "\\";
    base::MakePath(dir);
    return dir;
}

// An explicit key is taken as it stands. Otherwise the market word fills the format: "X%s" for a
// Shanghai stock gives "X上证". A null code counts as market 0. The call fails when the provider or
// the key ends up empty, and the outputs may already have been written by then.
bool ResolveCommon(const CodeInfo* code, std::string_view keyFormat, std::string_view provider,
                   std::string_view key, std::string* providerOut, std::string* keyOut) {
    *providerOut = provider.empty() ? GetInfoProviderName() : std::string(provider);
    if (providerOut->empty()) return false;
    if (!key.empty()) {
        *keyOut = std::string(key);
    } else {
        const uint16_t market = code != nullptr ? code->marketType : 0;
        *keyOut = FillPercentS(keyFormat, GetInfoMarketWord(market, *providerOut));
    }
    return !keyOut->empty();
}

// The value of `key` in the provider's section of the INI file; a missing key is added empty.
bool ReadPathValue(const std::string& provider, const std::string& key, std::string_view iniFile,
                   std::vector<std::string>* parts) {
    // Checked before the name is joined to the folder, because the code below may write to the
    // file as well as read it.
    if (!IsPlainFileName(iniFile)) return false;
    const std::string file = SettingFile(iniFile);
    const base::ProfileFile profile(file);
    const std::optional<std::string> value = profile.Find(provider, key);
    if (!value.has_value()) {
        base::WriteProfileString(provider.c_str(), key.c_str(), "", file);
        return false;
    }
    // Callers take parts[0] without checking the size, so an empty value must stop here. This also
    // makes a key that was just added fail again until someone fills it in.
    if (value->empty()) return false;
    *parts = base::SplitText(*value, ';');
    return true;
}

// Reads the download record kept for `item` in the folder's DownLoadCfg.cfg into the first 16
// bytes of the request's body, so that a download continues where it stopped.
void ReadDownloadRecord(const std::string& folder, const std::string& item, InfoRequest* request) {
    // The record is copied raw over the members from bodyValue to the end of flag. If a change to
    // the structure alters the length of that span, the build stops here instead of the copy
    // missing members or running over others.
    static_assert(offsetof(InfoRequest, flag) + sizeof(int32_t) -
                      offsetof(InfoRequest, bodyValue) ==
                  kDownloadRecordSize);
    GetPrivateProfileBinary(item, "1",
                            reinterpret_cast<uint8_t*>(request) + offsetof(InfoRequest, bodyValue),
                            kDownloadRecordSize, folder + kDownloadRecordFile);
}

void FillHead(InfoRequest* request, uint16_t type, uint8_t value, int32_t tag,
              std::string_view iniFile, uint16_t entryCount) {
    request->type = type;
    request->value = value;
    request->tag = tag;
    // The server type sits above the two lowest bits: the two named INI files give 3 << 2 = 12,
    // and any other name, even an empty one, gives 1 << 2 = 4.
    const bool secret = base::EqualsNoCase(iniFile, "secrettree.ini") ||
                        base::EqualsNoCase(iniFile, "baseinfotree.ini");
    request->serverType = static_cast<uint8_t>((secret ? 3 : 1) << 2);
    request->entryCount = entryCount;
}

std::vector<uint8_t> ToBytes(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + size);
}

bool HasProviderTag(const uint8_t* data, size_t length) {
    for (std::string_view tag : {"qxinfo", "RUVUZERA", "NewsSend"}) {
        // The length is compared first, so data shorter than a tag is never read past its end.
        // Only the very start of the data counts.
        if (length >= tag.size() && std::memcmp(data, tag.data(), tag.size()) == 0) return true;
    }
    return false;
}

const char* KeyFormatOfKind(int kind) {
    switch (kind) {
        case 80:
            return kInfoF10Key;
        case 96:
            return kInfoTrendKey;
        case 101:
            return kInfoSpecialKey;
        case 105:
            return kInfoAfterHoursKey;
        case 130:
            return kInfoReportKey;
        default:
            // Null makes ParseInfoIndexAnswer refuse an answer of an unknown kind.
            return nullptr;
    }
}

}  // namespace

// --- provider -------------------------------------------------------------------------------

std::string GetInfoProviderName() {
    {
        // The lock covers only this look at the cache. It must be released before
        // SetInfoProviderName is called below, since that takes the same non-recursive mutex and
        // would otherwise deadlock.
        ProviderCache& cache = Cache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        if (!cache.name.empty()) return cache.name;
    }
    const std::string server = CurrentQuoteServer();
    base::AppProfile* profile = GetApplicationProfile();
    std::string stored =
        profile != nullptr ? profile->GetProfileString(kProviderSection, server, "") : "";

    std::vector<std::string> sections;
    // The sections of the path file serve as the list of known providers.
    const bool listed = ReadConfigKeys(nullptr, &sections, SettingFile(kInfoPathFile));
    std::string provider;
    if (stored.empty()) {
        // An empty result is not cached, so the next call looks again.
        if (!listed || sections.empty()) return {};
        provider = sections.front();
        SetInfoProviderName(provider, true);
        return provider;
    }
    provider = stored;
    // A stored provider that the list no longer names, ignoring case, gives way to the first one
    // listed. If the list cannot be read or is empty, the stored name is kept unchecked.
    if (listed && !sections.empty() &&
        std::none_of(sections.begin(), sections.end(),
                     [&](const std::string& s) { return base::EqualsNoCase(s, provider); })) {
        provider = sections.front();
        SetInfoProviderName(provider, true);
        return provider;
    }
    // The name came from the profile, so it is cached without being written back.
    SetInfoProviderName(provider, false);
    return provider;
}

// An empty name empties the cache and makes the next GetInfoProviderName read the settings again.
// The profile is written after the lock is released, so other threads do not wait for file work.
void SetInfoProviderName(std::string_view name, bool save) {
    {
        ProviderCache& cache = Cache();
        std::lock_guard<std::mutex> lock(cache.mutex);
        cache.name = std::string(name);
    }
    if (save) StoreProvider(name);
}

// The word becomes part of INI keys and local folder names, so changing one loses the entries and
// files stored under it. Only one provider splits a bourse further: subtype 3 in Shanghai gives
// "上证债券" for that provider and plain "上证" for the rest.
std::string GetInfoMarketWord(uint16_t marketType, std::string_view provider) {
    const bool cninfo = provider == kCninfoProvider;
    const int16_t sub = GetMarketSubType(marketType);
    switch (GetMarketCategory(marketType)) {
        case kCategoryHongKong:
            return "港股";
        case kCategoryStock:
            if (GetMarketBourse(marketType) == kBourseShanghai) {
                if (cninfo && sub == 3) return "上证债券";
                if (cninfo && sub == 10) return "上证权证";
                if (cninfo && sub == 4) return "上证基金";
                return "上证";
            }
            if (GetMarketBourse(marketType) == kBourseShenzhen) {
                if (cninfo && sub == 3) return "深证债券";
                if (cninfo && sub == 10) return "深证权证";
                if (cninfo && sub == 4) return "深证基金";
                return "深证";
            }
            return "股票";
        case kCategoryFutures:
            return "期货";
        case kCategoryForex:
            return "外汇";
        case kCategoryFutures2:
            return "外盘";
        case kCategoryGold:
            return "黄金";
        default:
            return "未知";
    }
}

std::string GetInfoMarketWord(uint16_t marketType) {
    return GetInfoMarketWord(marketType, GetInfoProviderName());
}

std::string ExpandInfoPath(std::string_view pathTemplate, const CodeInfo* code) {
    // Both texts start empty, so without a code, or for a market not listed below, the placeholder
    // is removed rather than left in the path.
    std::string exchange;
    std::string codeText;
    if (code != nullptr) {
        // The bourse is tested before the category, so the category decides only for markets
        // outside Shanghai and Shenzhen.
        if (GetMarketBourse(code->marketType) == kBourseShanghai) {
            exchange = "shase";
        } else if (GetMarketBourse(code->marketType) == kBourseShenzhen) {
            exchange = "sznse";
        } else if (GetMarketCategory(code->marketType) == kCategoryFutures) {
            exchange = "future";
        } else if (GetMarketCategory(code->marketType) == kCategoryForex) {
            exchange = "exchange";
        }
        codeText = base::TrimText(code->GetCode());
    }
    // For the Shanghai code 600000, "$jys/$code.txt" becomes "shase/600000.txt".
    std::string path = base::ReplaceAll(pathTemplate, "$jys", exchange);
    return base::ReplaceAll(path, "$code", codeText);
}

// --- keys -----------------------------------------------------------------------------------

std::string JoinInfoKey(const InfoKeyFields& fields) {
    // An empty field is written as one blank, which SplitInfoKey trims away again: a format F and
    // a file X with nothing between them give "F; ; ;X". A field must not contain a semicolon
    // itself, or the fields after it would shift.
    auto field = [](const std::string& s) { return s.empty() ? std::string(" ") : s; };
    return field(fields.keyFormat) + ";" + field(fields.provider) + ";" + field(fields.key) + ";" +
           field(fields.iniFile);
}

InfoKeyFields SplitInfoKey(std::string_view text) {
    const std::vector<std::string> parts = base::SplitText(text, ';');
    InfoKeyFields fields;
    auto part = [&](size_t i) { return i < parts.size() ? base::TrimText(parts[i]) : ""; };
    fields.keyFormat = part(0);
    fields.provider = part(1);
    fields.key = part(2);
    // The default file applies only when the fourth field is absent. A blank fourth field stays
    // empty, which ResolveInfoContentPath takes to mean that no INI file is used.
    fields.iniFile = parts.size() < 4 ? std::string(kInfoPathFile) : part(3);
    return fields;
}

// --- paths ----------------------------------------------------------------------------------

bool ResolveInfoIndexPath(const CodeInfo* code, std::string_view keyFormat, std::string* serverPath,
                          std::string* localDir, std::string_view provider, std::string_view key,
                          std::string_view iniFile, std::string* extra) {
    std::string prov, k;
    if (!ResolveCommon(code, keyFormat, provider, key, &prov, &k)) return false;
    // The INI file is consulted only when a server path or the extra text is wanted, so a caller
    // asking just for the local folder gets it even if the key has no entry. In the value, the
    // first part is the index path, the second the content path and the third the extra text.
    if (serverPath != nullptr || extra != nullptr) {
        std::vector<std::string> parts;
        if (!ReadPathValue(prov, k, iniFile, &parts)) return false;
        std::string path = ExpandInfoPath(parts[0], code);
        // A template may mark the code with "%s" as well as "$code". Without a code the "%s" stays
        // in the path.
        if (code != nullptr && base::FindText(path, "%s") != std::string::npos) {
            path = FillPercentS(path, base::TrimText(code->GetCode()));
        }
        if (serverPath != nullptr) *serverPath = path;
        if (extra != nullptr) *extra = parts.size() >= 3 ? parts[2] : std::string();
    }
    if (localDir != nullptr) *localDir = InfoLocalDirectory(prov, k);
    return true;
}

// Works like ResolveInfoIndexPath but uses the second part of the value, and fills its "%s" with
// the file name of the index entry instead of the code.
bool ResolveInfoContentPath(const CodeInfo* code, const InfoIndex* entry,
                            std::string_view keyFormat, std::string* serverPath,
                            std::string* localDir, std::string_view provider, std::string_view key,
                            std::string_view iniFile, std::string* extra) {
    std::string prov, k;
    if (!ResolveCommon(code, keyFormat, provider, key, &prov, &k)) return false;
    if (serverPath != nullptr || extra != nullptr) {
        std::vector<std::string> parts;
        if (iniFile.empty()) {
            // Without an INI file the template is just "%s", so the entry's own file name, folders
            // included, becomes the server path.
            parts = {"%s", "%s", "html"};
        } else if (!ReadPathValue(prov, k, iniFile, &parts)) {
            return false;
        }
        if (parts.size() < 2) return false;
        std::string fileName;
        if (entry != nullptr) {
            fileName = FieldText(entry->fileName, sizeof entry->fileName);
            // Here the template supplies the folder, so only the last element is kept: "x/y/1.txt"
            // with the template "news/%s" gives "news/1.txt".
            if (!iniFile.empty()) fileName = LastPathElement(fileName);
        }
        const std::string path = FillPercentS(ExpandInfoPath(parts[1], code), fileName);
        if (serverPath != nullptr) *serverPath = path;
        if (extra != nullptr) *extra = parts.size() >= 3 ? parts[2] : std::string();
    }
    if (localDir != nullptr) *localDir = InfoLocalDirectory(prov, k);
    return true;
}

// --- requests -------------------------------------------------------------------------------

std::vector<uint8_t> MakeInfoRequest(const CodeInfo* code, uint8_t value, uint16_t type,
                                     std::string_view keyFormat, int32_t tag,
                                     const InfoIndex* entry, std::string_view provider,
                                     std::string_view key, std::string_view iniFile) {
    // A first filter that ignores the top three bits and the low byte. The switch below compares
    // the full value, so 0x2501 passes here and still ends in the default case. Every refusal
    // returns an empty vector.
    if ((type & 0x1F00) != 0x0500) return {};
    // Zeroed at the start, so members that a request type does not use go out as zeros.
    InfoRequest request{};
    FillHead(&request, type, value, tag, iniFile, 50);
    const std::string infoKey = JoinInfoKey(
        {std::string(keyFormat), std::string(provider), std::string(key), std::string(iniFile)});
    switch (type) {
        case 0x0501:
        case 0x0502: {
            std::string path;
            // No local folder is asked for, so none is created for an index request.
            if (!ResolveInfoIndexPath(code, keyFormat, &path, nullptr, provider, key, iniFile,
                                      nullptr)) {
                return {};
            }
            PutText(request.path, sizeof request.path, path);
            if (code != nullptr) request.code = *code;
            PutText(request.key, sizeof request.key, infoKey);
            break;
        }
        case 0x0503:
        case 0x0507: {
            if (entry == nullptr) return {};
            std::string path, localDir;
            if (!ResolveInfoContentPath(code, entry, keyFormat, &path, &localDir, provider, key,
                                        iniFile, nullptr)) {
                return {};
            }
            if (provider == kLiveCommentProvider && iniFile.empty()) {
                // Keeps the two low bits and puts the type of the entry's own server above them.
                // Server code 264 maps to 2, which is stored as 2 << 2 = 8.
                request.serverType = static_cast<uint8_t>(
                    (request.serverType & 0x03) | (ServerTypeOfCode(entry->serverCode) << 2));
            }
            if (code != nullptr) request.code = *code;
            std::memcpy(request.title, entry->title, sizeof request.title);
            PutText(request.path, sizeof request.path, path);
            PutText(request.key, sizeof request.key, infoKey);
            // The item name is built from the title and path inside the request, so both must be
            // filled in before this call.
            const std::string item = localDir + GetInfoItemFileName(request);
            if (base::File::Exists(item)) {
                ReadDownloadRecord(localDir, item, &request);
            } else {
                // A null key and value are the Windows profile convention for removing a whole
                // section. With no item file there is nothing to continue, so its old record must
                // not be picked up.
                base::WriteProfileString(item.c_str(), nullptr, nullptr,
                                         localDir + kDownloadRecordFile);
            }
            // Written last, so the range comes from the index entry whatever the download record
            // held. A start of 1000 and a length of 200 give an end of 1200, the first position
            // after the content.
            request.start = entry->contentStart;
            request.end = entry->contentStart + entry->contentLength;
            break;
        }
        case 0x0504: {
            if (entry == nullptr) return {};
            std::memcpy(request.title, entry->title, sizeof request.title);
            // For this type keyFormat is the path itself; nothing is looked up, and the code and
            // key stay zero.
            PutText(request.path, sizeof request.path, keyFormat);
            // Called for its side effect of creating the folder; the returned name is not needed.
            GetInfoUserDirectory();
            break;
        }
        default:
            return {};
    }
    return ToBytes(&request, sizeof request);
}

// Asks for a file by name rather than through an index entry. Only the file name is sent; the
// folder serves to find the local download record, whose section is the whole path.
std::vector<uint8_t> MakeInfoFileRequest(std::string_view path, uint8_t value, bool noRecord,
                                         int32_t bodyValue) {
    if (path.empty()) return {};
    InfoFileRequest file{};
    InfoRequest& request = file.request;
    FillHead(&request, 0x0505, value, 0, {}, 51);
    PutText(request.path, sizeof request.path, base::PathFileName(path));
    if (!noRecord) {
        // The record covers both flag and bodyValue, so these are set after it is read. A
        // bodyValue of 0 means that the recorded one is kept.
        ReadDownloadRecord(base::PathFolder(path), std::string(path), &request);
        request.flag = 1;
    }
    if (bodyValue != 0) request.bodyValue = bodyValue;
    return ToBytes(&file, sizeof file);
}

// --- answers --------------------------------------------------------------------------------

const InfoIndex* FindInfoIndexEntries(const void* data, size_t length, size_t* count) {
    *count = 0;
    if (data == nullptr) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A remainder of 16 marks a header in front of the entries; 16 bytes plus three entries give a
    // count of 3, while 16 bytes alone give null. The result points into data, so it lives no
    // longer than data does and may not be aligned for InfoIndex.
    if (length % kEntrySize == kIndexHeaderSize) {
        *count = (length - kIndexHeaderSize) / kEntrySize;
        return *count > 0 ? reinterpret_cast<const InfoIndex*>(bytes + kIndexHeaderSize) : nullptr;
    }
    // Without a header the length alone proves little, since text can happen to have a fitting
    // size. Data starting with a known tag is therefore not taken for entries.
    if (!HasProviderTag(bytes, length) && length % kEntrySize == 0 && length > 0) {
        *count = length / kEntrySize;
        return reinterpret_cast<const InfoIndex*>(bytes);
    }
    return nullptr;
}

// On false the output lists are left untouched. On true they have been cleared and refilled, and
// may be empty if the data held no entries. Either list may be null, but not both.
bool ParseInfoIndexAnswer(int kind, int status, const void* answer, size_t received,
                          std::vector<InfoIndex>* entries, std::vector<InfoDateGroup>* groups) {
    // The minimum length also covers the fixed reads below, at offsets 0, 32 and 416.
    if ((entries == nullptr && groups == nullptr) || status != 4 || answer == nullptr ||
        received < kInfoAnswerDataOffset) {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(answer);
    uint16_t type;
    std::memcpy(&type, bytes, sizeof type);
    if (type != 0x0501 && type != 0x0502) return false;

    const std::string keyText = FieldText(reinterpret_cast<const char*>(bytes + 32), 128);
    // An answer without key text is treated as a report index, so it is accepted for kind 130.
    const InfoKeyFields key = keyText.empty()
                                  ? InfoKeyFields{kInfoReportKey, "", kInfoReportKey, kInfoPathFile}
                                  : SplitInfoKey(keyText);
    const char* format = KeyFormatOfKind(kind);
    if (format == nullptr || key.keyFormat != format) return false;

    int32_t stated;
    std::memcpy(&stated, bytes + 416, sizeof stated);
    // The stated length is the sender's; never read past what arrived.
    const size_t available = received - kInfoAnswerDataOffset;
    // With 500 bytes stated and 300 received, 300 are used; a negative length counts as 0.
    const size_t length = stated < 0 ? 0 : std::min(static_cast<size_t>(stated), available);

    size_t count = 0;
    const InfoIndex* first = FindInfoIndexEntries(bytes + kInfoAnswerDataOffset, length, &count);
    if (entries != nullptr) entries->clear();
    if (groups != nullptr) groups->clear();
    for (size_t i = 0; i < count; ++i) {
        InfoIndex entry;
        // Copied bytewise because the entries may be unaligned. The copy can then be shortened
        // without changing the answer.
        std::memcpy(&entry, reinterpret_cast<const uint8_t*>(first) + i * kEntrySize, kEntrySize);
        const std::string_view title(entry.title, strnlen(entry.title, sizeof entry.title));
        // A two-byte character that would straddle the limit is dropped whole, which leaves 61
        // bytes. The rest of the field is zeroed so that no part of the old title remains.
        if (title.size() > kTitleLimit) {
            const size_t cut = base::CharBoundary(title, kTitleLimit);
            std::memset(entry.title + cut, 0, sizeof entry.title - cut);
        }
        if (entries != nullptr) entries->push_back(entry);
        if (groups != nullptr) {
            // Only the last group is compared, so the order of arrival is kept. Dates A, A, B, A
            // give three groups, not two.
            if (groups->empty() || groups->back().date != entry.date) {
                groups->push_back(InfoDateGroup{entry.date, {}});
            }
            groups->back().entries.push_back(entry);
        }
    }
    return true;
}

// --- folders and item files -----------------------------------------------------------------

std::string GetInfoUserDirectory() { return GetInfoDataSubDirectory("UsrDefInfo\\"); }

std::string GetInfoDataSubDirectory(std::string_view name) {
    // The name is appended as it stands, so it has to end in a backslash if callers are to add
    // file names to the result.
    std::string dir = GetAppSubDirectory(kSubDirInfoData) + std::string(name);
    base::MakePath(dir);
    return dir;
}

std::vector<InfoItemRecord> LoadInfoItemFile(std::string_view path) {
    std::string bytes;
    if (!base::ReadWholeFile(path, &bytes)) return {};
    // An empty file is deleted on sight.
    if (bytes.empty()) {
        base::File::Remove(path);
        return {};
    }
    // A size that is not a whole number of records rejects the entire file. The caller sees the
    // same empty list as for a missing file.
    if (bytes.size() % sizeof(InfoItemRecord) != 0) return {};
    std::vector<InfoItemRecord> records(bytes.size() / sizeof(InfoItemRecord));
    std::memcpy(records.data(), bytes.data(), bytes.size());
    return records;
}

// Date, second and title must all agree, with the case of the title ignored. The file is read
// afresh on each call, so checking many entries costs one read apiece.
bool FindInfoItemInFile(const InfoIndex& entry, std::string_view path) {
    const std::string title = FieldText(entry.title, sizeof entry.title);
    for (const InfoItemRecord& record : LoadInfoItemFile(path)) {
        if (record.entry.date == entry.date && record.entry.second == entry.second &&
            base::EqualsNoCase(FieldText(record.entry.title, sizeof record.entry.title), title)) {
            return true;
        }
    }
    return false;
}

std::string GetInfoItemFileName(const InfoRequest& request) {
    const std::string title = FieldText(request.title, sizeof request.title);
    const std::string name = LastPathElement(FieldText(request.path, sizeof request.path));
    // The title "T" and the path "a/b.txt" give "T-b.txt". MakeInfoRequest looks for an existing
    // download under this name, so a change here makes earlier downloads go unnoticed.
    return SafeNamePart(title) + "-" + SafeNamePart(name);
}

// --- plug-in --------------------------------------------------------------------------------

InfoPluginBinding::InfoPluginBinding(std::string_view path) { Load(path); }

InfoPluginBinding::~InfoPluginBinding() { Free(); }

bool InfoPluginBinding::Load(std::string_view path) {
    // The old module goes first, so a failed load leaves nothing bound rather than the previous
    // plug-in.
    Free();
    // Any folder in path is dropped; the loader gets the bare file name and finds the module by
    // its own search.
    const std::string name = base::PathFileName(path);
    if (name.empty()) return false;
    module_ = base::LoadModule(name);
    if (module_ == nullptr) return false;
    getOutData_ = base::ModuleFunction<GetOutDataProc>(module_, "GetOutData");
    // A module without the expected function is of no use and is unloaded at once.
    if (getOutData_ == nullptr) Free();
    return getOutData_ != nullptr;
}

// Gives 0 when nothing is bound, which a caller cannot tell from a 0 returned by the plug-in.
int32_t InfoPluginBinding::GetOutData(int32_t a, int32_t b, int32_t c) const {
    return getOutData_ != nullptr ? getOutData_(a, b, c) : 0;
}

void InfoPluginBinding::Free() {
    // The pointer leads into the module, so it is cleared before the module goes. Clearing both
    // members makes a second call harmless, as when Load fails and the destructor follows.
    getOutData_ = nullptr;
    if (module_ != nullptr) base::FreeModule(module_);
    module_ = nullptr;
}
