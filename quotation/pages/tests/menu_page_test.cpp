/*
 * Checks the text menu in two stages. The parsers for screen headers, entry labels and command
 * texts are tested on plain strings. Then a menu page is driven with keys and commands, and a
 * recording host takes what the page sends to the frame, to the default page or to the command
 * runner. Entries either open a further screen or run something, and the page remembers the way in
 * so that going back selects the entry that led there. Several tests save pictures of the screens,
 * which nothing compares.
 */
#include "pages/menu_page.h"

#include "chart/text_list.h"
#include "pages_fixture.h"
#include "ui/keys.h"
#include "ui/test_driver.h"

namespace pagestest {
namespace {

TEST(MenuPageTexts, HeadersLabelsAndCommandTexts) {
    // The fields are columns, rows, style and title. The style text is a run of three-letter
    // marks, so its fifteen letters give five marks and five style bits.
    const ScreenHeader index = ParseScreenHeader("2;10;curcenvcecolrhf;大盘分析");
    EXPECT_EQ(index.columns, 2);
    EXPECT_EQ(index.rows, 10);
    EXPECT_EQ(index.style, 0x100u | 0x1000u | 0x2000u | 0x4000u | 0x8000u);
    EXPECT_EQ(index.title, "大盘分析");
    const ScreenHeader bare = ParseScreenHeader("3");
    // Missing fields have their own defaults: -1 for the rows, no style bits, and a title of three
    // blanks instead of an empty one.
    EXPECT_EQ(bare.columns, 3);
    EXPECT_EQ(bare.rows, -1);
    EXPECT_EQ(bare.style, 0u);
    EXPECT_EQ(bare.title, "   ");
    // The empty rows field still counts, so the style stays in third place. Blanks between the
    // marks are allowed.
    EXPECT_EQ(ParseScreenHeader("1;;inv mul cdf").style, 0x200u | 0x800u | 0x400u);

    // Starts with a value so that the last check shows the command being emptied for a label
    // without one.
    std::string command = "x";
    // The split is at the last '?': "分时?走势?96;48" keeps its first '?' in the label, and only
    // "96;48" becomes the command.
    EXPECT_EQ(MenuItemLabel("１．分时?走势?96;48", &command), "１．分时?走势");
    EXPECT_EQ(command, "96;48");
    EXPECT_EQ(MenuItemLabel("８．退出系统", &command), "８．退出系统");
    EXPECT_EQ(command, "");

    struct Case {
        const char* text;
        bool runs;
        int32_t parameter = 0;
        uint16_t market = 0;
        int dialog = 0;
        int pageId = 0;
        bool top = false;
    };
    // Here the texts are only parsed, so "130" names page 26201 without a look at saved pages.
    // "80" needs a parameter and does not run without one, while "272" alone means the same as
    // "272;64": 0x100 with 0x40 gives 0x140. The parameter also picks the page, since 74 leads to
    // 29867 on top and 64 to 26201.
    const Case cases[] = {
        {"36;3", true, 3, 0, 2048, 0, false},          {"96", true, 48, 0, 2048, 0, false},
        {"105;9", true, 0, 0, 2048, 0, false},         {"80;97", true, 97, 0, 0, 28491, false},
        {"80", false},                                 {"130", true, 0x8100, 0x1101, 4096, 26201, false},
        {"130;1", true, 0x8001, 0x1101, 4096, 26201, false},
        {"132", true, 132, 0x1101, 0, 29867, true},    {"256;768", true, 0x8300, 0x1101, 4096, 29867, true},
        {"272;64", true, 0x140, 0x1101, 4096, 26201, false},
        {"272;74", true, 0x14A, 0x1101, 4096, 29867, true},
        {"272", true, 0x140, 0x1101, 4096, 26201, false},
        {"114;768", false},                            {"", false},
        {"40", false},
    };
    for (const Case& c : cases) {
        MenuCommandRequest r;
        ASSERT_EQ(ParseMenuCommand(c.text, &r), c.runs) << c.text;
        // For a text that does not run, the fields of the request have no meaning to check.
        if (!c.runs) continue;
        EXPECT_EQ(r.parameter, c.parameter) << c.text;
        EXPECT_EQ(r.marketWord, c.market) << c.text;
        EXPECT_EQ(r.dialogMode, c.dialog) << c.text;
        EXPECT_EQ(r.pageId, c.pageId) << c.text;
        EXPECT_EQ(r.top, c.top) << c.text;
    }
    MenuCommandRequest index20;
    ASSERT_TRUE(ParseMenuCommand("20", &index20));
    EXPECT_TRUE(index20.indexPage);
    // The table above has shown that "80;97" is parsed, so a false result here means that the
    // information page asks for no data.
    EXPECT_FALSE(ParseMenuCommand("80;97", &index20) && index20.requestData);
}

class RecordingMenuHost : public MenuPageHost {
  public:
    bool HasActiveFrame() override { return active; }
    std::string WizardText() override { return wizard; }
    void SendFrameCommand(ui::UINT id) override { frameCommands.push_back(id); }
    void RunInDefaultPage(ui::UINT id) override { defaultPage.push_back(id); }
    void SendKeyToDefaultPage(ui::UINT key) override { defaultPageKeys.push_back(key); }
    int RunMenuCommand(const std::string& text) override {
        // Keeps the number before the semicolon, since atoi stops there: "36;1" would be noted as
        // 36.
        commands.push_back(std::atoi(text.c_str()));
        return 1;
    }
    bool active = true;
    std::string wizard;
    std::vector<ui::UINT> frameCommands, defaultPage, defaultPageKeys;
    std::vector<int32_t> commands;
};

class MenuPageTest : public PagesTest {
  protected:
    // Fills the host's client area with a new page. The page keeps a pointer to host_, which has
    // to outlive it.
    CViewMenuPage& MakePage() {
        page_ = std::make_unique<CViewMenuPage>(&host_);
        ui::Rect rect;
        Host()->GetClientRect(&rect);
        EXPECT_TRUE(page_->CreatePage(Host(), rect, 0xE901));
        return *page_;
    }
    // Moves the selection down with the Down key until it reaches the index. It never moves up, so
    // a target above the current entry leaves the selection alone, and the index must be one that
    // the list can reach.
    void Select(int index) {
        while (page_->List()->GetCurrentIndex() < index) page_->SendMessage(ui::WM_KEYDOWN, ui::VK_DOWN, 0);
    }
    void TearDown() override {
        // The page is destroyed before the base fixture is torn down, because its window is a
        // child of the host window.
        page_.reset();
        PagesTest::TearDown();
    }
    RecordingMenuHost host_;
    std::unique_ptr<CViewMenuPage> page_;
};

TEST_F(MenuPageTest, ScreensGoInAndBackToTheEntryThatLedIn) {
    CViewMenuPage& page = MakePage();
    EXPECT_EQ(page.Header().title, "远帆迅行情分析系统");
    ASSERT_EQ(page.List()->Items().size(), 8u);
    EXPECT_EQ(page.List()->Items()[3], "４．技术分析");
    EXPECT_EQ(page.List()->GetCurrentIndex(), 0);
    // Back at the root does nothing.
    EXPECT_EQ(page.Back(), 0);
    EXPECT_TRUE(page.IsAtRoot());

    Select(3);
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    // The path counts entries from 1, so the entry at index 3 appears as 4.
    EXPECT_EQ(page.MenuPath(), std::vector<int32_t>{4});
    EXPECT_EQ(page.Header().title, "技术分析");
    EXPECT_EQ(page.List()->Items()[0], "１．日线");
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    // "日线" is an entry that runs a command, so Enter calls the runner and opens no further screen.
    EXPECT_EQ(host_.commands, std::vector<int32_t>{36});
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_ESCAPE, 0);
    EXPECT_TRUE(page.IsAtRoot());
    // Going back selects the entry that had been opened instead of starting again at the top.
    EXPECT_EQ(page.List()->GetCurrentIndex(), 3);

    // The index screen: two columns of entries that run their command ids.
    page.Back();
    // Brings the selection to the first entry, since Select() cannot move up.
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_HOME, 0);
    while (page.List()->GetCurrentIndex() > 0) page.SendMessage(ui::WM_KEYDOWN, ui::VK_UP, 0);
    page.SendMessage(ui::WM_KEYDOWN, ui::VK_RETURN, 0);
    ASSERT_EQ(page.Header().columns, 2);
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(page.m_hWnd), PicturePath("menu_page_index"));
    EXPECT_EQ(page.RunSelected(), 1);
    // The entry's command id goes straight to the default page and not through the runner for
    // command texts.
    EXPECT_EQ(host_.defaultPage, std::vector<ui::UINT>{28465});
}

TEST_F(MenuPageTest, EnterIsTheWizardsWhileItHoldsTextAndEntriesWithoutAPageDoNothing) {
    CViewMenuPage& page = MakePage();
    ui::test::PumpUntilIdle(200);
    ui::test::SavePng(ui::test::RenderWindow(page.m_hWnd), PicturePath("menu_page_root"));
    host_.wizard = "60";
    // The wizard holds "60", so the page does not take Enter, and the key is left for the wizard.
    EXPECT_FALSE(page.RouteKey(ui::VK_RETURN, false));
    EXPECT_TRUE(page.IsAtRoot());
    host_.wizard.clear();
    host_.active = false;
    // With no active frame the page takes the key but opens nothing, so the selection stays at the
    // root.
    EXPECT_TRUE(page.RouteKey(ui::VK_RETURN, false));
    EXPECT_TRUE(page.IsAtRoot());
    host_.active = true;

    // "114;768" is parsed to nothing: no command runs.
    Select(1);
    page.RunSelected();
    EXPECT_EQ(page.Header().title, "报价分析");
    // The first call opened the screen "报价分析"; this one runs its first entry, whose text gives no
    // command.
    page.RunSelected();
    EXPECT_TRUE(host_.commands.empty());
    page.Back();
    // The last entry leaves the program through the frame.
    Select(7);
    page.RunSelected();
    EXPECT_EQ(host_.frameCommands, std::vector<ui::UINT>{kExitCommand});
}

TEST_F(MenuPageTest, TheFramesBackCommandsAreEnabledOnlyBelowTheRoot) {
    CViewMenuPage& page = MakePage();
    // Asks for the state of a command as the frame does when it updates its menus. The page
    // answers for both ids even when they are disabled, so the difference shows in m_enabled
    // alone.
    auto enabled = [&](ui::UINT id) {
        ui::CmdUI cmd;
        cmd.m_nID = id;
        EXPECT_TRUE(page.OnCmdMsg(id, ui::CN_UPDATE_COMMAND_UI, &cmd, nullptr));
        return cmd.m_enabled;
    };
    EXPECT_FALSE(enabled(30020));
    EXPECT_FALSE(enabled(30028));
    // At the root "返回" has nothing to go back to.
    EXPECT_FALSE(page.OnCmdMsg(30020, ui::CN_COMMAND, nullptr, nullptr));
    Select(3);
    page.RunSelected();
    EXPECT_TRUE(enabled(30020));
    EXPECT_TRUE(enabled(30028));
    // Below the root the page handles the command and goes back just as Escape does, with the
    // selection on the entry that led in.
    EXPECT_TRUE(page.OnCmdMsg(30020, ui::CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(page.IsAtRoot());
    EXPECT_EQ(page.List()->GetCurrentIndex(), 3);
    EXPECT_FALSE(enabled(30020));
}

TEST_F(MenuPageTest, FunctionKeysAndTheIndexCommandsGoToTheDefaultPage) {
    CViewMenuPage& page = MakePage();
    struct Key {
        ui::UINT key;
        bool toDefaultPage;
        bool frameCommand;  // 28912
    };
    // F3, F4 and F6 go to the default page as keys, F12 becomes a frame command, and F5 shows that
    // a key outside these groups is sent to neither.
    const Key keys[] = {{ui::VK_F3, true, false}, {ui::VK_F4, true, false}, {ui::VK_F6, true, false},
                        {ui::VK_F12, false, true}, {ui::VK_F5, false, false}};
    for (const Key& k : keys) {
        // Both lists are emptied for each key, so an exact comparison also shows that nothing was
        // sent twice or to the wrong place.
        host_.defaultPageKeys.clear();
        host_.frameCommands.clear();
        page.SendMessage(ui::WM_KEYDOWN, k.key, 0);
        EXPECT_EQ(host_.defaultPageKeys, k.toDefaultPage ? std::vector<ui::UINT>{k.key} : std::vector<ui::UINT>{}) << k.key;
        EXPECT_EQ(host_.frameCommands, k.frameCommand ? std::vector<ui::UINT>{28912} : std::vector<ui::UINT>{}) << k.key;
    }
    // The third id, 28490, is there as a counterexample: it must not reach the default page.
    for (ui::UINT id : {28464u, 28489u, 28490u}) page.SendMessage(ui::WM_COMMAND, id, 0);
    EXPECT_EQ(host_.defaultPage, (std::vector<ui::UINT>{28464, 28489}));
    EXPECT_TRUE(page.IsAtRoot());
}

}  // namespace
}  // namespace pagestest
