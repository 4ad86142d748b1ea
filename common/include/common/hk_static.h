// The Hong Kong static file Setting\hkstatic.dat: a 16-byte DataFileHeader (entry count n at
// byte 12), n index entries of 16 bytes (key, record offset, record size), then the records,
// read from the open file on demand. The client takes only the lot size (int 32 at byte 124 of a
// record). Index entries that point past the end of the file are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/code_info.h"

namespace base {
class File;
}

#pragma pack(push, 1)
struct HKStaticIndexEntry {
    CodeInfo key;
    int32_t offset;
    int32_t size;
};
#pragma pack(pop)
static_assert(sizeof(HKStaticIndexEntry) == 16);

class HKStaticData {
  public:
    HKStaticData();
    ~HKStaticData();
    HKStaticData(const HKStaticData&) = delete;
    HKStaticData& operator=(const HKStaticData&) = delete;

    // 1 after a complete load, -1 on any failure (with an error report), the number of index
    // entries when already loaded. Null or empty path: the standard file.
    int Load(const char* path = nullptr);
    bool IsLoaded() const { return loaded_; }
    int GetEntryCount() const { return static_cast<int>(entries_.size()); }

    // The key's record in the shared record buffer (valid until the next read; *size gets its
    // length), or null.
    const char* ReadRecord(const CodeInfo* key, int32_t* size = nullptr);
    // From the cache, else from the key's record (and cached), else 1.
    int GetLotSize(const CodeInfo* key);
    int SetLotSize(const CodeInfo* key, int lotSize);

  private:
    void Reset();

    std::vector<HKStaticIndexEntry> index_;
    std::unordered_map<std::string, HKStaticIndexEntry> entries_;
    bool loaded_ = false;
    std::unique_ptr<base::File> file_;
    int64_t fileLength_ = 0;
    std::unique_ptr<char[]> buffer_;
    int32_t bufferSize_ = 0;
    std::unordered_map<std::string, int> lotSizes_;
};

// The process-wide object, made and loaded from the standard path on first use; it stays even
// when that load failed.
HKStaticData* GetHKStaticData();
const char* ReadHKStaticRecord(const CodeInfo* key);
int GetHKLotSize(const CodeInfo* key);
int SetHKLotSize(const CodeInfo* key, int lotSize);
