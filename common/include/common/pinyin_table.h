// The pinyin-initials table (Setting\pyjc.dat) and the 16-byte pinyin keys of instrument names,
// with which users find an instrument by typing the initials of its Chinese name.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Character (a two-byte GBK text) -> its initials, capital letters separated by commas ("C,Z").
using PinyinTable = std::unordered_map<std::string, std::string>;

// Empties the table, then reads pyjc.dat: sections [A] to [Z], each with one key of the same
// letter whose value lists the characters with that initial, separated by commas. A missing file
// leaves the table empty.
void LoadPinyinTable();
void ClearPinyinTable();
PinyinTable& GetPinyinTable();

// The initials of the character at the cursor, which moves on by 1 or 2 bytes (never past
// `end`); `count` grows by the same. A double-byte character without entry, NUL and ',' give
// none; any other single byte gives itself.
std::vector<std::string> NextCharInitials(const char*& cursor, const char* end, int& count);

// Fills `out` with the pinyin key of `source`. The low 16 bits of `lengthWord` give the number of
// source bytes, the high 16 bits the size of `out` (0 or less: 16). A name of single-reading
// characters gives the initials of its first eight characters; one with multi-reading characters
// gives four 4-letter variants. Nothing is written past the size of `out`.
void BuildPinyinKey(const char* source, char* out, uint32_t lengthWord);
