/*
 * Serves static records of Hong Kong stocks from one indexed file, and the lot sizes found in
 * them. Load reads the header and index once and leaves the file open. ReadRecord then looks a
 * code up in that index, seeks to its record and reads it into one shared buffer, noting the lot
 * size on the way. GetLotSize answers from the noted sizes and reads a record only when it has
 * none. The free functions at the end share one object, which tries to load the default file on
 * first use.
 */
#include "common/hk_static.h"

#include <base/file.h>

#include <cstring>
#include <new>

#include "common/app_directory.h"
#include "common/init_file.h"
#include "common/run_log.h"
#include "le_bytes.h"

namespace {

constexpr const char* kModule = "DAZodiv";
constexpr const char* kSource = "StockManager.cpp";
// A record must reach past the lot size to give one.
constexpr int32_t kLotSizeOffset = 124;

// The line is a fixed number chosen by the caller that tells the failure points apart. Both index
// failures pass 3200.
void Report(int line, const char* description) {
    AppendErrorReport(kModule, kSource, line, description);
}

}  // namespace

HKStaticData::HKStaticData() = default;

HKStaticData::~HKStaticData() {
    if (file_) file_->Abort();
}

// The File object, the record buffer and the lot sizes survive a reset. Clearing loaded_ is what
// lets a later Load try again.
void HKStaticData::Reset() {
    index_.clear();
    entries_.clear();
    loaded_ = false;
    if (file_) file_->Abort();
}

int HKStaticData::Load(const char* path) {
    // A repeated call ignores path and returns the entry count, while the first successful call
    // returns 1.
    if (loaded_) return GetEntryCount();
    const std::string file = path != nullptr && path[0] != '\0'
                                 ? std::string(path)
                                 : GetAppSubDirectory(kSubDirSetting) + "hkstatic.dat";
    if (file_ && file_->IsOpen()) file_->Abort();
    if (!file_) file_ = std::make_unique<base::File>();
    try {
        if (!file_->Open(
                file, base::File::modeRead | base::File::shareDenyNone | base::File::typeBinary)) {
            Report(3173, "打开港股静态文件失败");
            return -1;
        }
        fileLength_ = file_->GetLength();
        DataFileHeader header;
        if (file_->Read(&header, sizeof header) < sizeof header) {
            Report(3180, "读港股静态文件头失败");
            Reset();
            return -1;
        }
        if (header.magic != kDataFileMagic) {
            Report(3185, "非法的港股静态文件");
            Reset();
            return -1;
        }
        index_.clear();
        entries_.clear();
        // The index must lie inside the file before it is allocated and read.
        const int64_t count = header.count;
        // The product is formed in 64 bits, so a huge count fails this comparison instead of
        // wrapping to a small size.
        if (count < 0 || static_cast<int64_t>(sizeof header) +
                                 count * static_cast<int64_t>(sizeof(HKStaticIndexEntry)) >
                             fileLength_) {
            Report(3200, "读港股静态文件记录索引失败");
            Reset();
            return -1;
        }
        try {
            index_.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            Report(3194, "内存分配出错");
            Reset();
            return -1;
        }
        const size_t bytes = index_.size() * sizeof(HKStaticIndexEntry);
        if (file_->Read(index_.data(), bytes) < bytes) {
            Report(3200, "读港股静态文件记录索引失败");
            Reset();
            return -1;
        }
        for (const HKStaticIndexEntry& entry : index_) {
            // A bad entry is skipped and the others stay usable. ReadRecord relies on this check
            // for a positive size and an offset inside the file.
            if (entry.offset < 0 || entry.size <= 0 ||
                static_cast<int64_t>(entry.offset) + entry.size > fileLength_) {
                continue;
            }
            // If a code occurs twice, the later entry wins.
            entries_[entry.key.GetCode()] = entry;
        }
        loaded_ = true;
        return 1;
    } catch (const std::exception&) {
        Report(3211, "读港股静态文件产生异常");
        Reset();
        return -1;
    }
}

// The result points into the shared buffer: the caller must not free it, and the next call may
// overwrite or replace it. A successful read also replaces a lot size set earlier through
// SetLotSize.
const char* HKStaticData::ReadRecord(const CodeInfo* key, int32_t* size) {
    if (key == nullptr || !file_ || !file_->IsOpen()) return nullptr;
    const std::string code = key->GetCode();
    auto it = entries_.find(code);
    if (it == entries_.end()) return nullptr;
    const HKStaticIndexEntry& entry = it->second;
    try {
        file_->Seek(entry.offset, base::File::begin);
        if (!buffer_ || bufferSize_ != entry.size) {
            // The new buffer is made before the old one goes, so a record of another size never
            // comes back at the address of the last one.
            auto fresh = std::make_unique<char[]>(static_cast<size_t>(entry.size));
            buffer_ = std::move(fresh);
            bufferSize_ = entry.size;
        }
        if (file_->Read(buffer_.get(), static_cast<size_t>(entry.size)) <
            static_cast<size_t>(entry.size)) {
            return nullptr;
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    // A record of 128 bytes just holds the four bytes from 124 to 127. A shorter one gives a lot
    // size of 1.
    lotSizes_[code] =
        entry.size >= kLotSizeOffset + 4 ? le::I32(buffer_.get() + kLotSizeOffset) : 1;
    if (size != nullptr) *size = entry.size;
    return buffer_.get();
}

int HKStaticData::GetLotSize(const CodeInfo* key) {
    if (key == nullptr) return 1;
    const std::string code = key->GetCode();
    auto it = lotSizes_.find(code);
    if (it != lotSizes_.end()) return it->second;
    if (ReadRecord(key) != nullptr) {
        it = lotSizes_.find(code);
        if (it != lotSizes_.end()) return it->second;
    }
    // This fallback is not stored, so the next call tries the file again.
    return 1;
}

int HKStaticData::SetLotSize(const CodeInfo* key, int lotSize) {
    if (key == nullptr) return 0;
    // Held in memory only; the file does not change.
    lotSizes_[key->GetCode()] = lotSize;
    return 1;
}

HKStaticData* GetHKStaticData() {
    // The initializer runs once even when several threads arrive together. The result of Load is
    // ignored, since after a failure the lookups simply give null or a lot size of 1.
    static HKStaticData* data = [] {
        auto* made = new HKStaticData();
        made->Load(nullptr);
        return made;
    }();
    return data;
}

const char* ReadHKStaticRecord(const CodeInfo* key) { return GetHKStaticData()->ReadRecord(key); }

int GetHKLotSize(const CodeInfo* key) { return GetHKStaticData()->GetLotSize(key); }

int SetHKLotSize(const CodeInfo* key, int lotSize) {
    HKStaticData* data = GetHKStaticData();
    return data != nullptr ? data->SetLotSize(key, lotSize) : 0;
}
