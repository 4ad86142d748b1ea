/*
 * Finds, names and opens the local quotation files. The two root folders are set once from the
 * profile or from defaults, and must be set before any path is built, because the path functions
 * read them as shared state. BuildDataFilePath turns a code, a data kind and a period into a path,
 * and creates the folder on the way. SaveAfterCloseData ties the parts together: it decodes a
 * request body, maps futures codes to their shared file code, builds the path and replaces the
 * file. The index classes at the end convert day entries to and from their stored bytes.
 */
#include "qdata/local_files.h"

#include <base/app_profile.h>
#include <base/file.h>

#include <cctype>
#include <cstring>
#include <mutex>

#include "common/app_directory.h"
#include "common/run_log.h"
#include "qdata/market_dir.h"

namespace {

// Both stay empty until FixDataRoots runs, and a path built before that would be relative.
std::string g_dataRoot;
std::string g_intradayFolder;

constexpr const char* kRootSection = "数据读取路径";
constexpr const char* kDataRootKey = "盘后数据";
constexpr const char* kIntradayKey = "盘中数据";

// Reads one root key; an empty value is written back so that the key exists, a value without a
// closing backslash gets one.
std::string ReadRootKey(base::AppProfile* profile, const char* key) {
    // Without a profile the empty result makes FixDataRoots fall back to folders below the
    // application directory.
    if (profile == nullptr) return {};
    std::string value = profile->GetProfileString(kRootSection, key, "");
    if (value.empty()) {
        profile->WriteProfileString(kRootSection, key, "");
    } else if (value.back() != '\\') {
        value += '\\';
    }
    return value;
}

struct KindEntry {
    const char* folder;  // null: no kind folder
    const char* extension;
};

// Folder and extension of a kind, the bar kinds by their period.
KindEntry LookupKind(uint16_t kind, const uint16_t* period) {
    // A missing period becomes -1, which matches no case and so selects the plain day or
    // five-minute folder.
    const int p = period != nullptr ? *period : -1;
    switch (kind) {
        case kKindDayBars:
            switch (p) {
                case 7:
                    return {"week\\", ".week"};
                case 30:
                    return {"month\\", ".month"};
                case 90:
                    return {"season\\", ".season"};
                case 360:
                    return {"year\\", ".year"};
                default:
                    return {"day\\", ".day"};
            }
        case kKindFiveMinuteBars:
            switch (p) {
                // The period counts five-minute bars here: 3 is 15 minutes and 24 is 120 minutes.
                case 3:
                    return {"min15\\", ".15"};
                case 6:
                    return {"min30\\", ".30"};
                case 12:
                    return {"min60\\", ".60"};
                case 24:
                    return {"min120\\", ".120"};
                default:
                    return {"min\\", ".nmn"};
            }
        case kKindMinuteBars:
            return {"min1\\", ".1"};
        case 0x0205:
        case 0x0901:
            // BuildDataFilePath adds neither a code nor an extension for these two kinds, so its
            // result is a folder.
            return {"OTHER\\", ""};
        case 0x0304:
        case 0x0309:
            return {"tend\\", ".ten"};
        case 0x0305:
            return {"TICK\\", ".tik"};
        case 0x0602:
            return {"tend\\", ".bso"};
        case 0x0802:
            return {"FINANCE\\", ".fin"};
        case 0x0B05:
            return {"BASE\\", ".txt"};
        default:
            return {nullptr, ""};
    }
}

// Kinds whose file lies in the data root under a fixed name.
const char* RootFileName(uint16_t kind) {
    switch (kind) {
        case 0x0505:
            return "notice.txt";
        case 0x0B01:
            return "shNew.txt";
        case 0x0B02:
            return "szNew.txt";
        case 0x0B03:
            return "qlNew.txt";
        case 0x0B04:
            return "qsNew.txt";
        case 0x0B06:
            return "qtNew.txt";
        default:
            return nullptr;
    }
}

// A code that would leave its folder or name another file.
bool IsPlainCodeText(const std::string& code) {
    // Both checks are needed: ".." contains none of the characters listed below. An empty code
    // passes.
    if (code.find("..") != std::string::npos) return false;
    return code.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

void TrimTrailingSpace(std::string* text) {
    // The cast matters because isspace is undefined for negative values, which bytes of Chinese
    // text give where char is signed.
    while (!text->empty() && std::isspace(static_cast<unsigned char>(text->back()))) {
        text->pop_back();
    }
}

std::string MarketFolder(uint16_t market) {
    char name[260];
    MarketDirName(market, name, sizeof name);
    return GetDataRoot() + name + "\\";
}

// Accepts 1 and the periods LookupKind knows, day and five-minute ones alike, without looking at
// the kind.
bool IsStandardMultiplier(int m) {
    switch (m) {
        case 1:
        case 3:
        case 6:
        case 7:
        case 12:
        case 24:
        case 30:
        case 90:
        case 360:
            return true;
        default:
            return false;
    }
}

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Characters from..to (counted from 1) of `code`, as far as they exist.
std::string Chars(const std::string& code, size_t from, size_t to) {
    // A start past the end gives an empty string, where substr could throw. For "CU0905", 5 to 6
    // gives "05"; an end past the text is cut to its length.
    if (from > code.size()) return {};
    return code.substr(from - 1, std::min(to, code.size()) - from + 1);
}

std::string FileCode4200(const std::string& code) {
    // Drops the third and fourth characters of a longer code: "CU0905" becomes "CU05", and "CU05"
    // stays as it is.
    return Chars(code, 1, 2) + (code.size() > 4 ? Chars(code, 5, 6) : Chars(code, 3, 4));
}

}  // namespace

// Calling this again replaces both roots, and references already handed out by the getters then
// show the new values.
void FixDataRoots(base::AppProfile* profile) {
    std::string dataRoot = ReadRootKey(profile, kDataRootKey);
    std::string intraday = ReadRootKey(profile, kIntradayKey);
    if (dataRoot.empty()) dataRoot = GetAppDirectory() + "data\\";
    if (intraday.empty()) intraday = GetAppDirectory() + "LOND\\dat\\";
    g_dataRoot = dataRoot;
    g_intradayFolder = intraday;
    CreateDirectoryPath(g_dataRoot + "qsinfo\\", true);
    CreateDirectoryPath(g_dataRoot + "OTHER\\", true);
    CreateDirectoryPath(g_intradayFolder, true);
}

void InitDataRoots() {
    static std::once_flag once;
    // The call_once lets several threads ask for the roots while the profile is read a single
    // time.
    std::call_once(once, [] { FixDataRoots(GetApplicationProfile()); });
}

const std::string& GetDataRoot() { return g_dataRoot; }
const std::string& GetIntradayFolder() { return g_intradayFolder; }

// Returns an empty path when the code cannot serve as a file name. For code 600000 in market
// 0x1100, day bars with period 7 and no folder, the result is the market folder followed by
// week\600000.week. A given folder is used as it stands, so it must end in its own separator.
std::string BuildDataFilePath(const CodeInfo* code, uint16_t kind, int mode,
                              std::string_view folder, const uint16_t* period) {
    std::string codeText;
    if (code != nullptr) {
        codeText = code->GetCode();
        if (!IsPlainCodeText(codeText)) return {};
    }
    std::string path;
    if (!folder.empty()) {
        path = folder;
    } else if (code != nullptr) {
        path = MarketFolder(code->marketType);
    }
    const KindEntry entry = LookupKind(kind, period);
    std::string extension = entry.extension;
    if (entry.folder != nullptr) {
        // A caller's folder is taken as the final one unless mode is 2, which adds the kind folder
        // below it.
        if (mode == 2 || folder.empty()) {
            path += entry.folder;
            CreateDirectoryPath(path, true);
        } else if (kind == kKindDayBars || kind == kKindFiveMinuteBars) {
            // Their extension comes with their folder.
            extension.clear();
        }
    }
    if (const char* rootName = RootFileName(kind)) {
        // Anything collected so far is dropped: these files belong to no single market or code,
        // and the whole file name travels in the extension variable.
        path = GetDataRoot();
        extension = rootName;
    } else if (kind != 0x0205 && kind != 0x0901 && code != nullptr) {
        path += codeText;
    }
    // Trimming comes before the extension is added, so blanks that pad a code do not end up inside
    // the file name.
    TrimTrailingSpace(&path);
    return path + extension;
}

// Clears the output first, so a failed parse never leaves old bars behind. A null output asks for
// the length check alone.
BarFileRead ParseBarFileBytes(std::string_view bytes, std::vector<StockDay>* bars) {
    if (bars) bars->clear();
    // Tested separately because zero is also a multiple of the record size and would pass the next
    // check.
    if (bytes.empty()) return BarFileRead::kEmpty;
    if (bytes.size() % kStoredBarSize != 0) return BarFileRead::kBadLength;
    if (!bars) return BarFileRead::kRead;
    bars->reserve(bytes.size() / kStoredBarSize);
    for (size_t at = 0; at < bytes.size(); at += kStoredBarSize) {
        StoredStockDay stored;
        // The bytes may start at any address, so each record is copied into an aligned structure
        // before it is converted.
        std::memcpy(&stored, bytes.data() + at, kStoredBarSize);
        bars->push_back(ToStockDay(stored));
    }
    return BarFileRead::kRead;
}

// Gives 0 for a missing file, a folder and an empty file alike, so callers cannot tell them apart.
int64_t GetFileLength(std::string_view path) {
    base::FileStatus status;
    if (path.empty() || !base::File::GetStatus(path, &status)) return 0;
    return status.isFolder ? 0 : static_cast<int64_t>(status.size);
}

std::unique_ptr<base::File> OpenDataFile(std::string_view path, bool existing) {
    if (path.empty()) return nullptr;
    auto file = std::make_unique<base::File>();
    unsigned flags = base::File::modeReadWrite | base::File::shareDenyNone | base::File::typeBinary;
    // Creating without the no-truncate flag empties a file that already exists. Pass existing as
    // true to keep the contents; a missing file then gives null.
    if (!existing) flags |= base::File::modeCreate;
    if (!file->Open(path, flags)) return nullptr;
    return file;
}

bool IsZipFile(std::string_view path) {
    base::File file;
    if (path.empty() || !file.Open(path, base::File::modeRead | base::File::shareDenyNone |
                                             base::File::typeBinary)) {
        return false;
    }
    unsigned char head[4] = {};
    size_t got = 0;
    try {
        got = file.Read(head, sizeof head);
    } catch (const base::FileException&) {
        return false;
    }
    file.Abort();
    if (got < sizeof head) return false;
    // Builds the word low byte first, so the file must begin with 50 4B 03 04, the mark of a zip
    // entry. The last byte is widened to unsigned before the shift, since shifting a large value
    // in a signed int could overflow.
    const uint32_t word = head[0] | head[1] << 8 | head[2] << 16 | uint32_t{head[3]} << 24;
    return word == 0x04034B50;
}

// Maps a contract code to the code its file is named after, so contracts that differ only in the
// dropped digits share a file: "CU0905" and "CU1005" both give "CU05". On false fileKey is left
// untouched and the caller keeps the original code.
bool FuturesFileCode(const CodeInfo& code, CodeInfo* fileKey, int kindIndex) {
    if (fileKey == nullptr || GetMarketCategory(code.marketType) != kCategoryFutures) return false;
    const std::string text = code.GetCode();
    const bool letterFirstOrSecond =
        (text.size() > 0 && IsLetter(text[0])) || (text.size() > 1 && IsLetter(text[1]));
    std::string file;
    switch (static_cast<uint16_t>(GetMarketBourse(code.marketType))) {
        case 0x4100:
            if (text.empty() || !IsLetter(text[0])) return false;
            // For "A1005" this takes "A" and the characters from the fourth on, giving "A05". The
            // two digits after the letter are 10, an even number, so the file code becomes "A05A";
            // "A0905" has 09 and stays "A05".
            file = text.substr(0, 1) + (text.size() <= 3 ? Chars(text, 2, 4) : Chars(text, 4, 6));
            if (text[0] == 'A' && text.size() >= 3 && IsDigit(text[1]) && IsDigit(text[2]) &&
                ((text[1] - '0') * 10 + (text[2] - '0')) % 2 == 0 && !file.empty() &&
                file.size() <= 5) {
                file += 'A';
            }
            break;
        case 0x4200:
            if (!letterFirstOrSecond) return false;
            file = FileCode4200(text);
            break;
        case 0x4300:
            if (!letterFirstOrSecond) return false;
            file = Chars(text, 1, 2) + (text.size() > 4 ? Chars(text, 4, 5) : Chars(text, 3, 4));
            // The same split by parity, on one digit and for two prefixes: "SR005" gives "SR05A",
            // while "SR905" gives "SR05".
            if ((text.rfind("WS", 0) == 0 || text.rfind("SR", 0) == 0) && text.size() >= 3 &&
                (text[2] - '0') % 2 == 0 && !file.empty() && file.size() <= 5) {
                file += 'A';
            }
            break;
        case 0x4400:
            if (kindIndex == 1 || !letterFirstOrSecond) return false;
            file = FileCode4200(text);
            break;
        case 0x4500:
            if (!letterFirstOrSecond) return false;
            file = FileCode4200(text);
            break;
        case 0x4600:
            if (text.size() < 2) return false;
            for (size_t i = 0; i < text.size(); ++i) {
                // Keeps the last two characters and drops digits before them, so "IF0905" becomes
                // "IF05".
                if (i + 2 >= text.size() || !IsDigit(text[i])) file += text[i];
            }
            break;
        default:
            return false;
    }
    *fileKey = CodeInfo(code.marketType, file.c_str());
    return true;
}

// True means the file was over one of the limits, even if it could not be opened for emptying. An
// incomplete last record does not count towards the record limit.
bool TruncateOversizedBarFile(std::string_view path, int64_t length) {
    if (length <= kBarFileMaxBytes &&
        length / static_cast<int64_t>(kStoredBarSize) <= kBarFileMaxRecords) {
        return false;
    }
    if (auto file = OpenDataFile(path, false)) file->Abort();
    return true;
}

bool SaveAfterCloseData(const char* body, size_t bodySize, const StoredStockDay* records, int count,
                        uint32_t loginFlags) {
    // The body holds the period at 0, the kind at 10 and the code from 12 on, which is why fewer
    // than 20 bytes are refused.
    if (body == nullptr || bodySize < 20 || records == nullptr || count < 1) {
        AppendRunLogLine("盘后数据保存:数据为空");
        return false;
    }
    uint16_t period;
    uint16_t kind;
    CodeInfo code;
    std::memcpy(&period, body, 2);
    std::memcpy(&kind, body + 10, 2);
    std::memcpy(&code, body + 12, sizeof code);
    // The login flag decides which field is checked: with it the period must be a known one and
    // the kind is not examined, without it the kind alone counts.
    const bool kindOk =
        (loginFlags & 0x4000) != 0
            ? IsStandardMultiplier(period)
            : (kind == kKindDayBars || kind == kKindFiveMinuteBars || kind == kKindMinuteBars);
    if (!kindOk) {
        AppendRunLogLine("盘后数据保存:类型错误");
        return false;
    }
    CodeInfo fileKey;
    // Other markets, and futures codes that cannot be mapped, use their own code for the file
    // name.
    const CodeInfo* key = FuturesFileCode(code, &fileKey) ? &fileKey : &code;
    const std::string path = BuildDataFilePath(key, kind, 0, {}, &period);
    if (path.empty()) {
        AppendRunLogLine("盘后数据保存:行情数据没有初始化或代码不存在");
        return false;
    }
    // One-minute files have no folder per period, so merged minute bars would replace the plain
    // ones under the same name.
    if (kind == kKindMinuteBars && period != 1) return false;
    TruncateOversizedBarFile(path, GetFileLength(path));
    // The open empties the file, so the records given here become its entire contents.
    auto file = OpenDataFile(path, false);
    if (!file) {
        AppendRunLogLine("盘后数据保存:文件不能打开" + path);
        return false;
    }
    try {
        file->Write(records, static_cast<size_t>(count) * kStoredBarSize);
        file->Close();
    } catch (const base::FileException& e) {
        AppendErrorReport("RUVuraDar", "QXDisk", __LINE__, FileErrorText(e.error()));
        file->Abort();
        return false;
    }
    return true;
}

void CHisDataIndex::Load(const unsigned char* bytes) {
    std::memcpy(&date, bytes + 4, 4);
    std::memcpy(&offset, bytes + 8, 4);
    std::memcpy(&count, bytes + 12, 2);
    std::memcpy(&capacity, bytes + 14, 2);
}

// The first four bytes are written as zero and Load ignores them. The other fields sit where the
// history file reads its day entries: 4, 8, 12 and 14.
void CHisDataIndex::Save(unsigned char* bytes) const {
    std::memset(bytes, 0, 4);
    std::memcpy(bytes + 4, &date, 4);
    std::memcpy(bytes + 8, &offset, 4);
    std::memcpy(bytes + 12, &count, 2);
    std::memcpy(bytes + 14, &capacity, 2);
}

// A trend entry repeats its date right after the common part and ends with a point count at byte
// 188, the last four of its 192 bytes. Both must agree with a filled day before the entry counts.
bool CHisTrendDataIndex::IsValid() const {
    uint32_t repeated;
    int32_t points;
    std::memcpy(&repeated, dayInfo, 4);
    std::memcpy(&points, dayInfo + (188 - CHisDataIndex::kStoredSize), 4);
    return CHisDataIndex::IsValid() && repeated == date && points > 0;
}

void CHisTrendDataIndex::Load(const unsigned char* bytes) {
    CHisDataIndex::Load(bytes);
    std::memcpy(dayInfo, bytes + CHisDataIndex::kStoredSize, kDayInfoSize);
}

void CHisTrendDataIndex::Save(unsigned char* bytes) const {
    CHisDataIndex::Save(bytes);
    std::memcpy(bytes + CHisDataIndex::kStoredSize, dayInfo, kDayInfoSize);
}
