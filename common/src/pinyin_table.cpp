#include "common/pinyin_table.h"

#include <base/file.h>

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

std::vector<std::string> NextCharInitials(const char*& cursor, const char* end, int& count) {
    if (cursor >= end) return {};
    const unsigned char c0 = static_cast<unsigned char>(cursor[0]);
    if (c0 >= 0x80 && cursor + 1 < end && static_cast<unsigned char>(cursor[1]) >= 0x80) {
        const std::string ch(cursor, 2);
        cursor += 2;
        count += 2;
        const PinyinTable& table = GetPinyinTable();
        auto it = table.find(ch);
        if (it == table.end() || it->second.empty()) return {};
        return Split(it->second);
    }
    ++cursor;
    ++count;
    if (c0 == '\0' || c0 == ',') return {};
    return {std::string(1, static_cast<char>(c0))};
}

void BuildPinyinKey(const char* source, char* out, uint32_t lengthWord) {
    const int sourceBytes = static_cast<int>(lengthWord & 0xFFFF);
    int outSize = static_cast<int16_t>(lengthWord >> 16);
    if (outSize <= 0) outSize = 16;
    std::memset(out, 0, static_cast<size_t>(outSize));
    if (source == nullptr) return;

    std::vector<std::vector<std::string>> chars;
    const char* cursor = source;
    const char* end = source + sourceBytes;
    int count = 0;
    while (count < sourceBytes) chars.push_back(NextCharInitials(cursor, end, count));

    auto put = [&](int pos, const std::string& initial) {
        if (pos < outSize && !initial.empty()) out[pos] = initial[0];
    };

    // Pass 1: the first reading of every character; how many characters have several readings
    // decides which variants follow.
    int pos = 0;
    int multi = 0;
    for (const auto& initials : chars) {
        if (pos >= 8) break;
        if (initials.size() >= 2) ++multi;
        if (!initials.empty()) put(pos++, initials.front());
    }
    const int level = multi == 0 ? 0 : (multi == 1 ? 1 : 2);

    // Pass 2: the last reading of every character.
    pos = 4;
    if (level >= 1) {
        for (const auto& initials : chars) {
            if (pos >= 8) break;
            if (!initials.empty()) put(pos++, initials.back());
        }
    }
    if (level < 2) return;

    // Pass 3: first readings, except that the multi-reading characters after the first one give
    // their second reading.
    pos = 8;
    bool seenMulti = false;
    for (const auto& initials : chars) {
        if (pos >= 12) break;
        if (initials.empty()) continue;
        if (initials.size() >= 2) {
            put(pos++, seenMulti ? initials[1] : initials[0]);
            seenMulti = true;
        } else {
            put(pos++, initials[0]);
        }
    }

    // Pass 4: first readings, except that the first multi-reading character gives its second.
    pos = 12;
    seenMulti = false;
    for (const auto& initials : chars) {
        if (pos >= 16) break;
        if (initials.empty()) continue;
        if (initials.size() >= 2 && !seenMulti) {
            put(pos++, initials[1]);
            seenMulti = true;
        } else {
            put(pos++, initials[0]);
        }
    }
}
