// The intraday trend file of a bourse (FenshiDat\<bourse>.fen): a 16-byte header {12344321,
// trading date, 4000, entry count}, one 318-byte entry per instrument (its 8-byte code and a
// 310-byte position record) and behind them one data block per instrument with data.
#pragma once

#include <base/file.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/code_info.h"
#include "common/stock_manager.h"

inline constexpr int32_t kTrendFileConstant = 4000;
inline constexpr int kTrendFileMaxEntries = 10000;
inline constexpr size_t kTrendHeaderSize = 16;
inline constexpr size_t kTrendEntrySize = 318;
inline constexpr size_t kPositionRecordSize = 310;
inline constexpr size_t kPositionAreaSize = 294;
inline constexpr size_t kTrendTickHeadSize = 432;

// The map of a bourse's entries, keyed by the full 8-byte code (market word included).
using TrendPositionMap = std::unordered_map<std::string, std::unique_ptr<NewStockPosition>>;
std::string TrendPositionKey(const CodeInfo& code);

class NewStockPositionBase : public NewStockPosition {
  public:
    virtual void SaveEntry(unsigned char* bytes) const;  // 16 bytes, reserved word 0
    virtual void LoadEntry(const unsigned char* bytes);

    int32_t ownOffset = 0;
    int32_t dataOffset = 0;
    int32_t dataLength = 0;
    // Bytes reserved for the block: set at its first write, at load the distance to the next
    // block or the file end. Never stored; no write goes past it.
    int32_t reserve = 0;
};

class NewStockPositionEx : public NewStockPositionBase {
  public:
    void SaveEntry(unsigned char* bytes) const override;  // the whole 310-byte record
    void LoadEntry(const unsigned char* bytes) override;

    unsigned char area[kPositionAreaSize] = {};
};

class CQXBaseFile : public BourseTrendFile {
  public:
    CQXBaseFile() = default;
    ~CQXBaseFile() override;

    virtual void Close();
    // Loads the entry area when the stored header equals `header` (count = the clamped list
    // size), else rebuilds the file from `list`. 1 success, 0 precondition failed, -1 file error.
    virtual int OpenHistoryBaseFile(unsigned char header[kTrendHeaderSize],
                                    const std::vector<CodeInfo>& list, bool rebuild);
    virtual int CompareHeader(const unsigned char* a, const unsigned char* b) const;
    virtual int WriteHeader(const unsigned char* header);
    virtual int ReadHeader(unsigned char* header);
    // First write: reserves `reserveSize` bytes at the file end (the data, zero-filled to the
    // reserve). Later: > 432 bytes rewrite the points, up to 432 the tick head. A write longer
    // than the block's reserve is refused.
    virtual int WriteTrendRecord(const CodeInfo& code, const char* data, int length,
                                 int reserveSize);
    // The block's data into `out` and the first `positionLength` bytes of the position record.
    virtual int ReadTrendRecord(const CodeInfo& code, std::string* out, unsigned char* position,
                                int positionLength);
    virtual int WritePositionPart(const CodeInfo& code, const void* data, int areaOffset,
                                  int length);
    virtual int ReadPosition(const CodeInfo& code, void* buffer, int length);
    // The entry area (count x 318 bytes), empty when the file has none or is too short.
    virtual std::string GetIndexEntries(int* count);
    virtual TrendPositionMap* GetPositionMap() { return positions_; }
    virtual bool IsLoaded() const = 0;
    virtual int GetRecordSize() const = 0;

    int OpenTrendFile(const std::string& path, bool truncate);
    bool IsOpen() const { return file_ != nullptr; }
    NewStockPositionBase* FindEntry(const CodeInfo& code) const;
    void SetPositionMap(TrendPositionMap* map) { positions_ = map; }

  protected:
    bool ReportFileError(const base::FileException& e);

    std::unique_ptr<base::File> file_;
    TrendPositionMap* positions_ = nullptr;  // not owned
};

class CQXTrendFile : public CQXBaseFile {
  public:
    CQXTrendFile() = default;
    // Takes the bourse's map and opens its trend file.
    CQXTrendFile(CQXBourseInfo& bourse, bool truncate);
    bool IsLoaded() const override { return positions_ != nullptr && !positions_->empty(); }
    int GetRecordSize() const override { return 468; }
};

// True when the object exists, its file is open and it is loaded.
bool IsTrendFileReady(const CQXBaseFile* file);
// Takes the bourse's map; 1 at once when the bourse's trend file is ready, else opens the file.
int AttachBourse(CQXTrendFile& file, CQXBourseInfo& bourse, bool truncate);

// The index of a market within its family: the low byte for bourse 0x5100, else the low nibble.
int GetMarketIndex(uint16_t market);
