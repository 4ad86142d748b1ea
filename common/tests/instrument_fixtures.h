// Builders of server initialisation answers and a fixture that gives every instrument-table test
// a fresh program folder, empty process-wide tables and (optionally) a pinyin table.
#pragma once

#include <base/file.h>
#include <base/path.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/broker_table.h"
#include "common/finance_data.h"
#include "common/pinyin_table.h"
#include "common/stock_manager.h"
#include "temp_program_folder.h"

namespace instrument_test {

// Makes a sub-type entry for a day of 9:30 to 11:30 and 13:00 to 15:00, as minutes since midnight.
// totalMinutes is set to 120 + 120 = 240 and does not follow later changes to the sessions, so a
// test with other hours sets it itself. The name is cut to its field and has no terminator when it
// fills it.
inline MarketTypeInfo MakeType(const std::string& name, uint16_t market, int16_t count,
                               int16_t firstPos, int16_t unit = 1000, int16_t decimals = 0) {
    MarketTypeInfo t;
    std::memset(&t, 0, sizeof t);
    std::memcpy(t.name, name.data(), std::min<size_t>(name.size(), sizeof t.name));
    t.marketType = market;
    t.stockCount = count;
    t.firstPos = firstPos;
    t.priceUnit = unit;
    t.totalMinutes = 240;
    t.sessions[0] = {570, 690};
    t.sessions[1] = {780, 900};
    // The entry has eleven session slots; -1 marks those not in use, since 0 would be midnight.
    for (int i = 2; i < 11; ++i) t.sessions[i] = {-1, -1};
    t.decimals = decimals;
    return t;
}

// Plain source data for one instrument record. MakeBlock pads or cuts the name to 16 bytes and the
// code to 6, and the two numbers may be left out.
struct StockDesc {
    std::string name;
    uint16_t market;
    std::string code;
    int32_t prevClose = 0;
    int32_t avgVolume = 0;
};

inline void Put16(std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); }
inline void Put32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }
// Appends exactly size bytes whatever the text's length: short text is filled up with zero bytes
// and long text is cut, so the fields after it keep their offsets.
inline void PutField(std::string& s, const std::string& text, size_t size) {
    std::string f(size, '\0');
    std::memcpy(f.data(), text.data(), std::min(size, text.size()));
    s += f;
}

// One market block; `statedTypes` / `statedStocks` (when not -1) replace the true counts in the
// block's head, so that a block can lie about its size.
inline std::string MakeBlock(const std::string& name, uint16_t market, int32_t date,
                             const std::vector<MarketTypeInfo>& types,
                             const std::vector<StockDesc>& stocks, int statedTypes = -1,
                             int statedStocks = -1) {
    // The head takes 20 + 2 + 2 + 4 + 4 = 32 bytes, each sub-type 80, the instrument count with
    // its filler 4, and each instrument 16 + 2 + 6 + 4 + 4 = 32. ShanghaiBlock, with two sub-types
    // and five instruments, is thus 32 + 160 + 4 + 160 = 356 bytes.
    std::string b;
    PutField(b, name, 20);
    Put16(b, market);
    Put16(b, static_cast<uint16_t>(statedTypes == -1 ? types.size() : statedTypes));
    Put32(b, static_cast<uint32_t>(date));
    Put32(b, 0xC0FFEE);
    for (const MarketTypeInfo& t : types) b.append(reinterpret_cast<const char*>(&t), sizeof t);
    Put16(b, static_cast<uint16_t>(statedStocks == -1 ? stocks.size() : statedStocks));
    Put16(b, 0);
    for (const StockDesc& s : stocks) {
        PutField(b, s.name, 16);
        Put16(b, s.market);
        PutField(b, s.code, 6);
        Put32(b, static_cast<uint32_t>(s.prevClose));
        Put32(b, static_cast<uint32_t>(s.avgVolume));
    }
    return b;
}

// Puts the blocks behind a 20-byte head with the market count at offset 16. As in MakeBlock, -1
// means the true count, and another value lets the head disagree with the blocks.
inline std::string MakeAnswer(const std::vector<std::string>& blocks, int marketCount = -1) {
    std::string a(20, '\0');
    a[0] = 0x01;
    a[1] = 0x01;
    const uint16_t n = static_cast<uint16_t>(marketCount == -1 ? blocks.size() : marketCount);
    std::memcpy(a.data() + 16, &n, 2);
    for (const std::string& b : blocks) a += b;
    return a;
}

inline int Build(const std::string& block, CQXBourseInfo** out = nullptr, int count = -1) {
    int16_t stated;
    int16_t types;
    std::memcpy(&types, block.data() + 22, 2);
    // The instrument count follows the sub-types: with two of them it is at 32 + 160 = 192. A
    // negative sub-type count is taken as 0 to keep the offset inside the block, and a positive
    // one must match the sub-types really there.
    std::memcpy(&stated, block.data() + 32 + 80 * std::max<int>(types, 0), 2);
    return BuildCodeTables(block.data(), block.size(), count == -1 ? stated : count, out, nullptr,
                           true);
}

// A Shanghai bourse: sub-type 0x1100 (indices: 1A0001, 1A0002) and 0x1101 (A shares: 600000,
// 600001, 600002), five instruments in all.
inline std::string ShanghaiBlock(int32_t date = 20240305) {
    // The second sub-type starts at position 2 because two indices come before it. Tests rely on
    // this order: position 3 is 600004 and position 4 is 600006.
    return MakeBlock("上海", 0x1100, date,
                     {MakeType("上证指数", 0x1100, 2, 0), MakeType("上证A股", 0x1101, 3, 2)},
                     {{"上证指数", 0x1100, "1A0001", 300000, 0},
                      {"A股指数", 0x1100, "1A0002", 310000, 0},
                      {"浦发银行", 0x1101, "600000", 10500, 500000},
                      {"白云机场", 0x1101, "600004", 12000, 600000},
                      {"东风汽车", 0x1101, "600006", 5000, 700000}});
}

inline std::string ShenzhenBlock(int32_t date = 20240305) {
    // Name and code of the second share also occur in ShanghaiBlock, so with both bourses built a
    // lookup meets duplicates that differ by market.
    return MakeBlock(
        "深圳", 0x1200, date, {MakeType("深证A股", 0x1201, 2, 0)},
        {{"平安银行", 0x1201, "000001", 11000, 100}, {"浦发银行", 0x1201, "600000", 99, 1}});
}

// Program folder, empty tables and a small pinyin table.
class InstrumentTest : public TempProgramFolderTest {
  protected:
    // The tables belong to the process, not to the fixture, so they are emptied before each test
    // as well as after it.
    void SetUp() override {
        TempProgramFolderTest::SetUp();
        FreeAllBourses();
        ClearPinyinTable();
        FreeFinanceDataMap(true);
        FreeExRightsMap(true);
    }
    void TearDown() override {
        FreeAllBourses();
        ClearPinyinTable();
        FreeFinanceDataMap(true);
        FreeExRightsMap(true);
        // Without this a hook set by one test would still be in place for the next.
        SetCurrentStockHook(nullptr);
        TempProgramFolderTest::TearDown();
    }

    std::string Setting() const { return win_ + "Setting\\"; }
    // An ASSERT needs a void function and leaves just this helper when it fails; the calling test
    // goes on.
    void WriteFile(const std::string& path, const std::string& bytes) {
        base::MakeFolder(base::PathFolder(path));
        ASSERT_TRUE(base::AtomicReplaceFile(path, bytes));
    }
    // The read's result is ignored, so a missing file looks like an empty one. RunLog depends on
    // that: no log file means nothing was logged.
    std::string ReadFile(const std::string& path) {
        std::string bytes;
        base::ReadWholeFile(path, &bytes);
        return bytes;
    }
    std::string RunLog() { return ReadFile(Setting() + "runlog.dat"); }

    // Initials of the characters used by the fixtures; 行 and 长 have two readings.
    void LoadSmallPinyinTable() {
        const std::string ini =
            "[A]\r\nA=安\r\n[B]\r\nB=白,北\r\n[C]\r\nC=长,车,场\r\n[D]\r\nD=东\r\n"
            "[F]\r\nF=发,风\r\n[G]\r\nG=股\r\n[H]\r\nH=行\r\n[J]\r\nJ=机\r\n"
            "[P]\r\nP=浦,平\r\n[Q]\r\nQ=汽\r\n[S]\r\nS=上,深,数\r\n[X]\r\nX=行\r\n"
            "[Y]\r\nY=银,云\r\n[Z]\r\nZ=指,证,长\r\n";
        // LoadPinyinTable takes no path, so the table must be in the Setting folder before the
        // call. SetUp leaves the table empty, and tests that need initials call this first.
        WriteFile(Setting() + "pyjc.dat", ini);
        LoadPinyinTable();
    }
};

}  // namespace instrument_test
