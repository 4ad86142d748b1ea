// Interval statistics: N read from the first argument node (as the report grids write it), or
// the whole data source in a plain formula.
#include "builtins_test_support.h"
#include "data_host_double.h"
#include "formula/node.h"
#include "formula/system_fun.h"

using namespace builtins_test;

namespace {

class IntervalTest : public BuiltinsTest {
  protected:
    void SetUp() override {
        BuiltinsTest::SetUp();
        SetFormulaDataHost(&host_);
        HisFinanceData finance{};
        finance.flag = 1;
        finance.values[6] = 10.0f;  // 1000 tradable shares
        host_.finance["600000"] = finance;
    }
    void TearDown() override {
        SetFormulaDataHost(nullptr);
        BuiltinsTest::TearDown();
    }

    // Calls a callback with N written into its first argument node; the number and the status.
    double Call(BuiltinCallback callback, double n, int32_t* status = nullptr) {
        nodElement node;
        node.kind = kNodeNumber;
        node.SetNumber(n);
        FormulaNodeList list;
        list.Add(&node);
        FormulaResultItem item;
        item.source = source();
        int32_t local = -1;
        const double v = callback(nullptr, &list, &item, &local).value();
        if (status != nullptr) *status = local;
        return v;
    }

    DataHostDouble host_;
};

TEST_F(IntervalTest, LastBars) {
    std::vector<double> open, high, low, close, volume, date;
    for (int i = 0; i < 10; ++i) {
        open.push_back(10 + i);
        high.push_back(i == 4 ? 40 : 20 + i);
        low.push_back(i == 8 ? NV : 5 + i);
        close.push_back(11 + i);
        volume.push_back(i == 9 ? NV : 100);
        date.push_back(20240101 + i);
    }
    Use({{"O", open}, {"H", high}, {"L", low}, {"C", close}, {"V", volume}, {"D", date}});
    SetInstrument(source(), 0x1101, "600000");
    int32_t status = 0;
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENOPEN, 3), 17);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENCLOSE, 3), 20);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENHIGH, 3), 29);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENLOW, 3), 12);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENVOL, 3), 200);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENBEGINDATE, 3, &status), 20240108);
    EXPECT_EQ(status, -30000);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENENDDATE, 3, &status), 20240110);
    EXPECT_EQ(status, -30000);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_ZHANGDIEFUDU, 3), (20 - 17) * 100.0 / 17);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_ZHENGDANGFUDU, 3), (29 - 12) / 12.0 * 100);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_HUANSHOULV, 3), 200 * 100.0 / 1000);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_BETWEENSHICHANGBILI, 3), 200 * 100.0 / 1000);
    // An interval longer than the bars.
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENOPEN, 20), NV);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENBEGINDATE, 20), 20240101);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENVOL, 20), 900);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENHIGH, 0), NV);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENBEGINDATE, 0), NV);
    // In a plain formula the interval is every bar.
    EXPECT_EQ(Eval("BETWEENHIGH").number, 40);
    EXPECT_EQ(Eval("BETWEENOPEN").number, 10);
    EXPECT_EQ(Eval("BETWEENBEGINDATE").number, 20240101);
    EXPECT_EQ(Eval("CENTERPRICE").number, NV);
}

TEST_F(IntervalTest, StrengthAndVolumeRatio) {
    Use({{"C", {10, 11, 10, 12}}, {"V", {1, 1, 1, 1}}});
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_QIANGDU, 4), 50);
    EXPECT_DOUBLE_EQ(Eval("QIANGDU(3,0,0)").number, 100.0 / 3);
    Use({{"C", {10, 10, 10, 10}}, {"V", {1, 1, 1, 1, 1}}});
    EXPECT_EQ(Call(&CSystemFun::Fun_QIANGDU, 4), NV);
    // Five bars: no bar has five bars before it, so every ratio is 0.
    EXPECT_EQ(Call(&CSystemFun::Fun_LIANGBIFUDU, 5), NV);
    // Volumes 1 x 6 then 3: the last bar's ratio is 3, the one before 1.
    Use({{"C", std::vector<double>(8, 1)}, {"V", {1, 1, 1, 1, 1, 1, 1, 3}}});
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_LIANGBIFUDU, 1), 3);
    EXPECT_DOUBLE_EQ(Call(&CSystemFun::Fun_LIANGBIFUDU, 2), 2);
    // A bar without volume in the five is no average.
    Use({{"C", std::vector<double>(8, 1)}, {"V", {1, 1, 1, 1, 1, NV, 1, 3}}});
    EXPECT_EQ(Call(&CSystemFun::Fun_LIANGBIFUDU, 2), NV);
}

TEST_F(IntervalTest, NoSharesNoTurnover) {
    Use({{"V", {100}}});
    SetInstrument(source(), 0x1101, "600001");
    EXPECT_EQ(Call(&CSystemFun::Fun_HUANSHOULV, 1), NV);
    EXPECT_EQ(Call(&CSystemFun::Fun_BETWEENSHICHANGBILI, 1), NV);
    // Without any data source.
    FormulaResultItem item;
    int32_t status = -1;
    EXPECT_EQ(CSystemFun::Fun_BETWEENHIGH(nullptr, nullptr, &item, &status).value(), NV);
}

}  // namespace
