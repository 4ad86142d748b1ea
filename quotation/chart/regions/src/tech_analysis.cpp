/*
 * Runs the chart region that shows an instrument's price bars and indicators in stacked panes: it
 * builds and lays out the panes, asks for bar history, merges the answers and moves the cursor by
 * keyboard. Bars travel from SendRequests through OnCommData and MergeReceivedBars into a record's
 * raw list; HandDataToFigures then derives the working list, points the data holder at it and
 * passes it to the figures. The first entry of instruments_ is the main instrument and later ones
 * are overlays aligned to its dates, so the main bars are prepared first. SetPeriod and
 * ChangeStock drop the old state, after which ChangeTechPage and the key handler use RequestData
 * to fill it again. The fields requestSent_, body_ and extraComputed_ tie the asking side to the
 * answering side.
 */
#include "regions/tech_analysis.h"
#include "compact_view.h"
#include "wire_fields.h"

#include <algorithm>
#include <cstring>

#include "chart/chart_view.h"
#include "chart/data_requests.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "common/market_rules.h"
#include "common/stock_manager.h"
#include "base/archive.h"
#include "figures/analysis_object.h"
#include "figures/cost_distribution.h"
#include "figures/linear_scale.h"
#include "formula/data_host.h"
#include "formula/expression.h"
#include "ui/dc.h"
#include "ui/input.h"
#include "ui/gdi.h"
#include "ui/resources.h"
#include "ui/window.h"
#include "figures/tech_kline.h"
#include "regions/right_panels.h"
#include "regions/magnifier_box.h"
#include "regions/splitters.h"

namespace {

using regions_wire::Load;

constexpr char kHelpKey[] = "[技术分析]";
constexpr int kTitleKindBars = 4;
constexpr int kSendOwnFlags = 2049;
constexpr int kSendBatchFlags = 1;
// The main K-line keeps the user's drawings (the page stores them after a drawing).
constexpr uint32_t kStyleUserDrawings = 0x20000;
// The page's current object pans with the mouse; a left press inside the pan drags.
constexpr uint32_t kPagePanMode = 0x8000;
constexpr uint32_t kPagePanLeftPressed = 0x20000;
// The line command that deletes every drawing of a figure.
constexpr int kLineCommandDeleteAll = 3;
// The quote request of one instrument: the head and the instrument's code.
constexpr uint16_t kQuoteRequestType = 0x0201;
constexpr size_t kQuoteRequestSize = 28;
// CreateIndicatorFigure takes any negative or too large pane index as a wish for a new pane; this
// is the one used for it here.
constexpr int kNewPane = -1;
// Colour items of the time axis and the period label.
constexpr int16_t kColorHorizontalLine = 17;
constexpr int16_t kColorVerticalLine = 18;
constexpr int16_t kColorAxisTick = 22;
constexpr int16_t kColorAxisText = 23;
constexpr int16_t kColorFixedText = 5;  // "固定文本"
constexpr int kPeriodLabelWidth = 100;
constexpr int kPeriodLabelHeight = 20;
constexpr ui::COLORREF kPeriodLabelBack = ui::RGB(255, 255, 0);
constexpr ui::COLORREF kPeriodLabelText = ui::RGB(30, 30, 30);
// The title line of a pane above its values.
constexpr int kPaneTitleHeight = 18;

}  // namespace

// The formula's own name wins over the caption, and a null figure or one without an indicator
// gives an empty string. GiveUnits relies on this name to pick out the volume figure.
std::string IndicatorNameOf(const CDrawTechKLine* figure) {
    const CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
    if (!indicator) return std::string();
    const CExpression* formula = indicator->GetFormulaEntry();
    return formula ? formula->GetName() : indicator->GetCaption().name;
}

namespace {

// The fewest bytes a stored pane and a stored figure take.
constexpr size_t kStoredPaneBytes = 4;
// An empty pane is stored as its int32 member count alone, and a figure without an indicator as
// its int32 zero flag alone, hence four bytes each.
constexpr size_t kStoredFigureBytes = 4;

// Keeps the top four bits, so markets that differ only in the lower twelve compare as one class:
// 0x1203 and 0x1400 both give 0x1000.
uint16_t MarketClass(uint16_t market) { return market & 0xF000; }



}  // namespace

CCutTechAnalysis::CCutTechAnalysis() { InitFields(); }

// The order matters: the main record must be in instruments_ and current_ before
// BuildDefaultPanes, which writes the main figure into it, and the panes must stand before
// SetPeriod, which goes on through ChangeStock to every figure. A period outside 1 to 9 becomes
// day bars, and a pane count outside 1 to 3 becomes 3.
CCutTechAnalysis::CCutTechAnalysis(const ui::Rect& rect, CQXView* view,
                                   const StockUserInfo* instrument, int paneCount, int period,
                                   uint8_t savedByte, uint8_t displayMode)
    : CCutRegion(rect, view) {
    InitFields();
    SetState(1);
    displayMode_ = displayMode;
    savedByte_ = savedByte;
    periodName_ = "日线";
    period_ = period >= 1 && period <= 9 ? period : kPeriodDayBars;
    if (instrument) SetStock(instrument);
    auto main = std::make_unique<AnalisysObjData>();
    if (instrument) main->code = instrument->codeInfo;
    current_ = main.get();
    instruments_.push_back(std::move(main));
    BuildDefaultPanes(paneCount >= 1 && paneCount <= 3 ? paneCount : 3);
    SetPeriod(period_, instrument, view, 0);
}

CCutTechAnalysis::~CCutTechAnalysis() {
    // What was loaded stays for the next time the instrument is opened.
    for (const auto& record : instruments_) SaveBarsToLocalStore(*record);
    NotifyMaintenanceDialog(nullptr);
    // The view is told to drop the magnifier while the object still exists; magnifier_ itself is
    // released later with the other members.
    if (magnifier_ && view_) view_->RemoveObject(magnifier_.get());
    ReleaseCostPanel();
    // The panes' figures go with the base; their groups and records go here.
    CCutRegion::DeleteContents();
    // Figures were given the addresses of groups_ and of the data holders, so panes and records
    // are released only after the figures are gone.
    panes_.clear();
    instruments_.clear();
}

// Shared by both constructors. The back pointer in holder_ lets whoever reads the bars through the
// holder reach the region's state too; overlay holders get the same pointer in PrepareOverlayBars.
void CCutTechAnalysis::InitFields() {
    holder_.region = this;
    SetTitleKind(kTitleKindBars);
    SetWantsCursorTips(true);
    SetHelpKey(kHelpKey);
}

CQXBase* CCutTechAnalysis::GetMainPane() const { return FindChildById(kMainPaneId); }
CQXBase* CCutTechAnalysis::GetTopFigure() const { return top_; }
CQXBase* CCutTechAnalysis::GetBottomFigure() const { return bottom_; }

// An index of -1 asks for the last pane; any other index out of range, or an empty region, gives
// null.
CDragObjManager* CCutTechAnalysis::GetPane(int i) const {
    if (i == -1) return panes_.empty() ? nullptr : panes_.back().get();
    return i >= 0 && size_t(i) < panes_.size() ? panes_[size_t(i)].get() : nullptr;
}

AnalisysObjData* CCutTechAnalysis::GetRecord(int i) const {
    return i >= 0 && size_t(i) < instruments_.size() ? instruments_[size_t(i)].get() : nullptr;
}

// Null covers two cases, an id that no child has and a child that is not a K-line figure, so
// callers test the result before using it.
CDrawTechKLine* CCutTechAnalysis::FindFigure(uint32_t id) const {
    return dynamic_cast<CDrawTechKLine*>(FindChildById(id));
}

// Makes a figure, hands its ownership to the region through AddFigure and returns a plain pointer
// that stays valid until the figure is removed. A joinPane that names an existing pane draws the
// figure over that pane; any other value opens a new pane at the end. Without an explicit holder
// the figure reads the main instrument's bars, and that choice later decides which bars
// HandBarsToFiguresOf gives it.
CDrawTechKLine* CCutTechAnalysis::CreateIndicatorFigure(const std::string& name, uint32_t fixedId,
                                                        int joinPane, KLineDataHolder* holder) {
    // A negative zoomLevel_ means that no level has been chosen, so the figure starts at the first
    // one.
    const int level = zoomLevel_ < 0 ? kZoomLevelFirst : zoomLevel_;
    auto made = std::make_unique<CDrawTechKLine>(rect_, ui::Rect(), name, level, nullptr, nullptr);
    if (fixedId) made->SetFixedId(fixedId, 2);
    CDrawTechKLine* figure = made.get();
    figure->SetView(view_);
    figure->SetDataHolder(holder ? holder : &holder_);
    figure->SetPriceFormat(priceUnit_, decimals_, 0);
    figure->SetPeriodName(periodName_);
    CQXLinear* scale = figure->Scale();
    // Prices in per cent on the main K-line: a new figure follows it.
    const CDrawTechKLine* main = FindFigure(kMainPaneId);
    // While the main pane itself is being made it cannot be found yet, so it starts with plain
    // price labels; later figures copy whatever the main pane shows at that moment.
    const bool absolute = !main || (main->Scale()->GetStyle() & kScalePlainLabels);
    scale->AddStyle(kScaleTopMargin | kScaleFrame | (absolute ? uint32_t(kScalePlainLabels) : 0u));
    Margins margins = scale->GetMargins();
    margins.top = kPaneTitleHeight;
    scale->SetMargins(margins);
    if (name != "KLINE") scale->AddStyle(kScaleZeroLine);
    scale->SetObjectLists(&siblings_, &groups_);
    AddFigure(std::move(made));
    siblings_.push_back(figure);
    if (joinPane < 0 || size_t(joinPane) >= panes_.size()) {
        // A pane keeps member ids, not pointers, and finds its figures through the region. groups_
        // repeats panes_ as raw pointers in the same order because the scales were given the
        // address of that list, so the two must be changed together.
        auto pane = std::make_unique<CDragObjManager>(rect_, view_, this);
        pane->AddMember(figure->GetId(), false);
        groups_.push_back(pane.get());
        panes_.push_back(std::move(pane));
    } else {
        figure->SetOverlayFigure(true);
        panes_[size_t(joinPane)]->AddMember(figure->GetId(), false);
    }
    // A figure added while bars are loaded gets them at once; without this it would stay empty
    // until the next answer or push runs HandDataToFigures.
    if (current_ && !current_->working.empty()) {
        DayDataBlock block;
        block.count = int32_t(current_->working.size());
        block.records = current_->working.data();
        figure->SetDayData(block, view_, 0);
    }
    return figure;
}

// Needs an empty pane list and a current_ record, since the overlaid averages join pane 0 and the
// main figure is stored in the record. With three panes a futures instrument gets KLINE, VOL and
// OPI, and a foreign exchange one gets KLINE, MACD and KDJ, because volume is left out there.
// Foreign exchange gets its KDJ pane even when one pane is asked for.
void CCutTechAnalysis::BuildDefaultPanes(int paneCount) {
    const uint16_t marketClass = current_ ? MarketClass(current_->code.marketType) : 0;
    CDrawTechKLine* main = CreateIndicatorFigure("KLINE", kMainPaneId, kNewPane);
    top_ = main;
    current_->figure = main;
    CDrawTechKLine* last = main;
    if (displayMode_ != 1) {
        if (marketClass != kMarketClassForeignExchange && paneCount >= 2)
            last = CreateIndicatorFigure("VOL", kVolumePaneId, kNewPane);
        if (paneCount > 2) {
            last = marketClass == kMarketClassFutures
                       ? CreateIndicatorFigure("OPI", 0, kNewPane)
                       : CreateIndicatorFigure("MACD", kThirdPaneId, kNewPane);
            last->AddStyle(kStyleSelected);
        }
        if (marketClass == kMarketClassForeignExchange)
            last = CreateIndicatorFigure("KDJ", 0, kNewPane);
    }
    // Taken before the averages or net values are made: those join pane 0, and bottom_ has to stay
    // on the figure of the lowest pane.
    bottom_ = last;
    // The moving averages are drawn over the main pane; net-value mode draws the net values.
    if (displayMode_ != 1) CreateIndicatorFigure("MA", 0, 0);
    if (displayMode_ == 1) CreateIndicatorFigure(kNetValueIndicator, kNetValueFigureId, 0);
    AddSplitters();
}

// One splitter for each border between panes, so four panes get three. They have empty rectangles
// until RecalcLayout places them, and it uses them up from the top in helper order.
void CCutTechAnalysis::AddSplitters() {
    for (size_t i = 1; i < panes_.size(); ++i)
        AddHelper(std::make_unique<CDrawYSplitter>(ui::Rect(), view_, this));
}

// Forgets each raw pointer to the figures along with the figures themselves: the lists, top_,
// bottom_ and the records' figure fields. The bar records stay, so panes can be rebuilt over the
// same data.
void CCutTechAnalysis::ClearPanes() {
    RemoveFiguresAndHelpers();
    panes_.clear();
    groups_.clear();
    siblings_.clear();
    top_ = bottom_ = nullptr;
    for (auto& r : instruments_) r->figure = nullptr;
}

// Storing and loading must keep the same field order: the base part, saved byte, period, period
// name, zoom level and pane count, then for each pane its member count and for each member a flag,
// name, kind and id. Bars are not part of it.
void CCutTechAnalysis::Serialize(base::Archive& ar) {
    CCutRegion::Serialize(ar);
    if (ar.IsStoring()) {
        ar << savedByte_ << int32_t(period_);
        ar.WriteString(periodName_);
        ar << int32_t(zoomLevel_) << int32_t(panes_.size());
        for (const auto& pane : panes_) {
            ar << int32_t(pane->MemberIds().size());
            for (uint32_t id : pane->MemberIds()) {
                const CDrawTechKLine* figure = FindFigure(id);
                const CTechAnalysisObj* indicator = figure ? figure->GetAnalysisObj() : nullptr;
                ar << int32_t(indicator ? 1 : 0);
                // The member was already counted, so its zero flag must be written even though
                // nothing follows; the loader skips such an entry and stays in step.
                if (!indicator) continue;
                // Built-in charts such as the K-line have no formula entry: their name stands.
                const CExpression* formula = indicator->GetFormulaEntry();
                ar.WriteString(formula ? formula->GetName() : indicator->GetCaption().name);
                ar << int32_t(formula ? formula->GetKind() : 1) << int32_t(id);
            }
        }
        return;
    }
    int32_t period = 0, zoom = 0, paneCount = 0;
    ar >> savedByte_ >> period;
    periodName_ = ar.ReadString();
    ar >> zoom >> paneCount;
    period_ = period;
    zoomLevel_ = zoom;
    // Tested before the cast to an unsigned type, where -1 would turn into a huge count.
    // CheckCount then weighs the count against the least space such entries need, before the
    // vector is sized from it.
    if (paneCount < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
    ar.CheckCount(uint64_t(paneCount), kStoredPaneBytes);
    // The stored panes are read whole before the region changes.
    struct Stored {
        std::string name;
        uint32_t id = 0;
    };
    std::vector<std::vector<Stored>> stored(static_cast<size_t>(paneCount));
    for (auto& pane : stored) {
        int32_t figures = 0;
        ar >> figures;
        if (figures < 0) throw base::ArchiveException(base::kArchiveEndOfFile);
        ar.CheckCount(uint64_t(figures), kStoredFigureBytes);
        for (int32_t j = 0; j < figures; ++j) {
            int32_t present = 0;
            ar >> present;
            if (!present) continue;
            Stored figure;
            figure.name = ar.ReadString();
            int32_t type = 0, id = 0;
            // The kind is read only to keep the place in the stream; the figure is rebuilt from
            // its name and id.
            ar >> type >> id;
            figure.id = uint32_t(id);
            pane.push_back(std::move(figure));
        }
    }
    ClearPanes();
    for (size_t i = 0; i < stored.size(); ++i) {
        // This is the index the pane will get from its first figure, and it can fall behind i,
        // because a stored pane without figures opens none. With one figure, none and two figures,
        // the third entry builds pane 1, and its second figure joins that pane.
        const int first = int(panes_.size());
        for (size_t j = 0; j < stored[i].size(); ++j) {
            const Stored& s = stored[i][j];
            // Only ids of the fixed range are given back to the new figure. Others pass 0, which
            // leaves the figure the id it received when it was made.
            const bool fixed = s.id >= kFixedIdFirst && s.id <= kFixedIdLast;
            CDrawTechKLine* figure =
                CreateIndicatorFigure(s.name, fixed ? s.id : 0, j == 0 ? kNewPane : first);
            if (figure->GetId() == kMainPaneId) {
                top_ = figure;
                if (current_) current_->figure = figure;
            } else if (i + 1 == stored.size()) {
                // Runs for each figure of the last stored pane, so bottom_ ends on the last of
                // them, while all of them get the selected style.
                bottom_ = figure;
                figure->AddStyle(kStyleSelected);
            }
        }
    }
    AddSplitters();
    ShowNetValueFigure();
    // A page stored without the main pane id leaves top_ unset, and one whose last entry gave no
    // figure leaves bottom_ unset; the newest figure then stands in for them.
    CDrawTechKLine* last = Figures().empty() ? nullptr
                                             : dynamic_cast<CDrawTechKLine*>(Figures().back().get());
    if (!top_) top_ = last;
    if (!bottom_) bottom_ = last;
    SetInteractMode(0);
    if (view_) {
        view_->RemoveAllObjects();
        AttachView(view_, 1);
    }
    RecalcLayout(rect_, view_, 0);
    const int level = zoomLevel_;
    // Any negative stored level is brought to -1, the one value the rest of the region uses for an
    // unchosen zoom.
    zoomLevel_ = level < 0 ? -1 : level;
    ApplyZoomLevel(0, view_, true);
}

// Without a main pane the answer is zero. MakeRequestPacket uses this number as the first history
// count, so the layout decides how much is asked for.
int CCutTechAnalysis::GetShowableBars() const {
    const CDrawTechKLine* main = FindFigure(kMainPaneId);
    return main ? main->GetVisibleCount() : 0;
}

// Divides r among the panes from top to bottom, moves the splitters onto the borders and renews
// top_ and bottom_. With keepProportions the panes keep their share of the old height as long as
// they had one; otherwise fixed shares apply. Only the lowest pane carries the time strip, so the
// style is taken off the panes above it.
int CCutTechAnalysis::RecalcLayout(const ui::Rect& r, CQXView* view, int keepProportions) {
    if (IsZoomed()) {
        // In the zoomed state one figure fills the region, so it is top and bottom at once and
        // must carry the time strip itself. The base class does the placing.
        auto* only = dynamic_cast<CDrawTechKLine*>(GetZoomedChild());
        top_ = bottom_ = only;
        if (only) only->Scale()->AddStyle(kScaleBottomMargin);
        return CCutRegion::RecalcLayout(r, view, keepProportions);
    }
    rect_ = r;
    const int m = int(panes_.size());
    const int T = r.top;
    const int H = r.bottom - r.top;
    // The margin is switched on every member of the pane, so that figures drawn over each other
    // keep the same plot height.
    auto setTimeStrip = [this](CDragObjManager* pane, bool on) {
        for (uint32_t id : pane->MemberIds())
            if (auto* f = FindFigure(id)) {
                if (on)
                    f->Scale()->AddStyle(kScaleBottomMargin);
                else
                    f->Scale()->RemoveStyle(kScaleBottomMargin);
            }
    };
    auto lastFigure = [this](CDragObjManager* pane) {
        return pane->MemberIds().empty() ? nullptr : FindFigure(pane->MemberIds().back());
    };
    auto firstFigure = [this](CDragObjManager* pane) {
        return pane->MemberIds().empty() ? nullptr : FindFigure(pane->MemberIds().front());
    };
    size_t splitterIndex = 0;
    // Ties the members of both neighbouring panes to the splitter. Old links are cleared first,
    // since a layout may run after panes have changed, and nothing happens once the splitters are
    // used up.
    auto placeSplitter = [&](CDragObjManager* above, CDragObjManager* below, int y) {
        if (splitterIndex >= Helpers().size()) return;
        CQXBase* s = Helpers()[splitterIndex++].get();
        s->ClearSplitLinks();
        for (uint32_t id : above->MemberIds())
            if (CQXBase* o = FindChildById(id)) s->AddVertLinkBefore(o);
        for (uint32_t id : below->MemberIds())
            if (CQXBase* o = FindChildById(id)) s->AddVertLinkAfter(o);
        s->SetView(view_);
        s->MoveRect(ui::Rect(r.left, y, r.right, y + kSplitterHeight), nullptr);
        s->RecalcPosition();
    };
    if (m == 1) {
        setTimeStrip(panes_[0].get(), true);
        panes_[0]->SetRect(r);
        top_ = bottom_ = lastFigure(panes_[0].get());
    } else if (m == 2) {
        CDragObjManager* p1 = panes_[0].get();
        CDragObjManager* p2 = panes_[1].get();
        const ui::Rect old1 = p1->GetRect();
        ui::Rect u;
        u.UnionRect(old1, p2->GetRect());
        // The upper pane gets five eighths by default: a height of 400 puts the border 250 below
        // the top. When proportions are kept, an old upper pane of 300 in a total of 400 gives 600
        // of a new height of 800.
        int y = T + (H / 8) * 5;
        if (keepProportions && !old1.IsRectEmpty() && u.Height() > 0)
            y = T + int(float(double(old1.Height()) / u.Height()) * H);
        setTimeStrip(p1, false);
        p1->SetRect(ui::Rect(r.left, T, r.right, y));
        top_ = firstFigure(p1);
        if (Helpers().size() >= 1) {
            setTimeStrip(p2, true);
            p2->SetRect(ui::Rect(r.left, y, r.right, r.bottom));
            bottom_ = lastFigure(p2);
            placeSplitter(p1, p2, y);
        }
    } else if (m >= 3) {
        // For three panes and a height of 800 from 0, F is 100: the first pane ends at 500, the
        // second runs from 501 to 626 and the third from 627 to 800. For four panes and a height
        // of 500, F is also 100, and the first pane takes two shares, the middle ones one each.
        const int F = m == 3 ? H / 8 : H / (m + 1);
        int64_t oldTotal = 0;
        // Summed before the loop, because the loop overwrites the rectangles one by one and a
        // later sum would mix old and new heights.
        for (auto& p : panes_) oldTotal += p->GetRect().Height();
        auto proportional = [&](int i, int from) {
            const ui::Rect old = panes_[size_t(i)]->GetRect();
            // A result of -1 tells the loop to fall back to the default share. That is the case on
            // a first layout, when the old rectangles are still empty.
            if (!keepProportions || old.IsRectEmpty() || oldTotal <= 0) return -1;
            return from + int(float(double(old.Height()) / oldTotal) * H);
        };
        int g = T;
        int previousBottom = T;
        for (int i = 0; i < m; ++i) {
            CDragObjManager* pane = panes_[size_t(i)].get();
            int b;
            if (i == 0) {
                b = proportional(0, T);
                if (b < 0) b = m == 3 ? T + 5 * F : T + 2 * F;
                top_ = firstFigure(pane);
            } else if (i < m - 1) {
                const int p = proportional(i, previousBottom);
                if (p >= 0) {
                    // A kept share starts exactly on the previous border; the default layout below
                    // leaves one pixel between panes.
                    g = previousBottom;
                    b = p;
                } else {
                    g = previousBottom + 1;
                    b = m == 3 ? g + F + F / 4 : g + F;
                }
            } else {
                g = previousBottom + 1;
                // The last pane takes what remains, so what integer division cut off above ends up
                // here and the panes reach the region's lower edge.
                b = r.bottom;
                bottom_ = lastFigure(pane);
            }
            setTimeStrip(pane, i == m - 1);
            pane->SetRect(ui::Rect(r.left, g, r.right, b));
            if (i < m - 1) placeSplitter(pane, panes_[size_t(i + 1)].get(), b);
            previousBottom = pane->GetRect().bottom;
        }
    }
    PlaceTitleBoxInLayout(r);
    invalid_ = rect_;
    if (CQXView* v = view ? view : view_) v->InvalidateObject(this);
    return 1;
}

// Looks from index onward for the first bar that opens a new month on day bars, a new year on week
// and longer bars, or another clock time on the rest. It returns the bar's index and writes its
// text, or returns -1 when no such bar follows or index is out of range. With bars dated 20240131
// and 20240201, asking at the second gives "2024/02".
int CCutTechAnalysis::FindNextTimeMark(int index, std::string* label) const {
    if (!current_) return -1;
    const std::vector<StockDay>& bars = current_->working;
    if (index < 0 || size_t(index) >= bars.size()) return -1;
    // Comparing with the bar before index lets a change that falls exactly on index be found.
    const uint32_t reference = index == 0 ? 19800101u : bars[size_t(index) - 1].date;
    auto parts = [](uint32_t date, int* year, int* month, int* hhmm) {
        if (IsValidDayDate(date)) {
            *year = int(date / 10000);
            *month = int(date / 100 % 100);
            *hhmm = 65;
        } else {
            *year = 1990 + int(date / 100000000u);
            *month = int(date / 1000000 % 100);
            *hhmm = int(date % 10000);
        }
    };
    int ry, rm, rt;
    parts(reference, &ry, &rm, &rt);
    for (size_t i = size_t(index); i < bars.size(); ++i) {
        // Bars without a valid date are passed over and cannot carry a label.
        if (!IsValidBarDate(bars[i].date)) continue;
        int y, mo, t;
        parts(bars[i].date, &y, &mo, &t);
        char text[16];
        if (period_ == kPeriodDayBars) {
            if (mo == rm) continue;
            std::snprintf(text, sizeof text, "%04d/%02d", y, mo);
        } else if (period_ >= kPeriodWeek && period_ <= kPeriodMulti) {
            if (y == ry) continue;
            std::snprintf(text, sizeof text, "%04d", y);
        } else {
            if (t == rt) continue;
            std::snprintf(text, sizeof text, "%02d:%02d", t / 100, t % 100);
        }
        if (label) *label = text;
        return int(i);
    }
    return -1;
}

// An unknown market leaves the units as they were, and a known one with no usable values falls
// back to a unit of 1 and two decimals. GiveUnits runs in both cases, so the figures match the
// fields.
void CCutTechAnalysis::TakeMarketUnits(const StockUserInfo& instrument) {
    if (const MarketTypeInfo* type = GetMarketTypeInfo(instrument.codeInfo.marketType)) {
        priceUnit_ = type->priceUnit > 0 ? type->priceUnit : 1;
        decimals_ = type->decimals > 0 ? type->decimals : 2;
    }
    GiveUnits();
}

// The volume figure, known by its indicator name, takes the volume unit without decimals; the
// others take the price unit. Must run again after a change to either unit or to the period.
void CCutTechAnalysis::GiveUnits() {
    for (const auto& f : Figures()) {
        auto* figure = dynamic_cast<CDrawTechKLine*>(f.get());
        if (!figure) continue;
        if (IndicatorNameOf(figure) == "VOL")
            figure->SetPriceFormat(volumeUnit_, 0, 0);
        else
            figure->SetPriceFormat(priceUnit_, decimals_, 0);
    }
}

// Passing -1 keeps the period and only renews the figures and the instrument. Names and units are
// given out before ChangeStock, because that call may return early when the instrument is
// unchanged.
void CCutTechAnalysis::SetPeriod(int period, const StockUserInfo* instrument, CQXView* view,
                                 int reload) {
    openedDay_ = -1;
    // A reload wish that is already set is not overwritten by a zero here; it stands until
    // ChangeStock has acted on it.
    if (reloadAll_ == 0) reloadAll_ = reload;
    if (period != -1) {
        period_ = period;
        if (view) view->SetPeriodKind(period);
        periodName_ = GetPeriodName(period);
        volumeUnit_ = 1;
    }
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) figure->SetPeriodName(periodName_);
    GiveUnits();
    ChangeStock(instrument ? instrument : GetStock());
}

// holder_ points into the main record's working bars, and the main record is cleared in either
// mode, so the pointer and count are reset with it. Overlay bars go only when all is set.
void CCutTechAnalysis::ClearRecords(bool all) {
    for (size_t i = 0; i < instruments_.size(); ++i)
        if (all || i == 0) instruments_[i]->Clear();
    holder_.count = 0;
    holder_.records = nullptr;
}

// Replaces the main instrument and throws away what belonged to the old one: bars, marks,
// drawings, cursor and request counters. It returns the result of ApplyZoomLevel, or 0 when there
// is no instrument or nothing had to change. It sends no bar request itself, so callers that want
// data call RequestData afterwards.
int CCutTechAnalysis::ChangeStock(const StockUserInfo* instrument) {
    GetCostDistributionResult().valid = 0;
    if (!instrument) return 0;
    const StockUserInfo* held = GetStock();
    if (reloadAll_ == 0 && held && held->codeInfo == instrument->codeInfo &&
        held->GetName() == instrument->GetName() && !instruments_.empty() &&
        !instruments_[0]->raw.empty()) {
        // The same instrument with bars already loaded needs only to be set in the view again. A
        // record still without bars does not take this way out, nor does a call with reloadAll_
        // set, which is how a period change forces the full path.
        if (view_) view_->SetCurrentStock(const_cast<StockUserInfo*>(instrument));
        return 0;
    }
    // A past day's review belonged to the instrument shown before.
    if (CQXBaseMainFrame* frame = GetBaseMainFrame(view_)) frame->HideHistoryWindow();
    ApplyPendingOverlay();
    // Both overlay calls come before SetStock, so GetStock still gives the old instrument while
    // they run.
    if (HasOverlays()) OnOverlayInstrumentChange(const_cast<StockUserInfo*>(instrument));
    SetStock(instrument);
    // A reload empties the overlays as well, since bars of another period are of no use; a mere
    // change of instrument keeps their raw bars. The flag is lowered only after it has been read
    // here.
    ClearRecords(reloadAll_ != 0);
    reloadAll_ = 0;
    // The marks were the old instrument's.
    markChains_.reset();
    infoMarks_.clear();
    marksReceived_ = 0;
    // OnCommData finds the record for an answer by comparing codes, so the code must be in place
    // before the next request goes out.
    instruments_[0]->code = instrument->codeInfo;
    holder_.code = instrument->codeInfo;
    requestSent_ = 0;
    // The figures were last handed bars that have just been cleared; an empty block makes them
    // drop those before anything is drawn.
    DayDataBlock none;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get())) figure->SetDayData(none, view_, 0);
    // The drawings were the old instrument's; the new one's come with its first bars.
    if (CDrawTechKLine* main = FindFigure(kMainPaneId)) main->DoLineCommand(view_, kLineCommandDeleteAll, 1);
    if (view_) view_->SetCurrentStock(GetStock());
    // Side panels in a view of their own are built again for their page kind; in the chart's
    // own view that would take the chart's objects off the view, and the panels follow the
    // chart's batch there.
    if (auto* manager = dynamic_cast<CCutRMainManager*>(view_ ? view_->GetRightManager() : nullptr))
        if (manager->GetOwnView() && manager->GetOwnView() != view_)
            manager->CreatePanels(manager->GetPageKind());
    TakeMarketUnits(*instrument);
    SetInteractMode(0);
    PlaceTitleBox(false, ui::Rect());
    cursor_ = -1;
    multiKind_ = 0;
    openedDay_ = -1;
    // Shift keeps the zoom across instruments.
    if (ui::GetKeyState(ui::VK_SHIFT) >= 0) {
        // GetKeyState is negative while the key is down, so this branch runs when Shift is not
        // held.
        zoomLevel_ = -1;
        bottomFactor_ = topFactor_ = 1.0f;
    }
    body_.held = 0;
    body_.received = 0;
    extraComputed_ = 0;
    ShowNetValueFigure();
    return ApplyZoomLevel(0, view_, true);
}

// reloadAll_ carries the call past the same-instrument exit in ChangeStock, and RequestData comes
// last because the packets are built from the period and instrument set before it.
void CCutTechAnalysis::ChangeTechPage(int period, StockUserInfo* instrument, CQXView* view, int) {
    reloadAll_ = 1;
    SetPeriod(period, instrument, view, 1);
    RequestData();
}

void CCutTechAnalysis::Draw(ui::DC* dc, const ui::Rect&) {
    DrawCrosshair(dc);
    DrawTimeAxis(dc);
}

// Gives the area of the period text at the lower corner on the side of the value axis. For a
// bottom figure of 0, 0, 800, 600 with labels on the right this is 699, 578, 799, 598.
ui::Rect CCutTechAnalysis::GetPeriodLabelRect() const {
    if (!bottom_) return ui::Rect();
    ui::Rect r = bottom_->GetRect();
    r.OffsetRect(0, -2);
    r.top = r.bottom - kPeriodLabelHeight;
    if (bottom_->Scale() && (bottom_->Scale()->GetStyle() & kScaleLeftLabels)) {
        r.right = r.left + kPeriodLabelWidth;
    } else {
        r.left = r.right - kPeriodLabelWidth - 1;
        r.right -= 1;
    }
    return r;
}

void CCutTechAnalysis::DrawPeriodLabel(ui::DC* dc) {
    if (!dc || !bottom_ || displayMode_ == kNetValueMode) return;
    CPublicData* data = GetPublicData();
    ui::Rect r = bottom_->GetRect();
    r.OffsetRect(0, -2);
    const bool left = bottom_->Scale() && (bottom_->Scale()->GetStyle() & kScaleLeftLabels);
    if (!left) r.right -= 1;
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::HGDIOBJ oldFont = dc->SelectObject(data->GetFont(kFontFigureText));
    const ui::COLORREF oldColour = dc->SetTextColor(data->GetColor(kColorFixedText));
    // DT_NOPREFIX keeps an ampersand in the name as it is, and DT_BOTTOM takes effect only
    // together with DT_SINGLELINE.
    dc->DrawText(periodName_.c_str(), -1, &r,
                 ui::DT_SINGLELINE | ui::DT_BOTTOM | ui::DT_NOPREFIX | (left ? ui::DT_LEFT : ui::DT_RIGHT));
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
}

// Draws ticks and date labels under the lowest pane, but takes the bar positions from the main
// pane, as the panes share their bars. Each turn asks FindNextTimeMark for the next change of
// date, draws it if there is room and goes on behind it.
void CCutTechAnalysis::DrawTimeAxis(ui::DC* dc) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!dc || !main || !bottom_ || !bottom_->Scale()) return;
    CPublicData* data = GetPublicData();
    const ui::Rect plot = bottom_->Scale()->GetScaleRect();
    ui::Rect strip = bottom_->GetRect();
    strip.top = plot.bottom + 1;
    // A bottom figure without room below its plot has no strip, and nothing has been selected into
    // the device context yet that would need restoring.
    if (strip.top >= strip.bottom) return;
    const int oldMode = dc->SetBkMode(ui::TRANSPARENT);
    const ui::HGDIOBJ oldFont = dc->SelectObject(data->GetFont(kFontFigureText));
    const ui::COLORREF oldColour = dc->SetTextColor(data->GetColor(kColorAxisText));
    ui::Pen tick(ui::PS_SOLID, 1, data->GetColor(kColorAxisTick));
    const ui::HGDIOBJ oldPen = dc->SelectObject(tick.GetSafeHandle());

    // Bars between two label candidates; a pane without bar width steps bar by bar.
    const float barWidth = main->GetBarWidth();
    // With a text 40 pixels wide and bars of 6 pixels the search moves on 6 bars at a time. The
    // lower bound of 1 makes sure the loop always advances, even with very wide bars.
    const int step = barWidth > 0 ? std::max(1, int(dc->GetTextExtent("12345").cx / barWidth)) : 1;
    int g = std::max(0, main->GetFirstVisible());
    const int end = main->GetVisibleEnd();
    bool drawn = false;
    int previous = 0;
    while (g < end) {
        std::string label;
        const int h = FindNextTimeMark(g, &label);
        if (h < 0) break;
        const int x = int(main->GetBarX(h));
        if (x < 0) break;
        const int w = dc->GetTextExtent(label).cx;
        // A label that would run over the right end of the plot stops the loop, since later bars
        // lie still further right.
        if (x + w >= plot.right) break;
        // previous is the left edge of the last text drawn, and the new label's own width serves
        // as the measure for both. After a text at 102 a label 40 wide needs its bar at 148 or
        // later. One that is too close is left out, and the search still moves on.
        if (!drawn || x - (previous + 2) >= w + 4) {
            dc->MoveTo(x, strip.top);
            dc->LineTo(x, strip.top + 5);
            dc->TextOut(x + 2, strip.top, label);
            previous = x + 2;
            drawn = true;
        }
        g = h + step;
    }
    if (displayMode_ != 1) {
        // The period label in a box at the end of the strip, over the value axis.
        ui::Rect box = (bottom_->Scale()->GetStyle() & kScaleLeftLabels) && plot.left > strip.left
                           ? ui::Rect(strip.left, strip.top, plot.left, strip.bottom)
                           : ui::Rect(plot.right + 1, strip.top, strip.right - 1, strip.bottom);
        if (box.right > box.left) {
            dc->FillSolidRect(box, kPeriodLabelBack);
            dc->SetTextColor(kPeriodLabelText);
            dc->DrawText(periodName_, &box, ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE);
            ui::Rect frame = box;
            frame.bottom += 1;
            dc->Draw3dRect(frame, data->GetColor(kColorHorizontalLine),
                           data->GetColor(kColorVerticalLine));
        }
    }
    // The old pen goes back before tick leaves scope, because a GDI object must not be deleted
    // while it is selected.
    dc->SelectObject(oldPen);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
    dc->SetBkMode(oldMode);
}

// ---- requests ----

void CCutTechAnalysis::RequestData() {
    if (displayMode_ == 1 || !GetStock() || !current_) return;
    // SendRequests does nothing while requestSent_ is set, so it is cleared first. Zeroed counters
    // make the history start afresh from the bars that can be shown.
    requestSent_ = 0;
    body_.held = 0;
    body_.received = 0;
    extraComputed_ = 0;
    // With the flag down, MakeRequestPacket asks for a current overlay from the start; the former
    // value is put back so that later requests treat the overlay as before.
    const int32_t once = current_->requestedOnce;
    current_->requestedOnce = 0;
    SendRequests(false, -1);
    current_->requestedOnce = once;
}

// Builds one batch and sends it at most once until requestSent_ is cleared. A sequence of -1 draws
// a new number; onlyOwn leaves out the side panels and the quote, as for older history.
void CCutTechAnalysis::SendRequests(bool onlyOwn, int sequence) {
    if (displayMode_ == 1 || requestSent_) return;
    const int seq = sequence == -1 ? NextRequestSequence(1) : sequence;
    std::vector<RequestPacket> packets;
    std::vector<int16_t> lengths;
    std::vector<StockUserInfo*> list;
    int16_t length = 0;
    StockUserInfo* instrument = GetStock();
    RequestPacket main =
        MakeRequestPacket(&instrument, seq, &length, 0, &list, &packets, &lengths);
    if (!main || length <= 0) return;
    // MakeRequestPacket has already appended marks and overlay packets, so the main one is put in
    // front. packets and lengths are matched by position, and each insertion has to be made in
    // both.
    packets.insert(packets.begin(), std::move(main));
    lengths.insert(lengths.begin(), length);
    if (instrument) list.push_back(instrument);
    if (!onlyOwn) AddPageRequests(seq, instrument, &packets, &lengths, &list);
    SendDataRequests(seq, packets, lengths, list, onlyOwn ? kSendOwnFlags : kSendBatchFlags);
    requestSent_ = 1;
}

void CCutTechAnalysis::AddPageRequests(int sequence, StockUserInfo* instrument,
                                       std::vector<RequestPacket>* packets,
                                       std::vector<int16_t>* lengths,
                                       std::vector<StockUserInfo*>* list) {
    // The side panels show the same instrument: their requests go in the same batch.
    if (CCutBase* manager = view_ ? view_->GetRightManager() : nullptr) {
        int16_t length = 0;
        StockUserInfo* subject = instrument;
        RequestPacket own =
            manager->MakeRequestPacket(&subject, sequence, &length, 0, list, packets, lengths);
        // A panel that has nothing to ask for returns no packet or a zero length and adds to
        // neither list, which keeps them the same size.
        if (own && length > 0) {
            packets->push_back(std::move(own));
            lengths->push_back(length);
        }
    }
    // The instrument's quote, for the title and the panels.
    if (instrument) {
        packets->push_back(regions_wire::MakeRequestHead(kQuoteRequestSize, kQuoteRequestType,
                                                         sequence, 0, instrument->codeInfo, 1));
        lengths->push_back(int16_t(kQuoteRequestSize));
    }
}

// Returns the main instrument's history packet and appends those for the marks and the overlays to
// the caller's lists. Null means there is nothing to ask: the mode draws net values, no instrument
// is set or the period is unknown. The kind argument is the sequence number, of which the packet
// carries the low byte.
RequestPacket CCutTechAnalysis::MakeRequestPacket(StockUserInfo** instrument, int kind,
                                                  int16_t* length, int,
                                                  std::vector<StockUserInfo*>*,
                                                  std::vector<RequestPacket>* packets,
                                                  std::vector<int16_t>* lengths) {
    if (length) *length = 0;
    if (displayMode_ == 1) return nullptr;
    AskInformationMarks(packets, lengths);
    StockUserInfo* subject = instrument && *instrument ? *instrument : GetStock();
    if (!subject) return nullptr;
    // A region read back from a page file holds its instrument, but its bar record has no code
    // and its prices no unit yet: without a code the answers would find no record to take them.
    if (!instruments_.empty() && instruments_[0]->code.IsEmpty() && subject == GetStock()) {
        instruments_[0]->code = subject->codeInfo;
        holder_.code = subject->codeInfo;
        TakeMarketUnits(*subject);
    }
    const std::optional<PeriodEntry> entry = LookupPeriod(period_);
    if (!entry) return nullptr;
    const int multiplier = entry->multiplier;
    body_.multiplier = entry->multiplier;
    body_.baseKind = entry->baseKind;
    multiKind_ = entry->multiKind;
    // Zero or the -1 left by a reconnect starts the history again with as many bars as the panes
    // show. With a positive number the count set by RequestOlderHistory is kept, and the request
    // continues behind the bars already received.
    if (body_.received <= 0) {
        body_.received = 0;
        extraComputed_ = 0;
        body_.count = int16_t(std::min(GetShowableBars(), 32767));
    }
    body_.count = HistoryRequestCount(body_.count, multiplier);
    body_.code = subject->codeInfo;
    lastBarStart_ = 0;
    const uint8_t sequence = uint8_t(kind);
    auto pack = [&](const HistoryRequestBody& body, int16_t* size) {
        const std::vector<uint8_t> bytes = BuildHistoryPacket(body, sequence, GetRequesterKey());
        RequestPacket packet(new uint8_t[bytes.size()]);
        std::memcpy(packet.get(), bytes.data(), bytes.size());
        *size = int16_t(bytes.size());
        return packet;
    };
    RequestPacket mainPacket = pack(body_, length);
    for (size_t i = 1; i < instruments_.size() && packets && lengths; ++i) {
        AnalisysObjData* overlay = instruments_[i].get();
        HistoryRequestBody body = body_;
        body.code = overlay->code;
        // An overlay asked for the first time must catch up with the main instrument: if that has
        // 200 bars and now wants 100 more, the overlay asks for 300 from the start. Afterwards it
        // uses the same count and position as the main request.
        if (!overlay->requestedOnce) {
            body.count = int16_t(std::min(32767, body.count + (body.received & 0xFFFF)));
            body.received = 0;
            overlay->requestedOnce = 1;
        }
        int16_t size = 0;
        packets->push_back(pack(body, &size));
        lengths->push_back(size);
    }
    // Also set here, so a caller that only builds the packet for a batch of its own keeps
    // SendRequests from asking a second time.
    requestSent_ = 1;
    return mainPacket;
}

// ---- answers ----

void CCutTechAnalysis::OnCommData(const CommData* data, CQXView*) {
    // Answers are sorted by type after the sequence test: marks and pushed quotes come first, and
    // only then does IsMyAnswer limit the rest to this chart's own history and its counters.
    if (displayMode_ == 1 || !data || !data->data || data->length < int32_t(kHistoryHeadSize))
        return;
    if (!IsCurrentAnswer(data)) return;
    const uint16_t type = Load<uint16_t>(data->data);
    if (type == kInfoIndexAnswerType || type == kInfoIndexNextAnswerType) {
        TakeInformationAnswer(*data);
        return;
    }
    if (type == kPushRealTimeType) {
        // A pushed quote carries a plain price for the latest bar, so it is not applied to
        // inverted prices, to the 180-minute period or to a record with a data key.
        if (!current_ || current_->dataKey != 0 || period_ == kPeriod180Min || invertedPrices_)
            return;
        const uint8_t* entry = nullptr;
        if (FindStockRealTime(*data, &entry, GetStock(), nullptr) < 0 || !entry) return;
        const std::optional<PushedQuote> pushed =
            DecodePushedQuote(data->data, size_t(data->length), size_t(entry - data->data));
        if (!pushed) return;
        ApplyQuote(pushed->quote, pushed->minute, pushed->second);
        // Bars that came from the local store are only a first picture; a live quote is the
        // occasion to ask for the real history.
        if (localData_) RequestData();
        return;
    }
    if (!IsMyAnswer(*data)) return;
    if (type == kReconnectAnswerType) {
        // The value -1 makes GetExtraHistoryCount return 0 and the next MakeRequestPacket begin
        // from nothing.
        body_.received = -1;
        extraComputed_ = 0;
        return;
    }
    if (type == kReceivedCountAnswerType) {
        body_.received = Load<int32_t>(data->data + 16);
        return;
    }
    std::optional<HistoryAnswer> answer = DecodeHistoryAnswer(data->data, size_t(data->length));
    if (!answer) return;
    AnalisysObjData* record = nullptr;
    // Codes decide where the bars go, and an answer for an instrument that is no longer held finds
    // no record and is dropped.
    for (auto& r : instruments_)
        if (r->code == answer->code) record = r.get();
    if (!record) return;
    const bool local = data->fromLocalStore;
    if (!local) {
        // One answer type states the total and replaces the counter; the others add to it, so 200
        // received and 150 in this answer make 350. Clearing extraComputed_ then allows one more
        // look for older history.
        if (answer->type == kHistoryTotalAnswerType)
            body_.received = answer->total;
        else
            body_.received += int32_t(answer->bars.size());
        extraComputed_ = 0;
    }
    const uint16_t market = GetStock() ? GetStock()->codeInfo.marketType : 0;
    const CQXBourseInfo* bourse = GetMarketBourseInfo(market);
    if (!bourse) return;
    localData_ = local ? 1 : 0;
    if (local) {
        if (!TakesLocalAnswer(period_, body_.multiplier)) return;
        body_.held = int16_t(std::min<int>(INT16_MAX, body_.held + int(answer->bars.size())));
    }
    PrepareReceivedBars(&answer->bars, market, local, period_, bourse->image.tradeDate);
    // Makes HandDataToFigures treat the bars as a full set and put the idle cursor on the last
    // one.
    followEnd_ = 1;
    // Must be read before the merge, which fills raw; afterwards a first answer could not be told
    // from a later one.
    const bool firstData = record->raw.empty();
    MergeReceivedBars(record, answer->bars, local);
    // The main K-line shows the user's drawings of the instrument once its bars are in.
    if (firstData && record == instruments_[0].get())
        if (CDrawTechKLine* main = FindFigure(kMainPaneId)) {
            main->AddStyle(kStyleUserDrawings);
            main->SaveDrawLines(GetStock(), 0);
        }
    // Bars that were read from the local store are not written back to it; only answers from the
    // server are.
    if (!local) SaveAnsweredBars(*record);
}

// Minute and day periods merge by different rules. When MergeBars reports that it took nothing
// over, the figures are left alone and nothing is redrawn.
void CCutTechAnalysis::MergeReceivedBars(AnalisysObjData* record,
                                         const std::vector<StockDay>& bars, bool) {
    if (!record) return;
    const MergeRule rule = IsMinutePeriod(period_) ? MergeRule::Minute : MergeRule::Day;
    if (!MergeBars(&record->raw, bars, rule)) return;
    HandDataToFigures(record);
}

// Figures belong to an instrument by the address of their holder: holder_ for the main one, the
// record's own holder for an overlay. Records must therefore stay at their address while figures
// refer to them.
void CCutTechAnalysis::HandBarsToFiguresOf(AnalisysObjData* record, const DayDataBlock& block) {
    const KLineDataHolder* holder = record == instruments_[0].get() ? &holder_ : &record->holder;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            if (figure->GetDataHolder() == holder) figure->SetDayData(block, view_, 0);
}

// Derives the overlay's working bars from a copy of raw in the same kind of steps as the chart's
// modes ask for, then fits them to the main bars. The main record's working list must be ready,
// since it sets the length and the dates.
void CCutTechAnalysis::PrepareOverlayBars(AnalisysObjData* overlay) {
    const std::vector<StockDay>& mainBars = instruments_[0]->working;
    std::vector<StockDay> own = overlay->raw;
    // Adjusted by its own events as the main instrument is by its own (the data source keeps
    // the main instrument's).
    FormulaDataHost* host = GetFormulaDataHost();
    if (exRightsMode_ && host) {
        const ExRightsArray events = host->GetExRights(overlay->code);
        const int unit = GetStockPriceUnit(&overlay->code);
        for (StockDay& bar : own) AdjustBarForExRights(&bar, events, exRightsMode_, unit, nullptr);
    }
    // Rights events were applied to the single bars before this, because a joined bar can span an
    // event and could no longer be split at it.
    if (period_ != kPeriodDayBars) own = JoinPeriodBars(own, body_);
    if (mainCommand_ == kCommandBarsByDirection) own = MergeBarsByDirection(own);
    if (invertedPrices_) InvertPrices(&own, GetStockPriceUnit(&overlay->code));
    // One bar for every bar of the main instrument; a day the overlay did not trade is empty.
    overlay->working.assign(mainBars.size(), StockDay());
    // Walks both lists once, which needs dates rising in each. With main dates 0301, 0304, 0305
    // and overlay dates 0301, 0305, position 1 stays empty and position 2 takes 0305.
    size_t j = 0;
    for (size_t i = 0; i < mainBars.size(); ++i) {
        while (j < own.size() && own[j].date < mainBars[i].date) ++j;
        if (j < own.size() && own[j].date == mainBars[i].date) overlay->working[i] = own[j];
    }
    overlay->holder.code = overlay->code;
    overlay->holder.count = int32_t(overlay->working.size());
    overlay->holder.records = overlay->working.data();
    overlay->holder.mainPane = GetMainPane();
    // Its panes read the region's state as the main instrument's do (per-cent range, fill).
    overlay->holder.region = this;
}

// Turns a record's raw bars into working bars and passes them to its figures. An overlay is done
// alone; the main instrument brings each overlay with it, because their bars are aligned to its
// dates.
void CCutTechAnalysis::HandDataToFigures(AnalisysObjData* record) {
    if (!record || instruments_.empty()) return;
    DayDataBlock block;
    block.kind = followEnd_ ? 0 : kDayDataPushed;
    AnalisysObjData* main = instruments_[0].get();
    if (record != main) {
        PrepareOverlayBars(record);
        block.count = int32_t(record->working.size());
        block.records = record->working.data();
        HandBarsToFiguresOf(record, block);
        // The overlay's panes computed on its bars; the source goes back to the main ones.
        PassBarsToDataSource(&holder_);
        invalid_ = rect_;
        if (view_) view_->InvalidateObject(this);
        return;
    }
    PrepareMainBars(record, false);
    if (invertedPrices_) InvertPrices(&record->working, priceUnit_);
    // PrepareMainBars rebuilds the working list and may move its storage, so the pointer and the
    // count are taken only now.
    holder_.count = int32_t(record->working.size());
    holder_.records = record->working.data();
    holder_.mainPane = GetMainPane();
    // Filled before the figures receive the bars, because their indicators compute from this
    // shared source.
    GetPublicData()->GetDataSource().Fill(record->working.data(), int32_t(record->working.size()),
                                          volumeUnit_, 1, 0, priceUnit_, decimals_, 0, false);
    block.count = int32_t(record->working.size());
    // After a history answer all bars count as new. After a push only the last one does: with 240
    // bars this is index 239, and with none it stays at 0.
    block.firstNew = followEnd_ ? 0 : std::max(0, block.count - 1);
    block.records = record->working.data();
    HandBarsToFiguresOf(record, block);
    // The overlays follow the main instrument's dates.
    for (size_t i = 1; i < instruments_.size(); ++i) {
        AnalisysObjData* overlay = instruments_[i].get();
        // An overlay emptied by a period or instrument change shows its stored bars until its
        // own answer comes. Bars it holds are kept: they are the server's, newer than the store's.
        if (overlay->raw.empty()) ReadOverlayLocalBars(overlay);
        PrepareOverlayBars(overlay);
        DayDataBlock own = block;
        own.count = int32_t(overlay->working.size());
        own.records = overlay->working.data();
        HandBarsToFiguresOf(overlay, own);
    }
    if (instruments_.size() > 1) PassBarsToDataSource(&holder_);
    if (GetInteractMode() != 0) {
        UpdateTitleBox(view_);
    } else {
        if (GetPublicData()->chartOptions & kChartOptionCostFollowsCursor)
            UpdateCostDistribution(main, block.count - 1);
        // Without an active cursor the index stays on the last bar; an empty list gives -1, which
        // means no cursor.
        if (followEnd_) cursor_ = block.count - 1;
    }
    invalid_ = rect_;
    if (view_) view_->InvalidateObject(this);
}

// Gives an answer once and then 0 until a server answer or a new request clears extraComputed_, so
// a key held down does not ask for the same history repeatedly. After a reconnect it gives 0 as
// well.
int CCutTechAnalysis::GetExtraHistoryCount() {
    if (extraComputed_ || body_.received == -1) return 0;
    int multiDays = 10;
    if (const TavSettingProperty* setting = GetPublicData()->GetSetting(kSettingMultiDays))
        multiDays = std::atoi(setting->value.c_str());
    extraComputed_ = 1;
    return ExtraHistoryCount(period_, body_.received, multiDays);
}

// Clears requestSent_ so that SendRequests will act, and leaves body_.received as it is, which
// marks where the older bars begin.
void CCutTechAnalysis::RequestOlderHistory(int count) {
    body_.count = int16_t(std::min(count, 32767));
    requestSent_ = 0;
    SendRequests(true, NextRequestSequence(0));
}

// ---- keys ----

void CCutTechAnalysis::MoveCursorTo(int index, int y, CQXView* view) {
    // An index of -1 takes the cursor away, and a negative y leaves the horizontal line where it
    // was. SetCursorIndex reaches the figures only when the bar really changes.
    const bool crosshair = (GetPublicData()->chartOptions & kChartOptionCrosshair) != 0;
    if (crosshair && y >= 0 && top_ && bottom_) {
        // The horizontal line stays inside the panes' plots.
        const int high = top_->Scale()->GetScaleRect().top + 1;
        const int low = bottom_->Scale()->GetScaleRect().bottom;
        // std::clamp needs its lower bound not above the upper one, which the inner max guarantees
        // when the plots are too small.
        y = std::clamp(y, high, std::max(high, low));
    }
    if (index == cursor_) {
        if (crosshair && y >= 0 && y != crosshairY_) {
            InvalidateCrosshair(cursor_, crosshairY_);
            crosshairY_ = y;
            InvalidateCrosshair(cursor_, crosshairY_);
            UpdateCursorTexts();
            UpdateCursorTips();
            UpdateTitleBox(view);
        }
        return;
    }
    // The old place is marked for repainting before cursor_ changes and the new place after it;
    // with only one of the two a stale line would stay on the screen.
    InvalidateCrosshair(cursor_, crosshairY_);
    if (index >= 0) SetInteractMode(1);
    cursor_ = index;
    if (crosshair && y >= 0) crosshairY_ = y;
    InvalidateCrosshair(cursor_, crosshairY_);
    UpdateCursorTexts();
    UpdateCursorTips();
    if (index < 0) return;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            figure->SetCursorIndex(index, view ? view : view_, nullptr);
    UpdateTitleBox(view);
}

int CCutTechAnalysis::OnViewKeyDown(unsigned key, unsigned repeat, unsigned flags, CQXView* view) {
    CDrawTechKLine* main = FindFigure(kMainPaneId);
    if (!main || !current_) return 0;
    if (key == kKeyEnter) return RunEnterKey(repeat, flags, view);
    const int count = int(current_->working.size());
    const bool ctrl = ui::GetKeyState(ui::VK_CONTROL) < 0;
    // A cursor key sent with a bar index (a negative parameter) starts from that bar; one past
    // the bars starts from the last.
    if (const int bar = KeyParameterBar(repeat, flags);
        (key == kKeyLeft || key == kKeyRight) && bar >= 0 && count > 0)
        MoveCursorTo(std::min(bar, count - 1), crosshairY_, view);
    // cursor_ also follows the last bar while no cursor is active, so the index alone does not
    // show whether the user sees one.
    const bool shown = GetInteractMode() != 0 && cursor_ >= 0;
    const int firstShown = main->GetFirstVisible();
    if (key == kKeyEscape && EndPagePan(view ? view : view_)) return 1;
    int k = cursor_;
    switch (key) {
    case kKeyLeft:
    case kKeyRight: {
        const bool left = key == kKeyLeft;
        if (!shown) {
            // The cursor comes in at the edge it moves away from.
            GetPublicData()->chartOptions |= kChartOptionCrosshair;
            // The visible end lies one past the last bar shown. With bars 50 to 149 visible, Left
            // starts from 150 and lands on 149, Right starts from 49 and lands on 50.
            k = left ? main->GetVisibleEnd() : firstShown - 1;
            // Otherwise MoveCursorTo could take a target equal to the idle index for an unmoved
            // cursor and return without telling the figures.
            cursor_ = -1;
            SetInteractMode(1);
        }
        // Ctrl moves by a quarter of the visible bars, 30 when 120 are shown, and by at least one.
        const int quarter = std::max(1, main->GetVisibleCount() / 4);
        k += (left ? -1 : 1) * (ctrl ? quarter : 1);
        if (k < 0) {
            // At the oldest loaded bar the key is reported as unused; OnKeyDown has a case for
            // Left that asks for older history.
            if (left && firstShown == 0 && shown) return 0;
            k = 0;
        }
        // With no bars this gives -1, which the range test after the switch turns away.
        if (k >= count) k = count - 1;
        break;
    }
    case kKeyHome:
        // Without a cursor Home and End step the active pane's indicator as / and * do.
        if (!shown) return CycleIndicator(false, view);
        k = ctrl ? 0 : firstShown;
        break;
    case kKeyEscape:
        GetPublicData()->chartOptions &= ~kChartOptionCrosshair;
        // Escape works in stages: inside a zoom it takes back one step and keeps the cursor, and
        // the next press removes the cursor and the title box.
        if (GetZoomDepth() > 0) {
            ApplyZoomLevel(-1, view, false);
            return 1;
        }
        if (!shown) return 0;
        MoveCursorTo(-1, -1, view);
        SetInteractMode(0);
        PlaceTitleBox(false, ui::Rect());
        return 1;
    case kKeyF11:
        ApplyZoomLevel(0, view, true);
        return 0;
    case kKeyDelete:
        pendingOverlay_ = nullptr;
        // The overlay instruments go first; the next Delete takes the indicator figures.
        if (instruments_.size() > 1) {
            // The composite index that follows the main instrument stays.
            if (!indexOverlay_) RemoveOverlayFigures();
            return 1;
        }
        DeleteIndicationFigures();
        DeleteFigureById(kSelectedFigure, 0);
        return 1;
    case kKeyNumpadMultiply:
    case kKeyPeriod:
        return CycleIndicator(true, view);
    case kKeyNumpadDivide:
    case kKeySlash:
        return CycleIndicator(false, view);
    case kKeyEnd:
        if (!shown) return CycleIndicator(true, view);
        k = ctrl ? count - 1 : main->GetVisibleEnd() - 1;
        break;
    default:
        return 0;
    }
    if (k >= 0 && k < count) MoveCursorTo(k, crosshairY_, view);
    // Moving the cursor can scroll the panes; then the whole region has to be repainted, not just
    // the two cursor places.
    if (main->GetFirstVisible() != firstShown) {
        invalid_ = rect_;
        if (view_) view_->InvalidateObject(this);
    }
    return 1;
}

int CCutTechAnalysis::KeyParameterBar(unsigned repeat, unsigned flags) {
    const uint16_t high = uint16_t(flags);
    const int32_t parameter = int32_t(uint32_t(high) << 16 | uint16_t(repeat));
    // A high word of 0xFFFF marks a key the program made up itself, never a bar.
    if (parameter >= 0 || high == 0xFFFF) return -1;
    // Negated in 64 bits because the smallest 32-bit value has no positive counterpart; it is held
    // at the largest index instead.
    return int(std::min<int64_t>(-int64_t(parameter), INT32_MAX));
}

bool CCutTechAnalysis::EndPagePan(CQXView* view) {
    // False means no pan was active, so Escape goes on to its other uses.
    if (!view || !view->PageObjectTestStyle(kPagePanMode)) return false;
    // The drag that a left press began inside the pan ends unfinished.
    view->RemoveObjectStyle(kPagePanLeftPressed, true);
    static constexpr uint8_t kScrollCancel = 6;
    for (const auto& f : Figures())
        if (auto* figure = dynamic_cast<CDrawTechKLine*>(f.get()))
            figure->DragScroll(0, 0, 0, 0, 0, &kScrollCancel);
    view->RemoveObjectStyle(kPagePanMode, true);
    ui::SetCursor(ui::LoadCursor(nullptr, ui::IDC_ARROW));
    ui::Point at;
    // The mouse has not moved, so the pointer shape is worked out again for the place where it
    // stands, converted from screen to client to logical coordinates.
    if (view->GetSafeHwnd() && ui::GetCursorPos(&at)) {
        ui::ScreenToClient(view->GetSafeHwnd(), &at);
        view->DeviceToLogicalPoint(&at);
        OnSetCursor(0, at.x, at.y, view);
    }
    return true;
}

// A page with a stock list steps through that list; otherwise the neighbour by code in the same
// market is taken. Null when no instrument is held.
StockUserInfo* CCutTechAnalysis::NextInstrument(bool forward) {
    StockUserInfo* held = GetStock();
    if (!held) return nullptr;
    if (view_ && view_->GetPageStockList() && !view_->GetPageStockList()->empty())
        return view_->GetNextPageStock(held, forward);
    const std::string code = held->GetCode();
    const uint16_t market = held->codeInfo.marketType;
    return forward ? GetNextStock(code.c_str(), market, kFindByCode)
                   : GetPrevStock(code.c_str(), market, kFindByCode);
}

int CCutTechAnalysis::OnKeyDown(unsigned key, unsigned b, unsigned c, CQXView* view) {
    switch (key) {
    case kKeyPageUp:
    case kKeyPageDown: {
        StockUserInfo* next = NextInstrument(key == kKeyPageDown);
        if (!next) return 1;
        current_ = instruments_[0].get();
        // A copy of its own, so the argument stays unchanged while ChangeStock replaces the
        // instrument the region holds.
        const StockUserInfo copy = *next;
        body_.count = int16_t(ChangeStock(&copy));
        if (displayMode_ == kNetValueMode) BuildNetValueBars(view);
        // A compact view's chart asks for nothing of its own.
        if (!IsCompactView(view ? view : view_)) RequestData();
        return 1;
    }
    case kKeyLeft: {
        // Past the oldest bar: the older history.
        const int extra = GetExtraHistoryCount();
        if (extra > 0) RequestOlderHistory(extra);
        return 0;
    }
    case kKeyUp:
        GetExtraHistoryCount();
        // Leaves the unchosen state first, so that the step up counts from a real level and not
        // from -1.
        if (zoomLevel_ < 0) zoomLevel_ = 0;
        ApplyZoomLevel(1, view, false);
        if (cursor_ > 0) UpdateTitleBox(view);
        return 0;
    case kKeyDown: {
        const int extra = GetExtraHistoryCount();
        ApplyZoomLevel(-1, view, false);
        if (cursor_ > 0) UpdateTitleBox(view);
        // Narrower bars show more of the history than was loaded.
        if (extra > 0) RequestOlderHistory(extra);
        return 0;
    }
    case kKeyF1:
    case kKeyF2:
        return OpenDataWindow();
    case kKeySetPaneCount:
        // The pane count arrives as the same non-zero number in both parameters; anything else is
        // not taken as a command.
        if (b != c || c == 0) return 0;
        SetPaneCount(int(c));
        return 1;
    case kKeyF8: {
        reloadAll_ = 1;
        current_ = instruments_[0].get();
        // A period given the same way in both parameters is used directly. Otherwise the key steps
        // through 1 to 9 and wraps, since 9 % 9 + 1 is 1; the 180-minute period goes to day bars,
        // and others outside the range stay as they are.
        int next = period_;
        if (b == c && c != 0)
            next = int(c);
        else if (period_ == kPeriod180Min)
            next = kPeriodDayBars;
        else if (period_ >= 1 && period_ <= 9)
            next = period_ % 9 + 1;
        SetPeriod(next, nullptr, view ? view : view_, 1);
        if (!IsCompactView(view ? view : view_)) RequestData();
        return 1;
    }
    default:
        return 0;
    }
}
