// Pages named by the user: the naming dialog's checks and its lists, a new page through the
// menu stored with its page file, an entry whose page is open activated instead of opened twice,
// a missing page file opening nothing, and a named page that comes back at the next start; the
// main frame's notice to the quote views of all pages and its release of the shared menus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "frame/quote_service.h"
#include "grid/quote_table.h"
#include "pages/insert_content.h"
#include "pages/new_page_dialog.h"
#include "pages/page_commands.h"
#include "pages/page_doc_manager.h"
#include "pages/page_template.h"
#include "pages/page_templates.h"
#include "pages/pages_parts.h"
#include "shell/command_ids.h"
#include "shell/main_frame.h"
#include "shell/pellum_app.h"
#include "shell/process_values.h"
#include "program_pages_fixture.h"
#include "ui/commctrl.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/win_app.h"

namespace {

// Runs `step` on the naming dialog once it is up, from a timer inside the modal loop.
std::function<void(ui::HWND)> g_step;
void FireStep(ui::HWND, ui::UINT, std::uintptr_t id, std::uint32_t) {
    ui::HWND dialog = 0;
    for (ui::HWND h : ui::GetTopLevelWindows())
        if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kNewPageShortcutId)) dialog = h;
    if (!dialog) return;
    ui::KillTimer(0, id);
    auto step = std::move(g_step);
    step(dialog);
}
void WhenDialogShows(std::function<void(ui::HWND)> step) {
    g_step = std::move(step);
    ui::SetTimer(0, 0, 30, &FireStep);
}

void SavePicture(ui::HWND window, const std::string& name) {
    base::MakePath(base::WinPath(SHELL_PICTURE_DIR));
    ui::test::SavePng(ui::test::RenderWindow(window), std::string(SHELL_PICTURE_DIR) + "/" + name + ".png");
}

void Press(ui::HWND dialog, int id) { ui::SendMessage(dialog, ui::WM_COMMAND, ui::WPARAM(id), 0); }
std::string Text(ui::HWND dialog, int id) { return ui::GetWindowText(ui::GetDlgItem(dialog, id)); }
void SetText(ui::HWND dialog, int id, const std::string& text) {
    ui::SetWindowText(ui::GetDlgItem(dialog, id), text.c_str());
}

class NamedPagesTest : public pagestest::ProgramPagesTest {
  protected:
    NamedPagesTest() : ProgramPagesTest(false) {}
    void SetUp() override {
        ProgramPagesTest::SetUp();
        // The store follows this test's program folder.
        GetPageInfoSetting() = CQXPageInfoSetting();
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes.push_back(call.text);
            return answer;
        });
    }
    void TearDown() override {
        ui::test::SetMessageBoxHook(nullptr);
        ProgramPagesTest::TearDown();
    }
    // A new page through the menu, named as given.
    CChildFrame* NewPageNamed(const std::string& name, const std::string& shortcut) {
        WhenDialogShows([&](ui::HWND dialog) {
            SetText(dialog, kNewPageNameId, name);
            SetText(dialog, kNewPageShortcutId, shortcut);
            Press(dialog, ui::IDOK);
        });
        main_->SendMessage(ui::WM_COMMAND, shell::kCmdNewPage, 0);
        Pump();
        return FindOpenPageFrame(name);
    }

    std::vector<std::string> boxes;
    int answer = ui::IDOK;
};

TEST_F(NamedPagesTest, TheDialogRefusesBadNamesAndFollowsATypedNameWithItsShortcut) {
    Start();
    CTavDlgNewPage dialog(main_);
    BindDialogToOpenPages(dialog);
    const struct {
        const char* name;
        const char* shortcut;
        const char* refusal;  // the start of the box's text; null: accepted
    } cases[] = {{"", "A", "页面名称不能为空"},
                 {"金/银", "JY", "页面名称不能包含下列任何字符之一"},
                 {"金价", "", "键盘精灵不能为空"},
                 {"技术分析", "JSFX", "\r\n1、抱歉！\" 技术分析 \"是系统页面名称"},
                 {"金价?", "JJ", nullptr}};
    std::string typedName, typedShortcut;
    std::vector<std::string> refused;
    WhenDialogShows([&](ui::HWND box) {
        // Latin letters show in capitals, the shortcut follows the name.
        ui::test::TypeText("au");
        ui::test::PumpUntilIdle(200);
        typedName = Text(box, kNewPageNameId);
        typedShortcut = Text(box, kNewPageShortcutId);
        SavePicture(box, "new_page_dialog");
        for (const auto& c : cases) {
            SetText(box, kNewPageNameId, c.name);
            SetText(box, kNewPageShortcutId, c.shortcut);
            boxes.clear();
            Press(box, ui::IDOK);
            refused.push_back(boxes.empty() ? std::string() : boxes.front());
        }
    });
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(typedName, "AU");
    EXPECT_EQ(typedShortcut, "AU");
    ASSERT_EQ(refused.size(), std::size(cases));
    for (size_t i = 0; i < refused.size(); ++i) {
        if (cases[i].refusal) {
            EXPECT_EQ(refused[i].rfind(cases[i].refusal, 0), 0u) << cases[i].name << ": " << refused[i];
        } else {
            EXPECT_TRUE(refused[i].empty()) << cases[i].name << ": " << refused[i];
        }
    }
    EXPECT_EQ(dialog.m_entry.name, "金价?");
    EXPECT_EQ(dialog.m_entry.shortcut, "JJ");
}

TEST_F(NamedPagesTest, ANewPageIsStoredWithItsFileAndItsEntryOpensItOnlyOnce) {
    Start();
    const size_t before = main_->m_pageList.size();
    CChildFrame* page = NewPageNamed("金价观察", "JJGC");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(main_->m_pageList.size(), before + 1);
    EXPECT_EQ(shell::GetActiveChildFrame(), page);
    EXPECT_EQ(page->GetPageDocument()->GetTitle(), "金价观察");
    EXPECT_EQ(page->GetPageId(), kSplitViewPageId);
    PageInfoItem stored;
    ASSERT_EQ(GetPageInfoSetting().LoadEntry("金价观察", &stored), kPageUser);
    EXPECT_EQ(stored.shortcut, "JJGC");
    EXPECT_TRUE(base::PathExists(stored.GetFilePath()));
    // The same name again: refused while the page is open.
    boxes.clear();
    WhenDialogShows([&](ui::HWND dialog) {
        SetText(dialog, kNewPageNameId, "金价观察");
        SetText(dialog, kNewPageShortcutId, "JJGC");
        Press(dialog, ui::IDOK);
        Press(dialog, ui::IDCANCEL);
    });
    main_->SendMessage(ui::WM_COMMAND, shell::kCmdNewPage, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "该页面已经打开,无法产生");

    // Its entry activates the open page, with sending on afterwards even when it was off.
    auto* tmpl = dynamic_cast<CQXMultiDocTemplate*>(FindPageTemplate(kSplitViewPageId));
    ASSERT_NE(tmpl, nullptr);
    main_->MDIActivate(main_->m_pageList.front());
    shell::EnableRequestSending(false);
    EXPECT_EQ(tmpl->OpenPageEntry(&stored), page);
    EXPECT_TRUE(shell::IsRequestSendingEnabled());
    EXPECT_EQ(shell::GetActiveChildFrame(), page);
    EXPECT_EQ(main_->m_pageList.size(), before + 1);
    EXPECT_EQ(tmpl->OpenPageEntry(nullptr), nullptr);

    // An entry whose page file is missing opens nothing and leaves nothing behind.
    PageInfoItem missing = stored;
    missing.name = "不存在的页面";
    const size_t documents = tmpl->GetDocuments().size();
    EXPECT_EQ(tmpl->OpenPageEntry(&missing), nullptr);
    EXPECT_EQ(tmpl->GetDocuments().size(), documents);
    EXPECT_EQ(main_->m_pageList.size(), before + 1);

    // Closed, the page opens again from its file by name.
    page->GetPageDocument()->OnCloseDocument();
    Pump();
    EXPECT_EQ(FindOpenPageFrame("金价观察"), nullptr);
    CChildFrame* again = OpenNamedPage("金价观察");
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again->GetPageInfo(), nullptr);
    EXPECT_EQ(again->GetPageInfo()->name, "金价观察");
    EXPECT_EQ(again->GetPageDocument()->GetTitle(), "金价观察");
}

TEST_F(NamedPagesTest, OpenModeListsTheOtherSavedPagesAndDeletesOnlyWhatMayGo) {
    Start();
    ASSERT_NE(NewPageNamed("白银", "BY"), nullptr);
    CChildFrame* gold = NewPageNamed("黄金", "HJ");
    ASSERT_NE(gold, nullptr);
    PageInfoItem locked;
    locked.name = "锁定";
    locked.shortcut = "SD";
    locked.noOverwrite = 1;
    GetPageInfoSetting().SaveEntry(locked, true);
    ASSERT_EQ(GetPageInfoSetting().FindEntry(locked), 1);
    ASSERT_TRUE(base::AtomicReplaceFile(locked.GetFilePath(), ""));

    std::vector<std::string> listed, left;
    std::string shortcut, afterLocked, shownAfter;
    answer = ui::IDYES;
    WhenDialogShows([&](ui::HWND dialog) {
        ui::DlgItemRef<ui::ComboBox> names(ui::Window::FromHandle(dialog), kNewPageNameId);
        for (int i = 0; i < names->GetCount(); ++i) listed.push_back(names->GetLBText(i));
        shortcut = Text(dialog, kNewPageShortcutId);
        SavePicture(dialog, "open_page_dialog");
        // The protected page stays.
        names->SetCurSel(names->FindStringExact(-1, "锁定"));
        boxes.clear();
        Press(dialog, kNewPageDeleteId);
        afterLocked = boxes.empty() ? "" : boxes.back();
        // Another goes, and the first left is shown.
        names->SetCurSel(names->FindStringExact(-1, "白银"));
        Press(dialog, kNewPageDeleteId);
        for (int i = 0; i < names->GetCount(); ++i) left.push_back(names->GetLBText(i));
        shownAfter = Text(dialog, kNewPageShortcutId);
        Press(dialog, ui::IDCANCEL);
    });
    main_->SendMessage(ui::WM_COMMAND, shell::kCmdOpenPage, 0);
    // The page the active frame shows is not offered; the list is sorted.
    EXPECT_EQ(listed, (std::vector<std::string>{"白银", "锁定"}));
    EXPECT_EQ(shortcut, "BY");
    EXPECT_EQ(afterLocked, "系统页面，不能删除!");
    EXPECT_EQ(left, (std::vector<std::string>{"锁定"}));
    EXPECT_EQ(shownAfter, "SD");
    PageInfoItem scratch;
    EXPECT_EQ(GetPageInfoSetting().LoadEntry("锁定", &scratch), kPageUser);
    EXPECT_EQ(GetPageInfoSetting().SectionNames().size(), 2u);  // 黄金 and 锁定
}

TEST_F(NamedPagesTest, ANamedPageComesBackAsThatPageAtTheNextStart) {
    Start();
    ASSERT_NE(NewPageNamed("金价观察", "JJGC"), nullptr);
    shell::GetShellParts().SavePages();
    Restart();
    CChildFrame* back = FindOpenPageFrame("金价观察");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPageDocument()->GetTitle(), "金价观察");
    EXPECT_EQ(back->GetPageInfo()->shortcut, "JJGC");
    EXPECT_EQ(shell::GetActiveChildFrame(), back);
}

TEST_F(NamedPagesTest, TheQuoteViewsOfAllPagesGetTheNoticeAndSharedMenusGoAtTheEnd) {
    Start();
    // Only the report page: no quote view.
    EXPECT_EQ(main_->NotifyQuoteViews(), 0);
    ASSERT_NE(OpenPageFrame(kQuotePageId, true, 0, nullptr, 0), nullptr);
    ASSERT_NE(OpenPageFrame(kSplitViewPageId, true, 0, nullptr, 0), nullptr);
    // The quote page is behind the active split page and still told.
    EXPECT_EQ(main_->NotifyQuoteViews(), 1);

    ui::Menu popup;
    popup.CreatePopupMenu();
    BuildInsertContentMenu(&popup);
    ASSERT_NE(FindInsertContentItem(kInsertQuoteTableId), nullptr);
    main_->ReleaseSharedMenus();
    EXPECT_EQ(FindInsertContentItem(kInsertQuoteTableId), nullptr);
}

}  // namespace

namespace pagestest {
namespace {

TEST_F(NamedPagesTest, AnOpenPageIsClosedOnlyAfterTheUserSaysYesToItsDelete) {
    Start();
    CChildFrame* silver = NewPageNamed("白银", "BY");
    ASSERT_NE(silver, nullptr);
    ASSERT_NE(NewPageNamed("黄金", "HJ"), nullptr);
    PageInfoItem stored;
    ASSERT_EQ(GetPageInfoSetting().LoadEntry("白银", &stored), kPageUser);
    auto deleteSilver = [&](int reply) {
        answer = reply;
        WhenDialogShows([&](ui::HWND dialog) {
            ui::DlgItemRef<ui::ComboBox> names(ui::Window::FromHandle(dialog), kNewPageNameId);
            names->SetCurSel(names->FindStringExact(-1, "白银"));
            Press(dialog, kNewPageDeleteId);
            Press(dialog, ui::IDCANCEL);
        });
        main_->SendMessage(ui::WM_COMMAND, shell::kCmdOpenPage, 0);
        Pump();
    };
    // "No": the page stays open with its file.
    deleteSilver(ui::IDNO);
    EXPECT_EQ(FindOpenPageFrame("白银"), silver);
    EXPECT_TRUE(base::PathExists(stored.GetFilePath()));
    // "Yes": it is saved, closed, and then its file and entry go.
    deleteSilver(ui::IDYES);
    EXPECT_EQ(FindOpenPageFrame("白银"), nullptr);
    EXPECT_FALSE(base::PathExists(stored.GetFilePath()));
    EXPECT_EQ(GetPageInfoSetting().FindEntry(stored), 0);
}

}  // namespace
}  // namespace pagestest
