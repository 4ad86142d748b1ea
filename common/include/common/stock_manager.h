// The instrument tables of all markets, process-wide: one record per bourse (market type &
// 0xFF00) with its sub-types, its instruments in position order and three position maps (code,
// name and pinyin key), built from the server's initialisation answer or from the initialisation
// files, and the lookups, neighbour walks and menu command ids that rest on them.
//
// Everything here belongs to the user-interface thread and is unlocked; lookups are re-entrant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/code_info.h"
#include "common/stock_pos_array.h"
#include "common/stock_user_info.h"

inline constexpr int kMaxMarketTypes = 60;
inline constexpr size_t kBourseImageSize = 6272;

#pragma pack(push, 1)
// The first bytes of a bourse record; the initialisation files store them as they stand.
struct BourseImage {
    char name[20];
    uint16_t marketType;  // bourse code as the server sent it
    int32_t crc;          // carried, not verified
    int32_t tradeDate;    // yyyymmdd
    int16_t typeCount;    // valid entries of `types`, at most 60
    MarketTypeInfo types[kMaxMarketTypes];
    char typeNames[kMaxMarketTypes][20];  // trimmed sub-type names, at most 18 characters
    int32_t commandIds[kMaxMarketTypes];  // menu command id of each entry
};
#pragma pack(pop)
static_assert(sizeof(BourseImage) == kBourseImageSize);
static_assert(offsetof(BourseImage, types) == 32);
static_assert(offsetof(BourseImage, typeNames) == 4832);
static_assert(offsetof(BourseImage, commandIds) == 6032);

// The bourse's trend data file object of the local data store, which derives from this; the
// bourse record owns it.
class BourseTrendFile {
  public:
    virtual ~BourseTrendFile() = default;
};

// A history-file position entry of the local data store, kept per code by the bourse record.
class NewStockPosition {
  public:
    virtual ~NewStockPosition() = default;
};

using StockArray = std::vector<std::unique_ptr<StockUserInfo>>;

class CQXBourseInfo {
  public:
    // A zeroed image, empty maps, no instrument array.
    explicit CQXBourseInfo(int16_t code);
    ~CQXBourseInfo();
    CQXBourseInfo(const CQXBourseInfo&) = delete;
    CQXBourseInfo& operator=(const CQXBourseInfo&) = delete;

    // The instrument array, or null when there is none.
    StockArray* GetStocks() const { return stocks.get(); }
    int32_t GetStockCount() const { return stockTotal; }
    // The record at that index of the array, or null when there is no array or the index is
    // outside it.
    StockUserInfo* GetStockAt(int position) const;
    // 88 for the block bourse 0x1400, else 56.
    int GetRecordSize() const;
    // The number of valid `types` entries, limited to 0..60.
    int ValidTypeCount() const;

    // Deletes every record, the array, the three maps' contents and the position entries.
    void ClearInstruments();
    // Takes count modulo 65536; null for 0. Re-initialises the maps with count buckets and
    // grows the array with zeroed records to count (an array that is longer is kept).
    StockArray* PrepareInstruments(int count);
    // The part of PrepareInstruments that concerns the maps: false for a count of 0 modulo 65536;
    // else the maps are re-initialised and room is made for count position cells.
    bool PrepareMaps(int count);
    int AppendEmptyRecords(int count);
    void SetStockCount(int count);
    // The first record with that key (linear search), taken out of the array.
    std::unique_ptr<StockUserInfo> TakeStockByCode(const CodeInfo& key);
    // The same without taking it out.
    StockUserInfo* FindRecordByKey(const CodeInfo& key) const;
    // Deletes the current records and takes the given ones; stockTotal becomes their number.
    void ReplaceInstruments(StockArray&& records);
    // Copies the head of a market block; returns the offset of its instrument count
    // (32 + 80 x the uncapped type count), or -1 when the block is too short for its head.
    int CopyHeader(const char* block, size_t size);
    // Enters one position under the code, the name and the pinyin key (texts whose last byte is
    // below 0x80 in lower case); the name and pinyin key only when the code was new. Returns 1.
    int AddToMaps(std::string_view code, std::string_view name, std::string_view pinyin,
                  int position);

    // A record of the right kind for this bourse (a block record for 0x1400).
    std::unique_ptr<StockUserInfo> NewRecord() const;

    BourseImage image;
    int16_t bourseCode;
    std::unique_ptr<StockArray> stocks;
    int32_t stockTotal = 0;
    std::unique_ptr<BourseTrendFile> trendFile;
    CQXStockPosMap codeMap;    // owns the cells
    CQXStockPosMap nameMap;    // shared 1
    CQXStockPosMap pinyinMap;  // shared 1
    std::unordered_map<std::string, std::unique_ptr<NewStockPosition>> newStockPositions;

  private:
    PosCell NewCell(int position);

    // The position cells of one build side by side; each cell shares the block's ownership.
    std::shared_ptr<int32_t[]> cellBlock_;
    int32_t cellBlockSize_ = 0;
    int32_t cellBlockUsed_ = 0;
};

// The instrument manager part of the page frames and of the data interface window. The tables
// themselves are process-wide; this adds only a pointer to itself.
class CStockManager : public CQXStockPosArray {
  public:
    CStockManager();
    ~CStockManager() override;

    CStockManager* self;
};

// Bourse map. Registering hands the record to the map when its code is new (record becomes
// null); a record with code 0 is refused (0) and stays with the caller; an existing record under
// the same code is kept (1, the caller keeps its record).
int RegisterBourseInfo(std::unique_ptr<CQXBourseInfo>& record);
int RemoveBourseInfo(uint16_t market);
// The record registered under the market word as given, else under its category, else null.
CQXBourseInfo* GetBourseInfo(uint16_t market);
CQXBourseInfo* GetMarketBourseInfo(uint16_t market);
void CreateSpecialBourses();
void FreeAllBourses();
// Every bourse in map order (buckets of (code >> 4) modulo 17 ascending, newest first).
void ForEachBourse(const std::function<void(CQXBourseInfo&)>& f);

void CopyStockRecord(StockUserInfo* target, const StockUserInfo* source);

// Lookup flags.
inline constexpr int kFindByCode = 0x1;
inline constexpr int kFindByName = 0x2;
inline constexpr int kFindByPinyin = 0x4;
inline constexpr int kFindNoDefault = 0x10;

int16_t FindPosInBourse(const CQXBourseInfo* record, const char* text, uint16_t market, int flags);
int16_t FindStockPos(CQXBourseInfo** outBourse, const char* text, uint16_t market, int flags);
// Without the market filter, skipping the bourses 0x1400 and 0xF000.
int16_t FindStockPosRegular(CQXBourseInfo** outBourse, const char* text, uint16_t market,
                            int flags);
StockUserInfo* FindStockByCode(const char* text, uint16_t market, int flags, bool wantDefault);
StockUserInfo* LookupStock(const char* text, uint16_t market, int flags, bool wantDefault);
StockUserInfo* FindStockRegular(const char* text, uint16_t market, int flags);
StockUserBlock* FindBlock(const char* text, int flags);
StockUserInfo* FindStock(const CodeInfo* key, bool wantDefault);
// The default instrument (0x1101 "000001" until the current-instrument hook fills it).
StockUserInfo* GetDefaultStock();
StockUserInfo* GetNextStock(const char* text, uint16_t market, int flags);
StockUserInfo* GetPrevStock(const char* text, uint16_t market, int flags);
int16_t GetMarketStockCount(uint16_t market);
int16_t GetMarketFirstPos(uint16_t market);
MarketTypeInfo* GetMarketTypeInfo(uint16_t market);

// The hook copies the active page's current instrument into the record.
using CurrentStockHook = void (*)(StockUserInfo* record, int);
void SetCurrentStockHook(CurrentStockHook hook);
CurrentStockHook GetCurrentStockHook();

// Lists and menu command ids.
int CollectStocks(std::vector<StockUserInfo*>* out, uint16_t market);
int GetBourseInfosOfCategory(int16_t category, std::vector<CQXBourseInfo*>* out);
int GetBourseCodesOfCategory(int16_t category, std::vector<int>* out);
int GetMarketCommandBase(uint16_t market);
int AssignMarketCommandIds(uint16_t market);
int GetCommandIdOfMarket(uint16_t bourseCode, uint16_t subType);
int FindCommandId(const CQXBourseInfo* record, uint16_t market);
int GetMarketOfCommandId(int id);
int FindMarketOfCommandId(const CQXBourseInfo* record, int id);
// The system lists of the Shanghai bourse in entries 30 to 35.
int BuildSystemLists(uint16_t market = 0x1140);

// The server's initialisation answer: the 20-byte answer head with the market count (1 to 30) at
// byte 16, then the market blocks, each 36 + 80n + 32m bytes (n sub-types, m instruments).
inline constexpr size_t kInitAnswerHeadSize = 20;
inline constexpr size_t kInitBlockHeadSize = 32;
inline constexpr size_t kInitStockEntrySize = 32;

struct InitBlockView {
    const char* data;
    size_t size;  // 36 + 80n + 32m
    uint16_t marketType;
    int typeCount;   // n
    int stockCount;  // m
};

// The market blocks of an answer, each checked against the bytes left before it is taken. An
// answer with a bad head gives no blocks; a block that does not fit ends the walk. Both write a
// run-log line and clear *complete.
std::vector<InitBlockView> SplitInitAnswer(const char* answer, size_t length, bool* complete);

// Progress of a build: (index, total, first, text); 0 ends the build early.
using BuildProgress = std::function<int(int, int, bool, const std::string&)>;

// Builds (or rebuilds) a bourse from one market block of `blockSize` bytes. 1 on success, 0 on
// refusal.
int BuildCodeTables(const char* block, size_t blockSize, int count, CQXBourseInfo** outBourse,
                    const BuildProgress* progress, bool takeAvgVolume);

struct InitAnswerHooks {
    // The local data store's trend-file set-up of a rebuilt bourse (before its file is written).
    std::function<void(CQXBourseInfo&)> trendFileSetUp;
};

// Walks an initialisation answer: builds every block, sets up the trend file and writes the
// initialisation file of each rebuilt bourse, gives each market category its menu command ids
// once its blocks are built and, after a complete answer, builds the system lists. Returns the
// number of rebuilt bourses, or -1 when the answer gives no block at all.
int ProcessCodeTablePacket(const char* answer, size_t length, const InitAnswerHooks* hooks);
