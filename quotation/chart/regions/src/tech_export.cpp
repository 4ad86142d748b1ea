// The technical-analysis region's export to a text file: the bars it shows with the values of
// every indicator, then the bars of the overlay instruments.
#include "regions/tech_analysis.h"

#include <algorithm>
#include <cstdio>

#include "base/file.h"
#include "common/market_rules.h"
#include "chart/frame_host.h"
#include "common/stock_manager.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "ui/message_box.h"

namespace {

// The one mode handed to the base class; the other modes produce text here.
constexpr int kExportBitmap = 2;
constexpr char kSaveFailed[] = "保存失败";
constexpr size_t kNameBytes = 16;
constexpr size_t kCodeChars = 6;

// The format must take a double and then a string, in that order. The result is cut to 63
// characters.
std::string Format(const char* format, double value, const std::string& separator) {
    char text[64];
    std::snprintf(text, sizeof text, format, value, separator.c_str());
    return text;
}

std::string NameOf(const StockUserInfo& instrument) {
    // The length is bounded by the field size, so a name that fills all 16 bytes without a
    // terminator is not read past its end.
    const std::string name(instrument.name, strnlen(instrument.name, kNameBytes));
    return name;
}

// With last set, no separator follows the final head; the main table leaves it unset because
// indicator names continue the same line.
std::string Heads(const std::string& s, bool last) {
    std::string text;
    for (const char* head : {"日期", "开盘价", "最高价", "最低价", "收盘价", "成交量"})
        text += std::string(head) + s;
    return text + "成交额" + (last ? "" : s);
}

// One bar's date, prices, volume and amount; the date is always followed by one tab.
std::string BarRow(const StockDay& bar, int priceUnit, const std::string& s) {
    // A unit of zero or less counts as 1, which keeps the division below defined. With a unit of
    // 1000, a stored price of 12345 prints as 12.345.
    const double unit = priceUnit > 0 ? priceUnit : 1;
    char date[16];
    std::snprintf(date, sizeof date, "%u\t", bar.date);
    std::string row = date;
    for (int32_t price : {bar.open, bar.high, bar.low, bar.close})
        row += Format("%-.3f%s", price / unit, s);
    char volume[32];
    std::snprintf(volume, sizeof volume, "%-u%s", bar.volume, s.c_str());
    row += volume;
    // The amount is printed in ten-thousands: 25000000 becomes 2500.000.
    row += Format("%-.3f%s", bar.amount / 10000.0, s);
    return row;
}

}  // namespace

// Returns an empty string without an instrument or current data. Otherwise the main table comes
// first, and its bar range is reused for the overlays.
std::string CCutTechAnalysis::BuildExportText(int mode) const {
    const StockUserInfo* instrument = GetStock();
    if (!instrument || !current_) return std::string();
    const std::string s = mode != 0 ? "\t" : "\t\t";
    std::string text = "股票名:" + NameOf(*instrument) + "\t股票代码:" +
                       instrument->GetCode().substr(0, kCodeChars) + "\r\n";
    text += Heads(s, false);
    // The range the figures show; a figure at the start or the end of the data sets it again.
    int first = 0, end = 0;
    std::vector<const CDrawTechKLine*> figures;
    for (const auto& f : Figures()) {
        const auto* figure = dynamic_cast<const CDrawTechKLine*>(f.get());
        if (!figure) continue;
        figures.push_back(figure);
        // The first figure sets the range, and later ones replace it only while either bound is 0.
        // With figures at 0–120, 5–120 and 9–90, the second replaces the first and the third is
        // ignored.
        if (figures.size() == 1 || first == 0 || end == 0) {
            first = std::max(0, figure->GetFirstVisible());
            end = figure->GetVisibleEnd();
        }
        // Names are added in figure order, skipping figures without an indicator; the row loop
        // below must do the same or values land under the wrong heads.
        if (const CTechAnalysisObj* indicator = figure->GetAnalysisObj())
            text += indicator->GetLineNamesText(s);
    }
    text += "\r\n";
    const std::vector<StockDay>& bars = current_->working;
    // The visible end may lie beyond the bars, so it is clamped before indexing; if first is not
    // below it, no rows are written.
    end = std::min(end, int(bars.size()));
    const int unit = GetStockPriceUnit(&instrument->codeInfo);
    for (int i = first; i < end; ++i) {
        text += BarRow(bars[size_t(i)], unit, s);
        for (const CDrawTechKLine* figure : figures)
            if (const CTechAnalysisObj* indicator = figure->GetAnalysisObj())
                text += indicator->GetRowText(i, s);
        text += "\r\n";
    }
    if (instruments_.size() > 1) {
        text += "\r\n以下为叠加股票行情数据";
        // Entry 0 is the main instrument, so overlays start at 1.
        for (size_t k = 1; k < instruments_.size(); ++k) {
            const AnalisysObjData* overlay = instruments_[k].get();
            const StockUserInfo* known = FindStock(&overlay->code, false);
            if (!known) continue;
            text += "\r\n股票名:" + NameOf(*known) + "\t股票代码:" + known->GetCode() + "\r\n";
            text += Heads(s, true) + "\r\n";
            const int overlayUnit = GetStockPriceUnit(&overlay->code);
            // Overlay rows use the main table's bar indexes, not its dates, and stop early when
            // the overlay has fewer bars.
            for (int i = first; i < end && i < int(overlay->working.size()); ++i)
                text += BarRow(overlay->working[size_t(i)], overlayUnit, s) + "\r\n";
        }
    }
    return text;
}

// Returns 1 once the text is written and -1 on failure; bitmap mode returns the base class's
// result.
int CCutTechAnalysis::ExportToFile(const char* path, int mode, ui::HWND window) {
    if (mode == kExportBitmap) return CQXBase::ExportToFile(path, mode, window);
    if (!GetStock()) {
        ui::AppMessageBox(kSaveFailed);
        return -1;
    }
    // Without a main frame the export fails with no message box, unlike the other failures.
    if (!GetBaseMainFrame(view_)) return -1;
    if (!current_ || !path) {
        ui::AppMessageBox(kSaveFailed);
        return -1;
    }
    // The file is written whole or not at all: a failed write leaves no part of it.
    if (!base::AtomicReplaceFile(path, BuildExportText(mode))) {
        ui::AppMessageBox(kSaveFailed);
        return -1;
    }
    return 1;
}
