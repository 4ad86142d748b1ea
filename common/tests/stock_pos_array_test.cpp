#include "common/stock_pos_array.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/bucket_order_map.h"
#include "common/stock_user_info.h"

namespace {

TEST(PositionHashTest, HashesOfTextAndCodeBytes) {
    EXPECT_EQ(HashText("AB", 0xFFFFFFFFu), 65u * 33 + 66);
    // The code form goes on over the four NUL bytes of a two-character code.
    uint32_t h = 65u * 33 + 66;
    for (int i = 0; i < 4; ++i) h *= 33;
    EXPECT_EQ(HashCodeBytes("AB\0\0\0\0", 6, 999999), h % 999999);
    EXPECT_NE(HashText("AB", 999999), HashCodeBytes("AB\0\0\0\0", 6, 999999));
    // A high byte counts as a signed byte: 0xB0 adds -80.
    EXPECT_EQ(HashText("\xB0", 0xFFFFFFFFu), static_cast<uint32_t>(-80));
    EXPECT_EQ(HashText("\xB0", 1000), static_cast<uint32_t>(-80) % 1000);
    EXPECT_EQ(HashText("AB", 0), 0u);
}

TEST(StockPosArrayTest, AbsentTableRefusesEverything) {
    CQXStockPosArray table;
    EXPECT_EQ(table.Create(0), 0);
    EXPECT_FALSE(table.HasTable());
    const int32_t cell = 7;
    CodeInfo key(0x1101, "600000");
    EXPECT_EQ(table.SetPosByIndex(0, &cell), 0);
    EXPECT_EQ(table.SetPosByText("600000", &cell), 0);
    EXPECT_EQ(table.SetPosByCodeInfo(&key, &cell), 0);
    EXPECT_EQ(table.GetPosByIndex(0), nullptr);
    EXPECT_EQ(table.GetPosByText("600000"), nullptr);
    EXPECT_EQ(table.GetPosByCodeInfo(&key), nullptr);
    EXPECT_EQ(table.GetPosByCodeInfo(nullptr), nullptr);
}

TEST(StockPosArrayTest, FirstPositionOfASlotWins) {
    CQXStockPosArray table;
    ASSERT_EQ(table.Create(999999), 1);
    // Two codes that share a key slot.
    CodeInfo a, b;
    std::unordered_map<uint32_t, int> seen;
    for (int i = 100000; i < 300000; ++i) {
        const CodeInfo key(0x1101, std::to_string(i).c_str());
        auto [it, fresh] = seen.emplace(HashCodeBytes(key.code, 6, 999999), i);
        if (!fresh) {
            a = CodeInfo(0x1101, std::to_string(it->second).c_str());
            b = key;
            break;
        }
    }
    ASSERT_FALSE(b.IsEmpty());
    const int32_t first = 11, second = 22;
    ASSERT_EQ(table.SetPosByCodeInfo(&a, &first), 1);
    EXPECT_EQ(table.SetPosByCodeInfo(&b, &second), 0);
    ASSERT_NE(table.GetPosByCodeInfo(&b), nullptr);
    EXPECT_EQ(*table.GetPosByCodeInfo(&b), 11);
    EXPECT_EQ(*table.GetPosByCodeInfo(&a), 11);
    // With 999999 slots the text and key forms agree for a six-character code.
    EXPECT_EQ(table.GetPosByText(a.GetCode().c_str()), table.GetPosByCodeInfo(&a));
    StockUserInfo record;
    record.codeInfo = a;
    EXPECT_EQ(table.GetPosByStockUserInfo(&record), table.GetPosByCodeInfo(&a));
    EXPECT_EQ(table.SetPosByIndex(5, nullptr), 0);
}

TEST(StockPosArrayTest, KeyFormsIgnoreTheTableSizeAndRefuseSlotsBeyondIt) {
    CQXStockPosArray table;
    ASSERT_EQ(table.Create(5000), 1);
    // A code whose key slot lies beyond 5000 is neither stored nor found by key, while its text
    // goes to a slot modulo 5000.
    CodeInfo key;
    for (int i = 0; i < 1000; ++i) {
        key = CodeInfo(0x1101, std::to_string(600000 + i).c_str());
        if (HashCodeBytes(key.code, 6, 999999) >= 5000) break;
    }
    ASSERT_GE(HashCodeBytes(key.code, 6, 999999), 5000u);
    const int32_t cell = 3;
    EXPECT_EQ(table.SetPosByCodeInfo(&key, &cell), 0);
    EXPECT_EQ(table.GetPosByCodeInfo(&key), nullptr);
    EXPECT_EQ(table.SetPosByText(key.GetCode().c_str(), &cell), 1);
    EXPECT_EQ(table.GetPosByIndex(static_cast<int>(HashText(key.GetCode().c_str(), 5000))),
              table.GetPosByText(key.GetCode().c_str()));
    EXPECT_EQ(table.GetPosByString(key.GetCode()), table.GetPosByText(key.GetCode().c_str()));
    EXPECT_EQ(table.GetPosByIndex(-1), nullptr);
    EXPECT_EQ(table.GetPosByIndex(5000), nullptr);

    // Create again starts from empty.
    ASSERT_EQ(table.Create(10), 1);
    EXPECT_EQ(table.GetSize(), 10);
    EXPECT_EQ(table.GetPosByText(key.GetCode().c_str()), nullptr);
}

TEST(StockPosMapTest, AddLookupRemoveAndSharedCells) {
    CQXStockPosMap codes;
    CQXStockPosMap names;
    PosCell cell = std::make_shared<int32_t>(4);
    EXPECT_EQ(codes.AddByString("600000", cell), 0);  // no map yet
    EXPECT_EQ(codes.LookupText("600000"), nullptr);
    codes.Init(16);
    names.Init(16);
    names.SetShared(1);
    EXPECT_EQ(names.IsShared(), 1);
    ASSERT_EQ(codes.AddByString("600000", cell), 1);
    ASSERT_EQ(names.AddByString("浦发银行", cell), 1);

    // A key already present keeps its first cell.
    PosCell other = std::make_shared<int32_t>(9);
    EXPECT_EQ(codes.AddByString("600000", other), 0);
    EXPECT_EQ(*codes.LookupString("600000"), 4);
    EXPECT_EQ(codes.LookupString("600000"), names.LookupText("浦发银行"));
    // Keys are case-sensitive.
    EXPECT_EQ(codes.LookupText("6000"), nullptr);
    CodeInfo key(0x1101, "600000");
    EXPECT_EQ(*codes.LookupCodeInfo(&key), 4);
    EXPECT_EQ(codes.AddByText(nullptr, cell), 0);
    EXPECT_EQ(codes.AddByCodeInfo(nullptr, cell), 0);
    EXPECT_EQ(codes.LookupStockUserInfo(nullptr), nullptr);

    // Removing from the shared map leaves the cell alive in the code map.
    int32_t* raw = codes.LookupString("600000");
    EXPECT_EQ(names.Remove("浦发银行"), 1);
    EXPECT_EQ(names.Remove("浦发银行"), 0);
    EXPECT_EQ(names.LookupText("浦发银行"), nullptr);
    EXPECT_EQ(codes.LookupString("600000"), raw);
    EXPECT_EQ(*raw, 4);

    // Init again empties the map but keeps the shared flag.
    names.Init(4);
    EXPECT_EQ(names.IsShared(), 1);
    EXPECT_EQ(names.GetCount(), 0u);
    codes.Free();
    EXPECT_FALSE(codes.HasMap());
    EXPECT_EQ(codes.Remove("600000"), 0);
}

// Many keys of every length around the slot's eight bytes, added, removed and added again in a
// random order, always agree with a reference map, through growth and removals inside runs.
TEST(StockPosMapTest, AgreesWithAReferenceThroughGrowthAndRemovals) {
    CQXStockPosMap map;
    map.Init(8);  // grows many times
    std::unordered_map<std::string, int32_t*> reference;
    std::mt19937 random(5);
    std::vector<std::string> keys;
    for (int i = 0; i < 3000; ++i) {
        std::string key = std::to_string(random() % 100000);
        key.resize(1 + random() % 20, static_cast<char>('a' + random() % 3));
        keys.push_back(key);
    }
    for (int round = 0; round < 4; ++round) {
        for (const std::string& key : keys) {
            if (random() % 3 == 0) {
                EXPECT_EQ(map.Remove(key), reference.erase(key) == 1 ? 1 : 0);
            } else {
                PosCell cell = std::make_shared<int32_t>(static_cast<int32_t>(random()));
                const bool fresh = reference.count(key) == 0;
                EXPECT_EQ(map.AddByString(key, cell), fresh ? 1 : 0);
                if (fresh) reference[key] = cell.get();
            }
        }
        ASSERT_EQ(map.GetCount(), reference.size());
        for (const std::string& key : keys) {
            auto it = reference.find(key);
            EXPECT_EQ(map.LookupString(key), it == reference.end() ? nullptr : it->second) << key;
        }
    }
    // The empty key and keys with NUL bytes are keys like any other.
    const PosCell cell = std::make_shared<int32_t>(1);
    EXPECT_EQ(map.AddByString("", cell), 1);
    EXPECT_EQ(map.AddByString(std::string("ab\0", 3), cell), 1);
    EXPECT_EQ(map.LookupString("ab"), nullptr);
    EXPECT_EQ(map.LookupString(std::string("ab\0", 3)), cell.get());
    EXPECT_EQ(map.LookupString(""), cell.get());
}

size_t ShiftHash(const int32_t& key, size_t buckets) {
    return (static_cast<uint32_t>(key) >> 4) % buckets;
}

TEST(BucketOrderMapTest, VisitsBucketsAscendingAndNewestFirstInABucket) {
    BucketOrderMap<int32_t, int> map(17, &ShiftHash);
    // 0x1200 falls in bucket 16, 0x1100 in bucket 0; 0x1400 (bucket 14) and 0x2500 (bucket 14)
    // share a bucket.
    for (int32_t key : {0x1200, 0x1400, 0x1100, 0x2500}) EXPECT_TRUE(map.Insert(key, key + 1));
    EXPECT_FALSE(map.Insert(0x1100, 0));
    std::vector<int32_t> order;
    map.ForEach([&](const int32_t& key, int&) { order.push_back(key); });
    EXPECT_EQ(order, (std::vector<int32_t>{0x1100, 0x2500, 0x1400, 0x1200}));
    auto inOrder = [&] {
        std::vector<int> values;
        for (int* value : map.InOrder()) values.push_back(*value);
        return values;
    };
    EXPECT_EQ(inOrder(), (std::vector<int>{0x1101, 0x2501, 0x1401, 0x1201}));
    EXPECT_EQ(*map.Find(0x1100), 0x1101);
    int out = 0;
    EXPECT_TRUE(map.Erase(0x2500, &out));
    EXPECT_EQ(out, 0x2501);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.Find(0x2500), nullptr);
    EXPECT_EQ(inOrder(), (std::vector<int>{0x1101, 0x1401, 0x1201}));
    EXPECT_EQ(*map.FindFirst([](const int32_t& key, int&) { return key > 0x1300; }), 0x1401);
}

}  // namespace
