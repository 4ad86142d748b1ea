// The fixed system tables and resources defined in code.
#include "ui/resources.h"
#include "ui/system.h"
#include "window_test_util.h"

namespace wintest {
namespace {

using SystemTest = UiTest;

TEST_F(SystemTest, ColoursAndMetricsComeFromTheFixedTable) {
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
    // An index outside the table reads as 0, which is also the value of black, so the result alone
    // does not show an error.
    EXPECT_EQ(GetSysColor(999), 0u);
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
    EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
    EXPECT_EQ(GetSystemMetrics(12345), 0);
    // The window must exist before the colours change, since it counts the notice sent about it.
    Probe top;
    ASSERT_TRUE(MakeTop(top));
    const int idx[] = {COLOR_WINDOW};
    const COLORREF col[] = {RGB(1, 2, 3)};
    ASSERT_TRUE(SetSysColors(1, idx, col));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
    EXPECT_EQ(top.Count(WM_SYSCOLORCHANGE), 1);
    // The table is shared by the process, so later tests depend on this reset.
    ResetSysColors();
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
}

struct MenuTemplate {  // a template record of a later module's own type
    std::vector<int> items;
};

TEST_F(SystemTest, ResourcesPerModuleWithTheCurrentModuleSwitchable) {
    ResourceModule* q = GetResourceModule("UiTestQuotation");
    ResourceModule* z = GetResourceModule("UiTestZelcor");
    q->AddStrings({{61440, "行情"}, {57344, "Quotation"}});
    z->AddString(61440, "公式");
    std::string s;
    {
        // Strings are looked up in the current module, and a scope sets it until the end of its
        // block, when the previous module returns.
        ResourceScope scope(q);
        ASSERT_TRUE(LoadString(61440, &s));
        EXPECT_EQ(s, "行情");
        {
            ResourceScope inner(z);
            ASSERT_TRUE(LoadString(61440, &s));
            EXPECT_EQ(s, "公式");
            // The outer module has this string, yet the lookup does not fall back to it. s held
            // the text loaded before, so the empty check proves that a failure clears it.
            EXPECT_FALSE(LoadString(57344, &s));  // missing: reported, the caller picks
            EXPECT_TRUE(s.empty());
        }
        EXPECT_EQ(GetResourceHandle(), q);
    }
    EXPECT_EQ(GetResourceModule("UiTestQuotation"), q);

    PixelImage cur;
    cur.width = cur.height = 2;
    // Four pixels, one for each place in the 2 x 2 picture.
    cur.pixels = {0xFF000000u, 0u, 0u, 0xFFFFFFFFu};
    cur.hotspot = Point(1, 1);
    ASSERT_TRUE(q->AddCursor(28541, cur));
    EXPECT_FALSE(q->AddCursor(28562, PixelImage{}));  // an empty picture is refused
    const HCURSOR h = LoadCursor(q, 28541);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(LoadCursor(q, 28541), h);
    // The refused picture left nothing behind under its number.
    EXPECT_EQ(LoadCursor(q, 28562), 0u);
    ASSERT_NE(GetCursorImage(h), nullptr);
    EXPECT_EQ(GetCursorImage(h)->hotspot, Point(1, 1));
    // A null module stands for the system's own cursors and icons.
    EXPECT_EQ(LoadCursor(nullptr, IDC_CROSS), LoadSystemCursor(IDC_CROSS));
    EXPECT_EQ(GetSystemCursorId(LoadCursor(nullptr, IDC_SIZEWE)), IDC_SIZEWE);
    EXPECT_EQ(LoadCursor(nullptr, 1), 0u);
    EXPECT_EQ(LoadIcon(nullptr, IDI_QUESTION), HICON(IDI_QUESTION));

    q->AddTemplate(129, MenuTemplate{{1, 2, 3}});
    ASSERT_NE(q->FindTemplate<MenuTemplate>(129), nullptr);
    EXPECT_EQ(q->FindTemplate<MenuTemplate>(129)->items.size(), 3u);
    EXPECT_EQ(q->FindTemplate<MenuTemplate>(26017), nullptr);
    // Modules keep their numbers apart, so 129 in one says nothing about another.
    EXPECT_EQ(z->FindTemplate<MenuTemplate>(129), nullptr);
}

}  // namespace
}  // namespace wintest
