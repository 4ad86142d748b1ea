// The cut page's tab strip and its items, the export of a page, its cut box and the partner
// right panel that follows the page.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "base/file.h"
#include "pages/cool_tab.h"
#include "pages/cut_page.h"
#include "pages/cut_page_box.h"
#include "pages_fixture.h"
#include "ui/bitmap_io.h"
#include "ui/dialog.h"
#include "ui/gdi.h"
#include "shell/super_title.h"
#include "ui/menu.h"
#include "ui/message_box.h"

namespace pagestest {
namespace {

// Runs cut pages against a host that mostly records instead of acting, so a test can check both
// what the page did to its own strip, region and boxes and what it asked of the frame. ChartPage
// makes a page, gives it the fixture's host and shows a TestRegion as its chart; RegionOf gets
// that region back so the test can read what reached it. Pages within one test share that host, so
// its records add up across them. Its switches, such as path, format, onlineInfo and
// panelForTrend, must be set before the page call that asks for them.
struct StripHost : CutPageHost {
    void SendFrameCommand(ui::UINT id) override { commands.push_back(id); }
    void SendCompileDragData(uintptr_t kind, const std::string& name) override {
        drags.push_back({kind, name});
    }
    void SetCurrentPage(CViewCutPage* page) override { current = page; }
    // Until SetCurrentPage has recorded a page, the asking page counts as the active one.
    CViewCutPage* GetActiveCutPage(CViewCutPage* asking) override {
        return current ? current : asking;
    }
    bool HasOnlineInstrumentInfo() override { return onlineInfo; }
    std::vector<std::string> CurrentFormulaGroup() override { return {"MACD", "KDJ", "RSI"}; }
    // An empty path plays the cancelled dialog: the answer is false and neither output is written.
    // Otherwise both path and format are filled in before true is returned.
    bool ChooseExportFile(CViewCutPage*, std::string* p, int* f) override {
        if (path.empty()) return false;
        *p = path;
        *f = format;
        return true;
    }
    // Built on the first request and owned by the host. Later requests get the same box whatever
    // page they pass, so a test can compare the pointers.
    CCutPageBox* FrameCutBox(CViewCutPage* page) override {
        if (!frameBox) {
            frameBox = std::make_unique<CCutPageBox>(page, 1);
            frameBox->CreateBox();
        }
        return frameBox.get();
    }
    bool ShowsRightPanelForTrend() override { return panelForTrend; }
    void ShowFrameRightPanel(bool show) override { panelShown.push_back(show); }
    void PublishTitle(CViewCutPage* page) override { titles.push_back(page->GetFrameTitleText()); }
    // An empty string means the code is not in the table, which is how the title test reaches the
    // fallback name.
    std::string InstrumentName(const CodeInfo& code) override {
        const auto it = names.find(code.GetCode());
        return it == names.end() ? std::string() : it->second;
    }
    std::map<std::string, std::string> names;

    std::vector<ui::UINT> commands;
    std::vector<std::pair<uintptr_t, std::string>> drags;
    CViewCutPage* current = nullptr;
    bool onlineInfo = false;
    std::string path;
    int format = 0;
    std::unique_ptr<CCutPageBox> frameBox;
    bool panelForTrend = false;
    std::vector<bool> panelShown;
    std::vector<std::string> titles;
};

// The name is the same for every code, so a title that shows it must have come from this block and
// not from the host's table. The kind word is technical even when a test shows the chart under
// another view type.
StockSourceItem KLine(const char* code, uint16_t market = 0x5100) {
    StockSourceItem s;
    s.word = kKindTechnical;
    s.kind = 6;
    s.code = CodeInfo(market, code);
    std::strcpy(s.name, "黄金9999");
    return s;
}

// The host is a member, and gtest builds a new fixture for each test, so records and switches
// start afresh every time.
class CutPageStripTest : public PagesTest {
  protected:
    // The page takes ownership of the region, so tests reach it later through RegionOf instead of
    // keeping a pointer of their own.
    CViewCutPage* ChartPage(const StockSourceItem& source, uint32_t viewType = 4) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        EXPECT_TRUE(page->ShowChart(viewType, source, std::make_unique<TestRegion>("日K线", 5)));
        return page;
    }
    // The cast is unchecked: it holds only for pages whose region was made as a TestRegion.
    TestRegion* RegionOf(CViewCutPage* page) { return static_cast<TestRegion*>(page->GetRegion()); }
    StripHost host;
};

TEST_F(CutPageStripTest, TheStripTakesThePagesFootAndComesBackHidden) {
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    EXPECT_EQ(page->GetPageTabStrip(), nullptr);
    page->ShowTabStrip(kViewStyleTabStrip);
    CTavCoolTab* strip = page->GetPageTabStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(page->TestViewStyle(kViewStyleTabStrip));
    ui::Rect client, bar;
    page->GetClientRect(&client);
    strip->GetWindowRect(&bar);
    // GetWindowRect answers in screen coordinates, so the strip's rectangle must be converted
    // before its bottom can be compared with the client area's.
    page->ScreenToClient(&bar);
    EXPECT_EQ(bar.bottom, client.bottom);
    // A strip of no height at the foot would also pass the check on the bottom edge.
    EXPECT_GT(bar.Height(), 0);
    EXPECT_TRUE(strip->IsWindowVisible());

    page->ShowTabStrip(0);
    EXPECT_FALSE(page->TestViewStyle(kViewStyleTabStrip));
    EXPECT_FALSE(strip->IsWindowVisible());
    EXPECT_EQ(page->GetPageTabStrip(), strip);  // made once
}

TEST_F(CutPageStripTest, RunningItemsByKind) {
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    page->ShowTabStrip(kViewStyleTabStrip);
    // Semicolons part the groups and commas the fields, the first field being the title. This
    // makes two groups, 均线 and 摆动, under the key that the groups item below carries as its text.
    profile_->WriteProfileString("Tab公式分组", "趋势", "均线,MA,EXPMA;摆动,KDJ,RSI");
    page->AddTabItem("MACD", 28827, 0, false, kTabItemFormula);
    page->AddTabItem("成交明细", 28402, 1, false, kTabItemCommand);
    // The fourth argument makes the new item the active one, so the active tab is 2 although two
    // items came before it.
    page->AddTabItem("趋势", 0, 2, true, kTabItemGroups);
    CTavCoolTab* strip = page->GetPageTabStrip();
    EXPECT_EQ(strip->GetActiveTab(), 2);
    auto sub = std::make_unique<CTavCoolTab>();
    // The sub-strip's tabs carry the titles of the two profile groups in the same order, so tab 1
    // is the last group.
    sub->InsertItem(0, 0, "均线", 0, nullptr);
    sub->InsertItem(0, 1, "摆动", 0, nullptr);
    strip->SetSubStrip(std::move(sub));

    TabNotifyRecord clicked;
    clicked.code = kTabClicked;
    clicked.strip = strip;
    // Hover, button and double-click notices and index -1 run nothing.
    for (int32_t code : {kTabHovered, kTabButtonRightClicked, kTabButtonClicked, kTabDoubleClicked}) {
        // Index 1 is a valid command item, so only the notice's code can be what stops it from
        // running.
        TabNotifyRecord other;
        other.code = code;
        EXPECT_EQ(page->RunMenuItem(1, &other), 0) << code;
    }
    EXPECT_EQ(page->RunMenuItem(-1, &clicked), 0);
    EXPECT_TRUE(host.commands.empty());

    // The strip's own change message reaches the page's items.
    page->SendMessage(TabChangeMessage(), 1, ui::PackPtr(&clicked));
    // The message's first parameter, 1, is the item's index. That item is a command, so its id
    // 28402 goes to the frame, and the page makes itself the current one.
    EXPECT_EQ(host.commands, std::vector<ui::UINT>{28402});
    EXPECT_EQ(host.current, page);
    EXPECT_EQ(page->RunMenuItem(0, &clicked), 1);
    ASSERT_EQ(host.drags.size(), 1u);
    // A formula item sends its text as drag data; its id 28827 does not appear among the frame
    // commands.
    EXPECT_EQ(host.drags[0], (std::pair<uintptr_t, std::string>(0x1002, "MACD")));
    EXPECT_EQ(page->RunMenuItem(2, &clicked), 1);
    EXPECT_EQ(strip->GetSubStrip()->GetActiveTab(), 1);  // the last group's title
    // The count covers the whole test, so it also shows that the command and formula clicks before
    // sent the region no view message.
    ASSERT_EQ(RegionOf(page)->viewMessages.size(), 1u);
    EXPECT_EQ(RegionOf(page)->viewMessages[0].first, 4096);
    EXPECT_EQ(page->RunMenuItem(7, &clicked), 0);           // no such item
}

TEST_F(CutPageStripTest, FormulaGroupsAreReadFromTheProfile) {
    // Covers the odd forms: the empty group between two semicolons is dropped, 乙 stays as a title
    // without formulas, and the comma after C adds no empty field.
    profile_->WriteProfileString("Tab公式分组", "组", "甲,A,B;;乙;丙,C,");
    const auto groups = CViewCutPage::ReadFormulaGroups("组");
    const std::vector<std::vector<std::string>> expected = {{"甲", "A", "B"}, {"乙"}, {"丙", "C"}};
    EXPECT_EQ(groups, expected);
    EXPECT_TRUE(CViewCutPage::ReadFormulaGroups("无").empty());
    EXPECT_TRUE(CViewCutPage::ReadFormulaGroups("").empty());
}

TEST_F(CutPageStripTest, MenuItemsBecomeTabsOfTheirKind) {
    // The ids -3 and -4 are no commands: they choose the formula and groups kinds of tab. The
    // template must be registered before the page fills its strip from it.
    ui::AddMenuTemplate(ui::GetResourceModule("Quotation"),
                        {39001,
                         {ui::Popup("tabs", {ui::MenuItem("指标", ui::UINT(-3)),
                                             ui::MenuItem("分组", ui::UINT(-4)),
                                             ui::MenuSeparator(),
                                             ui::MenuItem("品种资料", 28696),
                                             ui::MenuItem("画线^", 29797),
                                             ui::MenuItem("明细", 28402)})}});
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    page->ShowTabStrip(kViewStyleTabStrip);
    CTavCoolTab* strip = page->GetPageTabStrip();
    EXPECT_FALSE(page->FillTabsFromMenu(39999, 0));
    ASSERT_TRUE(page->FillTabsFromMenu(39001, 0));
    struct Want {
        const char* text;
        int32_t kind;
        uint32_t state;
    };
    // The caret at the end of 画线^ adds 0x1000 to the state, 0x200B becoming 0x300B, and the caret
    // stays in the tab's text.
    const Want want[] = {{"指标", kTabItemFormula, 0x200B},
                         {"分组", kTabItemGroups, 0x200B},
                         {"画线^", kTabItemCommand, 0x300B},
                         {"明细", kTabItemCommand, 0x200B}};
    ASSERT_EQ(strip->GetItemCount(), 4);  // no online data: no "品种资料"
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strip->GetItemPtr(i)->text, want[i].text);
        EXPECT_EQ(strip->GetItemPtr(i)->kind, want[i].kind) << i;
        EXPECT_EQ(strip->GetItemPtr(i)->state, want[i].state) << i;
    }
    host.onlineInfo = true;
    // Emptied first, so that the five items counted next come from the second fill alone.
    strip->DeleteAllItems();
    ASSERT_TRUE(page->FillTabsFromMenu(39001, 0));
    EXPECT_EQ(strip->GetItemCount(), 5);
    // In the menu 品种资料 stands fourth, after the separator. The separator makes no tab, so its
    // index is 2 and not 3.
    EXPECT_EQ(strip->FindTabByText("品种资料"), 2);
}

TEST_F(CutPageStripTest, AMenuTabShowsItsMenuAsTheRegionUpdatedIt) {
    ui::AddMenuTemplate(ui::GetResourceModule("Quotation"),
                        {39002, {ui::Popup("menu", {ui::MenuItem("量比指标", 28404),
                                                    ui::MenuItem("买卖力道", 28405)})}});
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    page->ShowTabStrip(kViewStyleTabStrip);
    // With the menu flag the id names a menu to load, not a command to send. 39002 was registered
    // above, while 39999 has no template here.
    page->AddTabItem("指标^", 39002, 0, false, kTabItemCommand, kPageTabItemFlags | kPageTabItemMenu);
    page->AddTabItem("无菜单^", 39999, 1, false, kTabItemCommand, kPageTabItemFlags | kPageTabItemMenu);
    std::vector<ui::HMENU> tracked;
    // The hook takes the place of the tracked menu, which would wait for the user. It notes the
    // handle and returns 0, as when nothing is chosen.
    ui::test::SetMenuTrackHook([&](const ui::test::MenuTrackCall& call) {
        tracked.push_back(call.menu);
        return ui::UINT(0);
    });
    TabNotifyRecord clicked;
    clicked.code = kTabClicked;
    clicked.strip = page->GetPageTabStrip();
    EXPECT_EQ(page->RunMenuItem(0, &clicked), 1);
    EXPECT_EQ(page->RunMenuItem(1, &clicked), 1);  // a menu that does not load shows nothing
    // The hook holds a reference to a local, so it is removed before the first ASSERT, which could
    // leave the function early.
    ui::test::SetMenuTrackHook(nullptr);
    ASSERT_EQ(tracked.size(), 1u);
    // The region was given the very handle that was tracked, so its changes to the menu are what
    // the user would see.
    EXPECT_EQ(RegionOf(page)->updatedMenus, std::vector<std::uintptr_t>{tracked[0]});
    EXPECT_TRUE(host.commands.empty());  // a menu item sends no command itself
}

TEST_F(CutPageStripTest, TheCurrentFormulaGroupIsTheCommonIndicators) {
    // Only CommonIndicators is overridden, so the call below runs the base class's
    // CurrentFormulaGroup, which StripHost replaces. It keeps the first string of each pair and
    // drops the second.
    struct IndicatorHost : CutPageHost {
        std::vector<std::pair<std::string, std::string>> CommonIndicators() override {
            return {{"MACD", "平滑异同平均"}, {"KDJ", "随机指标"}};
        }
    } indicators;
    EXPECT_EQ(indicators.CurrentFormulaGroup(), (std::vector<std::string>{"MACD", "KDJ"}));
    EXPECT_TRUE(CutPageHost().CurrentFormulaGroup().empty());
}

TEST_F(CutPageStripTest, FormulaTabsOnlyOnTechnicalAnalysisPages) {
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    page->ShowTabStrip(kViewStyleTabStrip);
    CTavCoolTab* strip = page->GetPageTabStrip();
    // The old tab shows that filling replaces: the host's three formulas leave three tabs, where
    // adding would leave four.
    strip->InsertItem(0, 0, "旧", 0, nullptr);
    page->FillFormulaTabs(strip);
    ASSERT_EQ(strip->GetItemCount(), 3);
    EXPECT_EQ(strip->GetItemPtr(1)->text, "KDJ");
    EXPECT_EQ(strip->GetItemPtr(1)->kind, kTabItemFormula);
    // The data pointer carries a plain number and is not an address to follow, so it is compared
    // as an integer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(strip->GetItemPtr(1)->data), 28827u);

    StockSourceItem trend = KLine("AU9999");
    // Only the kind word changes; market and code stay, so the kind alone decides that the strip
    // is left as it is.
    trend.word = kKindTrend;
    page->ApplyPageParam(trend);
    page->FillFormulaTabs(strip);
    EXPECT_EQ(strip->GetItemCount(), 3);  // a trend page keeps its tabs
}

TEST_F(CutPageStripTest, ExportAsksAndWritesWhatThePageShows) {
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    std::vector<std::string> questions;
    int answer = ui::IDNO;
    // The answer is captured by reference, so setting it further down changes what later boxes
    // return without a new hook.
    ui::test::SetMessageBoxHook([&](const ui::test::MessageBoxCall& call) {
        questions.push_back(call.text);
        EXPECT_EQ(call.caption, "确认提示");
        return answer;
    });
    EXPECT_EQ(page->ExportToFile(), 0);  // the dialog was cancelled
    EXPECT_TRUE(questions.empty());

    const std::string picture = native_ + "/page.bmp";
    host.path = picture;
    // Format 2 has the page draw a bitmap itself, while format 0 further down is passed on to the
    // region.
    host.format = 2;
    EXPECT_EQ(page->ExportToFile(), 0);  // "No" writes nothing
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "确定输出文件到：" + picture + "吗？");
    EXPECT_FALSE(base::File::Exists(picture));

    answer = ui::IDYES;
    EXPECT_EQ(page->ExportToFile(), 1);
    EXPECT_TRUE(base::File::Exists(picture));
    EXPECT_TRUE(RegionOf(page)->exports.empty());  // a picture is the page's own
    EXPECT_EQ(page->ExportToFile(), 1);
    // The file written by the export just before now exists, so the page asks about overwriting in
    // place of the plain question.
    EXPECT_EQ(questions.back(), "文件：" + picture + "已存在，确定要覆盖吗？");

    host.path = native_ + "/page.txt";
    host.format = 0;
    EXPECT_EQ(page->ExportToFile(), 1);
    ASSERT_EQ(RegionOf(page)->exports.size(), 1u);
    EXPECT_EQ(RegionOf(page)->exports[0], (std::pair<std::string, int>(host.path, 0)));
    ui::test::SetMessageBoxHook(nullptr);
}

TEST_F(CutPageStripTest, ThePicturesSizeIsTheContents) {
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    page->ShowTabStrip(kViewStyleTabStrip);
    page->GetPageTabStrip()->InsertItem(0x200B, 0, "MACD", kTabItemFormula, nullptr);
    const std::string path = native_ + "/content.bmp";
    ASSERT_TRUE(page->ExportPagePicture(path));
    ui::Rect client, bar;
    page->GetClientRect(&client);
    page->GetPageTabStrip()->GetWindowRect(&bar);
    ui::HBITMAP read = ui::LoadBitmapFile(path);
    ui::BITMAP info;
    ASSERT_TRUE(ui::GetObject(read, &info));
    // The size has been copied into info, so the bitmap can be freed before the checks.
    ui::DeleteObject(read);
    EXPECT_EQ(info.bmWidth, client.Width());
    EXPECT_EQ(info.bmHeight, client.Height() - bar.Height());
}

TEST_F(CutPageStripTest, CombinedPagesHaveTheirOwnCutBox) {
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    CCutPageBox* frameBox = page->GetCutPageBox();
    ASSERT_NE(frameBox, nullptr);
    EXPECT_EQ(frameBox, host.frameBox.get());
    // Shown first, so that hiding it through the page has something to change.
    frameBox->ShowBox(true);
    page->ShowCutPageBox(false);
    EXPECT_FALSE(frameBox->IsShown());

    // The style switches the page from the host's box to one of its own. Asking for that box does
    // not make it; ShowCutPageBox(true) does.
    page->SetViewStyle(kViewStyleCombined);
    EXPECT_EQ(page->GetCutPageBox(), nullptr);  // made on first use
    page->ShowCutPageBox(true);
    CCutPageBox* own = page->GetCutPageBox();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, frameBox);
    EXPECT_TRUE(own->IsShown());
    EXPECT_EQ(own->GetClassName(), kCutPageBoxClass);
    EXPECT_EQ(own->GetParent(), page);

    // The box over the chart, the strip at the foot.
    own->SetValues({{"最新", "318.20"}, {"涨跌", "+1.25"}, {"成交量", "1237"}});
    page->ShowTabStrip(kViewStyleTabStrip);
    page->AddTabItem("MACD", 28827, 0, true, kTabItemFormula);
    page->AddTabItem("KDJ", 28828, 1, false, kTabItemFormula);
    // Lets pending messages, painting among them, run before the window is rendered.
    ui::test::PumpUntilIdle(200);
    const ui::test::Image image = ui::test::RenderWindow(Host()->m_hWnd);
    ASSERT_TRUE(ui::test::SavePng(image, PicturePath("cut_page_box_and_strip")));
}

TEST_F(CutPageStripTest, ADetailPagesTitleBarTakesTheTopOfThePage) {
    // A small dialog stands for the title bar's layout and must be registered before a page is
    // asked for its bar. Its text control 10206 is the one written to below.
    ui::DialogTemplate t;
    t.id = 30844;
    t.style = ui::WS_CHILD;
    t.cx = 300;
    t.cy = 12;
    t.items = {ui::LText("", 10206, 2, 2, 200, 9)};
    ui::AddDialogTemplate(ui::GetResourceModule("Quotation"), std::move(t));
    CViewCutPage* chart = ChartPage(KLine("AU9999"));
    EXPECT_EQ(chart->GetSuperTitle(), nullptr);  // only a detail page has one

    CViewCutPage* page = ChartPage(KLine("AU9999"));
    // The role is what gives the page a title bar: the chart above was made the same way and has
    // none.
    page->SetPageRole(PageRole::kDetail);
    shell::CSuperTitle* bar = page->GetSuperTitle();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(page->GetSuperTitle(), bar);  // made once
    EXPECT_TRUE(bar->SetItemText(10206, "成交明细"));
    ui::Rect client, rect;
    page->GetClientRect(&client);
    bar->GetWindowRect(&rect);
    page->ScreenToClient(&rect);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.Width(), client.Width());
    // The picture of the content leaves the bar out.
    const std::string path = native_ + "/detail.bmp";
    ASSERT_TRUE(page->ExportPagePicture(path));
    ui::HBITMAP read = ui::LoadBitmapFile(path);
    ui::BITMAP info;
    ASSERT_TRUE(ui::GetObject(read, &info));
    ui::DeleteObject(read);
    // This page shows no tab strip, so the bar's height is the whole difference.
    EXPECT_EQ(info.bmHeight, client.Height() - rect.Height());
    bar->SetCaption("成交明细", CodeInfo(0x5100, "AU9999"));
    page->ShowWindow(ui::SW_SHOW);
    // The picture is taken of the host window, so the other page is hidden to leave the detail
    // page in view.
    chart->ShowWindow(ui::SW_HIDE);
    ui::test::PumpUntilIdle(200);
    ASSERT_TRUE(ui::test::SavePng(ui::test::RenderWindow(Host()->m_hWnd), PicturePath("cut_page_title_bar")));
}

TEST_F(CutPageStripTest, TheTitleNamesTheInstrumentTheTablesKnow) {
    // XX is left out on purpose, for the fallback at the end.
    host.names = {{"AU9999", "黄金现货"}, {"AUTD", "黄金延期"}};
    CViewCutPage* page = ChartPage(KLine("AU9999"));
    EXPECT_EQ(page->GetFrameTitleText(), "黄金现货");  // not the block's "黄金9999"
    // SetStock replaces the code but leaves the block's name, which is why that name can still
    // turn up for XX.
    page->SetStock(CodeInfo(0x5100, "AUTD"), 0);
    EXPECT_EQ(page->GetFrameTitleText(), "黄金延期");
    // An instrument the tables do not hold keeps the block's name.
    page->SetStock(CodeInfo(0x5100, "XX"), 0);
    EXPECT_EQ(page->GetFrameTitleText(), "黄金9999");
}

TEST_F(CutPageStripTest, ThePartnerPanelFollowsTrendPages) {
    CViewCutPage* page = ChartPage(KLine("AU9999"), 3);
    CViewCutPage* panel = TopPage();
    panel->SetHost(&host);
    panel->SetPageRole(PageRole::kRightPanel);
    // The panel starts on another instrument than the page, so taking over the page's AU9999 shows
    // as a change.
    StockSourceItem right = KLine("AG9999", 0x5100);
    ASSERT_TRUE(panel->ShowChart(3, right, std::make_unique<TestRegion>("右", 0)));
    EXPECT_FALSE(page->OnActivatePage(3, nullptr));  // no partner yet
    page->LinkPartnerView(panel);

    // A trend page: the panel builds its panels for the view type and takes the instrument.
    EXPECT_TRUE(page->OnActivatePage(3, nullptr));
    EXPECT_EQ(RegionOf(panel)->rebuilds, std::vector<int>{3});
    EXPECT_EQ(RegionOf(panel)->source.code, CodeInfo(0x5100, "AU9999"));
    // The same again changes nothing.
    EXPECT_FALSE(page->OnActivatePage(3, nullptr));
    EXPECT_EQ(RegionOf(panel)->rebuilds, std::vector<int>{3});
    // Another market class replaces the panel's market word; a K-line page counts no change
    // and hides the frame's right panel.
    const CodeInfo forex(0x8100, "EURUSD");
    // The result false does not mean that nothing happened: the panel's market word goes from
    // 0x5100 to 0x8100 all the same.
    EXPECT_FALSE(page->OnActivatePage(2, &forex));
    EXPECT_EQ(RegionOf(panel)->source.code.marketType, 0x8100);
    EXPECT_EQ(host.panelShown.back(), false);
    // The host is asked again at each activation, so turning the switch on takes effect with the
    // next call.
    host.panelForTrend = true;
    page->OnActivatePage(3, nullptr);
    EXPECT_EQ(host.panelShown.back(), true);

    // The trend page's new instrument reaches the panel in interaction mode 1, and the title
    // goes to the frame either way.
    page->SyncPartnerStock(CodeInfo(0x5100, "AUTD"));
    EXPECT_EQ(RegionOf(panel)->source.code, CodeInfo(0x5100, "AUTD"));
    page->SetInteractionMode(2);
    page->SyncPartnerStock(CodeInfo(0x5100, "AG9999"));
    EXPECT_EQ(RegionOf(panel)->source.code, CodeInfo(0x5100, "AUTD"));
    // One title for each SyncPartnerStock call, mode 2 included; the activations before them
    // published none.
    EXPECT_EQ(host.titles.size(), 2u);
    // This style gives a fixed title in place of the instrument's name.
    page->SetViewStyle(kViewStyleFundamentals);
    EXPECT_EQ(page->GetFrameTitleText(), "基本面分析");
}

}  // namespace
}  // namespace pagestest
