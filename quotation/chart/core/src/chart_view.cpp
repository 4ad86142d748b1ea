/*
 * Keeps the state of a chart view: its regions, its records of created objects, its object lists,
 * the page object with its stock source, and its option bits. A view owns its regions and creation
 * records, but can also borrow another view's through TakeRegionsFrom, and lookups try its own
 * before the borrowed ones. The page object is a plain pointer, so code that destroys the object
 * also has to clear it. The right-panel switches are different: they sit in one word shared by all
 * views.
 */
#include "chart/chart_view.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "chart/chart_object.h"
#include "chart/frame_host.h"
#include "chart/public_data.h"
#include "chart/region_base.h"
#include "common/market_rules.h"
#include "common/stock_user_info.h"
#include "ui/dc.h"
#include "ui/gdi.h"

namespace {
// One word for the whole process: SetPanel changes it for every view, and PanelWord hands out a
// writable reference to it.
uint16_t g_panelWord = 0;

constexpr int16_t kChartBackgroundItem = 4;

// Bit of a right-panel id in the panel word, -1 for an unknown id.
int PanelBit(int panelId) {
    // Bits do not follow the order of the ids: 40030 has bit 4, ahead of 40005 with bit 5.
    // PanelWord exposes the raw word, so renumbering a bit changes the meaning of any word kept
    // from before.
    switch (panelId) {
        case 40001: return 0;
        case 40002: return 1;
        case 40003: return 2;
        case 40004: return 3;
        case 40030: return 4;
        case 40005: return 5;
        case 40006: return 6;
        case 40007: return 7;
        case 40008: return 8;
        case 40032: return 9;
        case 40034: return 10;
        case 40031: return 11;
        default: return -1;
    }
}
}  // namespace

ui::COLORREF CQXView::GetBackgroundColor() { return GetPublicData()->GetColor(kChartBackgroundItem); }

// An object that is not owned is left alone, because the record merely refers to it.
CreatedDrawObjInfo::~CreatedDrawObjInfo() {
    if (owned) delete object;
}

CQXView::CQXView() = default;

CQXView::~CQXView() { DeleteViewObjects(); }

// Frees what this view owns: clearing the records deletes the objects they own, then each region
// loses its contents and is deleted. Borrowed regions are not touched. Pointers are nulled on the
// way, so a second call finds nothing to free.
void CQXView::DeleteViewObjects() {
    created_.clear();
    for (int i = 0; i < int(RegionSlot::Count); ++i) {
        if (!regions_[i]) continue;
        regions_[i]->DeleteContents();
        delete regions_[i];
        regions_[i] = nullptr;
    }
    pageObject_ = nullptr;
    FreePageStockList();
}

// Returns the members listed here to their starting values and drops pointers without deleting
// what they point to. The view's own regions and creation records stay as they are;
// DeleteViewObjects frees those.
void CQXView::ResetView() {
    drawTool_ = 0;
    pageSource_ = StockSourceItem();
    objects_.clear();
    second_.clear();
    pageStockIndex_ = -1;
    std::fill(std::begin(borrowed_), std::end(borrowed_), nullptr);
    borrowedCreated_ = nullptr;
    savedLayout_ = 0;
    layoutKind_ = 0;
    layoutFlag_ = 1;
    pageObject_ = nullptr;
    lastSource_ = StockSourceItem();
    options_ = kViewOptionTitleArea | kViewOptionTabArea;
    viewRect_ = ui::Rect();
    showRightTitles_ = 1;
}

// The creation record of the page object takes precedence, and its stock fills in the code if the
// record's source has none. Without a record the view's own source is used, with the code of the
// current stock if there is one.
StockSourceItem CQXView::GetCurrentPageSource() {
    if (pageObject_) {
        if (CreatedDrawObjInfo* info = FindCreatedInfo(&created_, pageObject_, nullptr)) {
            StockSourceItem source = info->source;
            if (source.code.GetCode().empty() && info->stock) source.code = info->stock->codeInfo;
            return source;
        }
    }
    StockSourceItem source = pageSource_;
    if (StockUserInfo* current = GetCurrentStockRecord()) source.code = current->codeInfo;
    return source;
}

// The low 16 bits hold the period and the high 16 bits the mode. Outside multi-page mode the top
// byte survives: kind 0x02010005 with period 6 becomes 0x02030006. In multi-page mode the same
// call gives 0x00010006.
void CQXView::SetPeriodKind(int period) {
    uint32_t high;
    if (IsMultiPageMode())
        high = 1;
    else
        high = ((uint32_t(pageSource_.kind) >> 16) & 0xFF00) | 3;
    pageSource_.kind = int32_t((high << 16) | (uint32_t(period) & 0xFFFF));
}

// Periods 1 to 9 form a ring, so 9 steps forward to 1 and 1 steps back to 9. Anything outside the
// ring yields 6.
int StepPeriodKind(int period, bool forward) {
    if (period < 1 || period > 9) return 6;
    if (forward) return period == 9 ? 1 : period + 1;
    return period == 1 ? 9 : period - 1;
}

int CQXView::GetNextPeriodKind(int period) const {
    return StepPeriodKind(period == -1 ? GetPeriodKind() : period, true);
}

int CQXView::GetPrevPeriodKind(int period) const {
    return StepPeriodKind(period == -1 ? GetPeriodKind() : period, false);
}

// Each object is listed once. ClearPage deletes every entry of this list, so a duplicate would be
// deleted twice.
void CQXView::AddObject(CQXBase* object) {
    if (!object) return;
    if (std::find(objects_.begin(), objects_.end(), object) == objects_.end())
        objects_.push_back(object);
}

// Takes the pointer off the list without deleting the object, and leaves second_ and pageObject_
// as they are.
void CQXView::RemoveObject(CQXBase* object) {
    objects_.erase(std::remove(objects_.begin(), objects_.end(), object), objects_.end());
}

void CQXView::RemoveAllObjects() {
    objects_.clear();
    second_.clear();
}

// The view keeps ownership of the list, and FreePageStockList ends its life. While pageStockIndex_
// is -1 every call empties the list, so pointers fetched earlier then see it empty too.
std::vector<StockUserInfo*>* CQXView::GetPageStockList() {
    if (!pageStocks_) pageStocks_ = std::make_unique<std::vector<StockUserInfo*>>();
    if (pageStockIndex_ == -1) pageStocks_->clear();
    return pageStocks_.get();
}

void CQXView::FreePageStockList() {
    pageStocks_.reset();
    pageStockIndex_ = -1;
}

void CQXView::DrawBackground(ui::DC* dc, const ui::Rect& rect) {
    // Nothing is filled when printing. An empty rect stands for the whole view.
    if (!dc || dc->IsPrinting()) return;
    const ui::Rect r = rect.IsRectEmpty() ? viewRect_ : rect;
    ui::Brush brush(GetBackgroundColor());
    dc->FillRect(r, brush);
}

void CQXView::SetPageInteractMode(int mode) {
    if (pageObject_) pageObject_->SetInteractMode(mode);
}

void CQXView::PlacePageTitle(int a) {
    if (pageObject_) pageObject_->PlaceTitleBox(a, 0, 0, 0, 0);
}

int CQXView::IsMultiPageMode() const {
    // The conditional operator binds more loosely than ||, so either option alone gives 1.
    return TestOptionA(2) || TestOptionB(kViewOptionMultiPage) ? 1 : 0;
}

// Borrows pointers and leaves ownership with the other view, which must therefore outlive their
// use here. A region the other view has itself borrowed is passed on, but the records borrowed are
// just the ones it owns.
int CQXView::TakeRegionsFrom(CQXView* other) {
    if (!other) return 1;
    for (int i = 0; i < int(RegionSlot::Count); ++i)
        borrowed_[i] = other->regions_[i] ? other->regions_[i] : other->borrowed_[i];
    borrowedCreated_ = &other->created_;
    return 1;
}

// A null array means the view's own records, and the borrowed ones are searched if nothing is
// found. When both object and source are given, the first record matching either one wins.
CreatedDrawObjInfo* CQXView::FindCreatedInfo(CreatedInfoArray* array, const CQXBase* object,
                                              const StockSourceItem* source) {
    auto search = [&](CreatedInfoArray* a) -> CreatedDrawObjInfo* {
        if (!a) return nullptr;
        for (auto& info : *a)
            if ((object && info->object == object) || (source && SameSource(info->source, *source)))
                return info.get();
        return nullptr;
    };
    if (CreatedDrawObjInfo* found = search(array ? array : &created_)) return found;
    return search(borrowedCreated_);
}

// Removes the record of an object and returns a neighbour. With records A, B, C, taking B returns
// C for direction 0, since C has moved into B's place, and A for direction 1. Any other direction,
// or no neighbour on that side, gives null.
CreatedDrawObjInfo* CQXView::TakeCreatedInfo(CreatedInfoArray* array, const CQXBase* object,
                                              std::unique_ptr<CreatedDrawObjInfo>* found,
                                              int direction) {
    for (CreatedInfoArray* a : {array ? array : &created_, borrowedCreated_}) {
        if (!a) continue;
        for (size_t i = 0; i < a->size(); ++i) {
            if ((*a)[i]->object != object) continue;
            // The record is moved out before its slot is erased; otherwise the erase would destroy
            // it before it could be handed over.
            std::unique_ptr<CreatedDrawObjInfo> taken = std::move((*a)[i]);
            a->erase(a->begin() + long(i));
            if (found) *found = std::move(taken);
            // `taken` not handed out goes with this call; a record that owns its object takes
            // the object along.
            if (direction == 0) return i < a->size() ? (*a)[i].get() : nullptr;
            if (direction == 1) return i > 0 ? (*a)[i - 1].get() : nullptr;
            return nullptr;
        }
    }
    return nullptr;
}

void CQXView::DropPageObjectInfo() {
    std::unique_ptr<CreatedDrawObjInfo> taken;
    TakeCreatedInfo(&created_, pageObject_, &taken, 2);
    // An owning record deletes the page object when `taken` goes out of scope at the end of this
    // function, so the pointer has to be cleared. If the record does not own it, the object lives
    // on and stays the page object.
    if (taken && taken->owned) pageObject_ = nullptr;
}

// With keep false the listed objects are deleted, while the entries of second_ are merely
// forgotten. The page object is dropped either way.
void CQXView::ClearPage(bool keep) {
    if (!keep)
        for (CQXBase* object : objects_) delete object;
    objects_.clear();
    second_.clear();
    ViewHook89(keep);
    pageObject_ = nullptr;
}

// The page object takes the stock only if it is a CQXDrawObj. It is also given a null stock,
// whereas the view's source keeps its last code in that case.
void CQXView::SetCurrentStock(StockUserInfo* instrument) {
    if (pageObject_)
        if (auto* draw = dynamic_cast<CQXDrawObj*>(pageObject_)) draw->SetStock(instrument);
    if (instrument) pageSource_.code = instrument->codeInfo;
}

RequestPacket CQXView::MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    int flag, std::vector<StockUserInfo*>* list,
                                    std::vector<RequestPacket>* packets,
                                    std::vector<int16_t>* lengths) {
    if (!pageObject_) {
        if (length) *length = 0;
        return nullptr;
    }
    return pageObject_->MakeRequestPacket(instrument, kind, length, flag, list, packets, lengths);
}

// The current record is appended without a check, so readers of the array have to allow for null,
// as the push builder does by skipping it.
int CQXView::AddCurrentObject(std::vector<StockUserInfo*>* array) {
    if (!array) return 0;
    array->push_back(GetCurrentStockRecord());
    return int(array->size());
}

CCutBase* CQXView::GetTechRegion(int kind) const {
    if (kind != 4 && kind != 5) return nullptr;
    const int i = int(RegionSlot::TechAnalysis);
    return regions_[i] ? regions_[i] : borrowed_[i];
}

// Several layout kinds share a region, such as 4 and 5. For a kind without a region of its own,
// only a null region counts as current.
bool CQXView::IsCurrentRegion(const CCutBase* region) const {
    auto current = [this](RegionSlot slot) {
        return regions_[int(slot)] ? regions_[int(slot)] : borrowed_[int(slot)];
    };
    switch (layoutKind_) {
        case 3: return region == current(RegionSlot::Trend);
        case 4:
        case 5: return region == current(RegionSlot::TechAnalysis);
        case 6:
        case 9: return region == current(RegionSlot::IndexTrend);
        case 7: return region == current(RegionSlot::IndexAdl);
        default: return region == nullptr;
    }
}

// A null object stands for the page object. If there is none either, a null a or b counts as a
// match.
bool CQXView::IsPageObject(const CQXBase* a, const CQXBase* b, const CQXBase* object) const {
    const CQXBase* o = object ? object : pageObject_;
    return o == a || o == b;
}

void CQXView::SetPageCode(int indexType) {
    if (!frame_) return;
    pageSource_.word = indexType;
    if (StockUserInfo* index = FindIndexStock(indexType)) pageSource_.code = index->codeInfo;
}

int CQXView::LineCommand(int n) {
    if (n < 0 || n > 5 || !pageObject_ || !pageObject_->IsKindOfSelf()) return 0;
    // Splits n into two arguments, n % 3 and n / 3: command 4 becomes (1, 1) and command 2 becomes
    // (2, 0).
    return pageObject_->DoLineCommand(this, n % 3, n / 3);
}

void CQXView::ShowRightTitles(bool show) {
    if (CCutBase* manager = GetRightManager()) manager->ShowTitle(show);
    // The choice is remembered even when there is no manager to apply it to.
    showRightTitles_ = show ? 1 : 0;
}

bool CQXView::AcceptsPageCode(const StockSourceItem* source) const {
    return source && (source->word == 36 || source->word == 105);
}

void CQXView::SetOption(uint32_t bits, bool repaint) {
    options_ |= bits;
    if (repaint) InvalidateObject(nullptr);
}

void CQXView::ClearOption(uint32_t bits, bool repaint) {
    options_ &= ~bits;
    if (repaint) InvalidateObject(nullptr);
}

uint32_t CQXView::PageObjectTestStyle(uint32_t bits) const {
    return pageObject_ ? pageObject_->TestStyle(bits) : 0;
}

// Without pageOnly the style goes to the listed objects, so the page object gets it only if it is
// on that list.
void CQXView::AddObjectStyle(uint32_t bits, bool pageOnly) {
    if (pageOnly) {
        if (pageObject_) pageObject_->AddStyle(bits);
        return;
    }
    for (CQXBase* object : objects_) object->AddStyle(bits);
}

void CQXView::RemoveObjectStyle(uint32_t bits, bool pageOnly) {
    if (pageOnly) {
        if (pageObject_) pageObject_->RemoveStyle(bits);
        return;
    }
    for (CQXBase* object : objects_) object->RemoveStyle(bits);
}

void CQXView::SetViewRect(const ui::Rect& rect) {
    // An unchanged rectangle returns early, which saves a repaint.
    if (rect == viewRect_) return;
    viewRect_ = rect;
    InvalidateObject(nullptr);
}

// Storing and loading must keep the same order: layout kind, saved layout, then the page source.
// Loading reads into 32-bit locals first and then assigns the members.
void CQXView::SerializeLayout(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << layoutKind_ << savedLayout_;
    } else {
        int32_t kind = 0, saved = 0;
        ar >> kind >> saved;
        layoutKind_ = kind;
        savedLayout_ = saved;
    }
    SerializeSource(ar, pageSource_);
}

// A leading byte tells whether object data follows. Loading does not create the object, so the
// page object must already be set when the byte is 1.
void CQXView::SerializePageObject(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << uint8_t(pageObject_ ? 1 : 0);
        if (pageObject_) pageObject_->Serialize(ar);
        return;
    }
    uint8_t present = 0;
    ar >> present;
    if (present && pageObject_) pageObject_->Serialize(ar);
}

void CQXView::RefreshObjectStocks(const StockUserInfo* instrument) {
    for (CQXBase* object : objects_) object->IsSameStock(instrument);
}

bool CQXView::IsPanelOn(int panelId, const CQXView* view) {
    if (view && view->TestOption(kViewOptionAllPanels)) return true;
    const int bit = PanelBit(panelId);
    // The test for an unknown id has to come first, because shifting by -1 is undefined.
    return bit >= 0 && (g_panelWord >> bit) & 1;
}

// Panel 40030, for example, has bit 4, so it sets or clears 0x10. Unknown ids change nothing.
void CQXView::SetPanel(int panelId, bool on) {
    const int bit = PanelBit(panelId);
    if (bit < 0) return;
    if (on)
        g_panelWord = uint16_t(g_panelWord | (1u << bit));
    else
        g_panelWord = uint16_t(g_panelWord & ~(1u << bit));
}

uint16_t& CQXView::PanelWord() { return g_panelWord; }
