// The moving cost distribution: for one day of a K-line page, at which prices the shares last
// changed hands, as a horizontal histogram over the price axis, one pixel row per price level,
// in age layers. The settings, the layers, the colours and the texts of the last calculation
// are process-wide: every cost pane draws the last calculation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formula/shared_records.h"
#include "ui/types.h"

// Display modes (chart option bits).
inline constexpr uint64_t kCostPlain = 0x800000;
inline constexpr uint64_t kCostOlderThan = 0x1000000;  // "火焰山"
inline constexpr uint64_t kCostWithin = 0x2000000;     // "活跃度"
inline constexpr int kCostLayers = 11;

// The 148-byte settings block of the user profile ("UserData", "MoveCostData").
struct MoveCostSettings {
    int32_t values[37] = {};
    int32_t& algorithm() { return values[0]; }
    int32_t* before() { return &values[15]; }
    int32_t* within() { return &values[25]; }
    int32_t& beforeCount() { return values[35]; }
    int32_t& withinCount() { return values[36]; }
    static MoveCostSettings Defaults();
};
static_assert(sizeof(MoveCostSettings) == 148);

MoveCostSettings& GetMoveCostSettings();
// 1 when the profile write succeeded.
int SaveMoveCostSettings();
// 1 when a stored block of 148 bytes with list counts of 0 to 10 replaced the current one.
int LoadMoveCostSettings();

// One layer's colour.
struct MoveCostParam {
    uint8_t layer = 0;
    ui::COLORREF colour = 0;
    void SetColor(int r, int g, int b, uint64_t mode);
};
struct MoveCostColorSet {
    ColorProperty base;
    std::array<MoveCostParam, kCostLayers> layers;
};
MoveCostColorSet& GetMoveCostColors();
// The layer colours from the mode's base colour.
void InitSchemeColors();

struct CostDistributionResult {
    uint8_t valid = 0;
    int fallbackDays = 0;  // used when the instrument has no share count
    double largest = 0;
};

// The result every cost pane draws.
CostDistributionResult& GetCostDistributionResult();

// The texts of the last calculation.
struct CostDistributionTexts {
    int date = 0;
    float profitRatio = 0;
    float closeRow = 0;
    float before[kCostLayers] = {};
    float within[kCostLayers] = {};
};
const CostDistributionTexts& GetCostDistributionTexts();
// The layer rows of the last calculation (as many rows as the plot was high).
const std::vector<double>& GetCostLayer(int layer);

