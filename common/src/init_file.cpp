/*
 * Keeps the instruments of each bourse in a cache file and loads them back. A file holds a
 * version, the bourse image, a record count and records of one fixed size; the writer and the
 * reader must agree on this layout. ReadInitDataFile goes through a folder of such files,
 * registers bourses not yet known, fills them and then builds the system lists. A separate check
 * removes a trend file whose date differs from the bourse's trade date.
 */
#include "common/init_file.h"

#include <base/file.h>
#include <base/numbers.h>
#include <base/path.h>
#include <base/text.h>

#include <algorithm>
#include <cstring>

#include "common/app_directory.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "le_bytes.h"

namespace {

constexpr const char* kModule = "DAZodiv";
constexpr const char* kSource = "StockManager.cpp";

// Version, image and record count.
constexpr size_t kInitFileHeadSize = 4 + kBourseImageSize + 4;
// The largest file the reader needs to look at: 65535 block records.
constexpr size_t kMaxInitFileSize = kInitFileHeadSize + 65535 * kStockUserBlockSize;

// The file name is the bourse code in decimal, which ReadInitDataFile turns back into a number:
// code 0x1100 gives "4352.int".
std::string PathIn(int folder, const CQXBourseInfo& bourse, const char* extension) {
    return GetAppSubDirectory(folder) +
           base::Format("%i.%s", static_cast<int>(bourse.bourseCode), extension);
}

}  // namespace

std::string GetInitFilePath(const CQXBourseInfo& bourse, const char* extension) {
    return PathIn(kSubDirInitDat, bourse, extension);
}

std::string GetTrendFilePath(const CQXBourseInfo& bourse, const char* extension) {
    return PathIn(kSubDirFenshiDat, bourse, extension);
}

// Returns 1 only when an instrument list was written. A bourse without one still gets a file with
// a count of 0, but the result is 0, as it is for a failed write.
int WriteInitFile(const CQXBourseInfo* bourse) {
    if (bourse == nullptr) return 0;
    const size_t recordSize = static_cast<size_t>(bourse->GetRecordSize());
    std::string bytes;
    le::Put32(bytes, kInitFileVersion);
    le::PutBytes(bytes, &bourse->image, kBourseImageSize);
    int result = 0;
    if (bourse->stocks) {
        const StockArray& records = *bourse->stocks;
        le::Put32(bytes, static_cast<uint32_t>(records.size()));
        bytes.reserve(bytes.size() + records.size() * recordSize);
        char buffer[kStockUserBlockSize];
        for (const auto& record : records) {
            // A missing or oversized record is stored as zeros instead of being left out, so later
            // records keep their positions and the count stays right. The record size must not
            // exceed this buffer.
            std::memset(buffer, 0, sizeof buffer);
            if (record && record->StoredSize() <= sizeof buffer) record->EncodeStored(buffer);
            bytes.append(buffer, recordSize);
        }
        result = 1;
    } else {
        le::Put32(bytes, 0);
    }
    const std::string path = GetInitFilePath(*bourse, "int");
    base::FileError error;
    // The content is built in memory and swapped in as a whole, so a reader does not meet a
    // half-written file.
    if (!base::AtomicReplaceFile(path, bytes, &error)) {
        AppendErrorReport(kModule, kSource, __LINE__, FileErrorText(error));
        return 0;
    }
    return result;
}

int WriteInitFileOfMarket(uint16_t market) { return WriteInitFile(GetMarketBourseInfo(market)); }

// The bourse is changed only after the version, length and type count have passed, so a return of
// 0 leaves it as it was.
int ReadInitFile(CQXBourseInfo* bourse) {
    if (bourse == nullptr) return 0;
    const std::string path = GetInitFilePath(*bourse, "int");
    base::File file;
    // Write access is needed because a file of another version is emptied below.
    if (!file.Open(
            path, base::File::modeReadWrite | base::File::shareDenyNone | base::File::typeBinary)) {
        return 0;
    }
    std::string bytes;
    try {
        const int64_t length = file.GetLength();
        // Also catches a file that an earlier call emptied.
        if (length <= 8) {
            file.Close();
            return 0;
        }
        char version[4];
        if (file.Read(version, 4) != 4) {
            file.Close();
            return 0;
        }
        if (le::I32(version) != kInitFileVersion) {
            // The file is a cache that the next server answer rebuilds.
            file.SetLength(0);
            file.Close();
            return 0;
        }
        bytes.assign(version, 4);
        // The four version bytes are already read, hence the subtraction. The buffer is then cut
        // to what really arrived, so the size checks below see the true length.
        const size_t want = static_cast<size_t>(std::min<int64_t>(length, kMaxInitFileSize)) - 4;
        bytes.resize(4 + want);
        bytes.resize(4 + file.Read(bytes.data() + 4, want));
        file.Close();
    } catch (const base::FileException& e) {
        file.Abort();
        AppendErrorReport(kModule, kSource, __LINE__, FileErrorText(e.error()));
        return 0;
    }

    if (bytes.size() < kInitFileHeadSize) {
        AppendErrorReport(kModule, kSource, __LINE__,
                          base::Format("初始化文件%s不完整：%zu字节", path.c_str(), bytes.size()));
        return 0;
    }
    BourseImage image;
    std::memcpy(&image, bytes.data() + 4, kBourseImageSize);
    // Checked on the local copy, so a count out of range never reaches the bourse.
    if (image.typeCount < 0 || image.typeCount > kMaxMarketTypes) {
        AppendErrorReport(kModule, kSource, __LINE__,
                          base::Format("初始化文件%s的子类数%d无效", path.c_str(),
                                       static_cast<int>(image.typeCount)));
        return 0;
    }
    const int32_t stated = le::I32(bytes.data() + 4 + kBourseImageSize);
    const size_t recordSize = static_cast<size_t>(bourse->GetRecordSize());
    const size_t whole = (bytes.size() - kInitFileHeadSize) / recordSize;
    // Only the low 16 bits count, which matches the size limit of 65535 records. A stated 0x10002
    // is read as 2.
    int count = static_cast<int>(static_cast<uint32_t>(stated) & 0xFFFF);
    if (static_cast<size_t>(count) > whole) {
        AppendErrorReport(kModule, kSource, __LINE__,
                          base::Format("初始化文件%s只有%zu条完整记录，少于记录数%d", path.c_str(),
                                       whole, count));
        // If 10 records are stated but the bytes hold seven and a half, the seven whole ones are
        // loaded.
        count = static_cast<int>(whole);
    }

    bourse->image = image;
    StockArray* records = bourse->PrepareInstruments(count);
    if (records != nullptr) {
        StockUserBlock scratch;
        const bool blocks = recordSize == kStockUserBlockSize;
        for (int i = 0; i < count; ++i) {
            const char* in = bytes.data() + kInitFileHeadSize + recordSize * i;
            if (blocks) {
                scratch.DecodeStored(in);
            } else {
                // The qualified call decodes only the base part, because a plain record is too
                // short for the block fields.
                scratch.StockUserInfo::DecodeStored(in);
            }
            StockUserInfo* target = (*records)[i].get();
            CopyStockRecord(target, &scratch);
            if (target != nullptr) {
                // The maps store the position i, so it has to stay the index of the record in the
                // array.
                bourse->AddToMaps(target->GetCode(), target->GetName(), target->GetPinyin(), i);
            }
        }
    }
    return 1;
}

void ReadInitDataFile(const std::string& folder) {
    const std::string dir = folder.empty() ? GetAppSubDirectory(kSubDirInitDat) : folder;
    // The pattern is appended directly, so a folder passed in must end in a separator.
    for (const base::DirEntry& entry : base::ListFolder(dir + "*.int")) {
        if (entry.isFolder) continue;
        const size_t dot = entry.name.rfind('.');
        const std::string title = dot == std::string::npos ? entry.name : entry.name.substr(0, dot);
        const uint16_t market = static_cast<uint16_t>(base::AtoI(title) & 0xFFFF);
        // A title that does not start with a number gives 0 and is skipped.
        if (market == 0) continue;
        CQXBourseInfo* bourse = GetBourseInfo(market & 0xFF00);
        if (bourse == nullptr) {
            auto fresh = std::make_unique<CQXBourseInfo>(static_cast<int16_t>(market));
            RegisterBourseInfo(fresh);
            // Looked up again because ownership may have passed to the registry; a bourse that was
            // not accepted is skipped.
            bourse = GetBourseInfo(market);
            if (bourse == nullptr) continue;
        }
        ReadInitFile(bourse);
        AssignMarketCommandIds(market);
    }
    // Done once at the end, when the markets from all the files are in place.
    BuildSystemLists(0x1140);
}

int CheckTrendFileDate(const CQXBourseInfo* bourse) {
    if (bourse == nullptr) return 1;
    const std::string path = GetTrendFilePath(*bourse, "fen");
    base::File file;
    if (!file.Open(path,
                   base::File::modeRead | base::File::shareExclusive | base::File::typeBinary)) {
        return 1;  // missing, or held open by the data store
    }
    // Stays 0 when the file is shorter than 16 bytes or its header cannot be read in full, so such
    // a file is removed too, unless the trade date is itself 0.
    int32_t date = 0;
    try {
        if (file.GetLength() > 15) {
            char head[sizeof(DataFileHeader)];
            if (file.Read(head, sizeof head) == sizeof head) date = le::I32(head + 4);
        }
        file.Close();
    } catch (const base::FileException&) {
        file.Abort();
        return 1;
    }
    if (date != bourse->image.tradeDate) base::File::Remove(path);
    // The result is 1 on every path; what matters to a caller is whether the file is still there.
    return 1;
}
