/*
 * Reads block files, which hold a four-byte marker followed by packed CodeInfo keys. ReadBlockFile
 * hands the raw keys over in a GlobalBlock, while LoadBlockFile resolves each key to its stock
 * record. Only LoadBlockFile understands the older layout: it converts such a file, replaces it on
 * disk and goes on with the converted bytes. Both return a count, and 0 stands for a failure as
 * well as for an empty block.
 */
#include "common/block_file.h"

#include <base/file.h>
#include <base/text.h>

#include <cstring>
#include <new>
#include <string>

#include "common/app_directory.h"
#include "common/code_info.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"

namespace {

constexpr size_t kHeaderSize = 4;
// Keys are copied between file and memory byte for byte, so a change to the layout of CodeInfo
// changes the file format too.
constexpr size_t kKeySize = sizeof(CodeInfo);
constexpr size_t kOldEntrySize = 12;
// The code of old entry i starts at 4 + 12 * i + 2, so entry 1 has its code at byte 18. The other
// bytes of an entry are not carried over.
constexpr size_t kOldCodeOffset = 2;

// "<Block folder><trimmed name>.blk", or "" for a missing or blank name.
std::string BlockFilePath(const char* blockName) {
    if (blockName == nullptr) return std::string();
    const std::string name = base::TrimText(blockName);
    if (name.empty()) return std::string();
    return GetAppSubDirectory(kSubDirBlock) + name + ".blk";
}

void ReportBlockError(const std::string& path, const char* what) {
    AppendErrorReport("DAZodiv", __FILE__, __LINE__, std::string(what) + ": " + path);
}

// Reads the whole block file; false when it cannot be opened or read.
bool ReadBlockBytes(const std::string& path, std::string* bytes) {
    base::File file;
    if (!file.Open(
            path, base::File::modeReadWrite | base::File::shareDenyNone | base::File::typeBinary)) {
        return false;
    }
    try {
        const int64_t length = file.GetLength();
        if (length < 0 || static_cast<uint64_t>(length) > SIZE_MAX / 2) return false;
        bytes->resize(static_cast<size_t>(length));
        // The second resize cuts the buffer to the bytes really read, so a short read leaves no
        // tail of zeros that would pass for keys.
        bytes->resize(file.Read(bytes->data(), bytes->size()));
        file.Close();
    } catch (const base::FileException& e) {
        file.Abort();
        AppendErrorReport("DAZodiv", __FILE__, __LINE__, FileErrorText(e.error()));
        return false;
    } catch (const std::bad_alloc&) {
        file.Abort();
        AppendErrorReport("DAZodiv", __FILE__, __LINE__, kMemoryExceptionText);
        return false;
    }
    return true;
}

// Needs at least four bytes; both callers check the size first. The copy avoids reading an integer
// through a pointer that may not be aligned.
int32_t Magic(const std::string& bytes) {
    int32_t magic;
    std::memcpy(&magic, bytes.data(), sizeof magic);
    return magic;
}

// The current layout of an older block: each code is resolved through every market; a code
// that no market knows keeps market 0 and its own six characters, so the block loses nothing.
std::string ConvertOldBlock(const std::string& old) {
    // The division drops an incomplete last entry: an old file of 30 bytes has (30 - 4) / 12 = 2
    // entries and 2 bytes left over.
    const size_t count = (old.size() - kHeaderSize) / kOldEntrySize;
    std::string out(kHeaderSize + count * kKeySize, '\0');
    const int32_t magic = kBlockFileMagic;
    std::memcpy(out.data(), &magic, sizeof magic);
    for (size_t i = 0; i < count; ++i) {
        CodeInfo key;
        std::memcpy(key.code, old.data() + kHeaderSize + i * kOldEntrySize + kOldCodeOffset,
                    sizeof key.code);
        if (const StockUserInfo* found = FindStock(&key, false)) key = found->codeInfo;
        std::memcpy(out.data() + kHeaderSize + i * kKeySize, &key, kKeySize);
    }
    return out;
}

}  // namespace

void* GlobalBlock::Alloc(long bytes) {
    // The earlier block goes first, so pointers into it end even when the new size is below 1 or
    // the allocation fails. New memory is zeroed and stays owned by this object.
    Release();
    if (bytes < 1) return nullptr;
    data_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
    size_ = data_ ? static_cast<size_t>(bytes) : 0;
    return data_.get();
}

void GlobalBlock::Release() {
    data_.reset();
    size_ = 0;
}

int ReadBlockFile(GlobalBlock* holder, const char* blockName) {
    const std::string path = BlockFilePath(blockName);
    if (holder == nullptr || path.empty()) return 0;
    std::string bytes;
    if (!ReadBlockBytes(path, &bytes) || bytes.size() <= kHeaderSize) return 0;
    // A file in the older layout is refused here too; it becomes readable once LoadBlockFile has
    // converted it. The holder keeps its earlier contents on this path.
    if (Magic(bytes) != kBlockFileMagic) {
        ReportBlockError(path, "板块格式不对");
        return 0;
    }
    const size_t count = (bytes.size() - kHeaderSize) / kKeySize;
    if (count == 0) return 0;
    void* keys = holder->Alloc(static_cast<long>(count * kKeySize));
    if (keys == nullptr) {
        AppendErrorReport("DAZodiv", __FILE__, __LINE__, kMemoryExceptionText);
        return 0;
    }
    std::memcpy(keys, bytes.data() + kHeaderSize, count * kKeySize);
    return static_cast<int>(count);
}

// Records are appended to `stocks` without emptying it; with a null list they are just counted.
int LoadBlockFile(std::vector<StockUserInfo*>* stocks, const char* blockName) {
    const std::string path = BlockFilePath(blockName);
    if (path.empty()) return 0;
    std::string bytes;
    if (!ReadBlockBytes(path, &bytes) || bytes.size() < kHeaderSize) return 0;
    if (Magic(bytes) != kBlockFileMagic) {
        int16_t oldMagic;
        // The older marker is 16 bits wide, so the first two bytes decide and the other two are
        // not looked at.
        std::memcpy(&oldMagic, bytes.data(), sizeof oldMagic);
        if (oldMagic != kOldBlockFileMagic) {
            ReportBlockError(path, "板块格式不对");
            return 0;
        }
        std::string converted = ConvertOldBlock(bytes);
        base::FileError err;
        // Replacing the file makes the conversion a one-time step. If that fails the load gives 0,
        // although the converted keys are already in memory.
        if (!base::AtomicReplaceFile(path, converted, &err)) {
            // The old file stays as it was.
            AppendErrorReport("DAZodiv", __FILE__, __LINE__, FileErrorText(err));
            return 0;
        }
        bytes = std::move(converted);
    }
    const size_t count = (bytes.size() - kHeaderSize) / kKeySize;
    int found = 0;
    for (size_t i = 0; i < count; ++i) {
        CodeInfo key;
        std::memcpy(&key, bytes.data() + kHeaderSize + i * kKeySize, kKeySize);
        StockUserInfo* record = FindStock(&key, true);
        // A key without a record is left out of the list and the count but stays in the file, so
        // the result can be smaller than the number of keys.
        if (record == nullptr) continue;
        if (stocks != nullptr) stocks->push_back(record);
        ++found;
    }
    return found;
}
