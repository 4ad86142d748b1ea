// Small text and file helpers: field splitting, the online stock-information entries of
// InfoTree.ini, file-name cleaning, marked letter-pair records and the 16-byte stamps of data
// files kept in an index file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct tagConnectParam;

// Empties `fields`, then adds every maximal run of characters holding none of `delimiters`
// (adjacent delimiters give no empty field). Returns the number of fields.
int SplitString(std::string_view text, std::string_view delimiters,
                std::vector<std::string>* fields);

// The section names of Setting\InfoTree.ini that contain "网上个股资料", in file order (the
// list is emptied first). Returns their number.
int LoadInfoTreeIni(std::vector<std::string>* sections);
// Appends the key names of every non-empty section of `sections`, in order. Returns the size
// of `keys` afterwards.
int LoadInfoTreeKeys(const std::vector<std::string>& sections, std::vector<std::string>* keys);
// True when InfoTree.ini has such a section with at least one key.
bool HasOnlineStockInfo();

// Cuts the file title (the name without folder and extension) at its first character among
// / \ : * ? " < > | and joins drive, folder, title and extension again. Always true.
bool CleanFileTitle(std::string* path);

// Letter pairs of the marker FE FE FE FE followed by the data, each byte taken as a signed value
// v: 'A' + v % 16, then 'A' + v / 16 (so FE gives "?A"). 2 * (length + 4) characters.
std::string EncodeMarkedRecord(const void* data, size_t length);

// Stores a 16-byte stamp as letter pairs in the index file `folder + indexFile`, section
// `folder + dataFile`, key "1". False without a stamp or when the write fails.
bool WriteFileStamp(const uint8_t* stamp, std::string_view folder, std::string_view dataFile,
                    std::string_view indexFile);
// Reads the stamp back. When the data file no longer exists its section is removed from the
// index file and the result is false; false too when the stamp is missing or shorter than 16
// bytes (the output is then left alone).
bool ReadFileStamp(uint8_t* stamp, std::string_view folder, std::string_view dataFile,
                   std::string_view indexFile);

// Sets all 830 bytes of the connection parameter block to zero.
void ClearConnectParam(tagConnectParam* param);
