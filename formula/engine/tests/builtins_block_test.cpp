// Block statistics over the members' quote records that the block report hands over in the
// first argument node.
#include <array>
#include <cstring>

#include "builtins_test_support.h"
#include "data_host_double.h"
#include "formula/builtin_support.h"
#include "formula/node.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

// A member's real-time quote record with the fields the block figures read.
struct MemberRecord {
    std::array<unsigned char, 268> bytes{};

    MemberRecord(const char* code, int32_t reference, int32_t price, uint32_t volume,
                 float amount = 0, int32_t volumeForm = 1) {
        const CodeInfo key(0x1101, code);
        std::memcpy(&bytes[0], &key, sizeof key);
        std::memcpy(&bytes[32], &reference, 4);
        std::memcpy(&bytes[44], &price, 4);
        std::memcpy(&bytes[48], &volume, 4);
        std::memcpy(&bytes[52], &amount, 4);
        std::memcpy(&bytes[136], &volumeForm, 4);
    }
    const CommRealTimeDataEmpty* get() const {
        return reinterpret_cast<const CommRealTimeDataEmpty*>(bytes.data());
    }
};

class BlockTest : public BuiltinsTest {
  protected:
    void SetUp() override {
        BuiltinsTest::SetUp();
        SetFormulaDataHost(&host_);
        holder_.Reset(new CQXDataSource());
        formula_.SetSubstituteHolder(&holder_);
    }
    void TearDown() override {
        formula_.SetSubstituteHolder(nullptr);
        SetFormulaDataHost(nullptr);
        BuiltinsTest::TearDown();
    }
    void AddFinance(const char* code, float sharesInHundreds, float earnings) {
        HisFinanceData record{};
        record.flag = 1;
        record.values[6] = sharesInHundreds;  // column 11157
        record.values[11195 - 11163] = earnings;
        host_.finance[code] = record;
    }
    // Calls a block callback the way the block report does: the number and the status.
    double Call(BuiltinCallback callback, const std::vector<MemberRecord>& records,
                int32_t* status) {
        BlockMemberArray members;
        for (const MemberRecord& r : records) members.push_back(r.get());
        nodElement node;
        node.kind = kNodeQualified;
        node.callRecord = &members;
        FormulaNodeList list;
        list.Add(&node);
        *status = 1;
        const double v = callback(&formula_, &list, nullptr, status).value();
        node.callRecord = nullptr;
        return v;
    }

    DataHostDouble host_;
    FormulaObjectRef holder_;
    CExpression formula_;
};

TEST_F(BlockTest, Figures) {
    AddFinance("600001", 10, 0.5f);   // 1000 shares
    AddFinance("600002", 30, 0.25f);  // 3000 shares
    // The third member is not traded.
    const std::vector<MemberRecord> block = {
        MemberRecord("600001", 1000, 1020, 150000, 10.5f, 0),
        MemberRecord("600002", 2000, 1950, 3000, 20.25f, 1),
        MemberRecord("600003", 1000, 0, 999, 1.0f, 1),
    };
    int32_t status = 0;
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_NUM, block, &status), 3);
    EXPECT_EQ(status, -20000);
    // 150000 in volume form 0 counts 1500; the untraded member does not count.
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_VOL, block, &status), 1500 + 3000);
    EXPECT_EQ(status, -10000);
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_AMOUNT, block, &status), 10.5 + 20.25);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_BK_DEAL, block, &status),
                     (150000.0 + 3000) / (1000 + 3000));
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_BK_HUANSHOULV, block, &status),
                     (150000.0 / 1000 + 3000.0 / 3000) / 2);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_BK_ZHANGDIEFUDU, block, &status), (2.0 - 2.5) / 2);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_BK_Q_ZHANGDIEFUDU, block, &status),
                     (1000 * 2.0 + 3000 * -2.5) / 4000);
    // Price over earnings times the price unit (1 when the host has none).
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_BK_SHIYING, block, &status),
                     (1020 / 0.5 + 1950 / 0.25) / 2);
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_LINGZHANG, block, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_LINGDIE, block, &status), 1);
}

TEST_F(BlockTest, Leaders) {
    const std::vector<MemberRecord> block = {MemberRecord("600001", 1000, 990, 1),
                                             MemberRecord("600002", 1000, 1020, 1),
                                             MemberRecord("600003", 1000, 1050, 1)};
    int32_t status = 1;
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_LINGZHANG, block, &status), 2);
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_LINGDIE, block, &status), 0);
    const std::vector<MemberRecord> falling = {MemberRecord("600001", 1000, 990, 1),
                                               MemberRecord("600002", 1000, 980, 1)};
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_LINGZHANG, falling, &status), -1);
    // The host's previous close takes the place of the record's: 990 over 970 is a rise.
    host_.AddStock(0x1101, "600001");
    const_cast<StockUserInfo*>(host_.FindStockByCode("600001"))->prevClose = 970;
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_LINGZHANG, falling, &status), 0);
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_LINGDIE, falling, &status), 1);
}

TEST_F(BlockTest, MissingFinanceData) {
    AddFinance("600001", 10, 0.5f);
    const std::vector<MemberRecord> block = {MemberRecord("600001", 1000, 1020, 100),
                                             MemberRecord("600009", 1000, 1010, 100)};
    int32_t status = 1;
    // A member without a finance record is skipped by the price-earnings mean...
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_BK_SHIYING, block, &status), 1020 / 0.5);
    // ...and stops the turnover figures.
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_DEAL, block, &status), NV);
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_HUANSHOULV, block, &status), NV);
    // No members: no value.
    EXPECT_EQ(Call(&CSystemFun::Fun_BK_NUM, {}, &status), NV);
    // A call without the member node (as from a formula) has no members.
    for (auto callback : {&CSystemFun::Fun_BK_VOL, &CSystemFun::Fun_BK_NUM,
                          &CSystemFun::Fun_BK_LINGZHANG, &CSystemFun::Fun_BK_SHIYING}) {
        FormulaNodeList empty;
        EXPECT_EQ(callback(&formula_, &empty, nullptr, &status).value(), NV);
        EXPECT_EQ(callback(&formula_, nullptr, nullptr, &status).value(), NV);
    }
    // A qualified call of a formula owns its data-source holder: never read as members.
    nodElement qualified;
    qualified.kind = kNodeQualified;
    qualified.flags = kNodeOwnsObjectRef;
    FormulaNodeList list;
    list.Add(&qualified);
    EXPECT_EQ(CSystemFun::Fun_BK_NUM(&formula_, &list, nullptr, &status).value(), NV);
}

}  // namespace
