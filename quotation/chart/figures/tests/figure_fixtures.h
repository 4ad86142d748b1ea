// What the figure tests and benchmarks share: the display settings and the formula engine's
// tables, generated gold bars, a technical region and a view to host panes, and rendering into
// a memory context.
#pragma once

#include <algorithm>
#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/path.h"
#include "base/registry.h"
#include "chart/base_dc.h"
#include "chart/chart_pictures.h"
#include "chart/chart_view.h"
#include "chart/public_data.h"
#include "chart/region_base.h"
#include "common/formula_cell.h"
#include "common/formula_shared_objects.h"
#include "figures/region_services.h"
#include "figures/tech_kline.h"
#include "formula/engine_context.h"
#include "formula/expression.h"
#include "formula/symbol_table.h"
#include "formula/system_fun.h"
#include "formula/value.h"
#include "ui/resources.h"
#include "ui/test_driver.h"

namespace figures_test {

constexpr int kGoldUnit = 1000;  // prices in thousandths of a yuan per gram

// Daily gold bars around 450 yuan per gram: a random walk with a drift, realistic ranges and
// volumes, dates on trading days from 2024-01-02.
inline std::vector<StockDay> GoldBars(int count, uint32_t seed = 20240102) {
    std::mt19937 random(seed);
    std::normal_distribution<double> move(0.0001, 0.009);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<StockDay> bars(static_cast<size_t>(count));
    double close = 452.0;
    int y = 2024, m = 1, d = 2;
    int weekday = 2;  // 2024-01-02 is a Tuesday
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int i = 0; i < count; ++i) {
        const double open = close * (1 + move(random) * 0.3);
        // Kept between 100 and 2000 yuan: a long walk would leave the price units' int range.
        close = std::clamp(open * (1 + move(random)), 100.0, 2000.0);
        const double high = std::max(open, close) * (1 + unit(random) * 0.006);
        const double low = std::min(open, close) * (1 - unit(random) * 0.006);
        StockDay& b = bars[size_t(i)];
        b.date = uint32_t(y * 10000 + m * 100 + d);
        b.open = int32_t(std::lround(open * kGoldUnit));
        b.close = int32_t(std::lround(close * kGoldUnit));
        b.high = int32_t(std::lround(high * kGoldUnit));
        b.low = int32_t(std::lround(low * kGoldUnit));
        b.volume = uint32_t(20000 + unit(random) * 60000);
        b.amount = int32_t(double(b.volume) * close / 10);
        do {
            weekday = (weekday + 1) % 7;
            if (++d > kDays[m - 1] - (m == 2 && y % 4 ? 1 : 0)) {
                d = 1;
                if (++m > 12) {
                    m = 1;
                    ++y;
                }
            }
        } while (weekday == 0 || weekday == 6);
    }
    return bars;
}

// The display settings' defaults and the formula engine's tables with its built-ins, once.
inline void InitFigureServices() {
    static bool initialised = false;
    if (initialised) return;
    ui::test::InitHeadless();
    CPublicData* data = GetPublicData();
    data->InitDefaultColorsAndFonts();
    SetSharedObjectHooks(&AllocSharedObject, &FreeSharedObject);
    data->formulaTable.reset(new CMapVariabile);
    data->hostVariableTable.reset(new CMapVariabile);
    data->functionTable.reset(new CMapVariabile);
    RegisterSystemFunctions(data->functionTable.get());
    SetSharedTables(data->formulaTable.get(), data->hostVariableTable.get(), data->functionTable.get());
    SetHostObjects(&data->GetDataSource(), nullptr);
    initialised = true;
}

// Compiles a formula into the shared table under its name and kind, with its parameters; null
// when it does not compile.
inline CExpression* AddFormula(const std::string& name, const std::string& source, int kind = 1,
                               int32_t flags = 0,
                               const std::vector<std::pair<std::string, double>>& params = {}) {
    auto* formula = new CExpression(GetPublicData()->formulaTable.get(),
                                    GetPublicData()->hostVariableTable.get(),
                                    GetPublicData()->functionTable.get());
    formula->SetName(name);
    formula->SetKind(uint8_t(kind));
    formula->AddFlag(flags);
    for (const auto& [param, value] : params) {
        auto* number = new CNumericValue();
        number->SetValue(value);
        number->SetMin(1);
        number->SetMax(300);
        formula->AddParam(param, number);
    }
    const int errors = formula->CompileText(source);
    GetPublicData()->formulaTable->SetAt(MakeFormulaKey(name, kind), new CExpValue(formula));
    return errors == 0 ? formula : nullptr;
}
inline void AddMacd() {
    AddFormula("MACD",
               "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;",
               1, 0, {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}});
}
inline void AddMa() {
    AddFormula("MA", "MAN1:MA(CLOSE,N1);MAN2:MA(CLOSE,N2);MAN3:MA(CLOSE,N3);", 1, 8,
               {{"N1", 5}, {"N2", 10}, {"N3", 20}});
}
inline void AddVolume() {
    AddFormula("VOL", "VOLUME:VOL,VOLSTICK;MAVOL1:MA(VOL,M1);MAVOL2:MA(VOL,M2);", 1, 0,
               {{"M1", 5}, {"M2", 10}});
}
// Fills the formula data source with the bars as the region does before its panes compute.
inline void FillDataSource(const std::vector<StockDay>& bars) {
    GetPublicData()->GetDataSource().Fill(bars.data(), int32_t(bars.size()), 1, 1, 0, kGoldUnit, 2,
                                          0, false);
}


// A view without a window that counts repaint requests.
class TestView : public CQXView {
  public:
    void InvalidateObject(CQXBase*) override { ++repaints; }
    int ViewHook74(intptr_t what, intptr_t argument) override {
        hooks.emplace_back(what, argument);
        return 0;
    }
    int repaints = 0;
    std::vector<std::pair<intptr_t, intptr_t>> hooks;
};

// A technical region: its panes are its children; the main pane is the one with id 0x20000.
class TestRegion : public CCutBase, public TechRegionServices {
  public:
    TestRegion() { holder.region = this; }
    int GetPeriodKind() const override { return period; }
    int GetDisplayMode() const override { return displayMode; }
    int GetCurrentRecord() const override { return currentRecord; }
    float GetBottomFillFactor() const override { return bottomFactor; }
    float GetTopFillFactor() const override { return topFactor; }
    CQXBase* GetMainPane() const override { return FindChildById(kMainPaneId); }
    int FindNextTimeMark(int index, std::string* label) const override {
        for (int i = std::max(1, index); i < holder.count; ++i) {
            if (holder.records[i].date / 100 != holder.records[i - 1].date / 100) {
                if (label) *label = std::to_string(holder.records[i].date / 100);
                return i;
            }
        }
        return -1;
    }
    std::string GetTimeText(int index) const override {
        if (index < 0 || index >= holder.count) return std::string();
        const uint32_t date = holder.records[index].date;
        char text[16];
        std::snprintf(text, sizeof text, "%04u/%02u", date / 10000, date / 100 % 100);
        return text;
    }
    void OnZoomRequest(unsigned key, ZoomRequestBlock* block) override {
        zoomKeys.push_back(key);
        if (block) zoomKinds.push_back(block->kind);
    }
    void SetRecords(const std::vector<StockDay>& bars) {
        holder.records = bars.data();
        holder.count = int(bars.size());
    }

    KLineDataHolder holder;
    int period = kPeriodDay;
    int displayMode = 0;
    int currentRecord = -1;
    float bottomFactor = 1.0f;
    float topFactor = 1.0f;
    std::vector<unsigned> zoomKeys;
    std::vector<int> zoomKinds;
};

// A memory context of the given size filled with the chart background.
// The chart pictures' strip loaded as the process's image list for one test (the icons of
// marks and stars), the previous list and resource module given back after it.
class ScopedChartPictures {
  public:
    explicit ScopedChartPictures(const char* moduleName)
        : savedModule_(ui::GetResourceHandle()), previous_(std::move(GetPublicData()->imageList)) {
        ui::ResourceModule* module = ui::GetResourceModule(moduleName);
        RegisterChartPictures(module);
        ui::SetResourceHandle(module);
        GetPublicData()->imageList = std::make_unique<ui::ImageList>();
        loaded_ = GetPublicData()->imageList->Create(kBmpChartImageStrip, 16, 0, 0x808000);
    }
    ~ScopedChartPictures() {
        GetPublicData()->imageList = std::move(previous_);
        ui::SetResourceHandle(savedModule_);
    }
    ScopedChartPictures(const ScopedChartPictures&) = delete;
    ScopedChartPictures& operator=(const ScopedChartPictures&) = delete;
    bool Loaded() const { return loaded_; }

  private:
    ui::HINSTANCE savedModule_;
    std::unique_ptr<ui::ImageList> previous_;
    bool loaded_ = false;
};

class MemoryCanvas {
  public:
    MemoryCanvas(int width, int height) : width_(width), height_(height) {
        dc_.CreateCompatibleDC(nullptr);
        bitmap_.CreateCompatibleBitmap(&dc_, width, height);
        old_ = dc_.SelectObject(bitmap_.handle());
        dc_.FillSolidRect(ui::Rect(0, 0, width, height), GetPublicData()->GetColor(kColorBackground));
        dc_.SetBkMode(ui::TRANSPARENT);
    }
    ~MemoryCanvas() { dc_.SelectObject(old_); }
    CQXBaseDC* dc() { return &dc_; }
    ui::test::Image Picture() const {
        ui::test::Image image;
        image.width = width_;
        image.height = height_;
        image.pixels.reserve(size_t(width_) * height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) image.pixels.push_back(dc_.GetPixel(x, y));
        return image;
    }
    // Pixels of a colour inside a rectangle.
    int Count(const ui::Rect& r, ui::COLORREF colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += dc_.GetPixel(x, y) == colour;
        return n;
    }

  private:
    int width_, height_;
    CQXBaseDC dc_;
    ui::Bitmap bitmap_;
    ui::HGDIOBJ old_ = 0;
};

}  // namespace figures_test
