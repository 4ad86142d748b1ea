#include "common/pinyin_table.h"

#include <base/file.h>

#include <algorithm>
#include <cstring>

#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/text_helpers.h"

namespace {

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> pieces;
    SplitString(text, ",", &pieces);
    return pieces;
}

}  // namespace

PinyinTable& GetPinyinTable() {
    static PinyinTable& table = *new PinyinTable();
    return table;
}

void ClearPinyinTable() { GetPinyinTable().clear(); }

void LoadPinyinTable() {
    PinyinTable& table = GetPinyinTable();
    table.clear();
    const std::string path = GetAppSubDirectory(kSubDirSetting) + "pyjc.dat";
    if (!base::File::Exists(path)) return;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string key(1, letter);
        std::string value;
        if (!ReadConfigString(key, key, &value, path)) continue;
        for (const std::string& piece : Split(value)) {
            auto it = table.find(piece);
            if (it == table.end()) {
                table.emplace(piece, key);
            } else if (it->second.empty()) {
                it->second = key;
            } else if (it->second.find(letter) == std::string::npos) {
                it->second += ',';
                it->second += letter;
            }
        }
    }
}

namespace {

// The character at the cursor, which moves on by 1 or 2 bytes (never past `end`); `count` grows
// by the same. A double-byte character gives its table value (null without an entry), a single
// byte gives itself.
struct CharAt {
    bool doubleByte = false;
    const std::string* initials = nullptr;
    char byte = 0;
};

bool ReadChar(const char*& cursor, const char* end, int& count, CharAt* at) {
    if (cursor >= end) return false;
    const unsigned char c0 = static_cast<unsigned char>(cursor[0]);
    if (c0 >= 0x80 && cursor + 1 < end && static_cast<unsigned char>(cursor[1]) >= 0x80) {
        const std::string ch(cursor, 2);
        cursor += 2;
        count += 2;
        const PinyinTable& table = GetPinyinTable();
        auto it = table.find(ch);
        at->doubleByte = true;
        at->initials = it == table.end() ? nullptr : &it->second;
        return true;
    }
    ++cursor;
    ++count;
    at->byte = static_cast<char>(c0);
    return true;
}

// NUL and ',' are no initials of their own.
bool IsInitial(char byte) { return byte != '\0' && byte != ','; }

// What a key takes from one character's initials: how many there are, the first letter of the
// first, the second and the last.
struct Readings {
    size_t count = 0;
    char first = 0;
    char second = 0;
    char last = 0;

    void Add(char initial) {
        if (count == 0) first = initial;
        if (count == 1) second = initial;
        last = initial;
        ++count;
    }
};

// NextCharInitials without the lists: a table value of ASCII letters is read where it stands.
Readings NextCharReadings(const char*& cursor, const char* end, int& count) {
    Readings readings;
    CharAt at;
    if (!ReadChar(cursor, end, count, &at)) return readings;
    if (!at.doubleByte) {
        if (IsInitial(at.byte)) readings.Add(at.byte);
        return readings;
    }
    if (at.initials == nullptr) return readings;
    const std::string& value = *at.initials;
    if (std::all_of(value.begin(), value.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        bool inPiece = false;
        for (char c : value) {
            if (c == ',') {
                inPiece = false;
            } else if (!inPiece) {
                readings.Add(c);
                inPiece = true;
            }
        }
    } else {
        for (const std::string& piece : Split(value)) readings.Add(piece[0]);
    }
    return readings;
}

}  // namespace

std::vector<std::string> NextCharInitials(const char*& cursor, const char* end, int& count) {
    CharAt at;
    if (!ReadChar(cursor, end, count, &at)) return {};
    if (at.doubleByte) {
        if (at.initials == nullptr || at.initials->empty()) return {};
        return Split(*at.initials);
    }
    if (!IsInitial(at.byte)) return {};
    return {std::string(1, at.byte)};
}

void BuildPinyinKey(const char* source, char* out, uint32_t lengthWord) {
    const int sourceBytes = static_cast<int>(lengthWord & 0xFFFF);
    int outSize = static_cast<int16_t>(lengthWord >> 16);
    if (outSize <= 0) outSize = 16;
    std::memset(out, 0, static_cast<size_t>(outSize));
    if (source == nullptr) return;

    // Names are short: their characters are read into the stack.
    constexpr size_t kShortName = 64;
    Readings shortChars[kShortName];
    std::vector<Readings> longChars;
    size_t charCount = 0;
    Readings* chars = shortChars;
    if (static_cast<size_t>(sourceBytes) > kShortName) {
        longChars.resize(static_cast<size_t>(sourceBytes));
        chars = longChars.data();
    }
    const char* cursor = source;
    const char* end = source + sourceBytes;
    int count = 0;
    while (count < sourceBytes) chars[charCount++] = NextCharReadings(cursor, end, count);
    const Readings* const charsEnd = chars + charCount;

    auto put = [&](int pos, char initial) {
        if (pos < outSize) out[pos] = initial;
    };

    // Pass 1: the first reading of every character; how many characters have several readings
    // decides which variants follow.
    int pos = 0;
    int multi = 0;
    for (const Readings* c = chars; c != charsEnd; ++c) {
        if (pos >= 8) break;
        if (c->count >= 2) ++multi;
        if (c->count != 0) put(pos++, c->first);
    }
    const int level = multi == 0 ? 0 : (multi == 1 ? 1 : 2);

    // Pass 2: the last reading of every character.
    pos = 4;
    if (level >= 1) {
        for (const Readings* c = chars; c != charsEnd; ++c) {
            if (pos >= 8) break;
            if (c->count != 0) put(pos++, c->last);
        }
    }
    if (level < 2) return;

    // Pass 3: first readings, except that the multi-reading characters after the first one give
    // their second reading.
    pos = 8;
    bool seenMulti = false;
    for (const Readings* c = chars; c != charsEnd; ++c) {
        if (pos >= 12) break;
        if (c->count == 0) continue;
        if (c->count >= 2) {
            put(pos++, seenMulti ? c->second : c->first);
            seenMulti = true;
        } else {
            put(pos++, c->first);
        }
    }

    // Pass 4: first readings, except that the first multi-reading character gives its second.
    pos = 12;
    seenMulti = false;
    for (const Readings* c = chars; c != charsEnd; ++c) {
        if (pos >= 16) break;
        if (c->count == 0) continue;
        if (c->count >= 2 && !seenMulti) {
            put(pos++, c->second);
            seenMulti = true;
        } else {
            put(pos++, c->first);
        }
    }
}
