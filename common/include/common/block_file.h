// Block files: a named list of instruments in "<Block folder><name>.blk". Current layout: the
// 32-bit magic 888, then one 8-byte CodeInfo per instrument (a trailing partial key is ignored).
// Older layout: the 16-bit word 165, a 4-byte header, then 12-byte entries holding the six code
// characters at offset 2; LoadBlockFile converts such a file to the current layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class StockUserInfo;

inline constexpr int32_t kBlockFileMagic = 888;
inline constexpr int16_t kOldBlockFileMagic = 165;

// The memory that ReadBlockFile fills.
class GlobalBlock {
  public:
    GlobalBlock() = default;
    ~GlobalBlock() = default;
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    // Releases the current memory, then takes `bytes` zeroed bytes; null for fewer than one byte
    // or when the allocation fails.
    void* Alloc(long bytes);
    void Release();

    void* data() const { return data_.get(); }
    size_t size() const { return size_; }

  private:
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
};

// Reads the raw keys of a block into `holder` (8 bytes each, in file order) and returns their
// number; 0 for a missing or empty name, a missing, empty or damaged file, or no memory.
int ReadBlockFile(GlobalBlock* holder, const char* blockName);

// Resolves the keys of a block through the instrument manager and returns the number found,
// appending each record to `stocks` when given (the records stay the manager's). A key that no
// market knows counts as the default instrument. A file of the older layout is rewritten in the
// current one first; a code that no market knows keeps market 0 and its own characters there.
int LoadBlockFile(std::vector<StockUserInfo*>* stocks, const char* blockName);
