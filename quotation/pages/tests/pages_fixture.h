// A program folder of its own for each test, the window layer headless, the display settings'
// colours and fonts, a shown host window, and the stand-ins of chart regions and table windows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/path.h"
#include "base/profile.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/ui/message_box.h"
#include "grid/column_dictionary.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_resources.h"
#include "pages/cut_page.h"
#include "pages/page_menu_resources.h"
#include "test_regions.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace pagestest {

// MakePath is given the converted path, while the result stays a native one. For detail_title_bar
// it ends in /detail_title_bar.png.
inline std::string PicturePath(const std::string& name) {
    const std::string dir = PAGES_PICTURE_DIR;
    base::MakePath(base::WinPath(dir));
    return dir + "/" + name + ".png";
}

// A report table of a few rows of the precious-metal instruments.
class TestTable : public PageTable {
  public:
    TestTable(const StockSourceItem& source, ui::Window* parent) : source(source) {
        // The grid is a member of this object, so it must not be deleted along with its window.
        grid_.m_bAutoDelete = false;
        ui::Rect rect;
        parent->GetClientRect(&rect);
        grid_.Create(rect, parent, 0x100);
        grid_.SetColumnCount(4);
        grid_.SetFixedRowCount(1);
        // One header row and seven rows for the seven names below; row r takes names[r - 1].
        grid_.SetRowCount(8);
        grid_.SetFixedColumnCount(1);
        static const uint16_t ids[] = {10047, 10049, 10050, 10057};
        static const char* names[] = {"黄金延期", "白银延期", "黄金现货", "白银现货",
                                      "铂金现货", "迷你黄金", "金条"};
        for (int c = 0; c < 4; ++c) {
            columns_.push_back(std::make_unique<GridColumn>(ids[c]));
            // The header cell holds a bare pointer; columns_ owns the column and must keep it as
            // long as the grid is in use.
            grid_.GetCell(0, c)->itemData = columns_.back().get();
        }
        grid_.SetRowHeight(0, grid_.GetHeaderRowHeightSetting());
        for (int r = 1; r < 8; ++r) {
            char text[32];
            grid_.SetItemText(r, 0, names[r - 1]);
            std::snprintf(text, sizeof text, "%.2f", 300 + r * 1.37);
            grid_.SetItemText(r, 1, text);
            // Rows 3 and 6 fall, the others rise: row 1 shows +0.25, row 3 shows -0.75. The plus
            // in the format writes the sign for rises too.
            std::snprintf(text, sizeof text, "%+.2f", (r % 3 ? 0.25 : -0.25) * r);
            grid_.SetItemText(r, 2, text);
            std::snprintf(text, sizeof text, "%d", 1200 + 37 * r);
            grid_.SetItemText(r, 3, text);
        }
        grid_.ResetColumnWidths();
        grid_.ResetScrollBars();
    }
    ~TestTable() override {
        // Destroys the window in the destructor's body, before the columns its cells point to are
        // freed with the members.
        if (grid_.m_hWnd) grid_.DestroyWindow();
    }
    ui::Window* GetWindow() override { return &grid_; }
    void OnAnswer(const CommData&) override { ++answers; }
    StockSourceItem source;
    int answers = 0;

  private:
    CQXGridCtrl grid_;
    std::vector<std::unique_ptr<GridColumn>> columns_;
};

class TestContent : public PageContentFactory {
  public:
    // Every chart view type has a region here (the page file's tests make only some).
    std::unique_ptr<PageRegion> MakeRegion(uint32_t viewType, const StockSourceItem&) override {
        if (!IsChartViewType(viewType)) return nullptr;
        auto region = std::make_unique<TestRegion>(std::string(), 0);
        region->viewType = viewType;
        return region;
    }
    std::unique_ptr<PageTable> MakeTable(const std::string& viewClass, const StockSourceItem& s,
                                         ui::Window* parent) override {
        // Other view classes get null, and tablesMade counts only the tables really made. The
        // analysis and detail page tests use GetPageContent() for their classes instead.
        if (viewClass != "CViewReport" && viewClass != "CViewQuote") return nullptr;
        ++tablesMade;
        return std::make_unique<TestTable>(s, parent);
    }
    int tablesMade = 0;
};

class PagesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterGridResources(module);
        RegisterPageMenus(module);
        GetPublicData()->InitDefaultColorsAndFonts();
    }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
        char pattern[] = "/tmp/pages_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        // ProgramFolder() gives the Setting paths used below, so this must come before them;
        // otherwise the test would write into the folder that was set before.
        base::SetProgramFolder(native_);
        base::SetRegistryStorePath(native_ + "/registry.dat");
        base::MakePath(base::ProgramFolder() + "Setting\\");
        profile_ = base::MakeIniProfile(base::ProgramFolder() + "Setting\\pages.ini");
        // The application gets a bare pointer and profile_ keeps the ownership, so TearDown
        // withdraws the pointer before it frees the profile.
        SetApplicationProfile(profile_.get());
        BuildColumnDictionary();
        // The analysis reports' notice is a modal box the tests' user has asked not to see again.
        for (const char* notice : {"指标排序报价分析", "强弱排序报价分析", "阶段排序报价分析"})
            base::WriteProfileString(notice, std::to_string(int(kMbRemindAgain)).c_str(), "0",
                                     base::ProgramFolder() + "Setting\\again.ini");
    }
    // The order matters: the pages sit in the host window and go first, then the window, then the
    // profile. The folder is deleted last, when the test's objects that use its files are gone.
    void TearDown() override {
        pages_.clear();
        if (host_) host_->DestroyWindow();
        host_.reset();
        SetApplicationProfile(nullptr);
        profile_.reset();
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    // The window is made on the first call, and w and h count only then; a test that needs another
    // size must ask before it makes a page.
    ui::Window* Host(int w = 640, int h = 400) {
        if (!host_) {
            host_ = std::make_unique<ui::Window>();
            ui::Rect r(0, 0, w, h);
            // Grows the rectangle by the caption and borders, so that the client area, not the
            // whole window, is w by h.
            ui::AdjustWindowRectEx(&r, ui::WS_OVERLAPPED | ui::WS_CAPTION, false, 0);
            EXPECT_TRUE(host_->CreateEx(0, nullptr, "pages",
                                        ui::WS_OVERLAPPED | ui::WS_CAPTION | ui::WS_VISIBLE, 100,
                                        100, r.Width(), r.Height(), 0, 0));
            ui::test::PumpUntilIdle(500);
        }
        return host_.get();
    }

    // A top cut page over the host's client area.
    CViewCutPage* TopPage() {
        auto page = std::make_unique<CViewCutPage>(&content_);
        ui::Rect rect;
        Host()->GetClientRect(&rect);
        EXPECT_TRUE(page->CreatePage(Host(), rect, 0xE900));
        pages_.push_back(std::move(page));
        // The page belongs to pages_, and the returned pointer is good until TearDown clears the
        // list. Adding pages moves only the unique_ptrs, not the pages.
        return pages_.back().get();
    }

    std::string native_, saved_;
    std::unique_ptr<base::AppProfile> profile_;
    std::unique_ptr<ui::Window> host_;
    std::vector<std::unique_ptr<CViewCutPage>> pages_;
    TestContent content_;
};

}  // namespace pagestest
