// Information from the servers (news indexes, company files, commentary, provider files): which
// provider serves the client, where each kind of information lives on the server and locally
// ("infopath.ini" in the Setting folder, one section per provider), the information requests,
// the index answers, the item files kept on disk and the binding of the information plug-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/code_info.h"
#include "common/info_index.h"

namespace base {
struct Module;
}

// Key formats of the kinds of information ("%s" takes the market word).
inline constexpr const char* kInfoReportKey = "%s报表资讯路径";
inline constexpr const char* kInfoTrendKey = "%s分时资讯路径";
inline constexpr const char* kInfoAfterHoursKey = "%s盘后资讯路径";
inline constexpr const char* kInfoF10Key = "%sF10资讯路径";
inline constexpr const char* kInfoSpecialKey = "%s特色资讯路径";
inline constexpr const char* kInfoPathFile = "infopath.ini";

// The provider of the current quote server: cached once found; see the source for the steps.
std::string GetInfoProviderName();
// Sets the cache; with `save` also stores the name for the current quote server in the
// application profile (section "资讯商配置").
void SetInfoProviderName(std::string_view name, bool save);

// The market word of the keys in "infopath.ini" for a market type, under a provider (the rules of
// "巨潮资讯" tell bonds, warrants and funds apart), or under the current provider.
std::string GetInfoMarketWord(uint16_t marketType, std::string_view provider);
std::string GetInfoMarketWord(uint16_t marketType);
// "$jys" becomes the exchange word, "$code" the instrument's code (trimmed); both become empty
// without an instrument.
std::string ExpandInfoPath(std::string_view pathTemplate, const CodeInfo* code);

// The four fields of an information key.
struct InfoKeyFields {
    std::string keyFormat;
    std::string provider;
    std::string key;
    std::string iniFile;
};
// The fields joined by ";" (an empty field as one blank).
std::string JoinInfoKey(const InfoKeyFields& fields);
// Four trimmed fields; a key of fewer than four fields names "infopath.ini".
InfoKeyFields SplitInfoKey(std::string_view text);

// Where the index of a kind of information lives on the server (*serverPath, with *extra the
// value's third part) and locally (*localDir, created). Null outputs are not asked for. An empty
// provider or key means the current provider and the key format filled with the market word.
bool ResolveInfoIndexPath(const CodeInfo* code, std::string_view keyFormat, std::string* serverPath,
                          std::string* localDir, std::string_view provider, std::string_view key,
                          std::string_view iniFile, std::string* extra);
// The same for the content of an index entry (the value's second part, whose "%s" takes the
// entry's file name); without an INI file the value is "%s;%s;html".
bool ResolveInfoContentPath(const CodeInfo* code, const InfoIndex* entry,
                            std::string_view keyFormat, std::string* serverPath,
                            std::string* localDir, std::string_view provider, std::string_view key,
                            std::string_view iniFile, std::string* extra);

#pragma pack(push, 1)
// An information request: the quote protocol's request head and a body of 50 (file requests:
// 51) entries of 8 bytes.
struct InfoRequest {
    uint16_t type;        // 0
    uint8_t value;        // 2: the caller's
    uint8_t serverType;   // 3: bits 2-7
    int32_t tag;          // 4: the caller's
    CodeInfo code;        // 8
    uint16_t entryCount;  // 16
    uint16_t reserved;    // 18
    int32_t bodyValue;    // 20: these four are the download record of a file
    int32_t start;        // 24
    int32_t end;          // 28
    int32_t flag;         // 32
    char key[128];        // 36: information key
    char title[64];       // 164
    char path[192];       // 228
};
struct InfoFileRequest {
    InfoRequest request;
    uint8_t reserved[16];  // 420
};
#pragma pack(pop)
static_assert(sizeof(InfoRequest) == 420);
static_assert(offsetof(InfoRequest, bodyValue) == 20);
static_assert(offsetof(InfoRequest, key) == 36);
static_assert(offsetof(InfoRequest, path) == 228);
static_assert(sizeof(InfoFileRequest) == 436);

// Request types 0x0501 and 0x0502 (index), 0x0503 and 0x0507 (content of `entry`), 0x0504 (a
// user file: its path is passed as `keyFormat`). Empty when the type is none of these or the paths
// cannot be resolved.
std::vector<uint8_t> MakeInfoRequest(const CodeInfo* code, uint8_t value, uint16_t type,
                                     std::string_view keyFormat, int32_t tag,
                                     const InfoIndex* entry, std::string_view provider,
                                     std::string_view key, std::string_view iniFile);
// A 0x0505 request for the file at `path`; empty for an empty path.
std::vector<uint8_t> MakeInfoFileRequest(std::string_view path, uint8_t value, bool noRecord,
                                         int32_t bodyValue);

// Index answers: the information key at 32, the data length at 416, the data from 420.
inline constexpr size_t kInfoAnswerDataOffset = 420;

struct InfoDateGroup {
    int32_t date = 0;
    std::vector<InfoIndex> entries;
};

// The entries of index data (`length` bytes): after a 16-byte header when the length leaves 16
// after whole entries, else from the start when it is whole entries (a provider tag at the start
// requires the header). Null (count 0) otherwise.
const InfoIndex* FindInfoIndexEntries(const void* data, size_t length, size_t* count);
// An index answer of kind 80, 96, 101, 105 or 130 that arrived whole (status 4); `received` is
// the length of the answer. Fills *entries and *groups (runs of one date) when given.
bool ParseInfoIndexAnswer(int kind, int status, const void* answer, size_t received,
                          std::vector<InfoIndex>* entries, std::vector<InfoDateGroup>* groups);

// The InfoData folder followed by "UsrDefInfo\" or by `name`; created when missing.
std::string GetInfoUserDirectory();
std::string GetInfoDataSubDirectory(std::string_view name = "Favorites\\");

// A record of an item file: an index entry and the rest of the item.
struct InfoItemRecord {
    InfoIndex entry;
    uint8_t rest[264];
};
static_assert(sizeof(InfoItemRecord) == 520);

// The records of an item file, or none (a file of another length; an empty file is deleted).
std::vector<InfoItemRecord> LoadInfoItemFile(std::string_view path);
bool FindInfoItemInFile(const InfoIndex& entry, std::string_view path);
// Title + "-" + the file name of the request's path, each cleaned so that the result is one
// file name.
std::string GetInfoItemFileName(const InfoRequest& request);

// The information plug-in library: loaded from the program folder by the file name of `path`,
// with its "GetOutData" entry.
class InfoPluginBinding {
  public:
    using GetOutDataProc = int32_t (*)(int32_t, int32_t, int32_t);

    InfoPluginBinding() = default;
    explicit InfoPluginBinding(std::string_view path);
    ~InfoPluginBinding();
    InfoPluginBinding(const InfoPluginBinding&) = delete;
    InfoPluginBinding& operator=(const InfoPluginBinding&) = delete;

    bool Load(std::string_view path);
    bool IsBound() const { return getOutData_ != nullptr; }
    // 0 while unbound.
    int32_t GetOutData(int32_t a, int32_t b, int32_t c) const;
    void Free();

  private:
    base::Module* module_ = nullptr;
    GetOutDataProc getOutData_ = nullptr;
};
