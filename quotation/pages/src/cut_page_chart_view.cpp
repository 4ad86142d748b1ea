// The cut page as a chart view: instruments shown in this and the linked panes, the chart kind
// a chart command asks for, and the page's title text.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chart/public_data.h"
#include "pages/chart_page_names.h"
#include "pages/cut_page.h"
#include "pages/multi_panes.h"
#include "pages/page_chart_opening.h"
#include "pages/page_settings.h"
#include "pages/table_window.h"
#include "ui/message_box.h"

namespace {

constexpr int32_t kTrendFlags = 0x30;
constexpr int32_t kKindAlwaysTakes = 117;
// The codes ChangeStock acts on: the first two hand the instrument to the linked panes, the last
// two add this page to those that ask for data. Other codes leave the panes alone.
constexpr int kCodeShow = 13;
constexpr int kCodeShowAndAsk = 34;
constexpr int kCodeAskOnly = 41;
constexpr ui::UINT kStarChartCommand = 30035;
constexpr ui::UINT kTickChartCommand = 30049;
constexpr ui::UINT kGannFirst = 30087;
constexpr ui::UINT kGannLast = 30092;
constexpr ui::UINT kGannParameters = 30093;
// Subtracted from a command to get its sub-kind: 30087 gives 112 and 30092 gives 117.
constexpr ui::UINT kGannBase = 29975;
constexpr ui::UINT kMultiDayFirst = 29948;
constexpr ui::UINT kMultiDayLast = 29958;
constexpr ui::UINT kTodayTrendCommand = 29869;
constexpr uint32_t kRegionStyleMultiDay = 0x200000;
constexpr uint32_t kRegionStyleTicks = 0x400000;
constexpr ui::UINT kChooseInstrumentCommand = 29889;
constexpr const char* kCompositeIndexCode = "000001";
// The top four bits hold the market class, so 0x1101 counts as a stock market and 0x2101 does not.
constexpr uint16_t kMarketClassMask = 0xF000;
constexpr uint16_t kStockMarketClass = 0x1000;

bool IsStockMarket(const CodeInfo& code) {
    return (code.marketType & kMarketClassMask) == kStockMarketClass;
}

bool IsIndexKind(int32_t k) { return k >= kKindIndexFirst && k <= kKindIndexLast; }

// Each half keeps its family byte and takes the sub-kinds given.
int32_t WithSubKinds(int32_t flags, int low, int high) {
    // Flags 0x12345678 with low 6 and high 3 give 0x12035606. The masks keep a larger argument
    // from spilling into the family bytes.
    return int32_t((uint32_t(flags) & 0xFF00FF00u) | (uint32_t(high & 0xFF) << 16) |
                   uint32_t(low & 0xFF));
}

// Lists a page before its panes and includes cut pages, so callers filter out what they cannot
// use.
void CollectTree(CViewCutPage* page, std::vector<CViewCutPage*>* out) {
    out->push_back(page);
    if (page->GetFirstPane()) CollectTree(page->GetFirstPane(), out);
    if (page->GetSecondPane()) CollectTree(page->GetSecondPane(), out);
}

// A page does not count as its own ancestor.
bool IsAncestorOf(const CViewCutPage* a, const CViewCutPage* b) {
    for (const CViewCutPage* p = b->GetParentPage(); p; p = p->GetParentPage())
        if (p == a) return true;
    return false;
}

}  // namespace

// One value shared by all pages, written by ChangeStock whenever it is given an instrument.
CodeInfo& CViewCutPage::LastInstrumentKey() {
    static CodeInfo key;
    return key;
}

// Searches the whole tree from the top, not just below this page. The first match wins, and the
// result is null when no linked pane has the number.
CViewCutPage* CViewCutPage::FindPaneByUnit(uint16_t unit) {
    // A unit's content is linked as its unit.
    if (CViewCutPage* leaf = GetUnitLeaf(); leaf && leaf != this) return leaf->FindPaneByUnit(unit);
    std::vector<CViewCutPage*> panes;
    CollectTree(GetTopCutPage(), &panes);
    for (CViewCutPage* pane : panes)
        if (pane->unitNumber_ == unit && !pane->IsLeftOutOfLinking()) return pane;
    return nullptr;
}

// Reads the units listed in the page settings under this page's own number. If that yields nothing
// usable, every uncut pane that takes part in linking is returned.
std::vector<uint16_t> CViewCutPage::GetLinkedUnits() {
    if (CViewCutPage* leaf = GetUnitLeaf(); leaf && leaf != this) return leaf->GetLinkedUnits();
    std::vector<uint16_t> units;
    PageInfoItem entry;
    entry.name = GetHost()->PageName();
    std::vector<std::string> listed;
    char key[16];
    std::snprintf(key, sizeof key, "%i", int(unitNumber_));
    CQXPageInfoSetting().ReadPageList(key, &listed, entry);
    for (const std::string& text : listed) {
        char* end = nullptr;
        const long unit = std::strtol(text.c_str(), &end, 10);
        // Text without leading digits is skipped, while "12abc" counts as 12. 65535 and above are
        // refused.
        if (end != text.c_str() && unit >= 0 && unit < 0xFFFF) units.push_back(uint16_t(unit));
    }
    if (!units.empty()) return units;
    std::vector<CViewCutPage*> panes;
    CollectTree(GetTopCutPage(), &panes);
    for (CViewCutPage* pane : panes)
        if (!pane->IsLeftOutOfLinking() && !pane->splitter_)
            units.push_back(pane->unitNumber_);
    return units;
}

// Gives the page an instrument and settles which kind of chart shows it. The high half of flags
// says how far the present kind must be kept, and a low half other than 0 asks for data: 0x10001
// means keep the kind and ask. Returns 1 even when the instrument was not taken, and the page then
// shows its old one again.
int CViewCutPage::SetStock(const CodeInfo& code, uint32_t flags) {
    if (role_ == PageRole::kDetail && GetPageTableWindow()) return SetDetailStock(code, flags);
    if (unit_ && !code.IsEmpty()) return SetUnitStock(code, flags);
    if (table_ || code.IsEmpty()) return 0;
    CutPageHost* host = GetHost();
    const uint32_t keepKind = flags >> 16;
    const bool index = host->IsIndex(code);
    const int32_t k = source_.word;
    bool take = false;
    if (k == kKindTechnical || k == kKindIndexKLine || k == kKindAlwaysTakes) {
        take = true;
    } else if (k == kKindTrend) {
        // A trend page turns into the index kind for an index, unless the kind is to be kept; then
        // it refuses the index.
        if (keepKind != 1) {
            take = true;
            if (index) {
                source_.word = host->IndexKindOf(code);
                source_.kind = kTrendFlags;
            }
        } else {
            take = !index;
        }
    } else if (IsIndexKind(k) || k == kKindIndexOther) {
        // The reverse case: an ordinary instrument turns an index page into a trend page, but is
        // refused when the kind is to be kept.
        if (keepKind != 1) {
            take = true;
            source_.word = index ? host->IndexKindOf(code) : kKindTrend;
            source_.kind = kTrendFlags;
        } else if (index) {
            take = true;
            source_.word = host->IndexKindOf(code);
        }
    } else if (k >= 160 && k <= 163) {
        take = keepKind == 0;
    } else if (k > 0) {
        // Other positive kinds give way to the trend chart.
        take = true;
        source_.word = kKindTrend;
        source_.kind = kTrendFlags;
    } else if (k == 0) {
        // With no kind set yet, the host picks one from the instrument.
        take = true;
        source_.word = host->IndexKindOf(code);
    }
    if (take) source_.code = code;
    ShowStockPage(source_, (flags & 0xFFFF) != 0);
    return 1;
}

// Hands an instrument to the linked panes and gathers the pages that need data into one request.
// The result is the number of linked units, not of panes that changed.
int CViewCutPage::ChangeStock(int code, const CodeInfo* instrument, bool send) {
    CutPageHost* host = GetHost();
    const std::vector<uint16_t> units = GetLinkedUnits();
    if (instrument) LastInstrumentKey() = *instrument;
    std::vector<CViewCutPage*> asking;
    // The instruments this page hands on become the linked panes' own lists.
    const std::vector<CodeInfo> objects = GetCreatedObjects();
    if (code == kCodeShow || code == kCodeShowAndAsk || code == kCodeAskOnly) {
        for (uint16_t unit : units) {
            CViewCutPage* pane = FindPaneByUnit(unit);
            if (!pane) continue;
            // Flags of 0 keep SetStock from asking by itself, as the requests go out together
            // below.
            if (code != kCodeAskOnly && instrument && pane->SetStock(*instrument, 0) &&
                !objects.empty())
                pane->SetStockList(objects, *instrument);
            // Requests are collected down the tree, so asking an ancestor or the surrounding
            // unit's leaf would cover this page too. This page is added separately below, and only
            // for the codes that ask.
            if (pane != this && !IsAncestorOf(pane, this) && pane != GetUnitLeaf()) asking.push_back(pane);
        }
    }
    if (code == kCodeShowAndAsk || code == kCodeAskOnly) asking.push_back(this);
    if (!asking.empty() && send) host->SendPageRequests(asking);
    UpdateFrameTitle();
    return int(units.size());
}

bool CViewCutPage::IsPlaceholderInstrument(const CodeInfo& code) const {
    // The composite index's code without a name is what a page holds before it shows anything.
    if (code.GetCode() != kCompositeIndexCode) return false;
    std::string name = GetHost()->InstrumentName(code);
    // The page's stored name counts only if it belongs to the same instrument.
    if (name.empty() && code == source_.code)
        name.assign(source_.name, strnlen(source_.name, sizeof source_.name));
    return name.empty();
}

// Chooses the page for the K-line in this order: the page file named for the command, another
// frame's page for the instrument, this page. A right panel shows no chart itself and passes the
// instrument to the active page.
void CViewCutPage::OpenTechAnalysisPage(const CodeInfo* instrument) {
    CutPageHost* host = GetHost();
    const CodeInfo code = instrument ? *instrument : source_.code;
    if (code.IsEmpty() || IsPlaceholderInstrument(code)) return;
    const bool index = host->IsIndex(code);
    CViewCutPage* target = this;
    const std::string name =
        PageNameForCommand(&code, 30023, GetPublicData()->TestStyleFlag(0x7), index);
    if (!name.empty()) {
        target = host->OpenPageByName(name, code);
        if (!target) {
            char text[160];
            std::snprintf(text, sizeof text, "页面文件 [%s] 不存在,请重新建立！", name.c_str());
            ui::MessageBox(m_hWnd, text, std::string(), ui::MB_OK);
            return;
        }
    }
    if (role_ == PageRole::kRightPanel) {
        CViewCutPage* active = host->GetActiveCutPage(this);
        if (active && active != this) active->OpenTechAnalysisPage(&code);
        return;
    }
    if (name.empty())
        if (CViewCutPage* other = host->OtherFramePage(code)) target = other;
    // A cut page shows no chart itself, so the chart goes to a suitable cell; if none is found,
    // the target stays.
    if (target != this)
        if (CViewCutPage* cell = FindChartCell(*target)) target = cell;
    // Starts from the target's own block, so that its other settings survive the change of
    // instrument and kind.
    StockSourceItem block = target->source_;
    block.code = code;
    block.word = index ? kKindIndexKLine : kKindTechnical;
    block.kind = WithSubKinds(block.kind, 6, 3);
    target->ShowStockPage(block, true);
    if (target != this) {
        host->ActivatePageFrame(target);
        target->SetStockList(GetCreatedObjects(), code);
    }
}

void CViewCutPage::OnTrendChart() {
    CutPageHost* host = GetHost();
    if (role_ == PageRole::kRightPanel) {
        CViewCutPage* active = host->GetActiveCutPage(this);
        if (active && active != this) active->OnTrendChart();
        return;
    }
    const CodeInfo code = source_.code;
    if (code.IsEmpty() || IsPlaceholderInstrument(code)) return;
    const std::string name =
        PageNameForCommand(&code, 30024, GetPublicData()->TestStyleFlag(0x7), host->IsIndex(code));
    if (!name.empty()) {
        CViewCutPage* target = host->OpenPageByName(name, code);
        if (!target) {
            char text[160];
            std::snprintf(text, sizeof text, "页面文件 [%s] 不存在,请重新建立！", name.c_str());
            ui::MessageBox(m_hWnd, text, std::string(), ui::MB_OK);
            return;
        }
        // If the named page is this very page, the code falls through and shows the chart here.
        if (target != this) {
            ShowChartForCommand(&code, 30024, target);
            return;
        }
    }
    ShowChartForCommand(&code, 30024);
}

// Shows the chart a command asks for, here or in another frame's page. It works in a fixed order:
// pick the target, build its source block, show it without asking, set the region's style, and
// request the data last.
void CViewCutPage::ShowChartForCommand(const CodeInfo* instrument, ui::UINT command,
                                       CViewCutPage* frame) {
    CutPageHost* host = GetHost();
    // Concerns the region already shown, so no page is chosen and no source changed.
    if (command == kGannParameters) {
        if (region_) region_->OnCommand(command);
        return;
    }
    if (role_ == PageRole::kRightPanel) {
        CViewCutPage* active = host->GetActiveCutPage(this);
        if (active && active != this) active->OnTrendChart();
        return;
    }
    CodeInfo code = instrument ? *instrument : source_.code;
    if (code.IsEmpty() || IsPlaceholderInstrument(code)) return;
    // The given page, else the instrument's own page frame, when it is another one, shows the
    // chart there.
    CViewCutPage* other = frame ? frame : host->OtherFramePage(code);
    // In another frame the chart goes to that page's chart cell.
    if (other && other != this)
        if (CViewCutPage* cell = FindChartCell(*other)) other = cell;
    // From here on, a non-null other means that the chart goes to a different page, which the
    // tests below rely on.
    if (other == this) other = nullptr;
    CViewCutPage* target = other ? other : this;
    if (command == kStarChartCommand && (host->IsIndex(code) || !IsStockMarket(code))) {
        // The star chart spreads the stocks of the composite index; other markets have none.
        const std::optional<CodeInfo> composite = host->FindStockByCode(kCompositeIndexCode);
        if (!composite) {
            target->GetHost()->SendFrameCommand(kChooseInstrumentCommand);
            return;
        }
        code = *composite;
    }
    StockSourceItem block = target->source_;
    if (command == kStarChartCommand) {
        block.word = kKindStarChart;
        block.kind = WithSubKinds(block.kind, 0, 0);
        // A star chart of the own page keeps its instrument.
        if (other) block.code = code;
    } else if (command >= kGannFirst && command <= kGannLast) {
        block.word = kKindGann;
        // The command's distance from the base becomes the low sub-kind: 30088 gives 113.
        block.kind = WithSubKinds(block.kind, int(command - kGannBase), 0);
        block.code = code;
    } else {
        block.word = host->IndexKindOf(code);
        block.kind = WithSubKinds(block.kind, kTrendFlags, 0);
        block.code = code;
    }
    const bool multiDay = command >= kMultiDayFirst && command <= kMultiDayLast;
    // Only another frame's page turns into the multi-day and tick kinds of the trend family.
    if (other && multiDay) block.word = kKindMultiDayTrend;
    if (other && command == kTickChartCommand && block.word == kKindTrend) block.word = kKindTickChart;
    target->ShowStockPage(block, false);
    // An intraday region shows today, some recent days or the ticks of the command.
    const bool trendRegion =
        block.word == kKindTrend || (other && block.word == kKindTickChart);
    // Read after ShowStockPage, which may have replaced the region.
    if (target->region_ && trendRegion) {
        if (multiDay || command == kTodayTrendCommand) {
            target->region_->ModifyRegionStyle(multiDay ? kRegionStyleMultiDay : 0, kRegionStyleTicks);
            target->region_->OnCommand(command);
        } else if (command == kTickChartCommand) {
            // The tick and multi-day bits go in opposite arguments, so that one mode replaces the
            // other.
            target->region_->ModifyRegionStyle(kRegionStyleTicks, kRegionStyleMultiDay);
        } else {
            target->region_->ModifyRegionStyle(0, kRegionStyleMultiDay | kRegionStyleTicks);
        }
    }
    if (other) {
        host->ActivatePageFrame(other);
        other->SetStockList(GetCreatedObjects(), code);
    }
    // The page's own frame asks: its answers come back to that frame's panes.
    target->GetHost()->RequestPageData(target);
}

void CViewCutPage::ShowTechAnalysisForCode(const CodeInfo& code) {
    StockSourceItem block = source_;
    block.word = kKindTechnical;
    // Gives 0x00030006, the same sub-kinds as OpenTechAnalysisPage but with both family bytes
    // zero.
    block.kind = int32_t((3u << 16) | 6u);
    block.code = code;
    ShowStockPage(block, false);
}

// The first source that applies wins: the combination title of a cut top page, the hosted table's
// title, then the instrument's name. Without an instrument the title is empty.
std::string CViewCutPage::GetTitleText() const {
    if (multiState_ && splitter_ && !parentPage_) return CombinationTitle(*multiState_);
    if (CTableBaseWnd* window = GetHostedTableWindow()) return window->GetTitle();
    if (source_.code.IsEmpty()) return std::string();
    // The page block's name may be a block's or an earlier instrument's: the tables know the
    // instrument shown now.
    std::string name = GetHost()->InstrumentName(source_.code);
    // The length is bounded because the name is a fixed array that may be filled to its end
    // without a terminator.
    if (name.empty()) name.assign(source_.name, strnlen(source_.name, sizeof source_.name));
    return name;
}
