// The finance page as the program opens it: its picture export asks for the path through the
// file dialog, and F2-F5 open the quote page.
#include <gtest/gtest.h>

#include <cstring>

#include "base/file.h"
#include "pages/page_table_window.h"
#include "pages/cut_page.h"
#include "pages/finance_page.h"
#include "program_pages_fixture.h"
#include "ui/common_dialogs.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"

namespace {

using FinancePageServicesTest = pagestest::ProgramPagesTest;

constexpr ui::UINT kStockInformationCommand = 30025;  // 品种资料, on the finance page's menu

CQXGraphicFinancePage* FinancePageOf(CChildFrame* frame) {
    CViewCutPage* cell = frame ? frame->GetPagePane() : nullptr;
    PageTable* table = cell ? cell->GetTable() : nullptr;
    return table ? dynamic_cast<CQXGraphicFinancePage*>(table->GetWindow()) : nullptr;
}

TEST_F(FinancePageServicesTest, ExportAsksForThePathAndKeysOpenTheQuotePage) {
    CChildFrame* frame = OpenPageFrame(kFinanceFigurePageId, true, 0, nullptr, 0);
    CQXGraphicFinancePage* page = FinancePageOf(frame);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->wizardText && page->findInstrument && page->openQuotePage &&
                page->chooseExportPath);
    Pump();

    const std::string path = testing::TempDir() + "finance_export.bmp";
    base::File::Remove(path);
    ui::test::SetMessageBoxHook([](const ui::test::MessageBoxCall&) { return ui::IDYES; });
    int dialogs = 0;
    ui::test::SetCommonDialogHook([&](ui::test::CommonDialogCall& call) {
        ++dialogs;
        EXPECT_EQ(call.kind, ui::test::CommonDialogCall::Kind::Save);
        call.paths = {path};
        return true;
    });
    EXPECT_EQ(page->ExportToFile(), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(base::File::Exists(path));
    // A cancelled dialog writes nothing.
    ui::test::SetCommonDialogHook([](ui::test::CommonDialogCall&) { return false; });
    EXPECT_EQ(page->ExportToFile(), 0);
    ui::test::SetCommonDialogHook(nullptr);
    ui::test::SetMessageBoxHook(nullptr);

    // An unknown wizard entry finds nothing and keeps the page as it is.
    EXPECT_EQ(page->findInstrument("ZZZZZZ"), nullptr);
    EXPECT_EQ(page->findInstrument(""), nullptr);

    // F3 goes to a quote page.
    const size_t before = shell::GetMainFrame()->m_pageList.size();
    EXPECT_NE(page->openQuotePage(), nullptr);
    EXPECT_EQ(shell::GetMainFrame()->m_pageList.size(), before + 1);
}

TEST_F(FinancePageServicesTest, FinanceFiguresAreForStocksAndTheirPageKeepsTheInstrument) {
    const struct {
        uint16_t market;
        bool offered;
    } cases[] = {{0x1101, true}, {0x1201, true}, {0x1100, false}, {0x6101, false}, {0x8100, false}};
    for (const auto& c : cases) {
        CViewCutPage cell(&GetPageContent());
        cell.SetPageCode(CodeInfo(c.market, "600000"));
        EXPECT_EQ(CanOpenFinanceFigures(&cell), c.offered) << std::hex << c.market;
    }
    EXPECT_FALSE(CanOpenFinanceFigures(nullptr));

    CChildFrame* report = OpenPageFrame(kReportPageId, true, 0, nullptr, 0);
    ASSERT_NE(report, nullptr);
    StockUserInfo first;
    first.codeInfo = CodeInfo(0x1101, "600000");
    std::strcpy(first.name, "浦发银行");
    const size_t before = shell::GetMainFrame()->m_pageList.size();
    ASSERT_TRUE(OpenFinanceFigures(report->GetPagePane(), &first));
    EXPECT_EQ(shell::GetMainFrame()->m_pageList.size(), before + 1);
    auto* finance = dynamic_cast<CChildFrame*>(shell::GetActiveChildFrame());
    CQXGraphicFinancePage* page = FinancePageOf(finance);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetFinanceStock(), nullptr);
    EXPECT_EQ(page->GetFinanceStock()->codeInfo.GetCode(), "600000");
    // The cell keeps the instrument, so the page file brings it back.
    EXPECT_EQ(finance->GetPagePane()->GetPageParam().code, first.codeInfo);

    // On the finance page itself the page asks for the new instrument; no page opens.
    StockUserInfo second;
    second.codeInfo = CodeInfo(0x1201, "000002");
    ASSERT_TRUE(OpenFinanceFigures(finance->GetPagePane(), &second));
    EXPECT_EQ(shell::GetMainFrame()->m_pageList.size(), before + 1);
    EXPECT_EQ(page->GetFinanceStock()->codeInfo.GetCode(), "000002");
    EXPECT_EQ(finance->GetPagePane()->GetPageParam().code, second.codeInfo);
    EXPECT_FALSE(OpenFinanceFigures(finance->GetPagePane(), nullptr));
}

TEST_F(FinancePageServicesTest, TheKeysOfAnOpenFinancePageTurnItsFigures) {
    CChildFrame* frame = OpenPageFrame(kFinanceFigurePageId, true, 0, nullptr, 0);
    CQXGraphicFinancePage* page = FinancePageOf(frame);
    ASSERT_NE(page, nullptr);
    StockUserInfo stock;
    stock.codeInfo = CodeInfo(0x1101, "600000");
    std::strcpy(stock.name, "浦发银行");
    page->SetFinanceStock(&stock);
    ui::test::Activate(frame->m_hWnd);
    Pump();
    // The keys typed on the page as it opened reach its figures.
    ui::test::KeyPress(ui::VK_NEXT);
    Pump();
    EXPECT_EQ(page->FirstItem(), 3);
    EXPECT_TRUE(ui::test::SavePng(ui::test::RenderWindow(frame->m_hWnd),
                                  shelltest::PicturePath("finance_page_turned")));
    // After a click on the figures too, through the page they lie in.
    ui::test::Click(page->m_hWnd, ui::Point(100, 150));
    Pump();
    ui::test::KeyPress(ui::VK_END);
    Pump();
    EXPECT_EQ(page->FirstItem(), 18);
    ui::test::KeyPress(ui::VK_HOME);
    Pump();
    EXPECT_EQ(page->FirstItem(), 0);
    // A right click shows the finance page's menu, once.
    std::vector<bool> menus;
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) -> ui::UINT {
        menus.push_back(ui::GetMenuState(call.menu, kStockInformationCommand, ui::MF_BYCOMMAND) !=
                        ui::kMenuStateError);
        return 0;
    });
    ui::test::Click(page->m_hWnd, ui::Point(100, 150), ui::test::Button::Right);
    Pump();
    ui::test::SetMenuTrackHook(nullptr);
    EXPECT_EQ(menus, std::vector<bool>{true});
}

}  // namespace
