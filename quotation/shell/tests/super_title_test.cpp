// The pages' caption bars: made inside their page from a template, items set by id, the caption
// naming the instrument, and one current bar at a time.
#include "shell/super_title.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/stock_manager.h"
#include "shell_fixture.h"
#include "ui/dialog.h"
#include "ui/resources.h"

namespace {

constexpr ui::UINT kBarTemplate = 30846;

class SuperTitleTest : public shelltest::ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        ui::DialogTemplate t;
        t.id = kBarTemplate;
        t.style = ui::WS_POPUP | ui::WS_CAPTION;  // made a child all the same
        t.cx = 300;
        t.cy = 14;
        t.items = {ui::LText("", 10221, 2, 2, 90, 10), ui::LText("", 10223, 96, 2, 90, 10)};
        ui::AddDialogTemplate(ui::GetResourceModule("Quotation"), std::move(t));
        ui::SetResourceHandle(ui::GetResourceModule("Quotation"));
        page_.CreateEx(0, nullptr, "page", ui::WS_OVERLAPPED | ui::WS_VISIBLE, 0, 0, 400, 200, 0, 0);
    }
    void TearDown() override {
        page_.DestroyWindow();
        ShellTest::TearDown();
    }
    ui::Window page_;
};

TEST_F(SuperTitleTest, BarsLiveInTheirPageAndOneIsCurrent) {
    shell::CSuperTitle first(&page_, kBarTemplate, 1);
    shell::CSuperTitle second(&page_, kBarTemplate, 1);
    ASSERT_TRUE(first.IsCreated());
    EXPECT_EQ(ui::GetParent(first.m_hWnd), page_.m_hWnd);
    EXPECT_TRUE(first.GetStyle() & ui::WS_CHILD);
    EXPECT_TRUE(first.SetItemText(10223, "日线"));
    EXPECT_EQ(first.GetDlgItemText(10223), "日线");
    EXPECT_FALSE(first.SetItemText(10058, "x"));
    // A template that does not exist makes no bar.
    shell::CSuperTitle none(&page_, 1, 1);
    EXPECT_FALSE(none.IsCreated());

    // The caption: the instrument's name when the tables know it, else its code.
    auto gold = std::make_unique<CQXBourseInfo>(int16_t(0x6100));
    gold->PrepareInstruments(1);
    StockUserInfo* au = gold->GetStockAt(0);
    au->codeInfo = CodeInfo(0x6101, "AU9999");
    std::memcpy(au->name, "黄金9999", 8);
    gold->AddToMaps("AU9999", "黄金9999", "HJ", 0);
    gold->image.typeCount = 1;
    gold->image.types[0].marketType = 0x6101;
    gold->image.types[0].stockCount = 1;
    RegisterBourseInfo(gold);
    EXPECT_EQ(first.SetCaption("分时走势", CodeInfo(0x6101, "AU9999")), "黄金9999[AU9999]-分时走势");
    EXPECT_EQ(first.GetWindowText(), "黄金9999[AU9999]-分时走势");
    EXPECT_EQ(second.SetCaption("技术分析", CodeInfo(0x6101, "AG9999")), "AG9999[AG9999]-技术分析");
    FreeAllBourses();

    shell::CSuperTitle::MakeCurrent(&first);
    EXPECT_EQ(shell::CSuperTitle::Current(), &first);
    shell::CSuperTitle::MakeCurrent(&second);
    EXPECT_FALSE(ui::IsWindowVisible(first.m_hWnd));
    EXPECT_TRUE(ui::IsWindowVisible(second.m_hWnd));
    EXPECT_EQ(shell::CSuperTitle::Current(), &second);
}

TEST_F(SuperTitleTest, ADestroyedBarIsNoLongerCurrent) {
    {
        shell::CSuperTitle bar(&page_, kBarTemplate, 1);
        shell::CSuperTitle::MakeCurrent(&bar);
    }
    EXPECT_EQ(shell::CSuperTitle::Current(), nullptr);
}

}  // namespace
