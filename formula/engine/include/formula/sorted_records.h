// Sorting and searching arrays of fixed-size records by a typed key, and the finance statement
// block of a data source built on them: the statements of one instrument (or the averages of an
// instrument list) as 486-byte records ordered by report date, their date searches, the field
// names and ids, and the memo of what the block holds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "common/record_sort.h"
#include "formula/shared_records.h"

// Describes records first..last (inclusive) of an array and the key inside each record; the
// caller fills it before each call. Key types: -8 double, -7 float, -6 u16, -5 i16, -3 and -1
// i32, -4 and -2 u32, n > 0 a text of n bytes; 0 and below -8 make all keys equal.
using RecordArrayView = RecordSortDesc;

// -1, 0 or 1: 1 when the record key is greater than the search key. Texts compare as unsigned
// bytes, up to the first zero byte of either key when it lies at position 1 to n-1.
int CompareRecordKey(const void* recordKey, const void* searchKey, int keyType);
// Binary search of first..last in the given order; -1 when not found, for a missing view or key,
// an empty range or a key that does not lie inside the records.
int FindRecord(const RecordArrayView* view, const void* key, bool ascending);
// Sorts first..last ascending by key, in place (not stable); nothing for a record size of 0 or
// less or a key outside the records.
void SortRecords(const RecordArrayView* view);

// Statement records: code text at 0 (6 bytes), report date at 6 (u32, yyyymmdd), update stamp
// at 10, 118 floats from 14.
inline constexpr int kStatementSize = 486;
inline constexpr int kStatementDateOffset = 6;
inline constexpr int kStatementValueOffset = 14;
inline constexpr int kStatementValueCount = 118;
// Field ids: 50000 + n the float value n; 50118 the report date.
inline constexpr int kStatementFieldBase = 50000;
inline constexpr int kStatementFieldDate = 50118;

// An entry of the host's statement field-name table: its first number is the field id.
struct StatementFieldEntry {
    int32_t id = 0;
    int32_t extra = 0;
};
// Upper-case field names to entries.
using StatementFieldMap = std::map<std::string, StatementFieldEntry>;
// The host's table, handed over when the formula library connects; null removes it. Read from
// any thread, set once.
void SetStatementFieldMap(const StatementFieldMap* map);
const StatementFieldMap* GetStatementFieldMap();

// A block of bytes made through the host allocator (type 0), or with the engine's own when no
// host allocator is installed; each block is freed the way it was made.
class HostByteBuffer {
  public:
    HostByteBuffer() = default;
    ~HostByteBuffer();
    HostByteBuffer(const HostByteBuffer&) = delete;
    HostByteBuffer& operator=(const HostByteBuffer&) = delete;

    // n > 0: zeroes the bytes when n equals the size, else a new zeroed block of n bytes (none,
    // size 0, when it cannot be made). n <= 0 frees the block. The memo stays.
    void Resize(int n);
    // Appends `length` bytes behind the content; nothing for null bytes or length <= 0. False
    // when the block could not grow (the content is kept).
    bool Append(const void* bytes, int length);
    // Frees the block (size 0); the memo stays.
    void Free();

    uint8_t* data() const { return data_; }
    int size() const { return size_; }
    bool HasData() const { return data_ != nullptr && size_ > 0; }

    // Statements: size / 486 of them (a remainder is ignored).
    int GetStatementCount() const;
    // The statement at `index`, or null outside the block.
    const uint8_t* GetStatement(int index) const;
    static uint32_t StatementDate(const uint8_t* statement);
    // Orders all statements by report date.
    void SortStatements();
    // The index of a statement for `date`, or -1. A negative `from` means 0, a negative `to`
    // the statement count. With `nearest`: the statement of the date, else the first one after
    // it, else (the date lies beyond all of them) the last one below `to`. Else with
    // `exactBinary` a binary search of from..to-1, else the first statement of from..to-1 with
    // exactly that date.
    int FindStatement(uint32_t date, int from, int to, bool nearest, bool exactBinary) const;
    // The statements from the first to the last date: *first .. *end (exclusive). Both -1: the
    // latest statement only; the same date > 0: that statement (-1 and 0 when there is none).
    void FindStatementRange(int32_t firstDate, int32_t lastDate, int* first, int* end) const;
    // True when the block holds no statements of `code` yet (see the definition).
    bool NeedsStatements(std::string_view code) const;

    // The memo of what the block holds: two numbers and a text of at most 31 characters.
    void SetLoadedKey(int32_t first, int32_t second, std::string_view text);
    // A memo exists, its second number is `second` and its text is `text` (the first number is
    // not compared).
    bool IsLoadedKey(int32_t first, int32_t second, std::string_view text) const;

  private:
    struct Memo;
    void FreeData();
    void FreeMemo();
    static uint8_t* MakeBlock(int n, bool* fromHost);
    static void FreeBlock(uint8_t* block, bool fromHost);

    uint8_t* data_ = nullptr;
    int size_ = 0;
    bool dataFromHost_ = false;
    Memo* memo_ = nullptr;
    bool memoFromHost_ = false;
};

// The id of a statement field name (blanks around it ignored): the host table's entry for the
// upper-cased name, else a name beginning with a digit read as n with 0 <= n <= 999 gives
// 50000 + n; otherwise -1. `entry`, when given, is cleared and receives the found entry, or the
// id in its first number.
int GetStatementFieldId(std::string_view name, StatementFieldEntry* entry = nullptr);
// The value of field `id` of a statement: the float 50000..50117, the report date for 50118,
// kInvalidNumber for any other id or without a statement.
TavDrawData GetStatementFieldValue(const uint8_t* statement, int id);
