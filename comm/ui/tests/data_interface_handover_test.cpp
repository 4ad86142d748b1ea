// The data interface's hand-over texts: record lengths by category, the relay's stops, the
// instrument lines and the stored name of an information file.
#include "comm/ui/data_interface_handover.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/stock_user_info.h"

namespace commui {
namespace {

// A record of `size` bytes whose 32-bit value at each offset is the offset itself.
std::vector<uint8_t> Record(uint16_t market, const char* code, size_t size) {
    std::vector<uint8_t> r(size, 0);
    for (size_t off = 12; off + 4 <= size; off += 4) {
        const int32_t v = int32_t(off);
        std::memcpy(r.data() + off, &v, 4);
    }
    std::memcpy(r.data(), &market, 2);
    std::memset(r.data() + 2, 0, 6);
    std::memcpy(r.data() + 2, code, strnlen(code, 6));
    return r;
}

TEST(DataInterfaceHandover, RecordLengthsByCategory) {
    struct Case {
        uint16_t market;
        const char* code;
        size_t length;
    };
    const Case cases[] = {
        {0x1100, "000001", 112},  // Shanghai index: the short stock block
        {0x110E, "000300", 112},
        {0x1101, "600000", 144},
        {0x4101, "CU0603", 196},
        {0x4101, "AU9999", 144},  // bullion code
        {0x6300, "AUTD", 144},    // bourse with the short block
        {0x5100, "XAU", 144},
        {0x8000, "USDJPY", 56},
        {0x2000, "00001", 0},  // Hong Kong records are not relayed
        {0x3000, "X", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(RealtimeRecordLength(c.market, c.code), c.length) << c.code;
}

TEST(DataInterfaceHandover, RelayTextStopsAtTheFirstRecordItCannotTake) {
    std::vector<uint8_t> data;
    for (auto r : {Record(0x4101, "CU0603", 196), Record(0x8000, "USDJPY", 56), Record(0x1101, "600000", 144),
                   Record(0x1101, "60-000", 144), Record(0x8000, "EURUSD", 56)})
        data.insert(data.end(), r.begin(), r.end());
    int relayed = 0;
    const std::string text = RealtimeHandoverText(data.data(), data.size(), 5, &relayed);
    EXPECT_EQ(relayed, 3);  // the bad code ends the relay
    EXPECT_EQ(text,
              "16641,CU0603,32,36,40,44,48,52,116,120,156,160,56,60,12,24,28,20,16;"
              "-32768,USDJPY,32,36,40,44,48,52;"
              "4353,600000,");
    // A record cut short by the answer's end is not read past it.
    EXPECT_EQ(RealtimeHandoverText(data.data(), 150, 5, &relayed), "");
    EXPECT_EQ(relayed, 0);
    // A futures record with the short block has no values at 156 and 160: they are 0, not the
    // bytes behind the record.
    const std::vector<uint8_t> bullion = Record(0x4101, "AU9999", 144);
    EXPECT_EQ(RealtimeHandoverText(bullion.data(), bullion.size(), 1, &relayed),
              "16641,AU9999,32,36,40,44,48,52,116,120,0,0,56,60,12,24,28,20,16;");
    // The count bounds the records taken.
    RealtimeHandoverText(data.data(), data.size(), 1, &relayed);
    EXPECT_EQ(relayed, 1);
}

TEST(DataInterfaceHandover, InstrumentLinesLeaveOutRecordsWithoutMarketOrCode) {
    StockUserInfo gold, empty, noMarket;
    gold.codeInfo = CodeInfo(0x6100, "AU9999");
    std::strcpy(gold.pinyin, "HJ");
    gold.prevClose = 285000;
    gold.avgVolume = 1200;
    empty.codeInfo = CodeInfo(0x6100, "");
    noMarket.codeInfo = CodeInfo(0, "AG");
    EXPECT_EQ(InstrumentListText({&gold, &empty, &noMarket, nullptr}), "24832,AU9999,HJ,285000,1200;");
}

TEST(DataInterfaceHandover, InformationFileNamesKeepTheirLastPartOnly) {
    struct Case {
        std::string name;
        const char* stored;  // null: refused
    };
    const Case cases[] = {
        {"news.txt", "news.txt"},
        {"..\\..\\Setting\\Communication.ini", "Communication.ini"},
        {"a/b/c.dat", "c.dat"},
        {"C:evil.txt", nullptr},
        {"..", nullptr},
        {"dir\\", nullptr},
        {"", nullptr},
        // A GBK character whose trail byte is '\' is no separator.
        {std::string("x\\") + "\x81\x5C" + "1.txt", "\x81\x5C" "1.txt"},
        // A lead byte before a byte that cannot trail it stands alone: '/' still separates.
        {std::string("x\x81/") + "info.txt", "info.txt"},
        {std::string("\x81\\\x81/") + "b.txt", "b.txt"},
    };
    for (const Case& c : cases) {
        std::string stored;
        EXPECT_EQ(InformationFileName(c.name, &stored), c.stored != nullptr) << c.name;
        if (c.stored) {
            EXPECT_EQ(stored, c.stored) << c.name;
        }
    }
}

}  // namespace
}  // namespace commui
