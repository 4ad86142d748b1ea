// Indicator data as tab-separated text on the clipboard: all records of a pane, or the records
// of a selected range with their prices, and one record's line values as text.
#include <algorithm>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/text_format.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "figures/analysis_object.h"
#include "figures/tech_kline.h"
#include "ui/clipboard.h"
#include "ui/message_box.h"

namespace {

// Passes each step on to the system clipboard. The exports use just the ExportTarget interface, so
// another target can take its place.
class ClipboardTarget : public ExportTarget {
  public:
    bool Open() override { return ui::OpenClipboard(0); }
    bool Empty() override { return ui::EmptyClipboard(); }
    bool SetText(const std::string& gbk) override { return ui::SetClipboardText(gbk); }
    void Close() override { ui::CloseClipboard(); }
    void ShowMessage(const std::string& gbk) override { ui::AppMessageBox(gbk, ui::MB_OK); }
};

// Null means the clipboard. The pointer is not owned: nothing here deletes it.
ExportTarget* g_target = nullptr;

// Opens and empties the target; false (closed again) when either fails.
bool OpenTarget(ExportTarget* target) {
    if (!target->Open()) return false;
    if (!target->Empty()) {
        // An open clipboard blocks other programs, so it is closed again before the failure is
        // reported.
        target->Close();
        return false;
    }
    return true;
}

// Heads and cells alike end in a tab, the last one included, which keeps the columns lined up.
constexpr const char* kDateHead = " 时  间  \t";
constexpr const char* kPriceHeads = "开盘价\t最高价\t最低价\t收盘价\t成交量\t成交额\t";

}  // namespace

// The clipboard target is created on the first call and lives until the program ends, so the
// returned pointer stays valid.
ExportTarget* GetExportTarget() {
    static ClipboardTarget clipboard;
    return g_target ? g_target : &clipboard;
}

// Passing null brings the clipboard back. A target set here must stay alive until it is replaced.
void SetExportTarget(ExportTarget* target) { g_target = target; }

// Only cells without a value are written empty: the visible extremes are values like any other.
std::string CTechAnalysisObj::CellText(double value, const char* format) {
    if (value == kNoValueDouble) return std::string();
    return base::FormatDynamic(format, value);
}

// An unnamed line goes by the caption alone, a named one as caption.line, such as MACD.DIF. The
// order and the trailing separator match GetRowText, so names and values can be paired by
// position.
std::string CTechAnalysisObj::GetLineNamesText(std::string_view separator) const {
    std::string text;
    for (const auto& line : lines_) {
        text += line->name.empty() ? caption_.name : caption_.name + "." + line->name;
        text += separator;
    }
    return text;
}

// Gives the values of one record to three decimals. An index outside the points, or an indicator
// without lines, gives an empty text with no separators.
std::string CTechAnalysisObj::GetRowText(int index, std::string_view separator) const {
    if (index < 0 || index >= pointCount_ || lines_.empty()) return std::string();
    std::string text;
    for (const auto& line : lines_) {
        if (line->cells && index < line->count) text += CellText(line->cells[index].value(), "%-.3f");
        // Added even when the line has no cell for the record, so later values keep their column.
        text += separator;
    }
    return text;
}

// Writes the date and the line values of the records, or the dates with raw prices when the
// indicator has no lines. Once OpenTarget has succeeded, each way out has to close the target.
int CTechAnalysisObj::ExportDataText(unsigned, CQXView*) {
    ExportTarget* target = GetExportTarget();
    if (!OpenTarget(target)) return 0;
    std::string text = kDateHead;
    for (const auto& line : lines_) text += (line->name.empty() ? caption_.name : line->name) + "\t";
    const KLineDataHolder* holder = owner_ ? owner_->GetDataHolder() : nullptr;
    if (!holder || !holder->records) {
        target->Close();
        return 0;
    }
    if (!lines_.empty()) {
        text += "\r\n";
        // The indicator and the record holder have separate counts, so the loop stops at the
        // smaller one.
        for (int r = 0; r < pointCount_ && r < holder->count; ++r) {
            text += base::Format("%d\t", int(holder->records[r].date));
            for (const auto& line : lines_) {
                if (line->cells && r < line->count) text += CellText(line->cells[r].value(), "%f");
                text += "\t";
            }
            text += "\r\n";
        }
    } else {
        text += kPriceHeads;
        text += "\r\n";
        for (int r = 0; r < pointCount_ && r < holder->count; ++r) {
            const StockDay& d = holder->records[r];
            // Prices go out here as stored integers, whereas CopyToClipboard divides them by the
            // price unit.
            text += base::Format("%d\t%d\t%d\t%d\t%d\t%d\t%d\t\r\n", int(d.date), d.open, d.high,
                                 d.low, d.close, int(d.volume), d.amount);
        }
    }
    if (!target->SetText(text)) {
        target->Close();
        return 0;
    }
    // Closed before the message, because the box waits for the user and would keep the clipboard
    // locked meanwhile.
    target->Close();
    target->ShowMessage("数据已复制到剪贴板上！");
    return 1;
}

// Copies the records of the pane's zoom selection with prices and line values. The range is
// checked before the target is opened, so a selection without records leaves the clipboard as it
// was.
int CTechAnalysisObj::CopyToClipboard(CDrawTechKLine* pane) {
    if (!pane) return 0;
    const int end = pane->GetVisibleEnd();
    const ZoomRequestBlock& block = pane->GetZoomBlock();
    // The selection gives a row count in first and a position in second. With first 10 and second
    // 48, last is 50, start is 40, and rows 40 to 49 are copied.
    int last = int(block.second + 2.0f);
    int n = int(block.first);
    if (n < 1) return 0;
    int start = last - n;
    if (start >= end) return 0;
    start = std::max(start, 0);
    if (last >= end) last = end - 1;
    // The count is cut to what remains after clipping. If the visible end is 45 in the example
    // above, last becomes 44, rows is 5, and rows 40 to 44 are copied.
    const int rows = last - start + 1;
    if (n > rows) n = end <= rows ? end : rows;
    // Used when the pane has no view or the view has no current instrument.
    int unit = 1000, decimals = 2;
    if (CQXView* view = pane->GetOwnView()) {
        if (StockUserInfo* instrument = view->GetCurrentStockRecord()) {
            const int u = GetStockPriceUnit(&instrument->codeInfo);
            unit = u ? u : 1000;
            decimals = GetStockDecimals(&instrument->codeInfo);
        }
    }
    ExportTarget* target = GetExportTarget();
    if (!OpenTarget(target)) return 0;
    std::string text = std::string(kDateHead) + kPriceHeads;
    for (const auto& line : lines_) text += (line->name.empty() ? caption_.name : line->name) + "\t";
    text += "\r\n";
    const KLineDataHolder* holder = pane->GetDataHolder();
    if (!holder || !holder->records) {
        target->Close();
        return 0;
    }
    for (int r = start; r < start + n && r < holder->count; ++r) {
        const StockDay& d = holder->records[r];
        text += base::Format("%d\t", int(d.date));
        // With a unit of 1000 and two decimals, a stored 12340 is written as 12.34.
        for (int32_t price : {d.open, d.high, d.low, d.close})
            text += FormatValueText(price, 0, unit, int16_t(decimals), 0) + "\t";
        text += base::Format("%d\t%d\t", int(d.volume), d.amount);
        for (const auto& line : lines_) {
            if (line->cells && r < line->count) text += CellText(line->cells[r].value(), "%f");
            text += "\t";
        }
        text += "\r\n";
    }
    if (!target->SetText(text)) {
        target->Close();
        return 0;
    }
    target->Close();
    // The loop may have stopped at the end of the holder, so the last date in the message is
    // limited in the same way.
    const int lastRow = std::min(start + n - 1, holder->count - 1);
    target->ShowMessage(base::Format("已复制%d至%d数据到剪贴板上!", int(holder->records[start].date),
                                     int(holder->records[lastRow].date)));
    return 1;
}
