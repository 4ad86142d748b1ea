/*
 * Builds side panels that stack a title and a form of figures above either a small trend chart or
 * a tick list, for one instrument. The constructors make the figures only when given an
 * instrument; the region owns them, and the raw pointers kept beside them tell later methods
 * whether the panel was built. Layout runs from the top down, each part starting where the one
 * above reports its bottom. Requests go to the trend or the list alone, while incoming data is
 * offered to every figure. Clicks on the title send a command to the page frame.
 */
#include "regions/index_side_panels.h"

#include <algorithm>

#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/stock_manager.h"
#include "figures/draw_tip.h"
#include "figures/index_form.h"
#include "figures/stock_title.h"
#include "figures/tick_list.h"
#include "qdata/data_jobs.h"
#include "regions/stock_trend.h"
#include "ui/input.h"
#include "ui/message_queue.h"
#include "ui/types.h"
#include "ui/win_app.h"

namespace {

constexpr char kHelpKey[] = "[大盘-右小图基本信息]";
constexpr int kPanelState = 24;
constexpr int kNameColourItem = 6;
constexpr ui::UINT kCentredLine = 37;
constexpr int kFormGap = 10;
constexpr int kBottomGap = 3;

// A click on the rectangle or up to 10 pixels left of it.
bool InTitle(const ui::Rect& title, int x, int y) {
    // Only the left edge is moved. PtInRect leaves out the right and bottom edges, so a point
    // exactly on title.right is a miss.
    ui::Rect r = title;
    r.left -= kTitleClickSlack;
    return r.PtInRect(ui::Point(x, y));
}

void SendMultiChart(CQXView* view) {
    if (CQXBaseMainFrame* frame = GetBaseMainFrame(view)) frame->OnFrameCommand(kCmdMultiChart, 0);
}

// The hand over the title.
int SetTitleCursor(const ui::Rect& title, int x, int y) {
    if (!InTitle(title, x, y)) return 0;
    const ui::HCURSOR hand = ui::LoadSystemCursor(ui::IDC_HAND);
    if (!hand) return 0;
    ui::SetCursor(hand);
    return 1;
}

// "Compile Drag Data" with an instrument: the main window opens it.
constexpr ui::WPARAM kDragInstrument = 0x1000;

}  // namespace

// ---- technical page ----

CCutRMajorIndexTech::CCutRMajorIndexTech(const ui::Rect& rect, const StockUserInfo* instrument,
                                         CQXView* view)
    : CCutRegion(rect, view) {
    if (!instrument) return;
    auto title = std::make_unique<CDrawRStockTitle>(ui::Rect());
    title->SetView(view);
    title->BuildTitleLayout(view);
    title->SetStocks(instrument, 1, view);
    // The raw pointer has to be taken before AddFigure, because the move leaves the unique_ptr
    // empty. The region then owns the figure and title_ only refers to it.
    title_ = title.get();
    AddFigure(std::move(title));
    auto form = std::make_unique<CDrawRIndexForm>(ui::Rect());
    form->SetView(view);
    form->BuildIndexLayout(view);
    form->SetStocks(instrument, 1, view);
    form_ = form.get();
    AddFigure(std::move(form));
    auto trend = std::make_unique<CCutStockTrend>(ui::Rect(), view, instrument, kTrendStyleSmall);
    trend->AddStyle(kTrendStyleSmall);
    trend->SetHelpKey("[大盘-右小图势]");
    trend_ = trend.get();
    AddFigure(std::move(trend));
    SetStock(instrument);
    SetState(kPanelState);
    SetHelpKey(kHelpKey);
}

// Divides the panel between title, form and trend. With keepProportions the form keeps its earlier
// share of the height; otherwise form and trend split the space evenly.
int CCutRMajorIndexTech::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    if (!title_) return 0;
    // Both old rectangles are read before anything moves, since the proportional split below is
    // worked out from them.
    const ui::Rect oldForm = form_->GetRect(), oldTrend = trend_->GetRect();
    rect_ = r;
    // The title is handed a rectangle without height, and the bottom it then reports is taken as
    // the top of everything below it.
    title_->MoveRect(ui::Rect(r.left, r.top, r.right, r.top), view);
    const int top = title_->GetRect().bottom;
    // Zoomed, the form is hidden rather than removed, so it keeps its instrument and data for the
    // moment the zoom is switched off.
    if (trendZoomed_) {
        form_->ShowObject(false, view);
        trend_->RecalcLayout(ui::Rect(r.left, top, r.right, r.bottom - kBottomGap), view, 0);
    } else {
        form_->ShowObject(true, view);
        const int rest = r.bottom - top;
        // The old span runs from the form's top to the trend's bottom and so includes the gap. A
        // form 100 high in a span of 210 gets 420 * 100 / 210 = 200 when 420 is left under the
        // title. An empty old form, as on the first layout, falls back to half.
        const int united = oldTrend.bottom - oldForm.top;
        int formHeight = rest / 2;
        if (keepProportions && !oldForm.IsRectEmpty() && united > 0)
            formHeight = int(int64_t(rest) * oldForm.Height() / united);
        form_->MoveRect(ui::Rect(r.left, top, r.right, top + formHeight), view);
        // The form may settle on another height than it was given. Taking the larger bottom keeps
        // the trend from overlapping a taller form and leaves its place unchanged for a shorter
        // one.
        const int formBottom = std::max(form_->GetRect().bottom, top + formHeight);
        trend_->RecalcLayout(
            ui::Rect(r.left, formBottom + kFormGap, r.right, r.bottom - kBottomGap), view, 0);
    }
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

// A plain move passes 0 for keepProportions, so it brings back the even split instead of keeping
// the earlier shares.
int CCutRMajorIndexTech::MoveRect(const ui::Rect& r, CQXView* view) {
    return RecalcLayout(r, view, 0);
}

int CCutRMajorIndexTech::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument || !title_) return 0;
    const StockUserInfo* held = GetStock();
    // The same code alone is not enough to skip the update: a new previous close or name for it
    // still has to reach the title, form and trend. Only when all three match does the call answer
    // 0 and leave the figures alone.
    if (held && held->codeInfo == instrument->codeInfo && held->prevClose == instrument->prevClose &&
        held->GetName() == instrument->GetName())
        return 0;
    SetStock(instrument);
    title_->SetStocks(instrument, 1, view_);
    form_->SetStocks(instrument, 1, view_);
    trend_->ChangeStock(instrument);
    return 1;
}

int CCutRMajorIndexTech::OnLButtonDown(unsigned, int x, int y, CQXView* view) {
    if (!title_ || !InTitle(title_->GetRect(), x, y)) return 0;
    SendMultiChart(view);
    return 1;
}

// Toggles between the trend alone and form plus trend, wherever in the panel the click lands, as
// long as the trend is in its small style. The layout is redone without proportions, so leaving
// the zoom gives the even split. The answer is 0 even after a toggle.
int CCutRMajorIndexTech::OnLButtonDblClk(unsigned, int, int, CQXView* view) {
    if (!trend_ || !trend_->IsSmall()) return 0;
    trendZoomed_ = !trendZoomed_;
    RecalcLayout(rect_, view ? view : view_, 0);
    return 0;
}

RequestPacket CCutRMajorIndexTech::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                     int16_t* length, int flag,
                                                     std::vector<StockUserInfo*>* list,
                                                     std::vector<RequestPacket>* packets,
                                                     std::vector<int16_t>* lengths) {
    // The length is cleared first, so a panel built without an instrument reports an empty request
    // along with the null packet.
    if (length) *length = 0;
    return trend_ ? trend_->MakeRequestPacket(instrument, kind, length, flag, list, packets, lengths)
                  : nullptr;
}

void CCutRMajorIndexTech::OnCommData(const CommData* data, CQXView* view) {
    for (const auto& f : Figures()) f->OnCommData(data, view);
}

// ---- intraday and indicator pages ----

CCutRMajorIndexTrend::CCutRMajorIndexTrend(const ui::Rect& rect, const StockUserInfo* instrument,
                                           CQXView* view)
    : CCutRegion(rect, view) {
    if (!instrument) return;
    CPublicData* settings = GetPublicData();
    const ColorProperty* name = settings ? settings->FindColorProperty(kNameColourItem) : nullptr;
    // The colour is passed by pointer, and a null pointer stands for settings that are absent or
    // hold no such item.
    auto line = std::make_unique<CDrawTitle>(ui::Rect(), instrument->GetName(),
                                             name ? &name->colour : nullptr, kCentredLine);
    line->SetView(view);
    titleLine_ = line.get();
    AddFigure(std::move(line));
    auto form = std::make_unique<CDrawRIndexForm>(ui::Rect());
    form->SetView(view);
    form->BuildIndexLayout(view);
    form->SetStocks(instrument, 1, view);
    form_ = form.get();
    AddFigure(std::move(form));
    auto list = std::make_unique<CDrawRStockTick>(ui::Rect());
    list->SetView(view);
    list->SetHelpKey("[大盘-右小图明]");
    list->SetListKind(view, TickListKind::Indices);
    list->SetStocks(instrument, 1, view);
    list_ = list.get();
    AddFigure(std::move(list));
    SetStock(instrument);
    SetState(kPanelState);
    SetHelpKey(kHelpKey);
}

int CCutRMajorIndexTrend::RecalcLayout(const ui::Rect& r, CQXView* view, int) {
    if (!titleLine_) return 0;
    rect_ = r;
    titleLine_->MoveRect(ui::Rect(r.left, r.top, r.right, r.top + lineHeight_), view);
    // The form's own height: its rows at the height of its font.
    const int top = r.top + lineHeight_;
    // The form is placed twice on purpose. The first move gives it its position and width, and
    // only then is its content height read for the second; the list starts at the bottom that
    // results.
    form_->MoveRect(ui::Rect(r.left, top, r.right, top), view);
    form_->MoveRect(ui::Rect(r.left, top, r.right, top + form_->GetContentRect().Height()), view);
    list_->MoveRect(ui::Rect(r.left, form_->GetRect().bottom, r.right, r.bottom), view);
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

int CCutRMajorIndexTrend::MoveRect(const ui::Rect& r, CQXView* view) {
    return RecalcLayout(r, view, 1);
}

// Unlike the technical panel, this one does not compare with the held instrument: each call with a
// valid one sets the title, form and list again.
int CCutRMajorIndexTrend::ChangeStock(const StockUserInfo* instrument) {
    if (!instrument || !titleLine_) return 0;
    SetStock(instrument);
    titleLine_->SetText(instrument->GetName(), view_);
    form_->SetStocks(instrument, 1, view_);
    list_->SetStocks(instrument, 1, view_);
    return 1;
}

// Keys reach the list only while it is shown; a hidden list would otherwise scroll unseen and
// swallow them.
int CCutRMajorIndexTrend::OnKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) {
    if (!list_ || !list_->IsVisible()) return 0;
    return list_->OnViewKeyDown(key, repeat, flags, view);
}

int CCutRMajorIndexTrend::OnMouseWheel(unsigned flags, short delta, ui::Point point) {
    return list_ ? list_->OnMouseWheel(flags, delta, point) : 0;
}

RequestPacket CCutRMajorIndexTrend::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                      int16_t* length, int flag,
                                                      std::vector<StockUserInfo*>* list,
                                                      std::vector<RequestPacket>* packets,
                                                      std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    return list_ ? list_->MakeRequestPacket(instrument, kind, length, flag, list, packets, lengths)
                 : nullptr;
}

void CCutRMajorIndexTrend::OnCommData(const CommData* data, CQXView* view) {
    for (const auto& f : Figures()) f->OnCommData(data, view);
}

int CCutRMajorIndexADLBBI::OnLButtonDown(unsigned, int x, int y, CQXView* view) {
    if (!titleLine_ || !InTitle(titleLine_->GetRect(), x, y)) return 0;
    SendMultiChart(view);
    return 1;
}

int CCutRMajorIndexTech::OnSetCursor(unsigned, int x, int y, CQXView*) {
    return title_ ? SetTitleCursor(title_->GetRect(), x, y) : 0;
}

int CCutRMajorIndexADLBBI::OnSetCursor(unsigned, int x, int y, CQXView*) {
    return titleLine_ ? SetTitleCursor(titleLine_->GetRect(), x, y) : 0;
}

WizardResultData& CCutRMajorIndexTrend::DragRecord() const {
    // The record is static because OnLButtonDblClk posts its address: the message is handled after
    // that method has returned, when a local would be gone. One record therefore serves all panels
    // of this class.
    static WizardResultData record;
    return record;
}

WizardResultData& CCutRMajorIndexADLBBI::DragRecord() const {
    static WizardResultData record;
    return record;
}

// Opens the instrument named in the double-clicked row. The cell is mapped to the first one of its
// row, the text there is trimmed and looked up by name, and the result is posted to the main
// window. Each failed step answers 0 and posts nothing.
int CCutRMajorIndexTrend::OnLButtonDblClk(unsigned flags, int x, int y, CQXView* view) {
    CQXView* v = view ? view : view_;
    if (!list_) return 0;
    const int cell = list_->HitTestCell(x, y, v, nullptr, nullptr);
    if (cell < 0) return 0;
    const auto [column, row] = list_->CellIndexToColRow(FirstCellOfRow(cell, list_->GetColumns()));
    std::string name;
    if (!list_->GetCellTextAt(column, row, &name)) return 0;
    // Blanks around the name would spoil the lookup. For "  AB " start is 2 and the last letter is
    // at 3, so two characters are kept; a cell of blanks alone ends the search here.
    const size_t start = name.find_first_not_of(' ');
    if (start == std::string::npos) return 0;
    name = name.substr(start, name.find_last_not_of(' ') - start + 1);
    ui::WinApp* app = ui::GetApp();
    ui::Window* main = app ? app->GetMainWnd() : nullptr;
    if (!main || !main->GetSafeHwnd()) return 0;
    const StockUserInfo* found = FindStockByCode(name.c_str(), 0, kFindByName, false);
    if (!found) return 0;
    WizardResultData& record = DragRecord();
    record.Reset();
    record.code = found->codeInfo;
    ui::PostMessage(main->GetSafeHwnd(), ui::RegisterWindowMessage(kCompileDragDataMessage),
                    kDragInstrument, ui::PackPtr(&record));
    // The base class sees the double-click only after an instrument has been posted.
    return CCutRegion::OnLButtonDblClk(flags, x, y, view);
}
