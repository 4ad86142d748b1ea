// The memos of the instruments: per instrument a folder under "Memo\" with an index of 335-byte
// records (subject, date, creation stamp) and one content file per memo, named by its stamp.
// Instruments without a code share the folder "default" and its one content file.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
struct TavInfoIndex {
    uint8_t reserved0[2] = {};
    uint8_t state = 0;  // in memory only: 0 saved, 1 changed, 0xFF new; written as 0
    uint8_t reserved1[2] = {};
    char subject[64] = {};  // GBK, NUL-padded
    uint8_t reserved2[126] = {};
    int32_t date = 0;     // yyyymmdd
    uint32_t stamp = 0;   // the second the memo was made; names its content file
    uint8_t reserved3[132] = {};

    std::string Subject() const;
    // At most 64 bytes, cut at a character boundary.
    void SetSubject(std::string_view text);
};
#pragma pack(pop)
static_assert(sizeof(TavInfoIndex) == 335);

inline constexpr uint8_t kMemoSaved = 0;
inline constexpr uint8_t kMemoChanged = 1;
inline constexpr uint8_t kMemoNew = 0xFF;

// A code that may name a memo folder: one to six ASCII letters or digits (or empty: "default").
bool IsMemoCode(std::string_view code);
// The memo folder of a code ("Memo\<code>\" or "Memo\default\"); empty for a code that may not
// name one.
std::string MemoFolder(std::string_view code);
std::string MemoIndexPath(std::string_view code);
std::string MemoContentPath(std::string_view code, uint32_t stamp);

// The whole records of an index file's bytes (a trailing part of a record is left out), each
// in the saved state.
std::vector<TavInfoIndex> ParseMemoIndex(std::string_view bytes);
std::vector<TavInfoIndex> ReadMemoIndex(std::string_view code);
// Writes the records that are not new; with none left the code's folder goes with its files.
// False when nothing could be written.
bool WriteMemoIndex(std::string_view code, const std::vector<const TavInfoIndex*>& records);

std::string ReadMemoContent(std::string_view code, uint32_t stamp);
bool WriteMemoContent(std::string_view code, uint32_t stamp, std::string_view text);

// A stamp for a memo made at `now` that no content file of the code and none of `taken` has:
// the next second that is free.
uint32_t FreeMemoStamp(std::string_view code, uint32_t now, const std::set<uint32_t>& taken);

// The codes that have a memo folder, in folder order.
std::vector<std::string> MemoCodes();
