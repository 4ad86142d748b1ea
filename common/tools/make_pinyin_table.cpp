// Writes the pinyin initials table (Setting/pyjc.dat) the client reads to build the instruments'
// pinyin keys: sections [A]..[Z], each with one key of its letter whose value lists the
// characters with that initial, separated by commas, in GBK.
//
// The level-1 block of GB2312 (rows 16-55, 0xB0A1-0xD7F9) is ordered by pinyin, so the initial of
// each of its characters is that of the last letter whose first character does not come after
// it. Level-2 characters (rows 56-87) are ordered by radical and are not covered. The block holds
// every character once, so a character with several readings gets the initial of the reading it
// is filed under only.
//
// Usage: make_pinyin_table <output file>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct Boundary {
    unsigned code;  // GBK code of the first character with this initial
    char letter;
};

// No syllable of the level-1 block begins with I, U or V.
constexpr Boundary kBoundaries[] = {
    {0xB0A1, 'A'},  // 啊
    {0xB0C5, 'B'},  // 芭
    {0xB2C1, 'C'},  // 擦
    {0xB4EE, 'D'},  // 搭
    {0xB6EA, 'E'},  // 蛾
    {0xB7A2, 'F'},  // 发
    {0xB8C1, 'G'},  // 噶
    {0xB9FE, 'H'},  // 哈
    {0xBBF7, 'J'},  // 击
    {0xBFA6, 'K'},  // 喀
    {0xC0AC, 'L'},  // 垃
    {0xC2E8, 'M'},  // 妈
    {0xC4C3, 'N'},  // 拿
    {0xC5B6, 'O'},  // 哦
    {0xC5BE, 'P'},  // 啪
    {0xC6DA, 'Q'},  // 期
    {0xC8BB, 'R'},  // 然
    {0xC8F6, 'S'},  // 撒
    {0xCBFA, 'T'},  // 塌
    {0xCDDA, 'W'},  // 挖
    {0xCEF4, 'X'},  // 昔
    {0xD1B9, 'Y'},  // 压
    {0xD4D1, 'Z'},  // 匝
};

constexpr unsigned kFirstRow = 0xB0;
constexpr unsigned kLastRow = 0xD7;
constexpr unsigned kFirstCell = 0xA1;
constexpr unsigned kLastCell = 0xFE;
constexpr unsigned kLastLevel1Code = 0xD7F9;  // the rest of row 55 is unassigned

char InitialOf(unsigned code) {
    char letter = 0;
    for (const Boundary& b : kBoundaries) {
        if (code < b.code) break;
        letter = b.letter;
    }
    return letter;
}

// The table's text: every letter's characters in code order, CR LF line ends.
std::string MakeTable() {
    std::string lists[26];
    for (unsigned row = kFirstRow; row <= kLastRow; ++row) {
        for (unsigned cell = kFirstCell; cell <= kLastCell; ++cell) {
            const unsigned code = row << 8 | cell;
            if (code > kLastLevel1Code) break;
            std::string& list = lists[InitialOf(code) - 'A'];
            if (!list.empty()) list += ',';
            list += static_cast<char>(row);
            list += static_cast<char>(cell);
        }
    }
    std::string text;
    for (int i = 0; i < 26; ++i) {
        if (lists[i].empty()) continue;
        const char letter = static_cast<char>('A' + i);
        text += std::string("[") + letter + "]\r\n" + letter + "=" + lists[i] + "\r\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_pinyin_table <output file>\n";
        return 2;
    }
    // Written beside the target and renamed over it, so that a failed run leaves no torn table.
    const std::string path = argv[1];
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::string text = MakeTable();
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out.flush()) {
            std::cerr << "make_pinyin_table: cannot write " << temp << "\n";
            return 1;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::cerr << "make_pinyin_table: cannot replace " << path << "\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
