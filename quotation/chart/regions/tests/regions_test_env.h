// The fixture of the region tests: a fresh program folder and registry store per test over the
// shared display settings, a page view over a test window and a market with two sessions.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/path.h"
#include "base/registry.h"
#include "chart/chart_view.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace regions_test {

// A page view over a window; its logical coordinates are the window's.
class WindowView : public CQXView {
  public:
    explicit WindowView(ui::HWND hwnd = 0) : hwnd_(hwnd) {}
    ui::HWND GetSafeHwnd() const override { return hwnd_; }
    void GetViewRect(ui::Rect* r) override {
        if (r) *r = viewRect;
    }
    void InvalidateObject(CQXBase*) override { ++invalidated; }
    bool TopRegionHasStyle(uint32_t bits) const override { return (topRegionStyle & bits) != 0; }
    CCutBase* GetRightManager() const override {
        return rightManager ? rightManager : CQXView::GetRightManager();
    }
    CCutBase* rightManager = nullptr;
    ui::Rect viewRect{0, 0, 800, 600};
    int invalidated = 0;
    uint32_t topRegionStyle = 0;

  private:
    ui::HWND hwnd_;
};

// What the run log holds so far.
inline std::string ReadRunLog() {
    std::string native;
    if (!base::NativePath(GetRunLogPath(), &native)) return std::string();
    std::ifstream in(native, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Bourse 0x5100 (or another market word), one sub-type trading 09:30-11:30 and 13:00-15:00 on
// 16 March 2026.
inline constexpr uint16_t kTestMarket = 0x5100;
inline void AddTestMarket(std::vector<const char*> codes, uint16_t market = kTestMarket) {
    auto bourse = std::make_unique<CQXBourseInfo>(int16_t(market));
    StockArray* array = bourse->PrepareInstruments(int(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        (*array)[i]->codeInfo = CodeInfo(market, codes[i]);
        std::memcpy((*array)[i]->name, codes[i], std::min(std::strlen(codes[i]), size_t(15)));
        bourse->AddToMaps(codes[i], codes[i], "", int(i));
    }
    bourse->SetStockCount(int(codes.size()));
    bourse->image.typeCount = 1;
    bourse->image.tradeDate = 20260316;
    MarketTypeInfo& type = bourse->image.types[0];
    std::strcpy(type.name, "G");
    type.marketType = market;
    type.stockCount = int16_t(codes.size());
    type.firstPos = 0;
    type.priceUnit = 100;
    type.decimals = 2;
    type.totalMinutes = 240;
    for (auto& s : type.sessions) s = {-1, -1};
    type.sessions[0] = {570, 690};
    type.sessions[1] = {780, 900};
    RegisterBourseInfo(bourse);
}

class RegionsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/chart_regions_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        native_ = pattern;
        base::SetProgramFolder(native_);
        base::SetRegistryStorePath(native_ + "/registry.dat");
    }
    void TearDown() override {
        base::SetRegistryStorePath(std::string());
        base::SetProgramFolder(saved_);
        std::filesystem::remove_all(native_);
    }
    std::string native_;
    std::string saved_;
};

// Where a test's picture goes: CHART_PNG_DIR when set, else the test's temporary folder.
inline std::string OutPath(const std::string& name) {
    const char* dir = std::getenv("CHART_PNG_DIR");
    return (std::filesystem::path(dir ? dir : ::testing::TempDir()) / name).string();
}

}  // namespace regions_test
