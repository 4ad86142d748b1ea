// Typed history data files (".ten", ".tik", ".bso"): a 28-byte head, an index of day entries of
// fixed capacity and one block of records per trading day.
#pragma once

#include <base/file.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int32_t kHisTagOrderBook = 20031001;
inline constexpr int32_t kHisTagTrend = 20031002;
inline constexpr int32_t kHisTagTicks = 20031003;
inline constexpr int32_t kHisTagIndexDetail = 20031004;
inline constexpr int32_t kHisTagSmall = 20031006;
inline constexpr int32_t kHisFileConstant = 2003;

#pragma pack(push, 1)
struct HisDataFileHead {
    int32_t typeTag = 0;
    int64_t created = 0;  // seconds since 1970
    int32_t constant = kHisFileConstant;
    int32_t dayCount = 0;
    uint16_t recordSize = 0;
    uint16_t entrySize = 0;
    int32_t capacity = 0;
};
#pragma pack(pop)
static_assert(sizeof(HisDataFileHead) == 28);

class CHisDataFile {
  public:
    // Opens (creating when missing, keeping contents) the file of the given kind.
    CHisDataFile(const std::string& path, int32_t typeTag);
    ~CHisDataFile();
    CHisDataFile(const CHisDataFile&) = delete;
    CHisDataFile& operator=(const CHisDataFile&) = delete;

    // Takes a compatible stored head, else starts the file afresh; reads the index.
    int Load();
    // selector < 0: days back from `referenceDate`; 0: the reference date; > 0: that date
    // (yyyymmdd, so the selector is 32-bit).
    // start -1: all records; otherwise `count` records ending `start` records before the newest.
    int ReadDay(std::string* records, unsigned char* entryCopy, int32_t selector, int16_t start,
                int16_t count, int32_t referenceDate);
    // Stores n records as the day `date`; `entryTemplate` (entry-size bytes) may be null.
    int WriteDay(const void* records, int n, const unsigned char* entryTemplate, int32_t date);
    void Close();

    const HisDataFileHead& head() const { return head_; }

  private:
    unsigned char* Entry(int i) { return index_.data() + static_cast<size_t>(i) * head_.entrySize; }
    int64_t LowestOffset() const;
    bool Report(const std::string& description, int line);

    std::unique_ptr<base::File> file_;
    std::vector<unsigned char> index_;
    bool indexLoaded_ = false;
    HisDataFileHead head_;
};
