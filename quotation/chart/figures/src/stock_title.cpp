// The title line: code, name, the status box with its tip, the four command buttons, and the
// status word taken from answers and pushes.
#include "figures/stock_title.h"

#include <cstring>

#include "base/text.h"
#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/display_names.h"
#include "chart/draw_helpers.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/stock_user_info.h"
#include "figures/form_records.h"
#include "figures/graphics.h"

namespace {

// Draws a stock's code and name on one line, with a framed box of up to four status characters
// behind them. SetStocks supplies the texts, and OnCommData takes the status word out of answers
// and pushes at the place each layout gives it. Draw turns the word into characters and records
// the box in infoRect_, which OnLButtonDown later tests, so the box can be clicked only after it
// has been drawn. The same click handler serves four command buttons at the right end.
constexpr uint16_t kQuoteAnswer = 0x0201;
constexpr uint16_t kTrendAnswer = 0x0301;
constexpr uint16_t kTickChartAnswer = 0x0305;
constexpr uint16_t kTrendDayAnswer = 0x0304;
constexpr uint16_t kTrendDayOtherAnswer = 0x0309;
constexpr size_t kStatusInExtra = 20;  // the sixth int of the extra record
constexpr int kButtonSize = 16;
constexpr intptr_t kButtonValues[4] = {27, 59, 58, 57};  // right to left
constexpr const char* kStatusSections[4] = {"第一位", "第二位", "第三位", "第四位"};

template <typename T>
T Read(const uint8_t* p, size_t offset) {
    T v;
    std::memcpy(&v, p + offset, sizeof v);
    return v;
}

// The word holds four characters, lowest byte first: 0x2E2E2E41 gives 'A' for i = 0 and '.' for
// the other three.
char StatusChar(uint32_t word, int i) { return char((word >> (8 * i)) & 0xFF); }

}  // namespace

CDrawRStockTitle::CDrawRStockTitle(const ui::Rect& rect) : CDrawRTable(rect) {
    AddStyle(0x9000);
}

void CDrawRStockTitle::BuildTitleLayout(CQXView* view) {
    CGridLineArray columns;
    columns.Add(GridLine(0, "股票名称", 0x900, 2, TableColour(6), nullptr));
    CGridLineArray rows;
    rows.Add(GridLine(0, "股票代码", 0x8A00, 0, TableColour(6), TableColour(7)));
    ApplyStandardLayout(0, 1, 1, 1, 2004, columns, rows, view);
    SetRowsInUse(1);
    ui::Rect viewRect;
    if (view) view->GetViewRect(&viewRect);
    // A missing or still unsized view leaves the label width as it was.
    if (viewRect.Width() > 0) labelWidth_ = viewRect.Width() / 2;
}

void CDrawRStockTitle::SetStocks(const StockUserInfo* records, int count, CQXView* view) {
    CDrawRTable::SetStocks(records, count, view);
    // No rows means BuildTitleLayout has not run yet, so there is no cell to write into.
    if (rowLines_.Empty()) return;
    const bool has = records && count > 0;
    std::string code = has ? records[0].GetCode() : std::string();
    std::string name = has ? records[0].GetName() : std::string();
    // Both limits count bytes, not characters.
    if (code.size() > 6) code.resize(6);
    if (name.size() > 16) name.resize(16);
    rowLines_.At(0).text = code;
    SetCellText(0, 0, name, nullptr);
    invalid_ = rect_;
    if (view) view->InvalidateObject(this);
}

void CDrawRStockTitle::Draw(ui::DC* dc, const ui::Rect& clip) {
    const StockUserInfo* own = GetStock();
    if (!dc || rowLines_.Empty() || !own) return;
    const GridLine& line = rowLines_.At(0);
    const FontProperty* codeFont = GetPublicData()->GetFontItem(2020);
    // The old font, background mode and text colour are kept and put back at the end, so the
    // device context returns to its caller unchanged.
    const ui::HGDIOBJ oldFont = dc->SelectObject(codeFont ? FontHandleOf(*codeFont) : TableFont());
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::COLORREF oldText = line.valueColour ? dc->SetTextColor(*line.valueColour) : dc->GetTextColor();

    ui::Rect r(clip.left + 4, rect_.top, clip.right - 4, rect_.bottom);
    dc->FillSolidRect(r, GetPublicData()->GetColor(4));
    const std::string code = GetStockDisplayCode(own);
    ui::Rect codeRect = r;
    // The width is measured while the code font is still selected; after the change to the table
    // font the name would start at the wrong place.
    codeRect.right = std::min(r.right, r.left + int(dc->GetTextExtent(code).cx) + 1);
    dc->DrawText(code, &codeRect, line.format | ui::DT_SINGLELINE | ui::DT_VCENTER);

    dc->SelectObject(TableFont());
    std::string name;
    GetCellTextAt(0, 0, &name);
    ui::Rect nameRect(codeRect.right + 4, r.top, r.right, r.bottom);
    if (const ui::COLORREF* c = columnLines_.Empty() ? nullptr : columnLines_.At(0).labelColour) dc->SetTextColor(*c);
    dc->DrawText(name, &nameRect, ui::DT_LEFT | ui::DT_SINGLELINE | ui::DT_VCENTER);

    const uint32_t word = GetStatusWord();
    // The box is drawn for market class 0x1000 alone, and a word of 0 means there is no status.
    if (word && (own->codeInfo.marketType & 0xF000) == 0x1000) {
        char shown[4];
        bool any = false;
        for (int i = 0; i < 4; ++i) {
            // A dot marks an unused position. It is drawn as a blank so the other characters keep
            // their places.
            shown[i] = StatusChar(word, i) == '.' ? ' ' : StatusChar(word, i);
            any = any || shown[i] != ' ';
        }
        if (!any) {
            // With four blanks there is nothing to click, so the old box is emptied.
            infoRect_ = ui::Rect();
        } else {
            const std::string text = base::Format(" %c%c%c%c", shown[0], shown[1], shown[2], shown[3]);
            ui::Rect area(nameRect.left + int(dc->GetTextExtent(name).cx), r.top, r.right, r.bottom);
            dc->SetTextColor(ui::RGB(0, 0, 255));
            dc->DrawText(text, &area, ui::DT_CENTER | ui::DT_SINGLELINE | ui::DT_VCENTER);
            infoRect_ = ui::Rect(area.left + 2, area.top + 2, area.right - 2, area.bottom - 2);
            // The frame is centred on the text.
            const int w = infoRect_.Width();
            const int t = int(dc->GetTextExtent(text).cx);
            // Leaves 4 pixels on each side of the text: with a box of 100 and a text of 40, the
            // inset is (100 - 40 - 8) / 2 = 26 and the frame is 48 wide. Text too wide for the box
            // gives 0, not a negative inset. infoRect_ itself keeps the full width, so clicks
            // beside the frame count too.
            const int inset = std::max(0, (w - t - 8) / 2);
            ui::Pen pen(0, 1, ui::RGB(0, 0, 255));
            // Declared after the pen so that it is destroyed first; a pen should not be deleted
            // while it is still selected.
            ScopedSelect select(dc, pen.GetSafeHandle());
            // An empty brush keeps Rectangle from painting over the text just drawn.
            const ui::HGDIOBJ oldBrush = dc->SelectStockObject(ui::NULL_BRUSH);
            dc->Rectangle(infoRect_.left + inset, infoRect_.top, infoRect_.right - inset, infoRect_.bottom);
            dc->SelectObject(oldBrush);
        }
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

// Each used position has its own section, with the character as the key: "A.B." looks up A in the
// first section and B in the third, giving two lines.
std::string CDrawRStockTitle::StatusTipText() const {
    const std::string file = GetAppSubDirectory(kSubDirSetting) + "sjsxxn.ini";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = StatusChar(GetStatusWord(), i);
        if (c == '.' || c == 0) continue;
        std::string value;
        ReadConfigString(kStatusSections[i], std::string(1, c), &value, file);
        text += std::string("[") + c + "] " + value + "\r\n";
    }
    return text;
}

// The status box is tested before the buttons and works for any kind, while the buttons need
// kTitlePanelKind. A history day turns both off. The result is 1 when the click was used.
int CDrawRStockTitle::OnLButtonDown(unsigned kind, int x, int y, CQXView* view) {
    if (TestStyle(kTableHistoryDay)) return 0;
    if (GetStatusWord() && infoRect_.PtInRect(ui::Point(x, y))) {
        ShowTipBox(ui::Point(x, y), "信息提示", StatusTipText(), 0);
        return 1;
    }
    if (kind != kTitlePanelKind || !rect_.PtInRect(ui::Point(x, y))) return 0;
    for (int i = 0; i < 4; ++i) {
        // The buttons are counted from the right edge: with right at 400, button 0 covers 384 to
        // 400 and sends 27, and button 1 covers 368 to 384 and sends 59.
        const ui::Rect button(rect_.right - kButtonSize * (i + 1), rect_.top, rect_.right - kButtonSize * i,
                              rect_.top + kButtonSize);
        if (!button.PtInRect(ui::Point(x, y))) continue;
        if (CQXBaseMainFrame* frame = GetBaseMainFrame(view)) frame->OnFrameCommand(kTitleFrameCommand, kButtonValues[i]);
        return 1;
    }
    return 0;
}

void CDrawRStockTitle::OnCommData(const CommData* answer, CQXView* view) {
    const StockUserInfo* own = GetStock();
    if (!answer || !answer->data || answer->length < int32_t(kRequestHeadSize) || !own ||
        !IsCurrentAnswer(answer))
        return;
    const uint8_t* a = answer->data;
    const size_t length = size_t(answer->length);
    const bool historyDay = TestStyle(kTableHistoryDay);
    const uint16_t type = Read<uint16_t>(a, 0);
    auto statusAt = [&](size_t at) {
        // The first test must come first: the sizes are unsigned, so length - at would wrap to a
        // huge number for an offset past the end.
        if (at > length || length - at < 4) return false;
        SetStatusWord(Read<uint32_t>(a, at));
        return true;
    };
    auto invalidate = [&] {
        invalid_ = rect_;
        if (view) view->InvalidateObject(this);
    };
    // Pushes are handled before the stock test because they are searched for the item with this
    // stock's code. If the item or its status is not there, the title is left alone without a
    // repaint.
    if (type == kPushRealTimeType) {
        if (historyDay) return;
        const int64_t at = FindFormItem(a, length, own->codeInfo);
        if (at < 0 || !statusAt(size_t(at) + kFormItemCodeSize + kStatusInExtra)) return;
        if (IsVisible()) invalidate();
        return;
    }
    if (!IsAnswerForStock(*answer, nullptr)) return;
    switch (type) {
        case kQuoteAnswer:
            if (historyDay || Read<int16_t>(a, 16) < 1) return;
            // The extra record lies behind the item's code here, but directly at 20 or 16 in the
            // next two layouts, so the status is read at 40 and 36 there. An answer too short for
            // it keeps the old word and still repaints.
            statusAt(20 + kFormItemCodeSize + kStatusInExtra);
            break;
        case kTrendAnswer:
            if (historyDay) return;
            statusAt(20 + kStatusInExtra);
            break;
        case kTickChartAnswer:
            if (historyDay) return;
            statusAt(16 + kStatusInExtra);
            break;
        case kTrendDayAnswer:
        case kTrendDayOtherAnswer:
            // A history answer changes no status; it merely leads to a repaint when its day is the
            // one shown.
            if (!historyDay || length < 20 || !ShowsTrendDay(Read<int32_t>(a, 16))) return;
            break;
        default:
            break;
    }
    invalidate();
}
