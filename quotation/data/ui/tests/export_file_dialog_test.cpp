// The export dialog run by script inside its modal loop: the proposed names per tab, the checks
// of a typed name, the browse dialog, and a chart page exported through it as text, spreadsheet
// and picture.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "common/app_directory.h"
#include "data_ui/export_file_dialog.h"
#include "frame/child_frame.h"
#include "pages/frame_page_host.h"
#include "pages/page_chart_opening.h"
#include "pages/page_chart_region.h"
#include "data_tools_fixture.h"
#include "regions/tech_analysis.h"
#include "testing/timer_script.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"
#include "ui/test_driver.h"

namespace {

using datatoolstest::Script;

class ExportDialogTest : public datatoolstest::DataToolsTest {
  protected:
    void SetUp() override {
        DataToolsTest::SetUp();
        // The export asks for confirmation before writing; the fixture's default answer is IDOK,
        // so Yes is set here.
        boxAnswer = ui::IDYES;
    }
    // The window is found by its name edit, not through a pointer, because in the chart test the
    // export creates the dialog itself. Returns 0 while no such dialog is visible.
    static ui::HWND Up() {
        for (ui::HWND h : ui::GetTopLevelWindows())
            if (ui::IsWindowVisible(h) && ui::GetDlgItem(h, kExportName)) return h;
        return 0;
    }
    // Once the dialog is up the step runs on it, then OK is pressed; a dialog still open after
    // that is cancelled (stayedOpen tells).
    static void WhenUp(std::function<void(CDataOutput&)> step, bool* stayedOpen = nullptr,
                       const std::string& picture = "") {
        // Both steps run after this function has returned, so they share the handle through a
        // counted pointer. They also copy stayedOpen as a bare pointer: the caller's bool must
        // live until the modal loop ends.
        auto shown = std::make_shared<ui::HWND>(0);
        Script::Get().WaitFirst([] { return Up() != 0; });
        Script::Get().Then([=] {
            *shown = Up();
            auto* dialog = dynamic_cast<CDataOutput*>(ui::Window::FromHandle(*shown));
            // The handle is already stored, so even when the cast fails the next step still finds
            // the window and cancels it.
            if (!dialog) return;
            if (step) step(*dialog);
            if (!picture.empty()) Picture(dialog->GetSafeHwnd(), picture);
            ui::SendMessage(dialog->GetSafeHwnd(), ui::WM_COMMAND, ui::IDOK, 0);
        });
        // Still there after OK: it refused the name. (A closed one's handle is gone.)
        Script::Get().Then([=] {
            const bool still = ui::IsWindow(*shown) && ui::IsWindowVisible(*shown);
            if (stayedOpen) *stayedOpen = still;
            // Without this cancel a refused dialog would keep DoModal from returning and the test
            // would hang.
            if (still) ui::SendMessage(*shown, ui::WM_COMMAND, ui::IDCANCEL, 0);
        });
    }
};

TEST_F(ExportDialogTest, TypedNamesAreCheckedAndCompleted) {
    const std::string app = GetAppDirectory();
    const struct {
        const char* typed;
        int tab;           // chosen before typing
        // A name without a drive is expected under the program folder; one with a drive is
        // expected as it stands.
        const char* made;  // null: refused and left open
        const char* box;
    } cases[] = {
        {"report", 0, "QX.txt", nullptr},             // no dot: the tab's proposed name
        {"report", 2, "QX.bmp", nullptr},
        {"C:\\out\\shot.BMP", 0, "C:\\out\\shot.BMP", nullptr},  // the ending is not the tab's
        {"sub\\out.xls", 0, "sub\\out.xls", nullptr},  // relative: in the program folder
        {"data.csv", 0, nullptr, "请输入合法文件名"},
        {"", 0, nullptr, "请输入文件名"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        bool stayedOpen = false;
        CDataOutput dialog(main_, kExportText | kExportSheet | kExportPicture);
        WhenUp(
            [&c](CDataOutput& d) {
                // The tab comes before the typing because switching tabs replaces the name in the
                // edit.
                d.SelectTab(c.tab);
                d.SetDlgItemText(kExportName, c.typed);
            },
            &stayedOpen);
        const int result = dialog.DoModal();
        if (!c.made) {
            EXPECT_TRUE(stayedOpen) << c.typed;
            // The result is IDCANCEL because WhenUp's second step cancels the dialog that OK left
            // open.
            EXPECT_EQ(result, ui::IDCANCEL) << c.typed;
            EXPECT_EQ(boxes, std::vector<std::string>{c.box}) << c.typed;
            continue;
        }
        EXPECT_EQ(result, ui::IDOK) << c.typed;
        const std::string made = c.made;
        // The colon marks a drive: "sub\out.xls" is compared with the program folder in front,
        // "C:\out\shot.BMP" unchanged. The folder is joined without a separator, so it must end in
        // one.
        EXPECT_EQ(dialog.FileName(), made.find(':') == std::string::npos ? app + made : made) << c.typed;
        EXPECT_EQ(dialog.TabIndex(), c.tab) << c.typed;
    }
}

TEST_F(ExportDialogTest, TabsFollowTheOfferedTypesAndReplaceTheName) {
    const std::string app = GetAppDirectory();
    // Only two types are offered, so the tabs close up: the picture is tab 1 here but tab 2 when
    // all three are offered.
    CDataOutput dialog(main_, kExportSheet | kExportPicture);
    std::string first, afterSwitch;
    WhenUp(
        [&](CDataOutput& d) {
            first = d.GetDlgItemText(kExportName);
            // This name is typed only to be lost: the switch to tab 1 must put that tab's proposal
            // in its place.
            d.SetDlgItemText(kExportName, "typed.xls");
            d.SelectTab(1);
            afterSwitch = d.GetDlgItemText(kExportName);
        },
        nullptr, "export_dialog");
    ASSERT_EQ(dialog.DoModal(), ui::IDOK);
    EXPECT_EQ(dialog.Extensions(), (std::vector<std::string>{".xls", ".bmp"}));
    EXPECT_EQ(first, app + "QX.xls");
    EXPECT_EQ(afterSwitch, app + "QX.bmp");
    EXPECT_EQ(dialog.TabIndex(), 1);

    // Browsing proposes QX with the tab's filter; the chosen path fills the edit.
    chosenPath = app + "picked.bmp";
    CDataOutput browse(main_, kExportText | kExportSheet | kExportPicture);
    std::string shown;
    WhenUp([&](CDataOutput& d) {
        d.SelectTab(2);
        d.OnBrowse();
        shown = d.GetDlgItemText(kExportName);
    });
    ASSERT_EQ(browse.DoModal(), ui::IDOK);
    // The first dialog never browsed, so the one recorded call belongs to this one.
    ASSERT_EQ(fileCalls.size(), 1u);
    EXPECT_EQ(fileCalls[0].kind, ui::test::CommonDialogCall::Kind::Save);
    EXPECT_EQ(fileCalls[0].fileName, "QX");
    ASSERT_FALSE(fileCalls[0].filters.empty());
    EXPECT_EQ(fileCalls[0].filters[0].second, "*.bmp");
    EXPECT_EQ(shown, chosenPath);
    EXPECT_EQ(browse.FileName(), chosenPath);
}

TEST_F(ExportDialogTest, AChartPageIsExportedAsTextSpreadsheetAndPicture) {
    StockUserInfo gold;
    gold.codeInfo = CodeInfo(0x6101, "AU9999");
    std::strcpy(gold.name, "黄金9999");
    PagesStockPageHost pages;
    ui::Window* frame = pages.OpenStockFrame(&gold);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(pages.ShowStock(frame, &gold, 0, {}));
    CViewCutPage* cell = FindChartCell(*dynamic_cast<CChildFrame*>(frame)->GetPagePane());
    ASSERT_NE(cell, nullptr);
    auto* kline = dynamic_cast<CCutTechAnalysis*>(GetChartRegion(*cell)->Region());
    ASSERT_NE(kline, nullptr);
    std::vector<StockDay> bars(3);
    for (int i = 0; i < 3; ++i) {
        bars[size_t(i)].date = uint32_t(20240304 + i);
        // The three bars are dated 20240304 to 20240306 with flat prices of 56000, 56100 and
        // 56200.
        bars[size_t(i)].open = bars[size_t(i)].high = bars[size_t(i)].low = bars[size_t(i)].close = 56000 + 100 * i;
    }
    // The record is emptied first so that the merge starts from no earlier bars.
    kline->GetRecord(0)->Clear();
    kline->MergeReceivedBars(kline->GetRecord(0), bars, false);
    Pump();
    // The page frame's host asks the program's export dialog.
    FramePageHost host(dynamic_cast<CQXChildFrame*>(frame));
    cell->SetHost(&host);

    for (int tab = 0; tab < 3; ++tab) {
        bool ran = false;
        WhenUp([tab, &ran](CDataOutput& d) {
            // The flag proves that the export really brought the dialog up; the name is left as
            // the tab proposes it, which gives the path read below.
            ran = true;
            d.SelectTab(tab);
        });
        EXPECT_EQ(cell->ExportToFile(), 1) << tab;
        EXPECT_TRUE(ran);
        const std::string path = GetAppDirectory() + "QX" + (tab == 0 ? ".txt" : tab == 1 ? ".xls" : ".bmp");
        std::string bytes;
        ASSERT_TRUE(base::ReadWholeFile(path, &bytes)) << path;
        // The middle bar's date must appear as plain text in both the text file and the
        // spreadsheet; a bitmap is known by its first two bytes, "BM".
        if (tab < 2) EXPECT_NE(bytes.find("20240305"), std::string::npos) << path;
        else EXPECT_EQ(bytes.substr(0, 2), "BM");
    }
    EXPECT_EQ(boxes.size(), 3u);  // each asked "确定输出文件到：…吗？"
    // The host is a local declared after the pages and is destroyed before them, so the cell must
    // let go of it first.
    cell->SetHost(nullptr);
}

}  // namespace
