// The column page: the stored choice first and ticked, the rest after it; saving only a change
// and telling the query windows; mandatory columns stay; the conditional-order record's copies.
#include <gtest/gtest.h>

#include "base/profile.h"
#include "reports_fixture.h"
#include "trading/reports/column_chooser.h"
#include "trading/reports/pre_order_item.h"
#include "trading/reports/query_base.h"

using namespace trading::reports;
using reports_test::ReportsTest;

namespace {

// Opens the column page on a small column file written by the test, changes its ticks and order,
// and compares the rows, the stored choice and the warnings. The listener is a plain window that
// counts change messages and passes every message on to its base. It is registered with the
// session under the query windows' kind, which is how a save reaches it. The second test needs no
// window: it copies conditional-order records and checks which of them own the parameter record
// behind their pointer.
class Listener : public ui::Window {
  public:
    int changes = 0;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m == kMsgColumnsChanged) ++changes;
        return ui::Window::WindowProc(m, w, l);
    }
};

}  // namespace

TEST_F(ReportsTest, TheColumnPageSavesOnlyAChangedChoiceAndKeepsMandatoryColumns) {
    const std::string file = trading::shell::AppSettings().GetQueryConfigPath("ChooserTest");
    auto write = [&](const char* key, const std::string& value) {
        base::WriteProfileString("Info", key, value.c_str(), file);
    };
    // Every item in these lists ends with this two-byte mark, the last one included.
    const std::string sep = "\xA1\xC4";
    write("AllColumnNames", "A" + sep + "B" + sep + "C" + sep);
    // Indexes count the columns in file order, so "2, 0" means C, then A; the unchosen B follows
    // as the third row.
    write("UserColumnIndexs", "2" + sep + "0" + sep);
    write("DefaultColumnIndexs", "0" + sep + "1" + sep + "2" + sep);
    // The flags go by file order too and make A mandatory, although A stands in the second row of
    // the page.
    write("ShowFlag", "1" + sep + "0" + sep + "0" + sep);
    Listener listener;
    ASSERT_TRUE(listener.CreateEx(0, nullptr, "", ui::WS_POPUP, 0, 0, 10, 10, 0, 0));
    trading::shell::SessionManager().Windows().RegisterWnd(kQueryWindowKind, listener.m_hWnd);
    ui::Window host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "选项", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 400, 400, 0, 0));

    auto* page = new CHJSetColumnDlg(&host);  // ends itself with its window
    page->SetSubject("ChooserTest");
    page->SetNotifyMessage(kMsgColumnsChanged);
    ASSERT_TRUE(page->CreatePage(&host));
    ui::ListCtrl& list = page->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    const char* titles[] = {"C", "A", "B"};
    const int data[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.GetItemText(i, 0), titles[i]);
        // The item data keeps the file index of the column, so a row can still be traced to its
        // column after it has moved.
        EXPECT_EQ(int(list.GetItemData(i)), data[i]);
        EXPECT_EQ(list.GetCheck(i), i < 2);
    }
    EXPECT_TRUE(page->IsUnchanged());
    page->Save();
    EXPECT_EQ(listener.changes, 0);

    // Ticking B, the third row, adds its index 1 at the end of the stored choice.
    list.SetCheck(2, true);
    page->Save();
    EXPECT_EQ(base::ProfileFile(file).GetString("Info", "UserColumnIndexs"),
              "2" + sep + "0" + sep + "1" + sep);
    EXPECT_EQ(listener.changes, 1);

    // Unticking everything keeps the mandatory column; nothing ticked cannot be saved.
    page->SelectNone();
    EXPECT_EQ(boxes.back(), "当中有必须显示的列！");
    EXPECT_TRUE(list.GetCheck(1));  // A
    list.SetCheck(1, false);
    // The refusal is looked for only after the message queue has run; by then the box has been
    // shown and the tick is back.
    ui::test::PumpUntilIdle(100);
    EXPECT_EQ(boxes.back(), "该项是必选项，不能去掉");
    EXPECT_TRUE(list.GetCheck(1));
    // No column is mandatory any more, so after the default order is restored SelectNone can clear
    // every tick, and CheckSettings has to refuse.
    write("ShowFlag", "0" + sep + "0" + sep + "0" + sep);
    page->RestoreDefault();
    EXPECT_EQ(list.GetItemText(0, 0), "A");
    page->SelectNone();
    EXPECT_FALSE(page->CheckSettings());
    EXPECT_EQ(boxes.back(), "请至少选中一项！");
    // Moving: the moved entry keeps its tick and data.
    page->SelectAll();
    // The default order is A, B, C, so row 2 is C and moving it up puts it in row 1.
    list.SetItemState(2, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    page->MoveUp();
    EXPECT_EQ(list.GetItemText(1, 0), "C");
    EXPECT_EQ(int(list.GetItemData(1)), 2);
    // The listener leaves scope at the end of the test, and its handle must not stay in the
    // session's list after that.
    trading::shell::SessionManager().Windows().UnregisterWnd(kQueryWindowKind, listener.m_hWnd);
    // The page is freed along with its window, so neither page nor list may be used past this
    // point.
    page->DestroyWindow();
}

TEST(PreOrderItem, CopiesOwnTheirParameterRecordsAndSelfAssignmentIsSafe) {
    const uint32_t price = 40000;
    PreOrderItem stop;
    EXPECT_EQ(stop.item_id, -1);
    EXPECT_EQ(stop.send_state, SendState::kNotSent);
    EXPECT_EQ(stop.pl_param, nullptr);
    stop.delegate_type = DelegateType::kStopLoss;
    auto* loss = new LossParam;
    // Only the address is held here, and a copy holds the same one, so price has to outlive every
    // record that points to it.
    loss->market_price = &price;
    loss->tick_offset = -2;
    loss->match_no = "M1";
    loss->trailing_stop = 39000;
    stop.pl_param = loss;
    stop.is_server = true;
    {
        // The copy dies at the end of this block. Reading the original afterwards shows that the
        // copy's destructor freed its own record only.
        PreOrderItem copy(stop);
        ASSERT_NE(copy.pl_param, stop.pl_param);
        // The cast succeeds only if the copy was made as a LossParam and not cut down to its base
        // type.
        const auto* copied = dynamic_cast<const LossParam*>(copy.pl_param);
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->trailing_stop, 39000u);
        EXPECT_EQ(copied->match_no, "M1");
        EXPECT_EQ(copied->market_price, &price);
        EXPECT_TRUE(copy.is_server);
    }
    EXPECT_EQ(dynamic_cast<const LossParam*>(stop.pl_param)->tick_offset, -2);
    PreOrderItem& self = stop;
    // An assignment that freed the old record before copying would lose the data here, as source
    // and target are the same.
    stop = self;
    ASSERT_NE(stop.pl_param, nullptr);
    EXPECT_EQ(stop.pl_param->match_no, "M1");

    PLParam shared;
    PreOrderItem plain;
    plain.delegate_type = DelegateType::kManualPreOrder;
    // For this delegate type a copy takes over the pointer itself, and the object behind it lives
    // on the stack, so no record may delete it.
    plain.pl_param = &shared;  // not the record's own
    PreOrderItem plainCopy = plain;
    EXPECT_EQ(plainCopy.pl_param, &shared);
    PreOrderItem profit;
    profit.delegate_type = DelegateType::kTakeProfit;
    profit.pl_param = new PLParam;
    profit = stop;  // the old take-profit record goes, a stop-loss one comes
    EXPECT_NE(dynamic_cast<const LossParam*>(profit.pl_param), nullptr);
    // Both pointers are cleared so that the destructors of the two records find nothing to act on.
    plain.pl_param = nullptr;
    plainCopy.pl_param = nullptr;
    EXPECT_EQ(DelegateTypeText(DelegateType::kAutoPreOrder), "自动预埋单");
}
