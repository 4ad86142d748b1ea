/*
 * Checks the menus a page shows over its chart and the flat item list it returns, by ids, texts,
 * marks and order. Chart() puts a test region on a page, the page asks MenuHost for indicators,
 * groups and combinations while it fills its sub-menus, and the hook in Tracked catches the result
 * in place of a pop-up. A caught menu is one flat list in which a sub-menu's items follow their
 * header, and Under() and Level() cut single levels out of it. The K-line test also paints these
 * levels into a picture file for a person to look at.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pages/cut_page.h"
#include "pages_fixture.h"
#include "ui/dc.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/message_map.h"

namespace pagestest {
namespace {

// Holds what the page would otherwise read from settings. A test fills groups and unions before
// showing a menu, and written logs each combination stored, as "name=value".
struct MenuHost : CutPageHost {
    std::vector<std::pair<std::string, std::string>> CommonIndicators() override {
        return {{"MACD", "平滑异同平均"}, {"KDJ", "随机指标"}};
    }
    bool HasMaGroup(const std::string& name) override {
        return std::find(groups.begin(), groups.end(), name) != groups.end();
    }
    std::vector<std::string> TechUnionNames() override { return unions; }
    // Adds the name to unions as well, so a combination the page stores is in the list the next
    // time it asks. The test of the first use depends on this.
    void WriteTechUnion(const std::string& name, const std::string& value) override {
        unions.push_back(name);
        written.push_back(name + "=" + value);
    }
    bool IsKeyDown(int) override { return false; }
    std::vector<std::string> groups, unions, written;
};

// What the user would see: every tracked menu flattened.
struct Tracked {
    Tracked() {
        ui::test::SetMenuTrackHook([this](const ui::test::MenuTrackCall& call) {
            std::vector<OutMenuInfo> items;
            CollectMenuEntries(&items, ui::Menu::FromHandle(call.menu), 0, false);
            menus.push_back(items);
            return ui::UINT(0);
        });
    }
    // Clears the hook, which holds this object's address and must not outlive it.
    ~Tracked() { ui::test::SetMenuTrackHook(nullptr); }
    // The items of a sub-menu header's text, in order.
    static std::vector<std::pair<int, std::string>> Under(const std::vector<OutMenuInfo>& items,
                                                          const std::string& header) {
        // Stays empty when no such header exists, so a missing sub-menu makes the comparison fail
        // without reading out of range.
        std::vector<std::pair<int, std::string>> out;
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].id != -1 || header != items[i].text) continue;
            // Top-level entries, headers included, have a parent of 0 or less, so the next one
            // ends the sub-menu. For a header with parent -1, then 28826 and 28827 with parent 1,
            // then another header with -1, the two middle items are returned.
            for (size_t j = i + 1; j < items.size() && items[j].parent > 0; ++j)
                out.emplace_back(int(items[j].id), items[j].text);
            break;
        }
        return out;
    }
    std::vector<std::vector<OutMenuInfo>> menus;
};

// Draws menus as the pop-ups show them, side by side: items, accelerators after the tab,
// separators, check marks and the arrows of sub-menus.
class MenuPicture : public ui::Window {
  public:
    // The two vectors run in parallel: painting reads titles[c] for every column, so add a title
    // with each column.
    std::vector<std::vector<OutMenuInfo>> columns;
    std::vector<std::string> titles;

  protected:
    void OnPaint() {
        ui::PaintDC dc(m_hWnd);
        ui::Rect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, ui::RGB(90, 90, 90));
        ui::HGDIOBJ old = dc.SelectStockObject(ui::DEFAULT_GUI_FONT);
        dc.SetBkMode(ui::TRANSPARENT);
        int left = 8;
        for (size_t c = 0; c < columns.size(); ++c) {
            const int width = 230, row = 20;
            int top = 8;
            dc.SetTextColor(ui::RGB(255, 255, 255));
            dc.TextOut(left, top, titles[c]);
            top += row;
            // Starts at 4 for a margin of 2 at the top and bottom. Two items and a separator give
            // 4 + 20 + 20 + 8 = 52. The steps of y below must use the same row heights, or the
            // items run out of the box.
            int height = 4;
            for (const OutMenuInfo& item : columns[c])
                height += std::string(item.text) == "-" ? 8 : row;
            dc.FillSolidRect(ui::Rect(left, top, left + width, top + height),
                             ui::RGB(250, 250, 250));
            dc.Draw3dRect(ui::Rect(left, top, left + width, top + height), ui::RGB(160, 160, 160),
                          ui::RGB(160, 160, 160));
            int y = top + 2;
            for (const OutMenuInfo& item : columns[c]) {
                const std::string text = item.text;
                if (text == "-") {
                    dc.FillSolidRect(ui::Rect(left + 4, y + 3, left + width - 4, y + 4),
                                     ui::RGB(200, 200, 200));
                    y += 8;
                    continue;
                }
                // Without a tab this is npos, and the substr below then returns the whole text.
                const size_t tab = text.find('\t');
                dc.SetTextColor(ui::RGB(0, 0, 0));
                if (item.state & ui::MF_CHECKED) dc.TextOut(left + 6, y + 3, "√");
                dc.TextOut(left + 24, y + 3, text.substr(0, tab));
                if (tab != std::string::npos) {
                    const std::string keys = text.substr(tab + 1);
                    const ui::Size size = dc.GetTextExtent(keys);
                    // Aligned by the measured width, so that all accelerators end 12 pixels before
                    // the right edge of the column.
                    dc.TextOut(left + width - 12 - size.cx, y + 3, keys);
                }
                if (item.id == -1) dc.TextOut(left + width - 14, y + 3, ">");
                y += row;
            }
            left += width + 12;
        }
        // The earlier font has to be selected again before dc goes out of scope.
        dc.SelectObject(old);
    }
    DECLARE_MESSAGE_MAP()
};
// Connects the paint message to OnPaint, which is not a virtual override and would not be called
// without this entry.
BEGIN_MESSAGE_MAP(MenuPicture, ui::Window)
ON_WM_PAINT()
END_MESSAGE_MAP()

// The items of one level: the top level (parent 0) or the sub-menu under a header.
std::vector<OutMenuInfo> Level(const std::vector<OutMenuInfo>& items, const std::string& header) {
    // Walks the list as Tracked::Under() does but keeps the whole records, since painting needs
    // the check state and the header id too. An empty header selects the top level.
    std::vector<OutMenuInfo> out;
    if (header.empty()) {
        for (const OutMenuInfo& item : items)
            if (item.parent <= 0) out.push_back(item);
        return out;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].id != -1 || header != items[i].text) continue;
        for (size_t j = i + 1; j < items.size() && items[j].parent > 0; ++j)
            out.push_back(items[j]);
        break;
    }
    return out;
}

class CutPageMenusTest : public PagesTest {
  protected:
    CViewCutPage* Chart(int32_t kind, uint32_t viewType, int menuId) {
        CViewCutPage* page = TopPage();
        page->SetHost(&host);
        StockSourceItem s;
        s.word = kind;
        s.code = CodeInfo(0x5100, "AU9999");
        auto region = content_.MakeRegion(viewType, s);
        static_cast<TestRegion*>(region.get())->menuId = menuId;
        // The group the region claims to show. It decides which item of the group sub-menu gets
        // the mark, and is set before ShowChart takes the region.
        static_cast<TestRegion*>(region.get())->maGroup = "ma3";
        EXPECT_TRUE(page->ShowChart(viewType, s, std::move(region)));
        return page;
    }
    MenuHost host;
};

TEST_F(CutPageMenusTest, AKLinePagesChartMenuHasItsIndicatorMenusFilled) {
    CViewCutPage* page = Chart(kKindTechnical, 4, 24400);
    // The expected ids are not consecutive: "ma" is 29233, but "ma2" is 29235 and "ma3" is 29236,
    // so 29234 is skipped.
    host.groups = {"ma", "ma2", "ma3"};
    Tracked tracked;
    EXPECT_EQ(page->ShowChartMenu(0, 10, 10), 1);
    ASSERT_EQ(tracked.menus.size(), 1u);
    // Refers into tracked.menus. Showing another menu may move that vector's contents, so this
    // must not be used after the second ShowChartMenu call below.
    const std::vector<OutMenuInfo>& menu = tracked.menus[0];
    ASSERT_FALSE(menu.empty());
    EXPECT_STREQ(menu[0].text, "返回\tEsc");  // 24401 shown for 24400
    using Items = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(
        Tracked::Under(menu, "常用指标"),
        (Items{{28826, "设置常用指标..."}, {28827, "MACD 平滑异同平均"}, {28828, "KDJ 随机指标"}}));
    EXPECT_EQ(Tracked::Under(menu, "均线组切换"),
              (Items{{29233, "均线组"}, {29235, "均线组2"}, {29236, "均线组3"}}));
    // The group the region shows carries the mark, where its item was appended.
    for (const OutMenuInfo& item : menu) {
        if (item.id >= 29233 && item.id <= 29236) {
            EXPECT_EQ((item.state & ui::MF_CHECKED) != 0, item.id == 29236) << item.id;
        }
    }
    // The first use creates the combination "缺省" and lists it.
    EXPECT_EQ(host.written, std::vector<std::string>{"缺省=VOL;MACD"});
    // The host began with no combinations, so the third entry can only come from the one the page
    // has just stored.
    const Items unions = Tracked::Under(menu, "指标图选择");
    ASSERT_EQ(unions.size(), 3u);  // 定义指标图..., a separator, 缺省
    EXPECT_EQ(unions[2], (std::pair<int, std::string>{28858, "缺省"}));
    // The instrument's information stays for a gold instrument that is no index.
    EXPECT_TRUE(
        std::any_of(menu.begin(), menu.end(), [](const OutMenuInfo& i) { return i.id == 30024; }));

    // A picture of the menu and its indicator sub-menus, to look at.
    MenuPicture picture;
    // Each column takes 230 pixels plus a gap of 12, so the fourth ends at 8 + 3 * 242 + 230 = 964
    // and fits the width of 1000.
    ASSERT_TRUE(picture.CreateEx(0, nullptr, "menus", ui::WS_POPUP | ui::WS_VISIBLE, 0, 0, 1000,
                                 640, 0, 0));
    for (const char* header : {"", "常用指标", "均线组切换", "指标图选择"}) {
        picture.columns.push_back(Level(menu, header));
        picture.titles.push_back(*header ? header : "K线页 (24401)");
    }
    picture.Invalidate(false);
    // Lets the pending paint run before the window is rendered to the file.
    ui::test::PumpUntilIdle(300);
    EXPECT_TRUE(
        ui::test::SavePng(ui::test::RenderWindow(picture.m_hWnd), PicturePath("kline_chart_menu")));
    picture.DestroyWindow();

    // Without a moving-average group only "无均线" is offered.
    host.groups.clear();
    page->ShowChartMenu(0, 10, 10);
    EXPECT_EQ(Tracked::Under(tracked.menus[1], "均线组切换"), (Items{{29244, "无均线"}}));
}

// A result of 0 goes with no menu shown, for a region naming none and for 26033 alike. The same
// page then gets a menu once it is a right panel, though its region still names none.
TEST_F(CutPageMenusTest, ARegionNamingNoMenuShowsNoneButOnARightPanel) {
    Tracked tracked;
    CViewCutPage* page = Chart(kKindTechnical, 4, -1);
    EXPECT_EQ(page->ShowChartMenu(0, 10, 10), 0);
    EXPECT_EQ(Chart(kKindTechnical, 4, 26033)->ShowChartMenu(0, 10, 10), 0);
    EXPECT_TRUE(tracked.menus.empty());
    page->SetPageRole(PageRole::kRightPanel);
    EXPECT_EQ(page->ShowChartMenu(0, 10, 10), 1);
    ASSERT_EQ(tracked.menus.size(), 1u);
    EXPECT_EQ(int(tracked.menus[0][0].id), 40001);  // 26007: 明细 ...
}

TEST_F(CutPageMenusTest, AnIndexPageMarksItsIndex) {
    Tracked tracked;
    CViewCutPage* page = Chart(18, 8, -1);
    EXPECT_EQ(page->ShowChartMenu(0, 10, 10), 1);
    ASSERT_EQ(tracked.menus.size(), 1u);
    // Stays 0 if nothing is marked, so a missing mark fails the check as well as a wrong one.
    int checked = 0;
    for (const OutMenuInfo& item : tracked.menus[0])
        if (item.state & ui::MF_CHECKED) checked = item.id;
    EXPECT_EQ(checked, 28467);
}

TEST_F(CutPageMenusTest, TheFlatListOfAKLinePage) {
    CViewCutPage* page = Chart(kKindTechnical, 4, -1);
    // Set before the list is requested, because the items carry the states their commands have at
    // that time.
    static_cast<TestRegion*>(page->GetRegion())->checkedCommand = 28725;
    int count = 0;
    const OutMenuInfo* items = page->GetMenuItemList(ui::Point{10, 10}, &count);
    ASSERT_NE(items, nullptr);
    ASSERT_GE(count, 4);
    // The items carry the states their commands have now: the main chart's line type.
    int lineTypes = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i].id < 28724 || items[i].id > 28727) continue;
        // Counted so that the mark checks cannot pass merely because the loop met none of the four
        // line types.
        ++lineTypes;
        EXPECT_EQ((int(items[i].state) & ui::MF_CHECKED) != 0, items[i].id == 28725) << items[i].id;
    }
    EXPECT_EQ(lineTypes, 4);
    EXPECT_STREQ(items[0].text, "常用指标");
    EXPECT_EQ(int(items[0].id), -1);
    EXPECT_EQ(int(items[0].parent), -1);
    EXPECT_EQ(int(items[1].id), 28826);
    EXPECT_EQ(int(items[1].parent), 1);
    // An empty cell has no flat menu; its right click shows the page menu.
    CViewCutPage* empty = TopPage();
    EXPECT_EQ(empty->GetMenuItemList(ui::Point{10, 10}, &count), nullptr);
    Tracked tracked;
    // SendMessage returns only after the message is handled, so no pumping is needed before the
    // check. The press comes first because a release without one opens no menu, as the second
    // release shows.
    empty->SendMessage(ui::WM_RBUTTONDOWN, ui::MK_RBUTTON, ui::MAKELPARAM(10, 10));
    empty->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(10, 10));
    // A second release of the same press (as a chart figure posts one) opens nothing more.
    empty->SendMessage(ui::WM_RBUTTONUP, 0, ui::MAKELPARAM(10, 10));
    ASSERT_EQ(tracked.menus.size(), 1u);
    EXPECT_EQ(int(tracked.menus[0][0].id), 30020);
    EXPECT_EQ(int(tracked.menus[0].back().id), 30007);  // 24601 ends with 全屏显示
}

}  // namespace
}  // namespace pagestest
