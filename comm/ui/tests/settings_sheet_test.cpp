// The communication settings sheet: its page tree, the address page's list of servers and the
// current server, add / change / delete through the add-server dialog, what Cancel puts back,
// the connection setting page's switches, and a picture of the sheet.
#include <ui/commctrl.h>
#include <ui/ctl_listview.h>
#include <ui/ctl_treeview.h>

#include "comm/ui/tree_prop_sheet.h"
#include "comm_ui_fixture.h"

namespace commui {
namespace {

using namespace ui;

// Drives the settings sheet from the outside. A test writes servers and a current server, queues
// steps that click through the sheet and its add-server dialog, queues a closing click last, and
// then runs the sheet, which blocks until that click. The file is read both while the sheet is
// open and after it has closed, since some changes are stored at once and Cancel takes back only
// part of them.
class SettingsSheetTest : public CommUiTest {
  protected:
    // Runs the sheet with the steps queued before; they must close it.
    bool RunSheet(const std::string& title = "", bool address = true) {
        Script::Get().WaitFirst([] { return Sheet() != 0; });
        // True when the sheet was closed with OK, false after Cancel.
        return ShowCommSettingsSheet(nullptr, title, true, address);
    }
    static HWND Sheet(const std::string& caption = "通讯设置") { return FindTopLevel(caption); }
    // Gives null when the page showing is not the address page.
    static CPropertyPageAddress* AddressPage(HWND sheet) {
        return dynamic_cast<CPropertyPageAddress*>(Window::FromHandle(CurrentPage(sheet)));
    }
    // The rows of the address page as "name|address|port|image".
    static std::vector<std::string> Rows(CPropertyPageAddress* page) {
        std::vector<std::string> rows;
        ListCtrl& list = page->List();
        for (int i = 0; i < list.GetItemCount(); ++i) {
            rows.push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1) + "|" +
                           list.GetItemText(i, 2) + "|" + std::to_string(list.GetItemImage(i)));
        }
        return rows;
    }
    // Fills the add-server dialog and presses OK.
    void FillAddDialog(const std::string& name, const std::string& address,
                       const std::string& port) {
        // The strings are captured by value, because the step runs after this call has returned
        // and its reference parameters may be gone.
        Script::Get().Then([=] {
            const HWND dlg = FindTopLevel("添加信息");
            ASSERT_NE(dlg, 0u);
            SetItemText(dlg, kIdServerName, name);
            SetItemText(dlg, kIdServerAddress, address);
            SetItemText(dlg, kIdServerPort, port);
            ClickItem(dlg, IDOK);
        });
    }
    // Has to be queued after the other steps, as it ends the sheet they work on.
    void Close(int button) {
        Script::Get().Then([=] { ClickItem(Sheet(), button); });
    }
    // Entry 0 is the current quote server.
    static std::string Current(const SitePublicInfo& site) { return site.currentServer[0]; }
};

TEST_F(SettingsSheetTest, ListsTheServersOfItsTypeAndMarksTheCurrentOne) {
    AddServer("行情-A", "10.0.0.1", 9001);
    AddServer("行情-B", "10.0.0.2", 9002);
    AddServer("资讯-C", "10.0.0.3", 9003);
    // B is the second quote server, so row 1 must carry both the mark and the selection.
    SetCurrent(kServerQuote, "行情-B");
    std::vector<std::string> rows;
    std::vector<std::string> tree;
    int treeWidth = 0;
    Script::Get().Then([&] {
        const HWND sheet = Sheet();
        ASSERT_NE(sheet, 0u);
        auto* tps = dynamic_cast<TreePropSheet::CTreePropSheet*>(Window::FromHandle(sheet));
        ASSERT_NE(tps, nullptr);
        treeWidth = tps->TreeWidth();
        TreeCtrl* t = tps->PageTree();
        // Walks the top level only; both pages are expected there, in page order.
        for (HTREEITEM i = t->GetRootItem(); i; i = t->GetNextSiblingItem(i))
            tree.push_back(t->GetItemText(i));
        CPropertyPageAddress* page = AddressPage(sheet);
        ASSERT_NE(page, nullptr);
        rows = Rows(page);
        EXPECT_EQ(page->List().GetNextItem(-1, LVNI_SELECTED), 1);
        // The current row cannot be made current again; change and delete are offered.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page->m_hWnd, kIdSetDefault)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page->m_hWnd, kIdModifyServer)));
        EXPECT_EQ(tps->Frame()->CaptionText(), "行情地址");
    });
    Close(IDOK);
    EXPECT_TRUE(RunSheet());
    EXPECT_EQ(tree, (std::vector<std::string>{"行情地址", "高级设置"}));
    EXPECT_EQ(treeWidth, 120);
    // The information server C is left out, and the type prefix is cut from the names.
    EXPECT_EQ(rows, (std::vector<std::string>{"A|10.0.0.1|9001|-1", "B|10.0.0.2|9002|0"}));
}

TEST_F(SettingsSheetTest, WithoutACurrentServerTheFirstBecomesCurrentAtOnce) {
    AddServer("行情-A");
    AddServer("行情-B");
    std::string storedWhileOpen;
    // Read before Cancel is clicked, so it shows what opening the sheet has already stored.
    Script::Get().Then([&] { storedWhileOpen = Current(StoredSite()); });
    Close(IDCANCEL);
    EXPECT_FALSE(RunSheet());
    EXPECT_EQ(storedWhileOpen, "行情-A");
}

TEST_F(SettingsSheetTest, AddedServerBecomesCurrentAndCancelPutsTheCurrentServerBack) {
    AddServer("行情-B");
    // This is the server that Cancel must return to.
    SetCurrent(kServerQuote, "行情-B");
    std::vector<std::string> rows;
    std::string storedWhileOpen;
    Script::Get().Then([&] { ClickItem(CurrentPage(Sheet()), kIdAddServer); });
    FillAddDialog("D", "quote.example.cn", "7709");
    Script::Get().Then([&] {
        rows = Rows(AddressPage(Sheet()));
        // The file is read while the sheet is open, to show that adding a server changes the
        // current one at once.
        storedWhileOpen = Current(StoredSite());
    });
    Close(IDCANCEL);
    EXPECT_FALSE(RunSheet());
    // The new server has taken the mark from B. The address and port of B are the defaults of
    // AddServer.
    EXPECT_EQ(rows, (std::vector<std::string>{"B|127.0.0.1|9988|-1", "D|quote.example.cn|7709|0"}));
    EXPECT_EQ(storedWhileOpen, "行情-D");
    // Cancel: the current server is the one at opening; the new record stays.
    EXPECT_EQ(Current(StoredSite()), "行情-B");
    tagConnectParam d{};
    CQXConfigBase store(profile_);
    ASSERT_TRUE(store.ReadServerParam("行情-D", &d, kServerQuote));
    EXPECT_STREQ(d.address, "quote.example.cn");
    EXPECT_EQ(d.port, 7709);

    // The next session of the sheet reads what this one wrote.
    Script::Get().Then([&] { rows = Rows(AddressPage(Sheet())); });
    Close(IDOK);
    EXPECT_TRUE(RunSheet());
    // The mark is back on B, while D is still listed although the first session was cancelled.
    EXPECT_EQ(rows, (std::vector<std::string>{"B|127.0.0.1|9988|0", "D|quote.example.cn|7709|-1"}));
}

TEST_F(SettingsSheetTest, RenamingTheCurrentServerMovesItsSectionAndKeepsItCurrent) {
    AddServer("行情-A");
    AddServer("行情-B");
    SetCurrent(kServerQuote, "行情-B");
    Script::Get().Then([&] { ClickItem(CurrentPage(Sheet()), kIdModifyServer); });
    Script::Get().Then([&] {
        const HWND dlg = FindTopLevel("添加信息");
        ASSERT_NE(dlg, 0u);
        // The dialog offers the name without its prefix: "B" for "行情-B".
        EXPECT_EQ(GetDlgItemText(dlg, kIdServerName), "B");
        SetItemText(dlg, kIdServerName, "E");
        ClickItem(dlg, IDOK);
    });
    std::vector<std::string> rows;
    Script::Get().Then([&] { rows = Rows(AddressPage(Sheet())); });
    Close(IDOK);
    EXPECT_TRUE(RunSheet());
    EXPECT_EQ(rows, (std::vector<std::string>{"A|127.0.0.1|9988|-1", "E|127.0.0.1|9988|0"}));
    // The renamed server gets a new section at the end. The file held A, B and the site section;
    // B's section goes and E's is added behind the site section.
    EXPECT_EQ(Sections(), (std::vector<std::string>{"行情-A", "站点公共信息", "行情-E"}));
    EXPECT_EQ(Current(StoredSite()), "行情-E");
}

TEST_F(SettingsSheetTest, DeletingTheCurrentRowMakesTheNextOneCurrent) {
    AddServer("行情-A");
    AddServer("行情-B");
    AddServer("行情-C");
    SetCurrent(kServerQuote, "行情-B");
    std::vector<std::string> rows;
    Script::Get().Then([&] {
        // Set before the click, because the question is asked while the click is being handled. It
        // is the answer the message box gives.
        answer = IDYES;
        ClickItem(CurrentPage(Sheet()), kIdDeleteServer);
    });
    Script::Get().Then([&] { rows = Rows(AddressPage(Sheet())); });
    Close(IDOK);
    EXPECT_TRUE(RunSheet());
    EXPECT_EQ(boxes, (std::vector<std::string>{"您真的确定删除选中项？"}));
    // B was row 1. Once it is gone C moves up into row 1 and takes over the mark.
    EXPECT_EQ(rows, (std::vector<std::string>{"A|127.0.0.1|9988|-1", "C|127.0.0.1|9988|0"}));
    EXPECT_EQ(Current(StoredSite()), "行情-C");
    // The section must be gone from the file too, not just the row from the list.
    for (const std::string& s : Sections()) EXPECT_NE(s, "行情-B");
}

TEST_F(SettingsSheetTest, AddServerDialogRefusesBadEntriesAndUsedNames) {
    AddServer("行情-Main");
    // One character over the limit of 127. The table keeps a pointer into this string, so it has
    // to outlive the cases.
    const std::string longAddress(128, 'a');
    // The cases also fix the order of the checks. With an empty name and port 0 the port is
    // reported, so the port is checked before the name. 70000 is beyond the largest port, 65535,
    // and "main" clashes with "Main" because names compare without case.
    struct Case {
        const char* name;
        const char* address;
        const char* port;
        const char* message;
    } cases[] = {
        {"X", "h", "0", "请输入端口!"},
        {"", "h", "0", "请输入端口!"},
        {"X", "h", "70000", "请输入端口!"},
        {"", "h", "80", "请输入名称!"},
        {"X", "", "80", "请输入地址!"},
        {"X", longAddress.c_str(), "80", "站点地址不能超过127个字符!"},
        {"main", "h", "80", "名称已经存在!"},
    };
    // Every case opens a sheet of its own, so a refused entry cannot influence the next one.
    for (const Case& c : cases) {
        const std::string address = c.address;
        // Boxes pile up over the cases otherwise, and each case expects exactly one.
        boxes.clear();
        Script::Get().Then([&] { ClickItem(CurrentPage(Sheet()), kIdAddServer); });
        bool stillOpen = false;
        Script::Get().Then([&, address] {
            const HWND dlg = FindTopLevel("添加信息");
            ASSERT_NE(dlg, 0u);
            SetItemText(dlg, kIdServerName, c.name);
            SetItemText(dlg, kIdServerAddress, address);
            SetItemText(dlg, kIdServerPort, c.port);
            ClickItem(dlg, IDOK);
        });
        // The refused dialog must still be open. It is cancelled here, since the sheet behind it
        // has to be closed next.
        Script::Get().Then([&] {
            const HWND dlg = FindTopLevel("添加信息");
            stillOpen = dlg != 0;
            if (dlg) ClickItem(dlg, IDCANCEL);
        });
        Close(IDCANCEL);
        RunSheet();
        EXPECT_EQ(boxes, (std::vector<std::string>{c.message})) << c.name << "/" << c.port;
        EXPECT_TRUE(stillOpen) << c.message;
    }
    // None of the refused entries left a section. The site section is there because the sheet made
    // the only server current.
    EXPECT_EQ(Sections(), (std::vector<std::string>{"行情-Main", "站点公共信息"}));
}

TEST_F(SettingsSheetTest, QuoteSwitchOffShowsOnlyTheSettingPageAndTitleGoesIntoTheCaption) {
    // Written before the sheet is opened, so that the pages are chosen with the quote market
    // switched off.
    base::WriteProfileString("通讯设置-市场分类开关", "行情", "0",
                             GetAppSubDirectory(kSubDirSetting) + "ZephyStar.ini");
    int pages = 0;
    Script::Get().Then([&] {
        const HWND sheet = Sheet("通讯设置 [高级设置]");
        ASSERT_NE(sheet, 0u);
        pages = dynamic_cast<PropertySheet*>(Window::FromHandle(sheet))->GetPageCount();
        ClickItem(sheet, IDOK);
    });
    // RunSheet and Close look for the plain caption. With a title the caption is "通讯设置 [高级设置]", so
    // this test waits for the sheet and closes it itself.
    Script::Get().WaitFirst([] { return Sheet("通讯设置 [高级设置]") != 0; });
    EXPECT_TRUE(ShowCommSettingsSheet(nullptr, "高级设置", false, true));
    // The address page is asked for by the last argument, yet just one page remains.
    EXPECT_EQ(pages, 1);
}

TEST_F(SettingsSheetTest, ProxySwitchIsWrittenAtOnceAndStaysAfterCancel) {
    // Both switches start on, so the click on the reconnection below clears it.
    CommSite().autoReconnect = 1;
    CommSite().reconnectFastest = 1;
    WriteCommSite();
    // Both start as the opposite of what is expected, so a step that never ran cannot pass
    // unnoticed.
    bool fastestEnabled = true;
    bool fastestTicked = false;
    Script::Get().Then([&] {
        auto* tps = dynamic_cast<TreePropSheet::CTreePropSheet*>(Window::FromHandle(Sheet()));
        // The switches are on the second page, which must be active before CurrentPage can return
        // it.
        ASSERT_TRUE(tps->SetActivePage(1));
        const HWND page = CurrentPage(Sheet());
        ClickItem(page, kIdUseProxy);
        ClickItem(page, kIdAutoReconnect);
    });
    Script::Get().Then([&] {
        // Read before the closing click, while the page's controls still exist.
        const HWND page = CurrentPage(Sheet());
        fastestEnabled = IsWindowEnabled(GetDlgItem(page, kIdReconnectFastest));
        fastestTicked = IsDlgButtonChecked(page, kIdReconnectFastest) != 0;
    });
    Close(IDCANCEL);
    EXPECT_FALSE(RunSheet());
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(base::ReadProfileInt("proxy", "proxy", -1, GetAppDirectory() + "proxy.ini"), 1);
    const SitePublicInfo site = StoredSite();
    // The proxy and reconnection switches keep their new values although the sheet was cancelled.
    EXPECT_EQ(site.useProxy, 1);
    EXPECT_EQ(site.autoReconnect, 0);
    // Clearing the reconnection keeps the fastest-site choice, only disabled.
    EXPECT_FALSE(fastestEnabled);
    EXPECT_TRUE(fastestTicked);
    EXPECT_EQ(site.reconnectFastest, 1);
}

TEST_F(SettingsSheetTest, CtrlTabGoesRoundThePageTreeAndThePictureShowsBothPanes) {
    AddServer("行情-主站", "quote1.example.cn", 9988);
    AddServer("行情-备用站", "quote2.example.cn", 7709);
    int afterTab = -1;
    std::string caption;
    Script::Get().Then([&] {
        auto* tps = dynamic_cast<TreePropSheet::CTreePropSheet*>(Window::FromHandle(Sheet()));
        // Changes the page by message instead of through the tree, so the tree's selection and the
        // frame's caption have to follow by themselves.
        SendMessage(Sheet(), PSM_SETCURSEL, 1);
        EXPECT_EQ(tps->PageTree()->GetItemText(tps->PageTree()->GetSelectedItem()), "高级设置");
        EXPECT_EQ(tps->Frame()->CaptionText(), "高级设置");
    });
    Script::Get().Then([&] {
        auto* tps = dynamic_cast<TreePropSheet::CTreePropSheet*>(Window::FromHandle(Sheet()));
        SavePicture(Sheet(), "settings_sheet_setting_page");
        // Key presses go to the window with the focus, so the sheet is activated and its tree
        // focused before the keys are sent.
        test::Activate(Sheet());
        tps->PageTree()->SetFocus();
        // Control is held down around the Tab and released after it, so that no later key press is
        // taken with it.
        test::KeyDown(VK_CONTROL);
        test::KeyPress(VK_TAB);
        test::KeyUp(VK_CONTROL);
    });
    // The result is read in a step of its own, after the keys have been sent.
    Script::Get().Then([&] {
        auto* tps = dynamic_cast<TreePropSheet::CTreePropSheet*>(Window::FromHandle(Sheet()));
        afterTab = tps->GetActiveIndex();
        caption = tps->Frame()->CaptionText();
        SavePicture(Sheet(), "settings_sheet_address_page");
    });
    Close(IDOK);
    EXPECT_TRUE(RunSheet());
    // The sheet has two pages and stood on page 1, so one step forward must wrap round to page 0.
    EXPECT_EQ(afterTab, 0);
    EXPECT_EQ(caption, "行情地址");
}

}  // namespace
}  // namespace commui
