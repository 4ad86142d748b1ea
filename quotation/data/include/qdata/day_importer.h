// Readers of foreign multi-instrument day files: ".dad" files of another analysis program and
// ".dfx" exchange files as the day-data merger writes them. Each file holds one block per
// instrument (a short head with the instrument's code, then its day records); opening a file
// builds an index of the blocks, after which the bars of an instrument can be read.
//
// The whole file is held in memory while open, so every block and record is checked against the
// bytes actually there. Results are returned by value: two readers never share a buffer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/code_info.h"
#include "common/finance_data.h"
#include "qdata/data_manager_base.h"

namespace qdata {

// The marker word (all bits set) that starts every block.
inline constexpr uint32_t kDayBlockMarker = 0xFFFFFFFFu;
// First word of a ".dfx" file.
inline constexpr uint32_t kDfxFileType = 12344321;

// Where a block lies: the offset of its marker word and the byte length of its records.
struct VavNewStockPosition {
    int64_t offset = 0;
    uint32_t length = 0;
};

// Progress of building the block index: total is the file length, value the current position,
// text the file name.
using ImportProgressFn =
    std::function<void(int64_t total, int64_t value, const std::string& fileName)>;

class CFXJFile : public CDataManagerBase {
  public:
    CFXJFile();
    ~CFXJFile() override;

    void SetProgress(ImportProgressFn progress) { progress_ = std::move(progress); }

    // 1 when the file is open and its block index built (or the path was empty); 0 otherwise,
    // leaving the object without a file. A cleared keep-running flag stops the index early.
    int OpenSource(const std::string& path, const std::atomic<int>* keepRunning) override;
    // The instrument's bars in the 10-word bar form; empty when it is not in the file.
    std::vector<StockDay> ReadInstrumentBars(const CodeInfo& code, int priceUnit) override;
    // The block's records reshaped to 32 bytes each.
    virtual std::string ReadRawRecords(const CodeInfo& code);
    // The block's record bytes; empty when the instrument is not indexed.
    std::string ReadCodeData(const CodeInfo& code);
    // 1 when the block's code was read and understood.
    virtual int ReadBlockCode(int64_t offset, CodeInfo* out);
    // Byte length of the records of the block at *position (0 when there is none there);
    // moves *position to the next block.
    virtual uint32_t NextBlock(int64_t* position);

    bool IsOpen() const { return open_; }
    size_t BlockCount() const { return index_.size(); }

  protected:
    int OpenCommon(const std::string& path, const char* extension);
    void BuildIndex(const std::string& path, const std::atomic<int>* keepRunning);
    bool WordAt(int64_t offset, uint32_t* value) const;
    const VavNewStockPosition* Find(const CodeInfo& code) const;
    void Close();

    uint16_t headSize_ = 32;
    uint16_t recordSize_ = 36;
    bool open_ = false;
    std::string bytes_;  // the open file's contents
    // Keyed by the full 8-byte instrument key, so one code in two markets stays two blocks.
    std::unordered_map<uint64_t, VavNewStockPosition> index_;
    ImportProgressFn progress_;
};

class CDfxFile : public CFXJFile {
  public:
    CDfxFile();
    ~CDfxFile() override;

    int OpenSource(const std::string& path, const std::atomic<int>* keepRunning) override;
    std::vector<StockDay> ReadInstrumentBars(const CodeInfo& code, int priceUnit) override;
    std::string ReadRawRecords(const CodeInfo& code) override;
    int ReadBlockCode(int64_t offset, CodeInfo* out) override;
    uint32_t NextBlock(int64_t* position) override;
};

}  // namespace qdata
