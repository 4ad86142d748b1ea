// The initialisation files of the bourses (InitDat\<bourse code>.int), with which the client
// shows quotes before the server's initialisation answer arrives, and the date check of a
// bourse's trend file (FenshiDat\<bourse code>.fen).
//
// Initialisation file: version 1000 (4 bytes), the 6272-byte bourse image, the record count n
// (4 bytes), then n records of 56 bytes (88 for the block bourse 0x1400).
#pragma once

#include <cstdint>
#include <string>

class CQXBourseInfo;

#pragma pack(push, 1)
// The 16-byte head of the trend files and of the Hong Kong static file.
struct DataFileHeader {
    int32_t magic = 12344321;
    int32_t tradeDate = 0;  // yyyymmdd
    int32_t constant = 4000;
    int32_t count = 0;
};
#pragma pack(pop)
static_assert(sizeof(DataFileHeader) == 16);

inline constexpr int32_t kDataFileMagic = 12344321;
inline constexpr int32_t kInitFileVersion = 1000;

// The InitDat (FenshiDat) folder followed by the bourse code as a signed decimal, a point and the
// extension ("%s%i.%s"): the Shanghai bourse 0x1100 is 4352.int.
std::string GetInitFilePath(const CQXBourseInfo& bourse, const char* extension);
std::string GetTrendFilePath(const CQXBourseInfo& bourse, const char* extension);

// Replaces the bourse's file as a whole. 1 when a file with records was written; 0 without a
// record, when the file could not be written (the old file stays) or when the bourse has no
// instrument array (a file with count 0 is still written).
int WriteInitFile(const CQXBourseInfo* bourse);
int WriteInitFileOfMarket(uint16_t market);

// Reads the bourse's file into the record: 1 when read, else 0. A file of another version is cut
// to length 0. A file whose image is incomplete or names more than 60 sub-types is refused with a
// run-log line and changes nothing; a file that ends before its count keeps the whole records.
int ReadInitFile(CQXBourseInfo* bourse);

// Reads every initialisation file of the folder (InitDat when empty) into the bourse map, gives
// each its menu command ids and builds the system lists.
void ReadInitDataFile(const std::string& folder);

// Deletes the bourse's trend file when its date differs from the bourse's trading date; a file
// that is missing or held open elsewhere is left alone. Returns 1.
int CheckTrendFileDate(const CQXBourseInfo* bourse);
