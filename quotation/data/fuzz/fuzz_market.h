// The ground the data store's fuzz targets stand on: a temporary program folder with the local
// data tree, and three bourses in the instrument tables (Shanghai with two indices and two
// shares, Shenzhen with one of each, the gold exchange with two contracts), their trend files
// open. Made once per process.
#pragma once

#include <fuzz_base/program_folder.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/code_info.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/local_files.h"
#include "qdata/qx_disk.h"

namespace fuzz_market {

// Builds initialisation blocks byte by byte and feeds them to BuildCodeTables, so the instrument
// tables are filled through the store's own parser. Type describes a group of instruments, Block
// joins the groups and instruments into one bourse's bytes, and AddBourse parses them. Ground runs
// these steps in order on its first call and afterwards returns the same folder string. A target
// has to call Ground before it uses the instruments listed by Codes.
inline constexpr int32_t kTradeDate = 20240305;

inline void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
inline void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// Cuts longer text and pads shorter text with zeros. Text that fills the field has no terminator:
// 600000 takes exactly the 6 bytes of a code.
inline void PutField(std::string& s, const char* text, size_t size) {
    std::string f(size, '\0');
    std::memcpy(f.data(), text, std::min(size, std::strlen(text)));
    s += f;
}

struct Instrument {
    const char* name;
    uint16_t market;
    const char* code;
    int32_t prevClose;
};

// first is the position of the group's first instrument in the block's list and count is its
// length. Shanghai's shares have 1 and 2, so they cover entries 1 and 2, after the index at 0.
inline MarketTypeInfo Type(const char* name, uint16_t market, int16_t count, int16_t first,
                           int16_t totalMinutes = 240) {
    MarketTypeInfo t;
    // Block copies the raw bytes of this struct, so the fields not set below have to be zero
    // rather than indeterminate.
    std::memset(&t, 0, sizeof t);
    std::memcpy(t.name, name, std::min<size_t>(std::strlen(name), sizeof t.name));
    t.marketType = market;
    t.stockCount = count;
    t.firstPos = first;
    t.priceUnit = 1000;
    t.totalMinutes = totalMinutes;
    t.elapsedMinutes = 120;
    // Minutes since midnight: 570 is 09:30 and 690 is 11:30. Unused slots are marked with -1
    // further down.
    t.sessions[0] = {570, 690};
    t.sessions[1] = {780, 900};
    for (int i = 2; i < 11; ++i) t.sessions[i] = {-1, -1};
    return t;
}

// One market block of the initialisation answer.
inline std::string Block(const char* name, uint16_t market,
                         const std::vector<MarketTypeInfo>& types,
                         const std::vector<Instrument>& stocks) {
    // The head takes 20 + 2 + 2 + 4 + 4 = 32 bytes, with the number of types at byte 22. After the
    // types come 4 bytes with the instrument count, then 32 bytes per instrument.
    std::string b;
    PutField(b, name, 20);
    Put16(b, market);
    Put16(b, static_cast<uint16_t>(types.size()));
    Put32(b, static_cast<uint32_t>(kTradeDate));
    Put32(b, 0);
    for (const MarketTypeInfo& t : types) b.append(reinterpret_cast<const char*>(&t), sizeof t);
    Put16(b, static_cast<uint16_t>(stocks.size()));
    Put16(b, 0);
    for (const Instrument& s : stocks) {
        PutField(b, s.name, 16);
        Put16(b, s.market);
        PutField(b, s.code, 6);
        Put32(b, static_cast<uint32_t>(s.prevClose));
        Put32(b, 100000);
    }
    return b;
}

inline void AddBourse(const std::string& block) {
    CQXBourseInfo* out = nullptr;
    int16_t stated;
    // Finds the instrument count behind the head and the 80-byte types: with Shanghai's two types
    // it is at byte 192 and reads 3. It uses just the low byte of the type count, so a block may
    // have at most 127 types.
    std::memcpy(&stated, block.data() + 32 + 80 * block[22], 2);
    // A failure here ends the process, since the targets would otherwise run without the
    // instruments they name.
    if (BuildCodeTables(block.data(), block.size(), stated, &out, nullptr, true) != 1 || !out) {
        abort();
    }
    out->image.tradeDate = kTradeDate;
}

// The instruments every target may name.
inline const std::vector<CodeInfo>& Codes() {
    // These repeat the seven instruments that Ground puts into its blocks; a change to one list
    // has to be made in the other.
    static const std::vector<CodeInfo> codes = {
        CodeInfo(0x1100, "1A0001"), CodeInfo(0x1101, "600000"), CodeInfo(0x1101, "600004"),
        CodeInfo(0x1200, "2A01"),   CodeInfo(0x1201, "000001"), CodeInfo(0x6101, "AU9999"),
        CodeInfo(0x6101, "AUTD")};
    return codes;
}

// Sets everything up once; the program folder in Windows form.
inline const std::string& Ground() {
    static const std::string folder = [] {
        const std::string programFolder = fuzz_base::ProgramFolder();
        FixDataRoots(nullptr);
        // Clears the tables first, so that they hold just the three bourses added below.
        FreeAllBourses();
        AddBourse(Block("上海", 0x1100,
                        {Type("上证指数", 0x1100, 1, 0), Type("上证A股", 0x1101, 2, 1)},
                        {{"上证指数", 0x1100, "1A0001", 300000},
                         {"浦发银行", 0x1101, "600000", 10500},
                         {"白云机场", 0x1101, "600004", 12000}}));
        AddBourse(
            Block("深圳", 0x1200, {Type("深证指数", 0x1200, 1, 0), Type("深证A股", 0x1201, 1, 1)},
                  {{"深证成指", 0x1200, "2A01", 900000}, {"平安银行", 0x1201, "000001", 11000}}));
        AddBourse(
            Block("黄金", 0x6100, {Type("现货", 0x6101, 2, 0, 660)},
                  {{"黄金9999", 0x6101, "AU9999", 450000}, {"黄金延期", 0x6101, "AUTD", 451000}}));
        // Comes last, because the bourses whose trend files are to be opened must already be in
        // the tables.
        CQXDisk::OpenAllMarketTrendFiles();
        return programFolder;
    }();
    return folder;
}

}  // namespace fuzz_market
