// Reference-data managers: the login list, the stored text, the server query; what each
// manager keeps of the rows; the stored text read back whole.
#include <gtest/gtest.h>

#include "base/profile.h"
#include "session_doubles.h"
#include "testing/gbk_print.h"

namespace {

using namespace session_doubles;
using namespace trading;

// Builds the positional form of a list: each inner vector becomes one row whose fields are found
// by index, unlike the HashtableMsg tables below, where fields are found by key.
ArrayListMsg Rows(const std::vector<std::vector<std::string>>& rows) {
    ArrayListMsg list;
    for (const auto& r : rows) {
        ArrayListMsg row;
        for (const auto& f : r) row.AddValue(f);
        list.AddValue(row);
    }
    return list;
}

// The four managers share one CTranCalls and one ini path, so a text stored by one can be found by
// another, and their server queries all show up in sender. Each test gets a new folder and
// therefore starts with nothing stored.
class ReferenceDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ini = dir.Win("ServerData.ini");
        for (CAlmHtmBase* m :
             std::initializer_list<CAlmHtmBase*>{&codes, &oldCodes, &prods, &varieties}) {
            m->Setup(&calls, ini);
        }
    }
    // A missing key reads as an empty string, so an expected "" also covers a key that was never
    // written.
    std::string Stored(const char* key) { return base::ReadProfileText("Info", key, "", ini); }

    TempFolder dir;
    std::string ini;
    FakeSender sender;
    RecordingPrompts prompts;
    FakeSettings settings;
    // The context holds the addresses of sender, prompts and settings, which must stay declared
    // above it so that they are built earlier and destroyed later.
    CTranCalls calls{
        TranContext{&sender, &prompts, &settings, nullptr, nullptr, nullptr, nullptr, nullptr}};
    CReferenceData refs;
    CCodeTableMgr codes;
    CCodeTableMgrOld oldCodes;
    CProdCodeMgr prods;
    CVarietyMgr varieties;
};

TEST_F(ReferenceDataTest, LoginListLoadsBothCodeManagersAndIsStoredAsAList) {
    const ArrayListMsg list = Rows({{"exch_code", "4041", "延期开多仓"},
                                    {"exch_code", "4061", "撤单"},
                                    {"exch_code", "4011", "现货买入"},
                                    {"b_entr_stat", "o", "已报入"},
                                    {"match_stat", "1", "成交"},  // the map only
                                    {"no_such_type", "x", "y"}});
    // The old manager fills the numbered code lists in refs, while the new one answers GetCodeDesc
    // and GetExchCodes itself, so both have to load the same list.
    EXPECT_TRUE(oldCodes.Init(refs, &list));
    EXPECT_TRUE(codes.Init(&list));
    EXPECT_EQ(sender.sent.size(), 0u);
    EXPECT_EQ(Stored("code_table"), list.ToString());
    // The type key tells the two stored forms apart: it stays empty for a positional login list
    // and is "1" for a keyed table from the server.
    EXPECT_EQ(Stored("CodeTableDataType"), "");

    // The cancel code is in the map but not in code list 0.
    EXPECT_GBK_EQ(codes.GetCodeDesc("exch_code", "4061"), "撤单");
    // Of the three exch_code rows, 4041 and 4011 go into list 0 and 4061 is left out, which gives
    // 2.
    EXPECT_EQ(refs.CodeList(0).size(), 2u);
    EXPECT_EQ(refs.CodeList(6).size(), 1u);
    EXPECT_GBK_EQ(codes.GetCodeDesc("match_stat", "1"), "成交");
    EXPECT_EQ(codes.GetCodeDesc("no_such_type", "x"), "");
    EXPECT_EQ(codes.GetCodeDesc("exch_code", "9999"), "");

    std::vector<std::pair<std::string, std::string>> all, deferred, spot;
    // The second argument selects the kind of code: 3 takes both kinds, 2 only the deferred 4041,
    // and 0 leaves a single spot entry.
    codes.GetExchCodes(all, 3);
    codes.GetExchCodes(deferred, 2);
    codes.GetExchCodes(spot, 0);
    EXPECT_EQ(all.size(), 2u);  // every code but the first 4061
    ASSERT_EQ(deferred.size(), 1u);
    EXPECT_EQ(deferred[0].first, "4041");
    EXPECT_EQ(spot.size(), 1u);
}

TEST_F(ReferenceDataTest, WithoutAListOneQueryFillsBothCodeManagers) {
    HashtableMsg table;
    table.InsertMap({{"code_type", "cert_type"}, {"code_id", "s"}, {"code_desc", "身份证"}});
    // The reply carries the whole table as text in one body parameter, and that same text is
    // expected in the ini afterwards.
    sender.replies["1001"] = {0, "00000000", {{"htm_code_list", table.ToString()}}};
    EXPECT_TRUE(oldCodes.Init(refs, nullptr));
    EXPECT_TRUE(codes.Init(nullptr));  // finds the text the first one stored
    EXPECT_EQ(sender.Count("1001"), 1u);
    EXPECT_EQ(Stored("CodeTableDataType"), "1");
    EXPECT_EQ(Stored("code_table"), table.ToString());
    EXPECT_GBK_EQ(codes.GetCodeDesc("cert_type", "s"), "身份证");
    EXPECT_EQ(refs.CodeList(13).size(), 1u);
}

TEST_F(ReferenceDataTest, NothingAnywhereLeavesTheSetEmpty) {
    // The call succeeds but its body has no table, so the manager must report failure and stay
    // unloaded rather than count as loaded with zero rows.
    sender.replies["1002"] = {0, "00000000", {}};  // an empty table
    EXPECT_FALSE(prods.InitWithStore(refs, nullptr));
    EXPECT_FALSE(prods.IsLoaded());
    EXPECT_FALSE(prods.FindProd("Au99.99").has_value());
    // Any result other than 0 and -2 is a transport error in FakeSender. Here the user must also
    // be told, so the last prompt is checked.
    sender.replies["1004"] = {-100};
    EXPECT_FALSE(varieties.InitWithStore(refs, nullptr));
    EXPECT_GBK_EQ(prompts.shown.back().first, "连接服务器失败！");
}

TEST_F(ReferenceDataTest, InstrumentsAndVarietiesByPositionAndByKey) {
    // Fields are taken by position, counted from 0: index 4 is the tick (0.01), 6 the lower limit
    // (-10), 9 the measure unit (1000) and 11 the group (G1). Moving a column would silently fill
    // the wrong member.
    const ArrayListMsg list =
        Rows({{"Au99.99", "黄金9999", "1", "AU", "0.01", "10", "-10", "1", "g", "1000", "00", "G1"},
              {"Ag(T+D)", "白银延期", "2", "AG", "x", "", "", "", "", "1", "02", ""}});
    EXPECT_TRUE(prods.InitWithStore(refs, &list));
    const std::optional<ProdCodeInfo> au = prods.FindProd("Au99.99");
    ASSERT_TRUE(au);
    EXPECT_DOUBLE_EQ(au->tick, 0.01);
    EXPECT_DOUBLE_EQ(au->lower_limit_value, -10);
    EXPECT_DOUBLE_EQ(au->measure_unit, 1000);
    EXPECT_EQ(au->prod_group_id, "G1");
    EXPECT_DOUBLE_EQ(prods.FindProd("Ag(T+D)")->tick, 0.0);  // not a number: 0

    HashtableMsg table;
    table.InsertMap(
        {{"variety_id", "V1"}, {"name", "金条"}, {"destroy_flag", "0"}, {"min_pickup", "1000"}});
    table.InsertMap({{"variety_id", "V2"}, {"name", "旧条"}, {"destroy_flag", "1"}});
    // With no login list and nothing stored for varieties, the manager has to send query 1004,
    // whose rows are read by key, so V2 may leave out min_pickup.
    sender.replies["1004"] = {0, "00000000", {{"htm_variety_list", table.ToString()}}};
    EXPECT_TRUE(varieties.InitWithStore(refs, nullptr));
    ASSERT_EQ(refs.Varieties().size(), 1u);  // a destroyed variety is not kept
    EXPECT_DOUBLE_EQ(refs.FindVariety("V1")->min_pickup, 1000);
    EXPECT_EQ(Stored("VarietyDataType"), "1");
}

TEST_F(ReferenceDataTest, ALongStoredListComesBackWhole) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 200; ++i) {
        rows.push_back({"P" + std::to_string(i), "name", "1", "V", "0.01", "1", "1", "1", "g",
                        "1000", "00", ""});
    }
    const ArrayListMsg list = Rows(rows);
    // Guards the test itself: the text must be long enough that a read cut at 2000 bytes would
    // lose rows.
    ASSERT_GT(list.ToString().size(), 2000u);
    EXPECT_TRUE(prods.InitWithStore(refs, &list));

    // Fresh data and a fresh manager on the same ini stand for a restart. All 200 rows must come
    // from the stored text, with no packet sent.
    CReferenceData next;  // the next run's login reply has no list
    CProdCodeMgr again;
    again.Setup(&calls, ini);
    EXPECT_TRUE(again.InitWithStore(next, nullptr));
    EXPECT_EQ(next.ProdCodes().size(), 200u);
    EXPECT_EQ(sender.sent.size(), 0u);

    // A damaged stored text counts as nothing stored: the server is asked.
    base::WriteProfileString("Info", "prod_code", "∧damaged", ini);
    // Type "1" makes the damaged text be taken as a keyed table, so the fallback is tried on that
    // form.
    base::WriteProfileString("Info", "ProdCodeDataType", "1", ini);
    CReferenceData third;
    CProdCodeMgr once_more;
    once_more.Setup(&calls, ini);
    // No reply is scripted for 1002, so the sender answers success without a body. Only the fact
    // that the query was sent matters, hence the unused return value.
    once_more.InitWithStore(third, nullptr);
    EXPECT_EQ(sender.Count("1002"), 1u);
}

}  // namespace
