// The moving cost distribution: settings, layer colours, the calculation over the day records
// and its drawing on the cost pane's scale.
#include "figures/cost_distribution.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/app_profile.h"
#include "base/text.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/finance_data.h"
#include "figures/graphics.h"
#include "figures/region_services.h"

namespace {

// Saving and loading must use the same section and entry, so both take them from here.
constexpr const char* kSettingsSection = "UserData";
constexpr const char* kSettingsEntry = "MoveCostData";
constexpr int kTotalSharesColumn = 11151;

// There is a single set of layers for the whole program. CalcCostDistribution refills it;
// DrawCostDistribution and GetCostLayer read what the last calculation left, whichever chart that
// was for.
std::array<std::vector<double>, kCostLayers>& Layers() {
    static std::array<std::vector<double>, kCostLayers> layers;
    return layers;
}

// Shared like the layers: the calculation writes the figures and the drawing reads them, so both
// belong to the same last run.
CostDistributionTexts& Texts() {
    static CostDistributionTexts texts;
    return texts;
}

// If both option bits are set, the older-than mode wins; with neither set the plain mode applies.
uint64_t Mode() {
    const uint64_t options = GetPublicData()->chartOptions;
    if (options & kCostOlderThan) return kCostOlderThan;
    if (options & kCostWithin) return kCostWithin;
    return kCostPlain;
}

int Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// The layer of day i counted back from day a by a list of day counts (empty entries end it).
int ListLayer(const int32_t* list, int count, int a, int i, int start) {
    // The first match wins, which settles days on a shared border. With the list 5, 10, 20 and a =
    // 100, days 96 to 100 give layer 0, 90 to 95 layer 1, 80 to 89 layer 2, and older ones down to
    // start layer 3. The counts have to be in ascending order for this.
    for (int j = 0; j < count; ++j) {
        if (j < count - 1 && a - list[j + 1] <= i && i <= a - list[j]) return j + 1;
        if (a - list[0] < i && i <= a) return 0;
        if (start <= i && i < a - list[count - 1]) return count;
    }
    // No band takes the day; the calculation ends its walk on this result.
    return -1;
}

}  // namespace

MoveCostSettings MoveCostSettings::Defaults() {
    MoveCostSettings s;
    s.values[0] = 1;
    // Three lists of ten day counts lie one after another: 5 to 50 in steps of 5, then twice 10 to
    // 100 in steps of 10.
    for (int i = 0; i < 10; ++i) {
        s.values[5 + i] = 5 * (i + 1);
        s.values[15 + i] = 10 * (i + 1);
        s.values[25 + i] = 10 * (i + 1);
    }
    s.values[35] = 10;
    s.values[36] = 10;
    return s;
}

// The one live copy of the settings. It starts with the defaults, and since callers get a
// reference, a change takes effect at the next calculation without being saved.
MoveCostSettings& GetMoveCostSettings() {
    static MoveCostSettings settings = MoveCostSettings::Defaults();
    return settings;
}

// The struct is stored as raw bytes, so its layout is the stored format. Returns 0 when there is
// no profile or the write fails.
int SaveMoveCostSettings() {
    base::AppProfile* profile = GetApplicationProfile();
    if (!profile) return 0;
    return profile->WriteProfileBinary(kSettingsSection, kSettingsEntry, &GetMoveCostSettings(),
                                       sizeof(MoveCostSettings))
               ? 1
               : 0;
}

// The block is read into a local copy and checked before it replaces the live settings, so a
// refused one leaves them unchanged.
int LoadMoveCostSettings() {
    base::AppProfile* profile = GetApplicationProfile();
    std::string bytes;
    if (!profile || !profile->GetProfileBinary(kSettingsSection, kSettingsEntry, &bytes)) return 0;
    // A block of another size comes from a different layout; copying it would read past its end or
    // leave fields unfilled.
    if (bytes.size() != sizeof(MoveCostSettings)) return 0;
    MoveCostSettings stored;
    std::memcpy(&stored, bytes.data(), sizeof stored);
    // The list counts index lists of ten: a block with others is not ours to use.
    if (stored.beforeCount() < 0 || stored.beforeCount() > 10 || stored.withinCount() < 0 ||
        stored.withinCount() > 10)
        return 0;
    GetMoveCostSettings() = stored;
    return 1;
}

// Reads layer, which must be set before the call. A mode other than the three leaves the colour as
// it was.
void MoveCostParam::SetColor(int r, int g, int b, uint64_t mode) {
    const int k = layer;
    // Red goes into the low byte, then green, then blue. The masks keep each part to its own eight
    // bits, so one can't spill into the next.
    auto rgb = [](int red, int green, int blue) {
        return ui::COLORREF((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
    };
    // Green grows by 28 a layer so that neighbours can be told apart: layer 1 has 0 and layer 10
    // has 252, still within a byte.
    if (mode == kCostOlderThan) {
        colour = k == 0 ? rgb(r, 255, 0) : rgb(r, 28 * (k - 1), b);
    } else if (mode == kCostWithin) {
        colour = k == 10 ? rgb(r, 255, 0) : rgb(r, 28 * k, 255 - 28 * k);
    } else if (mode == kCostPlain) {
        colour = k == 10 ? GetPublicData()->GetColor(kColorBackground)
                         : rgb(r - 25 * k, g - 25 * k, b - 25 * k);
    }
}

MoveCostColorSet& GetMoveCostColors() {
    static MoveCostColorSet colours;
    return colours;
}

// The layer colours are worked out from the mode and the base colour at the time of the call, so
// it has to run again after either changes and before the next drawing.
void InitSchemeColors() {
    const uint64_t mode = Mode();
    // Colour-table slots 83, 84 and 82 of the three modes; unfilled slots give warm defaults.
    const int slot = mode == kCostOlderThan ? 83 : mode == kCostWithin ? 84 : 82;
    CPublicData* data = GetPublicData();
    ColorProperty base = data->colors[slot];
    if (base.id == -1) {
        // Red is the low byte of these values, so 0x0000FF is red and 0x00FFFF yellow.
        base.colour = mode == kCostOlderThan ? 0x0000FF : mode == kCostWithin ? 0x00FFFF : 0xF0C080;
        base.penStyle = 0;
        base.penWidth = 1;
    }
    MoveCostColorSet& set = GetMoveCostColors();
    set.base = base;
    const int r = base.colour & 0xFF, g = (base.colour >> 8) & 0xFF, b = (base.colour >> 16) & 0xFF;
    for (int k = 0; k < kCostLayers; ++k) {
        // SetColor derives the shade from the layer number, so the number has to be stored first.
        set.layers[size_t(k)].layer = uint8_t(k);
        set.layers[size_t(k)].SetColor(r, g, b, mode);
    }
}

const CostDistributionTexts& GetCostDistributionTexts() { return Texts(); }

CostDistributionResult& GetCostDistributionResult() {
    static CostDistributionResult result;
    return result;
}

// A number out of range is moved to the nearest layer. Before the first calculation the vector is
// empty, so check its size before indexing a row.
const std::vector<double>& GetCostLayer(int layer) {
    return Layers()[size_t(std::clamp(layer, 0, kCostLayers - 1))];
}

// Walks back from day a over the days whose volume makes up the total share count, spreads each
// day's volume over the rows between its high and low, and sums the layers so that each contains
// the ones nested in it. The ratios for the text box come from those sums. Returns 1 on success
// and 0 with result->valid cleared otherwise.
int CGraphics::CalcCostDistribution(const KLineDataHolder* holder, CostDistributionResult* result,
                                    int a) {
    if (!result) return 0;
    result->valid = 0;
    if (!holder || !holder->records || holder->count <= 0 || !owner_ || a < 0 || a >= holder->count)
        return 0;
    const StockDay* d = holder->records;
    // The layers hold one value per plot row, as many rows as the plot is high.
    const int h = std::max(0, plotHeight_);
    const double range = std::max(top_ - bottom_, 1.0);
    MoveCostSettings& settings = GetMoveCostSettings();
    const uint64_t mode = Mode();
    const double shares = GetPublicData()->GetDataSource().GetFinanceValue(kTotalSharesColumn);
    // A negative threshold marks a missing share count; the window then comes from
    // result->fallbackDays, which the caller has to fill in beforehand.
    const double threshold = shares == kInvalidNumber ? -1 : shares * 10000;
    int c = 0;
    if (threshold < 0) {
        c = result->fallbackDays;
        if (c < 1) return 0;
    } else {
        // Volumes are added backwards until they reach the threshold. With 40, 30 and 50 from day
        // a back and a threshold of 100, the sum passes it at the third day, so c is 2 and the
        // window runs from a - 2 to a. If it isn't reached, i ends at 0 and all records are used.
        double sum = 0;
        int i = a;
        for (; i > 0; --i) {
            sum += d[i].volume;
            if (sum >= threshold) break;
        }
        c = a - i;
    }
    // Drawing divides by this number, so it starts at 1 in case no row receives any volume.
    result->largest = 1;
    const int start = std::max(0, a - c);
    for (auto& layer : Layers()) layer.assign(size_t(h), 0.0);
    auto& layers = Layers();
    const int n = settings.beforeCount(), m = settings.withinCount();
    int layer = -1;
    for (int i = a; i >= start; --i) {
        const int k = a - i;
        // Row 0 is the upper limit and rows grow as prices fall, so the high gives the smaller row
        // number.
        int yHigh = Trunc(h * (top_ - d[i].high) / range);
        int yLow = Trunc(h * (top_ - d[i].low) / range);
        const double w = settings.algorithm() == 2
                             ? double(d[i].volume / uint32_t(std::max(1, yLow - yHigh + 1)))
                             : double(d[i].volume);
        if (yHigh > h || yLow < 0) continue;
        // Limiting the rows to 0..h keeps the loops below inside the vectors, as they stop before
        // yLow.
        yHigh = std::max(yHigh, 0);
        yLow = std::min(yLow, h);
        if (mode == kCostOlderThan) {
            if (n == 0) return 0;
            layer = ListLayer(settings.before(), n, a, i, start);
        } else if (mode == kCostPlain) {
            // Splits the window into at most five age groups, with the newest in layer 4. With c =
            // 20 each group has 5 days: k = 0 to 4 give layer 4 and k = 20 gives layer 0. The + 1
            // keeps the divisor above zero and the result from going negative.
            layer = 4 - k / (c / 5 + 1);
        } else {
            if (m == 0) return 0;
            layer = ListLayer(settings.within(), m, a, i, start);
        }
        if (layer < 0 || layer > 10) break;
        std::vector<double>& rows = layers[size_t(layer)];
        if (settings.algorithm() == 2) {
            for (int y = yHigh; y < yLow; ++y) rows[size_t(y)] += w;
        } else {
            // The volume forms a triangle with its peak at the middle row. A volume of 100 over 4
            // rows gives 0, 25, 50 and 25, which adds up to the day's 100 again. A day on a single
            // row is skipped because s is a divisor here.
            const int mid = (yHigh + yLow) / 2;
            const int s = yLow - yHigh;
            if (s <= 0) continue;
            for (int y = yHigh; y < mid; ++y) rows[size_t(y)] += std::trunc(std::trunc(4 * w * (y - yHigh) / s) / s);
            for (int y = mid; y < yLow; ++y) rows[size_t(y)] += std::trunc(std::trunc(4 * w * (yLow - y) / s) / s);
        }
    }
    int total = 0;
    for (int y = 0; y < h; ++y) {
        if (mode == kCostOlderThan) {
            // Going down from the oldest layer matters, as layer k + 1 must already hold
            // everything older. Rows of 3, 2 and 1 in layers 0 to 2 become 6, 3 and 1, so layer 0
            // ends up as the total.
            for (int k = std::min(n, 10) - 1; k >= 0; --k) layers[size_t(k)][size_t(y)] += layers[size_t(k) + 1][size_t(y)];
        } else if (mode == kCostPlain) {
            for (int k = 3; k >= 0; --k) layers[size_t(k)][size_t(y)] += layers[size_t(k) + 1][size_t(y)];
        } else {
            // The sums run the other way here: 3, 2 and 1 become 3, 5 and 6, and the last layer is
            // the total.
            for (int k = 1; k <= std::min(m, 10); ++k) layers[size_t(k)][size_t(y)] += layers[size_t(k) - 1][size_t(y)];
        }
    }
    total = mode == kCostWithin ? std::min(m, 10) : 0;
    for (int y = 0; y < h; ++y) result->largest = std::max(result->largest, layers[size_t(total)][size_t(y)]);

    CostDistributionTexts& texts = Texts();
    texts = CostDistributionTexts{};
    texts.date = int(d[a].date);
    texts.closeRow = float(std::max(0, Trunc(h * (top_ - d[a].close) / range)));
    if (mode != kCostPlain) {
        double above = 0, all = 0;
        for (int y = 0; y < h; ++y) {
            all += layers[size_t(total)][size_t(y)];
            // Rows from the close downwards are prices at or below it, so despite its name this
            // sum is the volume in profit. With 30 of 40 there, the ratio is 0.75. Only prices
            // inside the plot count.
            if (y >= int(texts.closeRow)) above += layers[size_t(total)][size_t(y)];
        }
        texts.profitRatio = all != 0 ? float(above / all) : 0.0f;
    }
    auto sum = [&](int k) {
        float s = 0;
        for (double v : layers[size_t(k)]) s += float(v);
        return s;
    };
    if (mode == kCostOlderThan) {
        const float whole = sum(0);
        // Entry j is the share older than the list's count j - 1, in per cent. The loop ends at
        // the first empty layer, and the entries after it keep their reset value, which ends the
        // boxes in the drawing.
        for (int j = 1; j <= std::min(n, 10); ++j) {
            const float part = sum(j);
            if (part == 0) break;
            texts.before[j] = whole != 0 ? part / whole * 100 : 0;
        }
    } else if (mode == kCostWithin) {
        const float whole = sum(total);
        for (int j = 0; j < std::min(m, 10); ++j) {
            const float part = sum(j);
            texts.within[j] = whole != 0 ? part / whole * 100 : 0;
            // Once a layer holds the whole volume, longer periods would only repeat 100 per cent,
            // so the rest stays unset.
            if (part == whole) break;
        }
    }
    result->valid = 1;
    return 1;
}

// Draws what the last CalcCostDistribution left in the shared layers and texts; result supplies
// only the valid flag and the largest row. Returns 0 if there is nothing valid or no dc.
int CGraphics::DrawCostDistribution(const CostDistributionResult& result,
                                    const MoveCostColorSet& colours, const ui::Rect& textRect) {
    if (!result.valid || !dc_) return 0;
    const uint64_t options = GetPublicData()->chartOptions;
    const uint64_t mode = Mode();
    const bool leftwards = options & 0x200000;
    const int x0 = leftwards ? plotRight_ : plotLeft_;
    // The sign gives the direction, because endX subtracts. From the right edge the longest bar
    // covers a third of the plot; from the left edge it runs the full width to the right. With a
    // left edge at 50 and a width of 300, a row at half the largest ends at 200.
    const double length = leftwards ? plotWidth_ / 3 : -double(plotWidth_);
    const int rowTop = leftwards ? plotTop_ : plotTop_ + 9;
    const auto& layers = Layers();
    auto endX = [&](int layer, int y) {
        const double v = layers[size_t(layer)][size_t(y)];
        return Trunc(x0 - length * v / result.largest);
    };
    std::array<ui::Pen, kCostLayers> pens;
    for (int k = 0; k < kCostLayers; ++k)
        pens[size_t(k)] = ui::Pen(std::clamp(colours.base.penStyle, 0, 6),
                                  k == 10 ? 1 : std::max(0, colours.base.penWidth),
                                  colours.layers[size_t(k)].colour);
    ui::Pen outline(ui::PS_SOLID, 1, InverseBackgroundColour());
    // Declared after the pens, so it goes out of scope before them and the dc isn't left with a
    // pen that no longer exists.
    ScopedSelect keep(dc_, outline.GetSafeHandle());
    // The row count comes from the layers and not from plotHeight_, so a plot resized since the
    // calculation can't cause reads past their end.
    const int h = int(layers[0].size());
    const int closeRow = int(Texts().closeRow);
    auto line = [&](int layer, int y, const ui::Pen& pen) {
        dc_->SelectObject(pen.GetSafeHandle());
        dc_->MoveTo(endX(layer, y), rowTop + y);
        dc_->LineTo(x0, rowTop + y);
    };
    for (int y = 0; y < h; ++y) {
        // All bars of a row start at x0 and overlap, so the longest must come first or it would
        // cover the others. In this mode the sums grow with the layer number, hence the countdown;
        // in the other two layer 0 is the longest and the loop counts up.
        if (mode == kCostWithin) {
            for (int n = 10; n >= 0; --n)
                if (n != 10 || y % 3 == 0) line(n, y, pens[size_t(n)]);
            continue;
        }
        for (int n = 0; n <= 10; ++n) {
            if (n == 0) {
                // The total shows only in every third row, and its pen changes at the close:
                // pens[10] above it and the outline pen from there down. As pens[10] is used here,
                // layer 10 takes pens[0].
                if (y % 3 == 0) line(0, y, y < closeRow ? pens[10] : outline);
            } else {
                line(n, y, n == 10 ? pens[0] : pens[size_t(n)]);
            }
        }
    }
    if (mode != kCostPlain) {
        dc_->SelectObject(outline.GetSafeHandle());
        for (int n = 9; n >= 0; --n) {
            // The outlines leave out the layer that the loop above draws as a dotted background:
            // 10 in the within mode and 0 in the older-than mode.
            const int layer = mode == kCostWithin ? n : n + 1;
            bool open = false;
            for (int y = 0; y < h; ++y) {
                const int x = endX(layer, y);
                // An end at x 0 breaks the outline, and the next row starts a new piece with
                // MoveTo instead of joining across the gap.
                if (x == 0) {
                    open = false;
                    continue;
                }
                if (open)
                    dc_->LineTo(x, rowTop + y);
                else
                    dc_->MoveTo(x, rowTop + y);
                open = true;
            }
        }
        const CostDistributionTexts& texts = Texts();
        // A date of 0 means that no calculation has filled the texts yet.
        if (texts.date != 0) {
            ScopedSelect font(dc_, GetPublicData()->GetFont(2025));
            const ui::Size a = dc_->GetTextExtent("A");
            const int v = a.cy + 2;
            const double sharesCount = GetPublicData()->GetDataSource().GetCirculatingShares();
            const std::string circulating =
                sharesCount == kInvalidNumber || sharesCount == kNoValueDouble ? "流通盘：-"
                : sharesCount > 10000 ? base::Format("流通盘：%.2f亿", sharesCount / 1000000)
                                      : base::Format("流通盘：%.2f万", sharesCount / 100);
            const std::vector<std::string> lines = {
                base::Format("成本分布日期：%d", texts.date),
                base::Format("获利盘：%.2f%%", double(texts.profitRatio) * 100),
                base::Format("套牢盘：%.2f%%", (1 - double(texts.profitRatio)) * 100), circulating};
            // The box is 16 letters wide, wider when a text needs it, so that none is cut.
            int width = 16 * a.cx;
            for (const std::string& text : lines) width = std::max(width, int(dc_->GetTextExtent(text).cx) + 4);
            const int boxLeft = std::max(0, textRect.right - 5 - width), boxRight = textRect.right - 5;
            const ui::COLORREF inverse = InverseBackgroundColour();
            const ui::COLORREF old = dc_->SetTextColor(inverse);
            MoveCostSettings copy = GetMoveCostSettings();
            auto box = [&](int bottom, int layer, const std::string& text) {
                const ui::Rect r(boxLeft, bottom - v, boxRight, bottom);
                dc_->FillSolidRect(r, colours.layers[size_t(layer)].colour);
                dc_->Draw3dRect(r, inverse, inverse);
                dc_->TextOut(r.left + 2, r.top, text);
            };
            if (mode == kCostOlderThan) {
                // Entry 0 isn't used in this mode, so layer j belongs to day count j - 1. The
                // boxes stack upwards from just above the four text lines, and the first zero
                // share ends them.
                for (int j = 1; j <= std::min(copy.beforeCount(), 10) && texts.before[j] != 0; ++j)
                    box(textRect.bottom - (j + 3) * v - 3, j,
                        base::Format("%d天前%.2f%%", copy.before()[j - 1], double(texts.before[j])));
            } else {
                for (int j = 0; j < std::min(copy.withinCount(), 10) && texts.within[j] != 0; ++j)
                    box(textRect.bottom - 4 * v - 3 - j * v, j,
                        base::Format("%d天内%.2f%%", copy.within()[j], double(texts.within[j])));
            }
            // Four lines of height v fill the space from here to the bottom of textRect; the boxes
            // above are placed with the same 4 * v, so a further line means changing both.
            int y = textRect.bottom - 4 * v;
            for (const std::string& text : lines) {
                dc_->TextOut(boxLeft, y, text);
                y += v;
            }
            dc_->SetTextColor(old);
        }
    }
    return 1;
}
