// In-place sort and binary search of arrays of fixed-size records by one typed key field.
#pragma once

#include <cstdint>

// Key types: -8 double, -7 float, -6 u16, -5 i16, -4 and -2 u32, -3 and -1 i32, n > 0 a text
// field of n bytes; 0 and below -8 make every key compare equal.
enum RecordKeyType : int16_t {
    kKeyDouble = -8,
    kKeyFloat = -7,
    kKeyUInt16 = -6,
    kKeyInt16 = -5,
    kKeyUInt32 = -4,
    kKeyInt32 = -3,
    kKeyUInt32Alt = -2,
    kKeyInt32Alt = -1,
};

// Describes the records [first, last] (inclusive) of an array and the key inside each record.
struct RecordSortDesc {
    uint8_t* records = nullptr;  // first byte of record 0
    int16_t recordSize = 0;
    int16_t keyOffset = 0;
    int16_t keyType = 0;
    int32_t first = 0;
    int32_t last = -1;
};

// -1, 0 or 1 as the left key is below, equal to or above the right one. Text keys compare as
// unsigned bytes up to the first NUL of either side (a NUL at position 0 does not shorten), so
// a text equals every longer text that begins with it.
int CompareRecordKeys(const void* left, const void* right, int keyType);

// Index of a record of the range whose key equals `key`, or -1. `ascending` must match the
// array's order. -1 also for a missing descriptor or key, an empty range, or a key that does not
// lie inside the record.
int BinarySearchRecords(const RecordSortDesc* desc, const void* key, bool ascending);

// Sort the range in place (not stable). Nothing happens for a missing descriptor, a record
// size of 0 or less, a key that does not lie inside the record, or fewer than two records.
void SortRecordsAscending(const RecordSortDesc* desc);
void SortRecordsDescending(const RecordSortDesc* desc);
