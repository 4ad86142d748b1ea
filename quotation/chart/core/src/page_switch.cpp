// Switching a chart page between its kinds of chart: a page source's code selects a layout kind
// and the slot that reuses or makes the matching region.
#include <cstring>
#include <strings.h>

#include "chart/chart_object.h"
#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "chart/region_base.h"
#include "common/code_info.h"
#include "common/market_rules.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "common/stock_user_info.h"
#include "qdata/qx_disk.h"

namespace {

// Borrowed pointer, null until SetRegionFactory is called; until then MakeRegion yields null and
// no new region can appear.
RegionFactory* g_factory = nullptr;

constexpr int kTrendMode = 51;
constexpr int kGoldTrendMode = 48;
constexpr uint32_t kFlagTrendForAll = 1024;

// Both ends count as inside the range.
bool InRange(uint32_t v, uint32_t lo, uint32_t hi) { return v >= lo && v <= hi; }

bool OneOf(uint32_t v, std::initializer_list<uint32_t> list) {
    for (uint32_t x : list)
        if (v == x) return true;
    return false;
}

// The gold spot contracts that keep their period on the trend page.
bool IsSpotGoldCode(const std::string& code) {
    // The whole text must match, case included, so a longer code that starts with one of these is
    // not accepted.
    for (const char* c : {"AG999", "AG9999", "AU100", "AU50", "AU9995", "AU9999", "PT9995"})
        if (code == c) return true;
    return false;
}

CCutBase* MakeRegion(const RegionRequest& request) {
    return g_factory ? g_factory->CreateRegion(request) : nullptr;
}

}  // namespace

// The factory is neither copied nor deleted here, so it must outlive the page switches that use
// it.
void SetRegionFactory(RegionFactory* factory) { g_factory = factory; }
RegionFactory* GetRegionFactory() { return g_factory; }

// A null source asks for the kind now shown; otherwise the kind is worked out from the source's
// word alone, so 22 gives 7. Codes 24, 33, 34 and 132 give 0 here, and ShowStockPage sets their
// kinds itself.
int CQXView::GetLayoutKind(const StockSourceItem* source) const {
    if (!source) return layoutKind_;
    const uint32_t code = uint32_t(source->word);
    if (OneOf(code, {16, 17, 19, 20, 25, 26, 28, 29})) return 6;
    if (OneOf(code, {18, 27})) return 9;
    if (InRange(code, 21, 23) || InRange(code, 30, 32)) return 7;
    if (code == 36) return 5;
    if (code == 105) return 4;
    if (OneOf(code, {96, 113, 115})) return 3;
    if (code == 114) return 15;
    if (code == 116) return 17;
    return 0;
}

// Works in three stages: settle the page code from the request and the instrument, rebuild the
// page if the view accepts that code, and otherwise fall back on what is already shown. The answer
// is 0 on every path, so callers cannot tell from it whether a page appeared.
int CQXView::ShowStockPage(const StockSourceItem* given, bool withInstrument, bool notifyFrame,
                           int c, bool forceTrend) {
    if (!given) return 0;
    // The code and kind may be rewritten below, so the work is done on a copy and the caller's
    // source stays as it was.
    StockSourceItem source = *given;
    BeforeShowPage(&source, withInstrument, notifyFrame, c);
    if (!IsLayoutFlag(2)) {
        PlacePageTitle(0);
        if (frame_) frame_->HideHistoryWindow();
    }
    if (!frame_) return 0;
    uint32_t code = uint32_t(source.word);
    StockUserInfo* instrument = nullptr;
    if (withInstrument) {
        // These page codes skip the lookup, so their instrument stays null and neither the index
        // rules nor forceTrend apply to them.
        const bool noInstrument = InRange(code, 97, 104) || InRange(code, 130, 153) ||
                                  OneOf(code, {80, 114, 256, 272});
        if (!noInstrument) {
            const std::string text = source.code.GetCode();
            instrument = LookupStock(text.c_str(), source.code.marketType, kFindByCode, false);
            if (!instrument)
                instrument = FindStockByCode(text.c_str(), source.code.marketType, kFindByCode, false);
            // An unknown instrument ends the switch before ClearPage, so the layout kind and page
            // source keep their values.
            if (!instrument) return 0;
            const bool isIndex = IsIndexMarket(instrument->codeInfo.marketType);
            if (!TestViewFlag(kFlagTrendForAll)) {
                if (code == 36 || code == 105) {
                    // The instrument decides between the pair: a request for 105 with an index
                    // becomes 36, and 36 with an ordinary stock becomes 105.
                    code = isIndex ? 36 : 105;
                } else if (OneOf(code, {96, 113, 115})) {
                    // An index leaves the trend codes for the code of its index type unless the
                    // option keeps it there; other instruments keep the code.
                    if (isIndex && !TestOption(kViewOptionKeepIndexOnTrend))
                        code = uint32_t(GetIndexType(&instrument->codeInfo));
                } else if (!OneOf(code, {114, 116, 272}) && (code < 16 || code > 34) && isIndex) {
                    // Codes 16 to 34 are already index pages and stay; an index asked for with
                    // another code outside the exceptions goes to its own index page.
                    code = uint32_t(GetIndexType(&instrument->codeInfo));
                    // ShowTrendPage reads the low byte of kind as its mode. Setting 0x30 turns a
                    // low byte of 0 into 48, which is kGoldTrendMode, and 3 into 51, which is
                    // kTrendMode.
                    if (OneOf(code, {96, 113, 115})) source.kind |= 0x30;
                }
            } else {
                code = 96;
            }
            if (forceTrend) code = 96;
        }
    }
    // Must precede AcceptsPageCode and the page set-up, which work from the settled code and not
    // the requested one.
    source.word = int32_t(code);

    if (AcceptsPageCode(&source)) {
        layoutKind_ = 0;
        ClearPage(true);
        // The page source has to be in place before a region is shown, because the Show methods
        // read period, mode and code from pageSource_.
        SetPageParam(source);
        OnSourceChanged(&source);
        OnLayoutChanged();
        // A locked page stops here with the new source set, but with no region shown and
        // lastSource_ unchanged.
        if (IsPageLocked()) return 0;
        PreparePage();
        if (withInstrument) {
            // The slot of the page code.
            if (code == 36 || code == 105) {
                // Gives 5 for code 36 and 4 for code 105, the two kinds that the fallback at the
                // end of this method looks for.
                layoutKind_ = GetLayoutKind(&source);
                FreePageStockList();
                ShowTechAnalysisPage(instrument, 0);
            } else if (OneOf(code, {96, 113, 115})) {
                layoutKind_ = 3;
                FreePageStockList();
                ShowTrendPage(instrument);
            } else if (GetLayoutKind(&source) == 6 || GetLayoutKind(&source) == 9) {
                layoutKind_ = GetLayoutKind(&source);
                ShowIndexTrendPage(instrument);
            } else if (GetLayoutKind(&source) == 7) {
                layoutKind_ = 7;
                ShowIndexADLPage(instrument);
            } else if (code == 24 || code == 33) {
                layoutKind_ = 8;
                // Each of the two codes has its own region slot, so both regions can exist at once
                // although they share layout kind 8.
                ShowMulIndexPage(code == 24 ? RegionSlot::MulIndex1 : RegionSlot::MulIndex2,
                                 instrument);
            } else if (code == 34) {
                layoutKind_ = 8;
                ShowIndexComparePage(instrument);
            } else if (code == 114) {
                layoutKind_ = 15;
                FreePageStockList();
                ShowStarFieldPage(&source);
            } else if (code == 116) {
                layoutKind_ = 17;
                FreePageStockList();
                ShowGannPage(&source);
            } else if (code == 132) {
                layoutKind_ = 1;
                ShowBasicInfoPage(instrument);
            } else {
                ShowHookedPage(code, source);
            }
        }
        if (notifyFrame) frame_->OnPageShown(0, 0);
        OnLayoutChanged();
        OnPageChanged(1);
        lastSource_ = source;
        return 0;
    }
    // The code was refused and the view has nothing to show: the source falls back to code 105,
    // but no region is made in this call.
    if (!GetFocusObject() && !pageObject_) {
        source.word = 105;
        SetPageParam(source);
        OnSourceChanged(&source);
        OnLayoutChanged();
        return 0;
    }
    // A refused code on a technical analysis page still changes the instrument; the page is
    // cleared and shown again for the new source.
    if (layoutKind_ == 4 || layoutKind_ == 5) {
        ClearPage(true);
        SetPageParam(source);
        FreePageStockList();
        ShowTechAnalysisPage(instrument, 0);
    }
    return 0;
}

void CQXView::ShowTechAnalysisPage(StockUserInfo* instrument, int flag) {
    // A reference to the slot itself, so assigning to own below stores the new region in the view.
    CCutBase*& own = OwnRegion(RegionSlot::TechAnalysis);
    CCutBase* region = own ? own : BorrowedRegion(RegionSlot::TechAnalysis);
    // The low byte of kind is the period and bits 16 to 23 are the mode. A kind of 0x00020005
    // means period 5 and mode 2; the mode is passed only when a region is made.
    const int period = int(uint32_t(pageSource_.kind) & 0xFF);
    if (region) {
        region->ChangeTechPage(period, instrument, this, 1);
        region->AttachView(this, 1);
    } else {
        RegionRequest r;
        r.kind = RegionKind::TechAnalysis;
        r.view = this;
        r.instrument = instrument;
        r.mode = int((uint32_t(pageSource_.kind) >> 16) & 0xFF);
        r.period = period;
        r.layoutKind = layoutKind_;
        r.flag = flag;
        region = own = MakeRegion(r);
        // Without a region the previous page object stays and no change is announced.
        if (!region) return;
        region->AttachView(this, 1);
    }
    pageObject_ = region;
    OnPageObjectChanged(region, region->GetStock(), 0);
}

void CQXView::ShowTrendPage(StockUserInfo* instrument) {
    int mode = int(uint32_t(pageSource_.kind) & 0xFF);
    const int before = mode;
    bool became = false;
    if (instrument) {
        const uint16_t market = instrument->codeInfo.marketType;
        // The top four bits of the market type give its class. Class 4 takes kTrendMode, as does
        // class 5 except 0x51xx, and class 6 except 0x63xx and the listed spot gold codes.
        const uint16_t cls = market & 0xF000;
        if (cls == 0x4000 || (cls == 0x5000 && (market & 0xFF00) != 0x5100)) {
            became = true;
        } else if (cls == 0x6000 && !IsSpotGoldCode(instrument->GetCode()) &&
                   (market & 0xFF00) != 0x6300) {
            became = true;
        }
    }
    // A market of those classes forces mode 51. When the next instrument is not of them, a
    // leftover 51 becomes 48, while other modes pass through unchanged.
    if (became)
        mode = kTrendMode;
    else if (before == kTrendMode)
        mode = kGoldTrendMode;
    // Stored so that the next call sees the mode in force; the higher bytes of kind are lost by
    // this.
    if (mode == kTrendMode || mode == kGoldTrendMode) pageSource_.kind = mode;
    CCutBase*& own = OwnRegion(RegionSlot::Trend);
    CCutBase* region = own ? own : BorrowedRegion(RegionSlot::Trend);
    if (region) {
        region->SetGoldContractScale(mode, 0);
        region->AttachView(this, 1);
        // With no page object the cast gives null as well, so the region itself takes the
        // instrument.
        if (auto* figure = dynamic_cast<CQXDrawObj*>(GetPageObject()))
            figure->ChangeStock(instrument);
        else
            region->ChangeStock(instrument);
    } else {
        RegionRequest r;
        r.kind = RegionKind::Trend;
        r.view = this;
        r.instrument = instrument;
        r.mode = 0x3000;
        region = own = MakeRegion(r);
        if (!region) return;
        region->AttachView(this, 1);
        region->SetGoldContractScale(mode, 0);
    }
    pageObject_ = region;
    OnPageObjectChanged(region, region->GetStock(), 0);
}

namespace {
// The common pattern of the region pages: reuse the own or the borrowed region, else make one.
CCutBase* ReuseOrMake(CQXView* view, RegionSlot slot, RegionRequest request,
                      StockUserInfo* instrument, const StockSourceItem* source) {
    // The view's own region comes before a borrowed one. A new region goes into the own slot, so
    // the borrowed one is not replaced.
    CCutBase*& own = view->OwnRegion(slot);
    CCutBase* region = own ? own : view->BorrowedRegion(slot);
    if (region) {
        region->AttachView(view, 1);
        // A reused region takes either the source or the instrument; when a source is given, the
        // instrument is ignored.
        if (source)
            region->TakePageSource(*source);
        else
            region->ChangeStock(instrument);
        return region;
    }
    // Overwrites these three fields of the caller's request; kind, mode, flag and the rest go to
    // the factory as the caller set them.
    request.view = view;
    request.instrument = instrument;
    request.source = source;
    region = own = MakeRegion(request);
    if (region) region->AttachView(view, 1);
    return region;
}

// ReuseOrMake, then the region becomes the page object.
CCutBase* ShowRegion(CQXView* view, RegionSlot slot, RegionKind kind, StockUserInfo* instrument,
                     const StockSourceItem* source, int flag = 0) {
    // Kind and flag matter only when a region has to be made; a reused region does not see them.
    RegionRequest r;
    r.kind = kind;
    r.flag = flag;
    CCutBase* region = ReuseOrMake(view, slot, r, instrument, source);
    // If no region could be made, the old page object stays and the view is not notified.
    if (region) {
        view->SetPageObject(region);
        view->OnPageObjectChanged(region, region->GetStock(), 0);
    }
    return region;
}
}  // namespace

void CQXView::ShowIndexTrendPage(StockUserInfo* instrument) {
    ShowRegion(this, RegionSlot::IndexTrend, RegionKind::IndexTrend, instrument, nullptr);
}

void CQXView::ShowIndexADLPage(StockUserInfo* instrument) {
    // Always made anew, with the page code.
    CCutBase*& own = OwnRegion(RegionSlot::IndexAdl);
    if (own) {
        // The page object may be this very region; clearing it first avoids a dangling pointer
        // after the delete.
        if (pageObject_ == own) pageObject_ = nullptr;
        own->DeleteContents();
        delete own;
        own = nullptr;
    }
    // The slot is empty by now. The flag carries the low 16 bits of the page word, so page code 22
    // arrives as 22.
    ShowRegion(this, RegionSlot::IndexAdl, RegionKind::IndexAdl, instrument, nullptr,
               int(uint32_t(pageSource_.word) & 0xFFFF));
}

void CQXView::ShowMulIndexPage(RegionSlot slot, StockUserInfo* instrument) {
    ShowRegion(this, slot, RegionKind::MulIndex, instrument, nullptr);
}

void CQXView::ShowIndexComparePage(StockUserInfo* instrument) {
    ShowRegion(this, RegionSlot::IndexCompare, RegionKind::IndexCompare, instrument, nullptr);
}

// Returns 1 when the region exists or was made, and 0 when no instrument or region could be had.
// Unlike the other region pages it does not look for a borrowed region.
int CQXView::ShowRightManagerPage(StockUserInfo* instrument) {
    CCutBase*& own = OwnRegion(RegionSlot::RightManager);
    if (own) {
        // Without the multi-page option an existing region counts as shown already, so the page
        // object and layout kind stay as they are.
        if (!TestOptionB(kViewOptionMultiPage)) return 1;
        own->AttachView(this, 1);
    } else {
        if (!instrument) {
            if (!frame_) return 0;
            instrument = FindStockOrCurrent(&pageSource_.code, 1);
            if (!instrument) return 0;
        }
        // The hook runs while pageSource_ still holds the old code; the instrument's code is
        // written only afterwards.
        ShowPageHook142(&pageSource_);
        pageSource_.code = instrument->codeInfo;
        RegionRequest r;
        r.kind = RegionKind::RightManager;
        r.view = this;
        r.instrument = instrument;
        r.layoutKind = GetLayoutKind(&pageSource_);
        own = MakeRegion(r);
        if (!own) return 0;
        own->AttachView(this, 1);
    }
    pageObject_ = own;
    layoutKind_ = 10;
    return 1;
}

// Picks the hook for the page codes that have no region slot in ShowStockPage. Codes 80 and 256,
// and 272 with the letter J, leave layoutKind_ as it is; a code without a branch, such as 100,
// does nothing.
void CQXView::ShowHookedPage(uint32_t code, const StockSourceItem& source) {
    const uint32_t second = uint32_t(source.kind);
    if (InRange(code, 97, 104) && code != 100) {
        layoutKind_ = 1;
        ShowPageHook134(&source);
    } else if (code == 130) {
        layoutKind_ = 1;
        ShowPageHook136(&source);
    } else if (code == 131) {
        layoutKind_ = 1;
        ShowPageHook137(&source);
    } else if (OneOf(code, {134, 135, 136, 137, 144})) {
        layoutKind_ = 1;
        ShowPageHook135(&source);
    } else if (code == 153) {
        layoutKind_ = 1;
        ShowPageHook139(&source);
    } else if (code == 256) {
        ShowPageHook143(&source);
    } else if (code == 272) {
        // Only the low byte is compared, so a kind of 0x14A counts as J (0x4A) too.
        if ((second & 0xFF) == 'J') {
            ShowPageHook141(&source);
        } else {
            layoutKind_ = 2;
            ShowPageHook133(&source);
        }
    } else if (code == 80 && second != 104) {
        CQXBase* shown = ShowPageHook144(&source);
        // A hook may answer null, and then there is nothing to redraw.
        if (shown && second != 28490) shown->Invalidate(this);
    }
}

// Keeps a table that found the slot taken. The record is marked as the table's owner and remembers
// source and instrument, which ShowPreviousPage needs to come back to it.
void CQXView::AddSecondBasicInfoTable(CCutBase* table, StockUserInfo* instrument) {
    auto record = std::make_unique<CreatedDrawObjInfo>();
    record->object = table;
    record->source = pageSource_;
    record->stock = instrument;
    record->owned = true;
    created_.push_back(std::move(record));
}

void CQXView::ShowBasicInfoPage(StockUserInfo* instrument) {
    CCutBase*& own = OwnRegion(RegionSlot::BasicInfo);
    // With this flag tables pile up, the first in the slot and later ones in created_; without it
    // a single table is replaced on each call.
    if (IsLayoutFlag(1)) {
        // The page's own record first: a table shown before is shown again.
        CreatedDrawObjInfo* record =
            pageObject_ ? FindCreatedInfo(&created_, pageObject_, nullptr) : nullptr;
        // Only an object that is a CQXDrawObj is given the new instrument; another kind is just
        // attached again.
        if (record && record->object) {
            pageObject_ = record->object;
            pageObject_->AttachView(this, 1);
            if (auto* shown = dynamic_cast<CQXDrawObj*>(pageObject_))
                shown->ChangeStock(instrument);
            return;
        }
        RegionRequest r;
        r.kind = RegionKind::BasicInfo;
        r.view = this;
        r.instrument = instrument;
        CCutBase* table = MakeRegion(r);
        if (!table) return;
        table->AttachView(this, 1);
        // The slot keeps its first table, since overwriting it would lose the only pointer to that
        // table held here.
        if (!own)
            own = table;
        else
            AddSecondBasicInfoTable(table, instrument);
        pageObject_ = table;
        return;
    }
    if (own) {
        // Cleared before the delete, so a failed creation below leaves the page object null and
        // not dangling.
        if (pageObject_ == own) pageObject_ = nullptr;
        own->DeleteContents();
        delete own;
        own = nullptr;
    }
    RegionRequest r;
    r.kind = RegionKind::BasicInfo;
    r.view = this;
    r.instrument = instrument;
    own = MakeRegion(r);
    if (!own) return;
    own->AttachView(this, 1);
    pageObject_ = own;
}

void CQXView::ShowStarFieldPage(const StockSourceItem* source) {
    // A page source without a code gets 0x8100 before the region reads it.
    if (pageSource_.word == 0) pageSource_.word = 0x8100;
    RegionRequest r;
    r.kind = RegionKind::StarField;
    r.mode = 0x3000;
    // The source passed is never null, so a reused region takes a page source and is not asked to
    // change to a null instrument.
    if (CCutBase* region = ReuseOrMake(this, RegionSlot::StarField, r, nullptr,
                                       source ? source : &pageSource_)) {
        // Comes last, so the view's page source prevails over a source given by the caller.
        region->TakePageSource(pageSource_);
        pageObject_ = region;
        OnPageObjectChanged(region, region->GetStock(), 0);
    }
}

int CQXView::ShowGannPage(const StockSourceItem* source) {
    // Works on the view's own slot only; a borrowed region is not considered.
    CCutBase*& own = OwnRegion(RegionSlot::Gann);
    if (!own) {
        RegionRequest r;
        r.kind = RegionKind::Gann;
        r.view = this;
        r.source = source;
        own = MakeRegion(r);
        if (!own) {
            AppendErrorReport("VeruRivoDav", "QXViewObj", 1013, "无可分配内存");
            return 0;
        }
    }
    own->TakePageSource(pageSource_);
    // The caller's source is applied after the page source and so prevails where both set the same
    // thing.
    if (source) own->TakePageSource(*source);
    pageObject_ = own;
    own->AttachView(this, 1);
    OnPageObjectChanged(own, own->GetStock(), 0);
    return 1;
}

// Goes back to the page recorded before the current one and returns 0 when there is none. Without
// a page object the answer only says whether something has the focus.
int CQXView::ShowPreviousPage() {
    if (!pageObject_) return GetFocusObject() ? 1 : 0;
    // A nonzero answer uses up the call and the page stays. Its high half is kept and the low half
    // becomes 1, so 0x20005 returns 0x20001.
    if (const int answer = pageObject_->EndInteractMode()) return (answer & ~0xFFFF) | 1;
    std::unique_ptr<CreatedDrawObjInfo> old;
    CreatedDrawObjInfo* previous = TakeCreatedInfo(&created_, pageObject_, &old, 1);
    if (!previous) {
        // Nothing to go back to: the page stays as it is, its record too.
        if (old) created_.insert(created_.begin(), std::move(old));
        return 0;
    }
    // Copied, because the switch below may change the records that previous points into.
    StockSourceItem source = previous->source;
    // A record without a usable code borrows the one of its instrument.
    if (!CQXDisk::IsValidCodeText(source.code) && previous->stock)
        source.code = previous->stock->codeInfo;
    // The old record ends with this method. If it owns the page object, the view must forget that
    // object before the next page is shown.
    if (old && old->owned && old->object == pageObject_) pageObject_ = nullptr;
    ShowStockPage(&source, true, true, 0, false);
    RefreshPage(0, 0, 0, 0, -1);
    return 1;
}

// Fills the list that GetNextPageStock steps through and returns the position of the source's
// code, or -1 if it is not in the list.
int CQXView::SetPageStockList(const StockSourceItem* source,
                              const std::vector<StockUserInfo*>* list, int index) {
    // Clearing the list below would empty the caller's list too when both are the same one.
    if (pageStocks_ && list == pageStocks_.get()) return index;
    if (!pageStocks_) pageStocks_ = std::make_unique<std::vector<StockUserInfo*>>();
    pageStocks_->clear();
    pageStockIndex_ = int16_t(index);
    if (!source) return 0;
    const std::string code = source->code.GetCode();
    // Ignores case, skips null entries and returns the first match.
    auto findCode = [&] {
        for (size_t i = 0; i < pageStocks_->size(); ++i)
            if ((*pageStocks_)[i] && strcasecmp((*pageStocks_)[i]->GetCode().c_str(), code.c_str()) == 0)
                return int(i);
        return -1;
    };
    if (list && !list->empty()) {
        *pageStocks_ = *list;
        // Only -1 asks for a search; another index is kept as given.
        if (index == -1) pageStockIndex_ = int16_t(findCode());
    } else if (frame_) {
        // Without a list the frame supplies one for the source's market, and the index argument
        // gives way to a search.
        StockSourceItem market = *source;
        market.kind = 0x100;
        int count = 0;
        frame_->GetStockList(&market, &count, pageStocks_.get(), nullptr);
        pageStockIndex_ = int16_t(findCode());
    }
    return pageStockIndex_;
}

// Steps through the page's list while it has a known position; otherwise the frame finds the
// neighbour of the given instrument.
StockUserInfo* CQXView::GetNextPageStock(const StockUserInfo* instrument, bool forward) {
    if (pageStocks_ && !pageStocks_->empty() && pageStockIndex_ != -1) {
        const int n = int(pageStocks_->size());
        int i = pageStockIndex_ + (forward ? 1 : -1);
        // The ends join up: with three stocks, forward from 2 gives 0 and back from 0 gives 2.
        if (i >= n) i = 0;
        if (i < 0) i = n - 1;
        pageStockIndex_ = int16_t(i);
        return (*pageStocks_)[size_t(i)];
    }
    if (!instrument || !frame_) return nullptr;
    const std::string code = instrument->GetCode();
    return forward ? frame_->GetNextStock(code.c_str(), instrument->codeInfo.marketType, kFindByCode)
                   : frame_->GetPrevStock(code.c_str(), instrument->codeInfo.marketType, kFindByCode);
}

StockUserInfo* CQXView::GetCurrentStock() {
    StockUserInfo* instrument = pageObject_ ? pageObject_->GetStock() : nullptr;
    // On these two layouts the selection replaces the page object's stock, even when the selection
    // is null.
    if ((layoutKind_ == 1 || layoutKind_ == 2) && GetFocusObject())
        instrument = GetSelectedStock();
    // Last resort is the code of the page source, so a page without a region can still have a
    // current stock.
    if (!instrument) {
        const std::string text = pageSource_.code.GetCode();
        if (!text.empty())
            instrument = FindStockByCode(text.c_str(), pageSource_.code.marketType, kFindByCode, false);
    }
    // An instrument whose code is not valid counts as none.
    if (!instrument || !CQXDisk::IsValidCodeText(instrument->codeInfo)) return nullptr;
    return instrument;
}
