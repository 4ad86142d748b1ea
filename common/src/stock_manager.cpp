/*
 * Keeps the instrument tables of the bourses in one process-wide map and answers lookups, stepping
 * and menu queries from them. A server answer is split into blocks, and a block becomes a bourse
 * header, a record array and three maps from folded code, name and pinyin to array positions.
 * Lookups prepare the text once, walk the bourses in map order and turn the position found into a
 * record. Array and map cells must therefore change together. Returned pointers are borrowed and
 * end with their record or bourse. Nothing here takes a lock, so callers must keep building and
 * reading apart.
 */
#include "common/stock_manager.h"

#include <base/clock.h>
#include <base/text.h>

#include <algorithm>
#include <cstring>

#include "common/bucket_order_map.h"
#include "common/init_file.h"
#include "common/pinyin_table.h"
#include "common/run_log.h"
#include "le_bytes.h"

namespace {

constexpr const char* kModule = "DAZodiv";
constexpr const char* kSource = "StockManager.cpp";

// The framework's hash of an integer key: the key shifted right by four.
size_t BourseBucket(const int32_t& key, size_t buckets) {
    // The unsigned cast makes negative keys shift in zeros and keeps the remainder in range. Key
    // 0x1100 gives 272 % 17 = 0, and 0x1200 gives 288 % 17 = 16.
    return (static_cast<uint32_t>(key) >> 4) % buckets;
}

using BourseMap = BucketOrderMap<int32_t, std::unique_ptr<CQXBourseInfo>>;

struct StockTables {
    BourseMap bourses{17, &BourseBucket};
    std::unique_ptr<StockUserInfo> defaultStock;
    CurrentStockHook currentStockHook = nullptr;
};

// Process-wide and never destroyed: windows may still hold records while statics go away.
StockTables& Tables() {
    static StockTables& tables = *new StockTables();
    return tables;
}

// Sign-extended in the same way as bourseCode when a record is registered. Market 0x8100 must
// become -32512; searching for 33024 would miss the entry.
int32_t BourseKey(uint16_t market) { return static_cast<int16_t>(market); }

CQXBourseInfo* FindExact(int32_t key) {
    std::unique_ptr<CQXBourseInfo>* slot = Tables().bourses.Find(key);
    return slot ? slot->get() : nullptr;
}

// Lower case when the last byte is a single-byte character, so that a text ending in the second
// byte of a double-byte character is kept as it is. Texts of ASCII only are folded into `buffer`
// (kFoldBuffer bytes) without an allocation.
constexpr size_t kFoldBuffer = 32;
// The view returned may point into the text, the buffer or the string, so all three must stay
// alive and unchanged while it is used.
std::string_view FoldKey(std::string_view text, char* buffer, std::string& folded) {
    if (text.empty() || static_cast<unsigned char>(text.back()) >= 0x80) return text;
    if (text.size() <= kFoldBuffer &&
        std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            buffer[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return std::string_view(buffer, text.size());
    }
    folded = base::ToLowerText(text);
    return folded;
}

// A fixed text field up to its first NUL, as the record's Get functions read it.
std::string_view FieldView(const char* field, size_t size) {
    return std::string_view(field, strnlen(field, size));
}

// Copies the head of a market block into an image; see CQXBourseInfo::CopyHeader.
int CopyBlockHeader(BourseImage& image, const char* block, size_t size) {
    if (block == nullptr || size < kInitBlockHeadSize) return -1;
    const int16_t typeCount = le::I16(block + 22);
    if (typeCount < 0) return -1;
    const int taken = std::min<int>(typeCount, kMaxMarketTypes);
    // All checks come before the first write, so a refused block leaves the image as it was.
    if (kInitBlockHeadSize + static_cast<size_t>(taken) * sizeof(MarketTypeInfo) > size) return -1;
    std::memcpy(image.name, block, sizeof image.name);
    image.marketType = le::U16(block + 20);
    image.typeCount = static_cast<int16_t>(taken);
    image.tradeDate = le::I32(block + 24);
    image.crc = le::I32(block + 28);
    for (int i = 0; i < taken; ++i) {
        std::memcpy(&image.types[i], block + kInitBlockHeadSize + i * sizeof(MarketTypeInfo),
                    sizeof(MarketTypeInfo));
        std::memcpy(image.typeNames[i], image.types[i].name, sizeof image.typeNames[i]);
    }
    // Counts all types in the block, not just those taken, because the stock count lies behind the
    // last of them. This offset may exceed the block, so the caller checks the entries against the
    // size.
    return static_cast<int>(kInitBlockHeadSize + typeCount * sizeof(MarketTypeInfo));
}

// Sub-type names: cut at 19 bytes, trimmed of blanks and, when something is left, stored back
// with at most 18 characters.
void TrimTypeNames(BourseImage& image) {
    for (auto& field : image.typeNames) {
        std::string text = le::FieldText(field, sizeof field);
        text = base::TrimText(base::TruncateText(text, 19));
        // A name of blanks alone stays in the field unchanged.
        if (text.empty()) continue;
        text = base::TruncateText(text, 18);
        // Cleared first, so a shorter text leaves no bytes of the old name behind it.
        std::memset(field, 0, sizeof field);
        std::memcpy(field, text.data(), text.size());
    }
}

// Takes records out of an array by key in O(1), first position first, leaving null slots.
class RecordTaker {
  public:
    // Builds a chain of positions per key, walking backwards so that the lowest position ends up
    // as the head. Keys A, B, A give head A = 0, next of 0 = 2 and head B = 1; taking A three
    // times yields record 0, record 2 and then null.
    explicit RecordTaker(StockArray& records) : records_(records), next_(records.size(), -1) {
        head_.reserve(records.size());
        for (size_t i = records.size(); i-- > 0;) {
            if (!records[i]) continue;
            auto [it, inserted] =
                head_.try_emplace(records[i]->codeInfo.AsKey(), static_cast<int32_t>(i));
            if (!inserted) {
                next_[i] = it->second;
                it->second = static_cast<int32_t>(i);
            }
        }
    }
    std::unique_ptr<StockUserInfo> Take(const CodeInfo& key) {
        auto it = head_.find(key.AsKey());
        if (it == head_.end()) return nullptr;
        const int32_t i = it->second;
        if (next_[i] >= 0) {
            it->second = next_[i];
        } else {
            head_.erase(it);
        }
        // The slot stays in the array as null, so positions do not shift while the chains are in
        // use. The array itself must not be resized during that time.
        return std::move(records_[i]);
    }

  private:
    StockArray& records_;
    std::vector<int32_t> next_;
    std::unordered_map<uint64_t, int32_t> head_;
};

// A search text made ready once for every bourse it is looked up in: the map it goes to and its
// forms in the order they are tried (lower case, then without trailing white space, then upper
// case), each hashed once.
class PreparedSearch {
  public:
    // At most `maxLength` bytes of the text are read.
    PreparedSearch(const char* text, size_t maxLength, int flags);
    PreparedSearch(const PreparedSearch&) = delete;
    PreparedSearch& operator=(const PreparedSearch&) = delete;

    // The position in the bourse, or -1.
    int16_t FindIn(const CQXBourseInfo* record) const;

  private:
    // The capitals of the folded text without trailing white space.
    const CQXStockPosMap::Key& Upper() const;

    // A pointer to the member rather than to a map, so one prepared text can be tried in any
    // number of bourses.
    CQXStockPosMap CQXBourseInfo::*map_ = nullptr;
    bool valid_ = false;
    // Texts of ASCII only (codes and pinyin keys) are folded in these buffers.
    char lowerBuffer_[33];
    // Filled on first demand from the const FindIn, hence mutable, and hence one object must not
    // be used by several threads at once. The longest search text has 32 bytes and fits.
    mutable char upperBuffer_[33];
    std::string lowered_;
    std::string raised_;
    CQXStockPosMap::Key variant_;
    CQXStockPosMap::Key trimmed_;
    mutable CQXStockPosMap::Key upper_;
    mutable bool upperMade_ = false;
    size_t trimmedLength_ = 0;
    bool tryTrimmed_ = false;
    bool tryUpper_ = false;
    bool asciiUpper_ = false;
};

PreparedSearch::PreparedSearch(const char* text, size_t maxLength, int flags) {
    // Leaving early keeps valid_ false, and FindIn then answers -1 for any bourse.
    if (text == nullptr || maxLength == 0 || text[0] == '\0') return;
    size_t limit = 0;
    // The flags are tested in turn and the last one set wins: code and pinyin together search the
    // pinyin map with at most 4 bytes.
    if (flags & kFindByCode) {
        limit = 6;
        map_ = &CQXBourseInfo::codeMap;
    }
    if (flags & kFindByName) {
        limit = 32;
        map_ = &CQXBourseInfo::nameMap;
    }
    if (flags & kFindByPinyin) {
        limit = 4;
        map_ = &CQXBourseInfo::pinyinMap;
    }
    if (map_ == nullptr) return;

    // The text ends at a NUL, a blank or the limit, whichever comes first, so a fixed field
    // without a NUL can be passed with its size. Searched by code, "600000 X" and "6000001" both
    // become "600000".
    limit = std::min(limit, maxLength);
    size_t length = 0;
    while (length < limit && text[length] != '\0' && text[length] != ' ') ++length;
    const std::string_view search(text, length);
    // A text that begins with a blank would search for the empty key.
    if (search.empty()) return;

    const bool ascii = std::all_of(search.begin(), search.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string_view variant;
    bool letters = false;
    if (ascii) {
        for (size_t i = 0; i < search.size(); ++i) {
            const char c = search[i];
            const bool capital = c >= 'A' && c <= 'Z';
            lowerBuffer_[i] = capital ? static_cast<char>(c - 'A' + 'a') : c;
            letters |= capital || (c >= 'a' && c <= 'z');
        }
        variant = std::string_view(lowerBuffer_, search.size());
    } else {
        lowered_ = base::ToLowerText(search);
        variant = lowered_;
    }
    std::string_view trimmed = variant;
    // Blanks have already ended the text above, so what can be trimmed here is other white space,
    // such as a tab.
    while (!trimmed.empty() && base::IsSpaceChar(static_cast<unsigned char>(trimmed.back()))) {
        trimmed.remove_suffix(1);
    }
    if (ascii) {
        // Folded text has no capitals; its capitals differ from it when it has letters. They are
        // made when a map that may hold such keys asks for them.
        tryUpper_ = letters;
        asciiUpper_ = true;
    } else {
        // For texts with double-byte characters the capitals are made at once, since FindIn tries
        // them in whichever map it is given.
        raised_ = base::ToUpperText(trimmed);
        tryUpper_ = raised_ != trimmed;
        if (tryUpper_) CQXStockPosMap::MakeKey(raised_, &upper_);
        upperMade_ = true;
    }
    CQXStockPosMap::MakeKey(variant, &variant_);
    tryTrimmed_ = trimmed.size() != variant.size();
    if (tryTrimmed_) CQXStockPosMap::MakeKey(trimmed, &trimmed_);
    trimmedLength_ = trimmed.size();
    valid_ = true;
}

const CQXStockPosMap::Key& PreparedSearch::Upper() const {
    if (!upperMade_) {
        // Reached only for ASCII texts, because the constructor marks the other ones as made. That
        // is why lowerBuffer_ is certain to hold the folded text.
        for (size_t i = 0; i < trimmedLength_; ++i) {
            const char c = lowerBuffer_[i];
            upperBuffer_[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        CQXStockPosMap::MakeKey(std::string_view(upperBuffer_, trimmedLength_), &upper_);
        upperMade_ = true;
    }
    return upper_;
}

int16_t PreparedSearch::FindIn(const CQXBourseInfo* record) const {
    // The former-name bourse never answers here, even when it is asked for directly.
    if (!valid_ || record == nullptr || !record->stocks ||
        record->bourseCode == kBourseFormerName) {
        return -1;
    }
    const CQXStockPosMap& map = record->*map_;
    if (const int32_t* cell = map.Lookup(variant_)) return static_cast<int16_t>(*cell);
    if (tryTrimmed_) {
        if (const int32_t* cell = map.Lookup(trimmed_)) return static_cast<int16_t>(*cell);
    }
    // Keys of ASCII only are entered in lower case: their capitals are searched only in a map
    // that was given such a key as it stood.
    if (tryUpper_ && (!asciiUpper_ || map.MayHoldAsciiCapitals())) {
        if (const int32_t* cell = map.Lookup(Upper())) return static_cast<int16_t>(*cell);
    }
    return -1;
}

// Sets no limit of its own; the text must then end in a NUL or a blank, or reach the limit of its
// kind.
constexpr size_t kWholeText = SIZE_MAX;

// Returns the position in the first bourse, in map order, that knows the text. With `regular` the
// market is ignored and the block and former-name bourses are skipped; otherwise market 0 admits
// all bourses and another value admits those of the same bourse. A code listed in two bourses is
// therefore told apart by passing its market.
int16_t WalkBourses(CQXBourseInfo** outBourse, const char* text, size_t maxLength,
                    uint16_t market, int flags, bool regular) {
    int16_t found = -1;
    CQXBourseInfo* where = nullptr;
    const PreparedSearch search(text, maxLength, flags);
    for (std::unique_ptr<CQXBourseInfo>* slot : Tables().bourses.InOrder()) {
        CQXBourseInfo* record = slot->get();
        if (regular) {
            if (record->bourseCode == kBourseBlock || record->bourseCode == kBourseFormerName) {
                continue;
            }
        } else if (market != 0 && GetMarketBourse(market) != GetMarketBourse(record->bourseCode)) {
            continue;
        }
        const int16_t pos = search.FindIn(record);
        if (pos == -1) continue;
        found = pos;
        where = record;
        break;
    }
    // Written on a miss as well, so the caller gets null and not an old pointer.
    if (outBourse != nullptr) *outBourse = where;
    return found;
}

// Market 0 yields null here, although the search accepts it: no bourse can be registered under 0,
// so there is no range to step through.
StockUserInfo* StepStock(const char* text, uint16_t market, int flags, int direction) {
    const int16_t start = FindStockPos(nullptr, text, market, flags);
    if (start < 0) return nullptr;
    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) return nullptr;
    const int first = GetMarketFirstPos(market);
    const int count = GetMarketStockCount(market);
    if (count <= 0) return nullptr;
    const int last = first + count - 1;
    // Ends after coming back to the start or after one pass over the range, so that a start
    // outside the range or a range without valid records cannot cycle.
    int pos = start;
    for (int visited = 0; visited < count; ++visited) {
        // Steps in a ring. With first 10, count 3 and start 12, going forward visits 10 and 11 and
        // stops on coming back to 12.
        pos += direction;
        if (pos > last) pos = first;
        if (pos < first) pos = last;
        if (pos == start) break;
        StockUserInfo* record = bourse->GetStockAt(pos);
        if (IsValidStock(record)) return record;
    }
    return nullptr;
}

void ReportTableError(int line, const std::string& description) {
    AppendErrorReport(kModule, kSource, line, description);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Bourse record

CQXBourseInfo::CQXBourseInfo(int16_t code) : image(), bourseCode(code) {}

CQXBourseInfo::~CQXBourseInfo() { ClearInstruments(); }

// Accepts any position, including the -1 of a failed search, and gives null outside the array. The
// record stays owned by the bourse.
StockUserInfo* CQXBourseInfo::GetStockAt(int position) const {
    if (!stocks || position < 0 || static_cast<size_t>(position) >= stocks->size()) return nullptr;
    return (*stocks)[position].get();
}

int CQXBourseInfo::GetRecordSize() const {
    return bourseCode == kBourseBlock ? static_cast<int>(kStockUserBlockSize)
                                      : static_cast<int>(kStockUserInfoSize);
}

// Keeps a count outside the array bounds from being used to index the type tables.
int CQXBourseInfo::ValidTypeCount() const {
    return std::clamp<int>(image.typeCount, 0, kMaxMarketTypes);
}

// The block bourse needs the larger record type; AsBlock is what FindBlock and the table build use
// to tell the two apart.
std::unique_ptr<StockUserInfo> CQXBourseInfo::NewRecord() const {
    if (bourseCode == kBourseBlock) return std::make_unique<StockUserBlock>();
    return std::make_unique<StockUserInfo>();
}

// Destroys the records, so pointers obtained from GetStockAt end here. The header image stays.
void CQXBourseInfo::ClearInstruments() {
    stockTotal = 0;
    stocks.reset();
    codeMap.Free();
    nameMap.Free();
    pinyinMap.Free();
    newStockPositions.clear();
}

bool CQXBourseInfo::PrepareMaps(int count) {
    // Just the low 16 bits count: 65537 becomes 1, and 65536 becomes 0 and is refused like an
    // empty table.
    count = static_cast<int>(static_cast<uint32_t>(count) & 0xFFFF);
    if (count == 0) return false;
    codeMap.Init(count);
    nameMap.Init(count);
    nameMap.SetShared(1);
    pinyinMap.Init(count);
    pinyinMap.SetShared(1);
    // A fresh block: cells handed out before stay with whoever still holds them.
    cellBlock_.reset(new int32_t[static_cast<size_t>(count)]);
    cellBlockSize_ = count;
    cellBlockUsed_ = 0;
    return true;
}

StockArray* CQXBourseInfo::PrepareInstruments(int count) {
    count = static_cast<int>(static_cast<uint32_t>(count) & 0xFFFF);
    if (!PrepareMaps(count)) return nullptr;
    // With the same count the present records are reused as they are, but the maps have been
    // prepared anew and must be filled again.
    if (count == stockTotal && stocks) return stocks.get();
    if (!stocks) stocks = std::make_unique<StockArray>();
    stocks->reserve(static_cast<size_t>(count));
    while (stocks->size() < static_cast<size_t>(count)) stocks->push_back(NewRecord());
    // The array is only ever grown here. After a smaller count it can hold more records than
    // stockTotal says.
    stockTotal = count;
    return stocks.get();
}

int CQXBourseInfo::AppendEmptyRecords(int count) {
    if (stockTotal >= count) return 0;
    if (!stocks) stocks = std::make_unique<StockArray>();
    for (int i = stockTotal; i < count; ++i) {
        // Slots past stockTotal can still hold old records; they are replaced so that the added
        // range starts empty.
        if (static_cast<size_t>(i) < stocks->size()) {
            (*stocks)[i] = NewRecord();
        } else {
            stocks->push_back(NewRecord());
        }
    }
    stockTotal = count;
    // This is the new total, not the number added: going from 3 to 5 returns 5, and a call that
    // adds nothing returns 0.
    return count;
}

void CQXBourseInfo::SetStockCount(int count) {
    if (count < 0) count = 0;
    if (count > stockTotal) {
        AppendEmptyRecords(count);
        return;
    }
    if (stocks) {
        // The array size and stockTotal can differ, for instance after TakeStockByCode, so both
        // ends are held inside the array before erasing.
        const size_t from = std::min(static_cast<size_t>(count), stocks->size());
        const size_t to = std::min(static_cast<size_t>(stockTotal), stocks->size());
        if (from < to) stocks->erase(stocks->begin() + from, stocks->begin() + to);
    }
    stockTotal = count;
}

// Ownership passes to the caller and later records move down by one position. stockTotal and the
// map cells are not touched here.
std::unique_ptr<StockUserInfo> CQXBourseInfo::TakeStockByCode(const CodeInfo& key) {
    if (!stocks) return nullptr;
    for (auto it = stocks->begin(); it != stocks->end(); ++it) {
        if (*it && (*it)->codeInfo == key) {
            std::unique_ptr<StockUserInfo> record = std::move(*it);
            stocks->erase(it);
            return record;
        }
    }
    return nullptr;
}

StockUserInfo* CQXBourseInfo::FindRecordByKey(const CodeInfo& key) const {
    if (!stocks) return nullptr;
    for (const auto& record : *stocks) {
        if (record && record->codeInfo == key) return record.get();
    }
    return nullptr;
}

// Records of the old array that were not moved out beforehand are destroyed. The array object
// itself stays, so a pointer from PrepareInstruments remains valid.
void CQXBourseInfo::ReplaceInstruments(StockArray&& records) {
    if (!stocks) stocks = std::make_unique<StockArray>();
    *stocks = std::move(records);
    stockTotal = static_cast<int32_t>(stocks->size());
}

int CQXBourseInfo::CopyHeader(const char* block, size_t size) {
    return CopyBlockHeader(image, block, size);
}

// Cells come from one block allocated for the whole table. The pointer returned shares ownership
// of that block, which lives as long as any of its cells is held. Once the block is used up, a
// cell gets an allocation of its own.
PosCell CQXBourseInfo::NewCell(int position) {
    if (cellBlock_ && cellBlockUsed_ < cellBlockSize_) {
        int32_t* cell = &cellBlock_[cellBlockUsed_++];
        *cell = position;
        return PosCell(cellBlock_, cell);
    }
    return std::make_shared<int32_t>(position);
}

int CQXBourseInfo::AddToMaps(std::string_view code, std::string_view name,
                             std::string_view pinyin, int position) {
    char codeBuffer[kFoldBuffer];
    char nameBuffer[kFoldBuffer];
    char pinyinBuffer[kFoldBuffer];
    std::string codeFolded;
    std::string nameFolded;
    std::string pinyinFolded;
    const PosCell cell = NewCell(position);
    // One cell serves all three maps, so they cannot disagree about the position. Name and pinyin
    // are entered only when the code map accepts the code, and a refusal does not show in the
    // result.
    if (codeMap.AddByString(FoldKey(code, codeBuffer, codeFolded), cell)) {
        nameMap.AddByString(FoldKey(name, nameBuffer, nameFolded), cell);
        pinyinMap.AddByString(FoldKey(pinyin, pinyinBuffer, pinyinFolded), cell);
    }
    return 1;
}

CStockManager::CStockManager() : self(this) {}

CStockManager::~CStockManager() = default;

// ---------------------------------------------------------------------------------------------
// Bourse map

int RegisterBourseInfo(std::unique_ptr<CQXBourseInfo>& record) {
    if (!record || record->bourseCode == 0) return 0;
    const int32_t key = record->bourseCode;
    // The record is moved from the caller only when its code is free. For a code already present
    // the caller keeps the record and still gets 1, so it must look the code up to learn which
    // record is in use.
    if (Tables().bourses.Find(key) == nullptr) Tables().bourses.Insert(key, std::move(record));
    return 1;
}

int RemoveBourseInfo(uint16_t market) {
    std::unique_ptr<CQXBourseInfo> record;
    // The sub-type byte is dropped, so 0x1101 removes 0x1100. Unlike GetBourseInfo there is no
    // fallback to a wider code, which could remove another bourse.
    if (!Tables().bourses.Erase(BourseKey(market & 0xFF00), &record)) return 0;
    record->ClearInstruments();
    return 1;
}

// The exact code wins, then the code with just its top four bits: 0x1200 without an entry of its
// own is answered by 0x1000.
CQXBourseInfo* GetBourseInfo(uint16_t market) {
    if (CQXBourseInfo* record = FindExact(BourseKey(market))) return record;
    return FindExact(BourseKey(market & 0xF000));
}

CQXBourseInfo* GetMarketBourseInfo(uint16_t market) { return GetBourseInfo(market & 0xFF00); }

void CreateSpecialBourses() {
    for (int16_t code : {kBourseBlock, kBourseFormerName}) {
        auto record = std::make_unique<CQXBourseInfo>(code);
        // When the code is already registered, the new record stays in the local pointer and is
        // destroyed, so a repeated call changes nothing.
        RegisterBourseInfo(record);
    }
}

void FreeAllBourses() {
    // Entries are null between this loop and Clear, and ForEachBourse dereferences them, so
    // nothing may walk the map in between. The default stock is kept.
    Tables().bourses.ForEach([](const int32_t&, std::unique_ptr<CQXBourseInfo>& record) {
        record->ClearInstruments();
        record.reset();
    });
    Tables().bourses.Clear();
}

void ForEachBourse(const std::function<void(CQXBourseInfo&)>& f) {
    Tables().bourses.ForEach(
        [&](const int32_t&, std::unique_ptr<CQXBourseInfo>& record) { f(*record); });
}

void CopyStockRecord(StockUserInfo* target, const StockUserInfo* source) {
    if (target != nullptr && source != nullptr) target->CopyFrom(source);
}

// ---------------------------------------------------------------------------------------------
// Building from the server's initialisation answer

std::vector<InitBlockView> SplitInitAnswer(const char* answer, size_t length, bool* complete) {
    // The views point into the answer, which must outlive them. When a block does not fit, the
    // blocks before it are still returned and `complete` stays false.
    std::vector<InitBlockView> blocks;
    if (complete != nullptr) *complete = false;
    if (answer == nullptr || length < kInitAnswerHeadSize) {
        ReportTableError(__LINE__, base::Format("初始化应答过短：%zu字节", length));
        return blocks;
    }
    const uint16_t markets = le::U16(answer + 16);
    if (markets < 1 || markets > 30) {
        ReportTableError(__LINE__, base::Format("初始化应答的市场数%u无效", markets));
        return blocks;
    }
    size_t offset = kInitAnswerHeadSize;
    for (int k = 0; k < markets; ++k) {
        const char* block = answer + offset;
        // Cannot wrap below zero: the head was checked, and offset moves on only by sizes that
        // fitted into what was left.
        const size_t left = length - offset;
        // The block's own counts decide where the next block begins: each must lie inside the
        // answer before it is read, and the whole block must fit before it is built.
        size_t need = kInitBlockHeadSize;
        int16_t typeCount = 0;
        int16_t stockCount = 0;
        bool fits = left >= need;
        if (fits) {
            typeCount = le::I16(block + 22);
            // A negative count is taken as 0 so that it cannot turn into a huge size, and is
            // refused on the next line. Two types need the head plus 160 bytes plus 4, and the
            // stock count is then read at the head plus 160.
            need = kInitBlockHeadSize + 80 * static_cast<size_t>(std::max<int>(typeCount, 0)) + 4;
            fits = typeCount >= 0 && left >= need;
        }
        if (fits) {
            stockCount = le::I16(block + need - 4);
            need += kInitStockEntrySize * static_cast<size_t>(std::max<int>(stockCount, 0));
            fits = stockCount >= 0 && left >= need;
        }
        if (!fits) {
            ReportTableError(
                __LINE__,
                base::Format("初始化应答的第%d个市场块不完整（子类%d，证券%d，需要%zu字节，剩余%zu"
                             "字节），其后的市场未处理",
                             k + 1, typeCount, stockCount, need, left));
            return blocks;
        }
        blocks.push_back({block, need, le::U16(block + 20), typeCount, stockCount});
        offset += need;
    }
    if (complete != nullptr) *complete = true;
    return blocks;
}

// Returns 0 for a refused block and 1 otherwise. A block that yields no entries updates just the
// header, keeps the old records and leaves outBourse unwritten, so a caller that wants to tell the
// cases apart must preset it to null.
int BuildCodeTables(const char* block, size_t blockSize, int count, CQXBourseInfo** outBourse,
                    const BuildProgress* progress, bool takeAvgVolume) {
    if (block == nullptr || blockSize < kInitBlockHeadSize) return 0;
    const uint16_t market = le::U16(block + 20);

    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) {
        auto fresh = std::make_unique<CQXBourseInfo>(static_cast<int16_t>(market));
        // Read before registering, because a successful registration moves the record away.
        const int32_t key = fresh->bourseCode;
        if (!RegisterBourseInfo(fresh)) {
            ReportTableError(
                4813,
                base::Format(
                    "服务器端无效的市场类别%s！",
                    base::Format("%s(0x%04X)", le::FieldText(block, 20).c_str(), market).c_str()));
            return 0;
        }
        // A record already registered under that exact code is used as it is.
        bourse = FindExact(key);
        if (bourse == nullptr) return 0;
    }

    // The header is tried on a scratch image first, so a block refused below does not disturb the
    // bourse in use.
    BourseImage scratch{};
    const int countOffset = CopyBlockHeader(scratch, block, blockSize);
    if (countOffset < 0) return 0;
    if (scratch.tradeDate <= 0 || scratch.typeCount < 1 || scratch.typeCount > 59) return 0;
    const MarketTypeInfo& lastType = scratch.types[scratch.typeCount - 1];
    // The last type's range marks the end of the list: a first position of 1200 with 300 stocks
    // gives 1500. If the block announces just 1000 entries, n is 1000.
    const int total = lastType.firstPos + lastType.stockCount;
    if (total <= 0) return 0;
    const int n = std::min(total, count);

    // The entries must lie inside the block before anything of the real record changes.
    const size_t entriesAt = static_cast<size_t>(countOffset) + 4;
    if (n > 0 && entriesAt + kInitStockEntrySize * static_cast<size_t>(n) > blockSize) {
        ReportTableError(__LINE__,
                         base::Format("市场块0x%04X的证券表不完整：%d个证券需要%zu字节，"
                                      "只有%zu字节",
                                      market, n, entriesAt + kInitStockEntrySize * n, blockSize));
        return 0;
    }

    bourse->CopyHeader(block, blockSize);
    TrimTypeNames(bourse->image);
    if (n <= 0) return 1;

    // The records of the previous build are kept where their keys come again; no empty records are
    // made for the rest, since the new array replaces the old one whole.
    if (!bourse->PrepareMaps(n)) return 0;
    // Gives the taker an array to refer to when the bourse has no records yet.
    StockArray none;
    // From here until ReplaceInstruments the old array has null slots where records were taken, so
    // lookups during the build, including those from the progress callback, can meet null records.
    RecordTaker taker(bourse->stocks ? *bourse->stocks : none);
    StockArray fresh;
    fresh.reserve(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) {
        const char* entry = block + entriesAt + kInitStockEntrySize * j;
        CodeInfo key;
        std::memcpy(&key, entry + 16, sizeof key);
        // Records whose keys are still present are kept, so pointers that windows hold to them
        // stay valid.
        std::unique_ptr<StockUserInfo> record = taker.Take(key);
        if (!record) record = bourse->NewRecord();
        record->ClearFields();
        record->codeInfo = key;
        std::memcpy(record->name, entry, sizeof record->name);
        // The last argument packs two lengths: 16 source bytes in the low half and 16 output bytes
        // in the high half. The source is read by length and not up to a NUL.
        BuildPinyinKey(record->name, record->pinyin, 16u | (16u << 16));
        record->prevClose = le::I32(entry + 24);
        record->avgVolume = takeAvgVolume ? le::I32(entry + 28) : 0;
        // The position entered is j, the index at which push_back places the record below.
        // Skipping an entry in between would make the map cells point to the wrong records.
        if (record->AsBlock() != nullptr) {
            bourse->AddToMaps(record->GetCode(), record->GetName(), record->GetPinyin(), j);
        } else {
            bourse->AddToMaps(FieldView(key.code, sizeof key.code),
                              FieldView(record->name, sizeof record->name),
                              FieldView(record->pinyin, sizeof record->pinyin), j);
        }
        fresh.push_back(std::move(record));
        if (progress != nullptr && *progress) {
            // A callback result of 0 ends the build after the current record. The shorter list
            // still replaces the old one: a stop at j = 2 leaves three records.
            if ((*progress)(j, n, j == 0, std::string()) == 0) break;
            base::Sleep(5);  // keeps the progress window alive on this thread
        }
    }
    if (outBourse != nullptr) *outBourse = bourse;
    // Destroys the old records whose keys did not come again; pointers to those end here.
    bourse->ReplaceInstruments(std::move(fresh));
    return 1;
}

// Returns -1 when no block could be split off, otherwise the number of different bourses rebuilt,
// which can be 0. Blocks that lead to the same bourse count once.
int ProcessCodeTablePacket(const char* answer, size_t length, const InitAnswerHooks* hooks) {
    bool complete = false;
    const std::vector<InitBlockView> blocks = SplitInitAnswer(answer, length, &complete);
    if (blocks.empty()) return -1;
    std::vector<CQXBourseInfo*> rebuilt;
    for (size_t k = 0; k < blocks.size(); ++k) {
        const InitBlockView& block = blocks[k];
        CQXBourseInfo* bourse = nullptr;
        if (BuildCodeTables(block.data, block.size, block.stockCount, &bourse, nullptr, true) ==
                1 &&
            bourse != nullptr &&
            std::find(rebuilt.begin(), rebuilt.end(), bourse) == rebuilt.end()) {
            rebuilt.push_back(bourse);
        }
        // A category gets its menu ids once all of its consecutive blocks are built.
        const bool categoryEnds =
            k + 1 == blocks.size() ||
            GetMarketCategory(blocks[k + 1].marketType) != GetMarketCategory(block.marketType);
        if (categoryEnds) AssignMarketCommandIds(block.marketType);
    }
    // Runs after all blocks, so a bourse fed by several of them is written once, in its final
    // state and with its command ids. The hook comes before the file is written.
    for (CQXBourseInfo* bourse : rebuilt) {
        if (hooks != nullptr && hooks->trendFileSetUp) hooks->trendFileSetUp(*bourse);
        WriteInitFile(bourse);
    }
    // Must follow the id assignment, which resets the command ids of all slots, including those
    // filled here. An answer cut short skips this step.
    if (complete) BuildSystemLists(0x1140);
    return static_cast<int>(rebuilt.size());
}

// ---------------------------------------------------------------------------------------------
// Lookups

int16_t FindPosInBourse(const CQXBourseInfo* record, const char* text, uint16_t /*market*/,
                        int flags) {
    if (record == nullptr) return -1;
    // Prepares the text for this one lookup; WalkBourses prepares it once for all the bourses it
    // visits.
    return PreparedSearch(text, kWholeText, flags).FindIn(record);
}

int16_t FindStockPos(CQXBourseInfo** outBourse, const char* text, uint16_t market, int flags) {
    return WalkBourses(outBourse, text, kWholeText, market, flags, false);
}

int16_t FindStockPosRegular(CQXBourseInfo** outBourse, const char* text, uint16_t market,
                            int flags) {
    return WalkBourses(outBourse, text, kWholeText, market, flags, true);
}

namespace {

StockUserInfo* FindOrDefault(const char* text, size_t maxLength, uint16_t market, int flags,
                             bool wantDefault) {
    CQXBourseInfo* bourse = nullptr;
    const int16_t pos = WalkBourses(&bourse, text, maxLength, market, flags, false);
    if (pos != -1 && bourse != nullptr) return bourse->GetStockAt(pos);
    // kFindNoDefault overrides wantDefault. A position whose slot is empty has already returned
    // null above, without falling back to the default.
    if (flags & kFindNoDefault) return nullptr;
    return wantDefault ? GetDefaultStock() : nullptr;
}

}  // namespace

StockUserInfo* FindStockByCode(const char* text, uint16_t market, int flags, bool wantDefault) {
    // Reads at most six bytes, so a bare code field without a NUL can be passed. The cap holds for
    // names too if the flags ask for them.
    return FindOrDefault(text, 6, market, flags, wantDefault);
}

StockUserInfo* LookupStock(const char* text, uint16_t market, int flags, bool wantDefault) {
    return FindOrDefault(text, kWholeText, market, flags, wantDefault);
}

StockUserInfo* FindStockRegular(const char* text, uint16_t market, int flags) {
    CQXBourseInfo* bourse = nullptr;
    const int16_t pos = FindStockPosRegular(&bourse, text, market, flags);
    return pos != -1 && bourse != nullptr ? bourse->GetStockAt(pos) : nullptr;
}

StockUserBlock* FindBlock(const char* text, int flags) {
    CQXBourseInfo* bourse = FindExact(kBourseBlock);
    if (bourse == nullptr) return nullptr;
    const int16_t pos = FindPosInBourse(bourse, text, static_cast<uint16_t>(kBourseBlock), flags);
    if (pos == -1) return nullptr;
    StockUserInfo* record = bourse->GetStockAt(pos);
    // AsBlock gives a const pointer, but the record belongs to the bourse as a mutable object. A
    // record that is no block yields null.
    return record != nullptr ? const_cast<StockUserBlock*>(record->AsBlock()) : nullptr;
}

StockUserInfo* FindStock(const CodeInfo* key, bool wantDefault) {
    if (key == nullptr) return wantDefault ? GetDefaultStock() : nullptr;
    CQXBourseInfo* bourse = nullptr;
    const int16_t pos =
        WalkBourses(&bourse, key->code, sizeof key->code, key->marketType, kFindByCode, false);
    if (pos != -1 && bourse != nullptr) {
        // Unlike FindOrDefault, an empty slot at the found position falls through to the default.
        if (StockUserInfo* record = bourse->GetStockAt(pos)) return record;
    }
    return wantDefault ? GetDefaultStock() : nullptr;
}

StockUserInfo* GetDefaultStock() {
    StockTables& tables = Tables();
    if (!tables.defaultStock) {
        tables.defaultStock = std::make_unique<StockUserInfo>();
        tables.defaultStock->codeInfo = CodeInfo(0x1101, "000001");
    }
    // All callers share this one record, and the hook receives it on each call, so its contents
    // may change under a pointer kept from an earlier call.
    if (tables.currentStockHook != nullptr) tables.currentStockHook(tables.defaultStock.get(), 0);
    return tables.defaultStock.get();
}

void SetCurrentStockHook(CurrentStockHook hook) { Tables().currentStockHook = hook; }

CurrentStockHook GetCurrentStockHook() { return Tables().currentStockHook; }

StockUserInfo* GetNextStock(const char* text, uint16_t market, int flags) {
    return StepStock(text, market, flags, +1);
}

StockUserInfo* GetPrevStock(const char* text, uint16_t market, int flags) {
    return StepStock(text, market, flags, -1);
}

int16_t GetMarketStockCount(uint16_t market) {
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) return 0;
    const BourseImage& image = bourse->image;
    const int typeCount = bourse->ValidTypeCount();
    const int i = std::max<int>(GetMarketSubTypeIndex(market), 0);
    // An unnamed slot is answered with the last type's count. The test comes before the range
    // check, so it also applies to unnamed slots past the valid types.
    if (typeCount > 0 && i < kMaxMarketTypes && image.types[i].name[0] == '\0') {
        return image.types[typeCount - 1].stockCount;
    }
    if (i >= typeCount) {
        if (typeCount == 0) return 0;
        const MarketTypeInfo& last = image.types[typeCount - 1];
        // Spans the whole bourse, from the start of the first type to the end of the last: types
        // at 0 with 100 stocks and at 100 with 50 give 150.
        return static_cast<int16_t>(last.firstPos + last.stockCount - image.types[0].firstPos);
    }
    return image.types[i].stockCount;
}

int16_t GetMarketFirstPos(uint16_t market) {
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) return 0;
    const BourseImage& image = bourse->image;
    const int typeCount = bourse->ValidTypeCount();
    int i = std::max<int>(GetMarketSubTypeIndex(market), 0);
    // An index past the valid types starts at the first type, which is where the whole-bourse span
    // begins.
    if (i >= typeCount) i = 0;
    if (typeCount > 0 && image.types[i].name[0] == '\0') {
        return image.types[typeCount - 1].firstPos;
    }
    return image.types[i].firstPos;
}

MarketTypeInfo* GetMarketTypeInfo(uint16_t market) {
    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr) return nullptr;
    int i = GetMarketSubTypeIndex(market);
    // Falls back to the first slot, even when the header has no types, so a registered bourse
    // never gives null. The pointer leads into the live image, and writing through it changes the
    // bourse.
    if (i < 0 || i >= bourse->ValidTypeCount()) i = 0;
    return &bourse->image.types[i];
}

// ---------------------------------------------------------------------------------------------
// Lists and menu command ids

int CollectStocks(std::vector<StockUserInfo*>* out, uint16_t market) {
    int counted = 0;
    ForEachBourse([&](CQXBourseInfo& bourse) {
        if (bourse.bourseCode == kBourseBlock || bourse.bourseCode == kBourseFormerName) return;
        if (market != 0 && GetMarketCategory(bourse.bourseCode) != GetMarketCategory(market)) {
            return;
        }
        // Takes the smaller of the two figures, since the array and stockTotal can differ in
        // either direction.
        const int n = bourse.stocks ? std::min<int>(bourse.stockTotal,
                                                    static_cast<int>(bourse.stocks->size()))
                                    : 0;
        for (int i = 0; i < n; ++i) {
            if (out != nullptr) {
                out->push_back((*bourse.stocks)[i].get());
            } else {
                ++counted;
            }
        }
    });
    // With a list this is its full size, including entries it held before the call; with null the
    // stocks are just counted.
    return out != nullptr ? static_cast<int>(out->size()) : counted;
}

int GetBourseInfosOfCategory(int16_t category, std::vector<CQXBourseInfo*>* out) {
    if (out == nullptr) return 0;
    ForEachBourse([&](CQXBourseInfo& bourse) {
        if (GetMarketCategory(bourse.bourseCode) != category) return;
        // Inserting before the first larger code keeps the list ascending, provided it was so on
        // entry: 0x1200 goes between 0x1100 and 0x1400. Existing entries are kept.
        auto at = std::find_if(out->begin(), out->end(), [&](const CQXBourseInfo* other) {
            return other->bourseCode > bourse.bourseCode;
        });
        out->insert(at, &bourse);
    });
    return static_cast<int>(out->size());
}

int GetBourseCodesOfCategory(int16_t category, std::vector<int>* out) {
    if (out == nullptr) return 0;
    ForEachBourse([&](CQXBourseInfo& bourse) {
        if (GetMarketCategory(bourse.bourseCode) != category) return;
        auto at = std::find_if(out->begin(), out->end(),
                               [&](int other) { return other > bourse.bourseCode; });
        out->insert(at, bourse.bourseCode);
    });
    return static_cast<int>(out->size());
}

int GetMarketCommandBase(uint16_t market) {
    switch (GetMarketCategory(market)) {
        case kCategoryStock:
            return 26637;
        case kCategoryHongKong:
            return 26717;
        case kCategoryForex:
            return 26937;
        case kCategoryFutures2:
            return 26837;
        case kCategoryGold:
            return 27037;
        case kCategoryFutures:
            return 26576;
        default:
            return -1;
    }
}

int AssignMarketCommandIds(uint16_t market) {
    // Numbers run on through all bourses of the category in map order, and unused slots get 0
    // without consuming one. From 26637, used slots 0, 1 and 3 get 26637, 26638 and 26639, and the
    // next bourse starts at 26640. The whole category is renumbered, so ids kept from before may
    // change their meaning.
    int id = GetMarketCommandBase(market);
    const int16_t category = GetMarketCategory(market);
    ForEachBourse([&](CQXBourseInfo& bourse) {
        if (GetMarketCategory(bourse.bourseCode) != category) return;
        BourseImage& image = bourse.image;
        for (int i = 0; i < kMaxMarketTypes; ++i) image.commandIds[i] = 0;
        for (int i = 0; i < kMaxMarketTypes; ++i) {
            if (image.typeNames[i][0] != '\0' || image.types[i].stockCount > 0) {
                image.commandIds[i] = id++;
            }
        }
    });
    return 1;
}

int FindCommandId(const CQXBourseInfo* record, uint16_t market) {
    if (record == nullptr) return -1;
    const BourseImage& image = record->image;
    const int typeCount = record->ValidTypeCount();
    for (int i = 0; i < typeCount; ++i) {
        const MarketTypeInfo& type = image.types[i];
        // The second half matters for market 0 alone: a slot without a market type matches it only
        // when it has stocks.
        if (type.marketType == market && (type.stockCount > 0 || type.marketType != 0)) {
            return image.commandIds[i];
        }
    }
    // For this bourse the slots past the valid types count as well; BuildSystemLists uses such
    // slots, 30 to 35, for its lists.
    if (record->bourseCode == kBourseShanghai) {
        for (int i = typeCount; i < kMaxMarketTypes; ++i) {
            if (image.types[i].marketType == market) return image.commandIds[i];
        }
    }
    return -1;
}

int GetCommandIdOfMarket(uint16_t bourseCode, uint16_t subType) {
    int result = -1;
    Tables().bourses.FindFirst([&](const int32_t& key, std::unique_ptr<CQXBourseInfo>& record) {
        // The mask also removes the sign extension, so key -32512 compares as 0x8100. The
        // bourseCode passed must have a zero low byte, or nothing matches.
        if ((static_cast<uint32_t>(key) & 0xFF00) != bourseCode) return false;
        result = FindCommandId(record.get(), static_cast<uint16_t>(bourseCode | subType));
        return result != -1;
    });
    return result;
}

int FindMarketOfCommandId(const CQXBourseInfo* record, int id) {
    if (record == nullptr) return -1;
    const BourseImage& image = record->image;
    const int typeCount = record->ValidTypeCount();
    for (int i = 0; i < typeCount; ++i) {
        // Requiring stocks keeps unused slots, whose command id is 0, from answering.
        if (image.types[i].stockCount > 0 && image.commandIds[i] == id) {
            return image.types[i].marketType;
        }
    }
    if (record->bourseCode == kBourseShanghai) {
        for (int i = typeCount; i < kMaxMarketTypes; ++i) {
            if (image.commandIds[i] == id) return image.types[i].marketType;
        }
    }
    return -1;
}

int GetMarketOfCommandId(int id) {
    int result = -1;
    Tables().bourses.FindFirst([&](const int32_t&, std::unique_ptr<CQXBourseInfo>& record) {
        result = FindMarketOfCommandId(record.get(), id);
        // A true result ends the walk, so the first bourse that knows the id decides.
        return result != -1;
    });
    return result;
}

int BuildSystemLists(uint16_t market) {
    CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (bourse == nullptr || !bourse->stocks) return 0;
    static const char* const kNames[6] = {"所有指数", "所有A股",   "所有B股",
                                          "所有债券", "所有基金 ", "所有权证 "};
    static const uint16_t kOffsets[6] = {0x0, 0x1, 0x2, 0x3, 0x4, 0xA};
    const int base = GetMarketCommandBase(market);
    BourseImage& image = bourse->image;
    for (int k = 0; k < 6; ++k) {
        const int i = 30 + k;
        // The six lists take fixed slots from 30 on. With market 0x1140 the last one gets 0x114A,
        // and with a base of 26637 the ids run from 26707 to 26712, below the next base of 26717.
        image.types[i].marketType = static_cast<uint16_t>(market + kOffsets[k]);
        // The copy leaves out the terminating NUL, which comes from the cleared field.
        std::memset(image.typeNames[i], 0, sizeof image.typeNames[i]);
        std::memcpy(image.typeNames[i], kNames[k], std::strlen(kNames[k]));
        image.commandIds[i] = base + 70 + k;
    }
    return 1;
}
