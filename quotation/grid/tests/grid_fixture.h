// A program folder and application profile of its own for each test, the window layer headless,
// the display settings' default colours and fonts, and a shown host window for grids.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "base/app_profile.h"
#include "base/file.h"
#include "base/path.h"
#include "base/registry.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "grid/column_dictionary.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_resources.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace gridtest {

inline std::string PicturePath(const std::string& name) {
    const std::string dir = GRID_PICTURE_DIR;
    base::MakePath(base::WinPath(dir));
    return dir + "/" + name + ".png";
}

class GridTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ui::test::InitHeadless();
        ui::HINSTANCE module = ui::GetResourceModule("Quotation");
        ui::SetResourceHandle(module);
        RegisterGridResources(module);
        GetPublicData()->InitDefaultColorsAndFonts();
    }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/grid_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        win_ = base::ProgramFolder();
        base::SetRegistryStorePath(native_ + "/registry.dat");
        profile_ = base::MakeIniProfile(win_ + "Setting\\grid.ini");
        SetApplicationProfile(profile_.get());
        CQXGridCtrl::ResetQuoteTableFontSetting();
        // Each test builds the dictionary from its own (empty) Setting folder.
        BuildColumnDictionary();
    }
    void TearDown() override {
        grids_.clear();
        if (host_) host_->DestroyWindow();
        host_.reset();
        columns_.clear();
        SaveColumnDictionary();  // into this test's folder, which goes with it
        SetApplicationProfile(nullptr);
        profile_.reset();
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native_));
    }

    // A shown top-level window whose client area is w x h.
    ui::Window* Host(int w = 640, int h = 400) {
        if (!host_) {
            host_ = std::make_unique<ui::Window>();
            ui::Rect r(0, 0, w, h);
            ui::AdjustWindowRectEx(&r, ui::WS_OVERLAPPED | ui::WS_CAPTION, false, 0);
            EXPECT_TRUE(host_->CreateEx(0, nullptr, "grid", ui::WS_OVERLAPPED | ui::WS_CAPTION | ui::WS_VISIBLE,
                                        100, 100, r.Width(), r.Height(), 0, 0));
            ui::test::PumpUntilIdle(500);
        }
        return host_.get();
    }

    // A grid window over the host's client rectangle (or `rect`), owned by the test.
    template <class Grid = CQXGridCtrl>
    Grid* MakeGrid(int rows, int cols, int fixedRows, int fixedCols, ui::Rect rect = ui::Rect()) {
        auto grid = std::make_unique<Grid>();
        grid->m_bAutoDelete = false;
        ui::Window* host = Host();
        if (rect.IsRectEmpty()) host->GetClientRect(&rect);
        EXPECT_NE(grid->Create(rect, host, 0), 0);
        grid->SetColumnCount(cols);
        grid->SetFixedRowCount(fixedRows);
        grid->SetRowCount(rows);
        grid->SetFixedColumnCount(fixedCols);
        // Header rows at the header height, as the tables' column set-up gives them.
        for (int r = 0; r < fixedRows; ++r) grid->SetRowHeight(r, grid->GetHeaderRowHeightSetting());
        Grid* raw = grid.get();
        grids_.push_back(std::move(grid));
        return raw;
    }

    // Column objects in the header row: one per column, the ids in order.
    void SetColumns(CQXGridCtrl* grid, const std::vector<int>& ids) {
        for (std::size_t c = 0; c < ids.size() && int(c) < grid->GetColumnCount(); ++c) {
            columns_.push_back(std::make_unique<GridColumn>(uint16_t(ids[c])));
            grid->GetCell(0, int(c))->itemData = columns_.back().get();
        }
    }

    std::string ReadFile(const std::string& winPath) {
        base::File f;
        if (!f.Open(winPath, base::File::modeRead)) return std::string();
        std::string bytes(std::size_t(f.GetLength()), '\0');
        f.Read(bytes.data(), bytes.size());
        return bytes;
    }

    std::string native_;
    std::string win_;
    std::string saved_;
    std::unique_ptr<base::AppProfile> profile_;
    std::unique_ptr<ui::Window> host_;
    std::vector<std::unique_ptr<CQXGridCtrl>> grids_;
    std::vector<std::unique_ptr<GridColumn>> columns_;
};

}  // namespace gridtest
