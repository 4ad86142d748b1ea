// Answers of the local store read from whole data files: bar files (history answers and the bar
// reads of the rest of the client), "81" files, finance files and mass data.
#include <base/file.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/info_provider.h"
#include "common/market_vocabulary.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "qdata/period_extract.h"
#include "qdata/qx_disk.h"
#include "qx_disk_answer_util.h"

using namespace qx_disk_detail;

namespace {

constexpr const char* kModule = "RUVuraDar";
constexpr const char* kSource = "QXDisk";
constexpr size_t kHistoryRecordSize = 32;  // the first eight fields of a stored bar
constexpr size_t kFinanceRecordSize = 160;

// Reads `size` bytes from `offset` of the file; false when it does not open or reads short.
bool ReadFileBytes(const std::string& path, int64_t offset, size_t size, std::string* out) {
    base::File file;
    if (!file.Open(path,
                   base::File::modeRead | base::File::shareDenyNone | base::File::typeBinary)) {
        return false;
    }
    bool ok = false;
    try {
        // The string gets its full size first because Read writes straight into it.
        out->assign(size, '\0');
        file.Seek(offset, base::File::begin);
        ok = file.Read(out->data(), size) == size;
    } catch (const base::FileException& e) {
        AppendErrorReport(kModule, kSource, __LINE__, FileErrorText(e.error()));
    }
    file.Abort();
    // A short read or an exception leaves no partial bytes with the caller.
    if (!ok) out->clear();
    return ok;
}

}  // namespace

// Reads stored bars and has them extracted; each failure gives an empty list. The body holds the
// period at 0, the bars to skip at 2, the count at 8, the file kind at 10 and the code at 12. Mode
// 0 reads a window near the end of the file, and other modes read it whole. Mode 2 refuses a skip
// other than 0.
std::vector<StoredStockDay> CQXDisk::ReadBarFile(const char* request, size_t requestLength,
                                                 const char* body, size_t bodySize, int mode,
                                                 int option) {
    if (request == nullptr || body == nullptr || bodySize < 20) return {};
    if (!IsRequestValid(request, requestLength, 20, 0)) return {};
    const uint16_t skip = Get<uint16_t>(body, 2);
    if (mode == 2 && skip != 0) return {};
    uint16_t period = Get<uint16_t>(body, 0);
    const uint16_t count = Get<uint16_t>(body, 8);
    const uint16_t kind = Get<uint16_t>(body, 10);
    const CodeInfo code = CodeAt(body, 12);
    CodeInfo fileKey;
    // The replacement key only selects the file; the market information for the extraction still
    // comes from the requested code.
    const CodeInfo* key = FuturesFileCode(code, &fileKey) ? &fileKey : &code;
    const std::string path = BuildDataFilePath(key, kind, 0, {}, &period);
    if (path.empty()) return {};
    const int64_t length = GetFileLength(path);
    if (TruncateOversizedBarFile(path, length)) return {};
    // A length that is not a whole number of bars is refused, since the bytes are read as an array
    // of bars below.
    if (length <= 0 || length % static_cast<int64_t>(kStoredBarSize) != 0) return {};
    const int64_t records = length / static_cast<int64_t>(kStoredBarSize);
    if ((mode == 0 || mode == 2) && int64_t{skip} * 40 >= length) return {};
    int64_t first = 0;
    int64_t n = records;
    if (mode == 0) {
        // The skip counts back from the newest bar. With 1000 bars, count 100 and skip 10, wanted
        // is 110, first is 890 and n is 100, so bars 890 to 989 are read. With only 50 bars, first
        // stays 0 and n is 40.
        const int64_t wanted = int64_t{count} + skip;
        if (records > wanted) first = records - wanted;
        n = records - first - skip;
    }
    // Catches a count of 0, where the window is empty, and a skip that reaches past the stored
    // bars, where n is negative.
    if (n <= 0) return {};
    std::string bytes;
    if (!ReadFileBytes(path, first * static_cast<int64_t>(kStoredBarSize),
                       static_cast<size_t>(n) * kStoredBarSize, &bytes)) {
        return {};
    }
    const auto* bars = reinterpret_cast<const StoredStockDay*>(bytes.data());
    // Modes 0 and 2 read a file of the period already: the extraction only copies.
    std::string extractionBody(body, bodySize);
    // The period is changed in a copy, so the caller's request keeps its own value.
    if (mode == 0 || mode == 2) Put<uint16_t>(extractionBody.data(), 0, 1);
    std::vector<StoredStockDay> result =
        ExtractPeriodBars(bars, static_cast<int>(n), extractionBody.data(), extractionBody.size(),
                          GetServerOptionWord(), GetMarketTypeInfo(code.marketType), option);
    return result;
}

// Builds a bar request around the 8-byte code at offset 20 and reads the file in mode 1, which
// takes it from the first bar to the last. The caller's request needs no more than that code, as
// the other fields are set here.
std::vector<StoredStockDay> CQXDisk::ReadDayBars(const char* request, size_t requestLength) {
    if (request == nullptr || !Fits(requestLength, 20, 8)) return {};
    // A bar request of type 0x0402 with count 3 (a 24-byte body).
    std::string r(44, '\0');
    Put<uint16_t>(r.data(), 0, 0x0402);
    // The count must declare the 20 bytes ReadBarFile asks for: 3 gives 24, while 2 would give 16
    // and be refused.
    Put<uint16_t>(r.data(), 16, 3);
    char* body = r.data() + 20;
    Put<uint16_t>(body, 0, 1);
    Put<uint16_t>(body, 10, kKindDayBars);
    std::memcpy(body + 12, request + 20, 8);
    return ReadBarFile(r.data(), r.size(), body, 24, 1, 0);
}

void CQXDisk::AnswerHistory(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 20, 0)) return;
    // This is the count at offset 8 of the body. Zero gets no answer; any other value does not
    // limit the read in mode 2 and goes on to the extraction within the body.
    if (Get<uint16_t>(request, 28) == 0) return;
    const std::vector<StoredStockDay> bars =
        ReadBarFile(request, length, request + 20, length - 20, 2, 0);
    if (bars.empty()) return;
    const size_t answerLength = 20 + kHistoryRecordSize * bars.size();
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    // Has to follow the copied head, which would otherwise put the request's type back. The bar
    // count after it takes 32 bits.
    Put<uint16_t>(a, 0, 0x0402);
    Put<uint32_t>(a, 16, static_cast<uint32_t>(bars.size()));
    for (size_t i = 0; i < bars.size(); ++i) {
        // Only the start of each stored bar is sent, so 10 bars make an answer of 20 + 320 = 340
        // bytes.
        std::memcpy(a + 20 + kHistoryRecordSize * i, &bars[i], kHistoryRecordSize);
    }
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerFileEightyOne(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 8, 0x0205)) return;
    const uint16_t market = Get<uint16_t>(request, 20);
    if (Get<int16_t>(request, 22) <= 0 || Get<int16_t>(request, 24) == 0) return;
    const int16_t number = Get<int16_t>(request, 26);
    // The number from the request is the end of the file name: 3 adds "3" to the path.
    const std::string path = GetOtherDataFilePath(market, 0x0205) + std::to_string(number);
    base::File file;
    if (!file.Open(path,
                   base::File::modeRead | base::File::shareDenyNone | base::File::typeBinary)) {
        AppendErrorReport(kModule, kSource, __LINE__, "打开81文件:" + path + "失败");
        return;
    }
    const int64_t fileLength = file.GetLength();
    // The file was opened for its length alone; ReadFileBytes opens it anew and fails if it has
    // become shorter since.
    file.Abort();
    if (fileLength <= 0) {
        AppendErrorReport(kModule, kSource, __LINE__, "81文件长度<=于0:" + path + "失败");
        return;
    }
    // The length must leave 8 when divided by 16: 40 passes, 48 does not.
    if (fileLength % 16 != 8) {
        AppendErrorReport(kModule, kSource, __LINE__, "81文件长度不合法:" + path + "失败");
        return;
    }
    std::string bytes;
    if (!ReadFileBytes(path, 0, static_cast<size_t>(fileLength), &bytes)) {
        AppendErrorReport(kModule, kSource, __LINE__, "读入81文件:" + path + "失败");
        return;
    }
    CopyAnswerHead(bytes.data(), request);
    DeliverLocalAnswer(bytes.data(), static_cast<int>(bytes.size()));
}

// Takes the code from offset 8, inside the head, so it needs no body. DispatchLocalRequest has
// already made sure that the head is there.
void CQXDisk::AnswerFinance(const char* request, size_t /*length*/) {
    const CodeInfo code = CodeAt(request, 8);
    if (!IsValidCodeText(code)) return;
    const std::string path = BuildDataFilePath(&code, 0x0802, 0, "", nullptr);
    if (path.empty()) return;
    const int64_t fileLength = GetFileLength(path);
    // An incomplete record at the end is left out: 500 bytes give 3 records of 160. The limit of
    // 0xFFFF keeps the number within the 16-bit count written below.
    const size_t n = std::min<size_t>(
        fileLength > 0 ? static_cast<size_t>(fileLength) / kFinanceRecordSize : 0, 0xFFFF);
    if (n < 1) return;
    std::string records;
    if (!ReadFileBytes(path, 0, n * kFinanceRecordSize, &records)) return;
    const size_t answerLength = 20 + records.size();
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    Put<uint16_t>(a, 16, static_cast<uint16_t>(n));
    std::memcpy(a + 20, records.data(), records.size());
    Deliver(answer, answerLength);
}

void CQXDisk::AnswerMassData(const char* request, size_t length) {
    // With the body at offset 20, 138 bytes reach up to 158, just enough for the number of kinds
    // at 152 and one kind at 156.
    if (!IsRequestValid(request, length, 138, 0x0901)) return;
    const uint32_t kinds = Get<uint32_t>(request, 152);
    std::string joined;
    // The number of kinds comes from the request, so the loop also ends at the first kind that
    // does not fit in its length.
    for (uint32_t i = 0; i < kinds && Fits(length, 156 + 2 * size_t{i}, 2); ++i) {
        std::string part;
        // A kind that cannot be read is passed over and the others are still sent.
        if (ReadMassData(&part, Get<uint16_t>(request, 156 + 2 * size_t{i})) == 1) joined += part;
    }
    const size_t records = joined.size() / kMassRecordSize;
    if (records == 0) return;
    // Drops a trailing part of a record, so that the count at 144 and the bytes from 148 agree.
    joined.resize(records * kMassRecordSize);
    const size_t answerLength = 148 + joined.size();
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    // Request bytes 24 to 151 land at 16 to 143, directly before the count.
    std::memcpy(a + 16, request + 24, 128);
    Put<uint32_t>(a, 144, static_cast<uint32_t>(records));
    std::memcpy(a + 148, joined.data(), joined.size());
    Deliver(answer, answerLength);
}

namespace {

// The file-name part of a path from a request, cleaned of separators and wildcard characters;
// empty when nothing usable remains.
std::string CleanFileName(std::string_view path) {
    // Either kind of slash ends the folder part, so a request cannot choose another folder:
    // "..\a?b.txt" becomes "ab.txt".
    const size_t slash = path.find_last_of("\\/");
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // strchr also finds the terminator of its own list, hence the extra test that keeps zero bytes
    // from counting as a match.
    name.erase(
        std::remove_if(name.begin(), name.end(),
                       [](char c) { return std::strchr("/\\:*?\"<>|", c) != nullptr && c != 0; }),
        name.end());
    // Has to come after the removal, which can itself produce such a name: "..*" turns into "..".
    if (name.empty() || name == "." || name == "..") return {};
    return name;
}

// A field that fills its whole size has no terminator, so strnlen sets the limit. The caller must
// have checked that offset + size lies within the request.
std::string FieldText(const char* request, size_t offset, size_t size) {
    return std::string(request + offset, strnlen(request + offset, size));
}

// Bytes [start, start + length) of the file, cut to the file: a start at or past the end
// becomes 0, a length below 1 or past the end takes the rest. False when nothing remains.
bool ReadFileRange(const std::string& path, int64_t start, int64_t length, std::string* out) {
    const int64_t fileLength = GetFileLength(path);
    if (fileLength <= 0) return false;
    if (start < 0 || start >= fileLength) start = 0;
    // For a file of 100 bytes, start 80 and length 50 give the last 20 bytes, and start 120 with
    // length 30 gives the first 30. Comparing with the remainder avoids a sum that could overflow.
    if (length < 1 || length > fileLength - start) length = fileLength - start;
    if (length < 1) return false;
    return ReadFileBytes(path, start, static_cast<size_t>(length), out);
}

}  // namespace

// Sends one information file. Type 0x0504 takes it from the user directory, and other types take
// it from the folder found through the key at offset 36. The 400-byte body covers the last field
// read, the file name at 228 to 419. A request without a usable file gets no answer.
void CQXDisk::AnswerInformation(const char* request, size_t length) {
    if (!IsRequestValid(request, length, 400, 0)) return;
    const uint16_t type = Get<uint16_t>(request, 0);
    InfoRequest fields;
    std::memcpy(&fields, request, sizeof fields);
    const CodeInfo code = fields.code;
    const std::string fileName = CleanFileName(FieldText(request, 228, 192));
    std::string data;
    bool found = false;
    if (type == 0x0504) {
        if (fileName.empty()) return;
        found = ReadFileRange(GetInfoUserDirectory() + fileName, 0, 0, &data);
    } else {
        const InfoKeyFields key = SplitInfoKey(FieldText(request, 36, 128));
        // Keys of the report format are served for type 0x0503 only.
        if (type != 0x0503 && key.keyFormat == kInfoReportKey) return;
        std::string folder;
        if (!ResolveInfoIndexPath(&code, key.keyFormat, nullptr, &folder, key.provider, key.key,
                                  key.iniFile, nullptr) ||
            folder.empty()) {
            return;
        }
        if (type == 0x0503) {
            const std::string cached = GetInfoItemFileName(fields);
            // The cached item file goes first and is sent whole. The named file is tried only when
            // that one is missing or empty, and then for the requested range.
            if (!cached.empty()) found = ReadFileRange(folder + cached, 0, 0, &data);
            if (!found && !fileName.empty()) {
                // Widened before subtracting so the difference cannot wrap. An end at or before
                // the start gives a length below 1, which ReadFileRange takes as the rest of the
                // file.
                found = ReadFileRange(folder + fileName, fields.start,
                                      int64_t{fields.end} - fields.start, &data);
            }
        } else if (!fileName.empty()) {
            found = ReadFileRange(folder + fileName, 0, 0, &data);
        }
    }
    if (!found || data.empty()) return;
    // The data starts at 420; the one byte more stays zero and ends it.
    const size_t answerLength = data.size() + 421;
    AnswerBuffer answer;
    if (!answer.Allocate(answerLength)) return;
    char* a = answer.data();
    CopyAnswerHead(a, request);
    // The key and the 64 bytes after it move 4 bytes forward, from 36 and 164 in the request to 32
    // and 160 in the answer.
    std::memcpy(a + 32, request + 36, 128);
    std::memcpy(a + 160, request + 164, 64);
    Put<uint32_t>(a, 416, static_cast<uint32_t>(data.size()));
    std::memcpy(a + 420, data.data(), data.size());
    Deliver(answer, answerLength);
}
