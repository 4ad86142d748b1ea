/*
 * Gives objects on a chart view their identity, rectangle, repaint requests and mouse dragging,
 * and lets several of them act as one group. A press runs its own message loop in OnLButtonDown,
 * and the result passes through CommitDrag to SetRect, RecalcPosition and the parent. The group
 * keeps ids instead of pointers and resolves them through its parent at each use, so an id that no
 * longer resolves is skipped. Group operations on figures go through the list built by Figures.
 * Construction, hand-set ids and loading share one id counter, which must stay at or above the ids
 * in use outside the fixed band.
 */
#include "chart/chart_object.h"

#include <algorithm>

#include "base/archive.h"
#include "chart/chart_view.h"
#include "chart/frame_host.h"
#include "chart/region_base.h"
#include "common/app_directory.h"
#include "formula/expression.h"
#include "ui/bitmap_io.h"
#include "ui/dc.h"
#include "ui/gdi.h"
#include "ui/messages.h"
#include "ui/message_box.h"
#include "ui/input.h"
#include "ui/keys.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace {

// The last automatic id given; only grows. Automatic ids jump over the fixed band.
uint32_t g_lastId = 0;

// A stored rectangle lies on a screen: a coordinate beyond this is a damaged file, and taking
// it would overflow every width, height and sum of them the layout computes.
constexpr int kMaxStoredCoordinate = 1 << 16;

// Both limits are inclusive: 65536 and -65536 pass, 65537 does not. The order of the edges is not
// checked, so an empty rectangle passes too.
bool IsStoredRectSound(const ui::Rect& r) {
    for (int v : {r.left, r.top, r.right, r.bottom})
        if (v < -kMaxStoredCoordinate || v > kMaxStoredCoordinate) return false;
    return true;
}

uint32_t NextAutomaticId() {
    uint32_t next = g_lastId + 1;
    if (next >= kFixedIdFirst && next <= kFixedIdLast) next = kFixedIdLast + 1;
    g_lastId = next;
    return next;
}

bool InFixedBand(uint32_t id) { return id >= kFixedIdFirst && id <= kFixedIdLast; }

// The window's client area as it shows, written as a bitmap file.
bool SaveWindowBitmap(ui::HWND window, const char* path) {
    ui::Rect client;
    if (!window || !ui::GetClientRect(window, &client) || client.IsRectEmpty()) return false;
    ui::ClientDC screen(window);
    ui::DC memory;
    ui::Bitmap bitmap;
    if (!memory.CreateCompatibleDC(&screen) ||
        !bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height()))
        return false;
    ui::HGDIOBJ old = memory.SelectObject(bitmap);
    memory.BitBlt(0, 0, client.Width(), client.Height(), &screen, 0, 0, ui::SRCCOPY);
    // The bitmap must leave the memory DC before it is used further: GDI cannot delete a bitmap
    // that is still selected, and reading its bits requires it to be deselected.
    memory.SelectObject(old);
    return ui::SaveBitmapFile(ui::HBITMAP(bitmap.GetSafeHandle()), path);
}

}  // namespace

// Hand-set and loaded ids above the band raise this value as well, so it need not be an id that
// NextAutomaticId gave out.
uint32_t CQXBase::LastAutomaticId() { return g_lastId; }

CQXBase::CQXBase() {
    InitMembers();
    view_ = GetView();
}

// Unlike the default constructor, this one does not pick up the current view; the derived
// constructor or a later step has to supply it before SetRect has an effect.
CQXBase::CQXBase(const ui::Rect& rect) : rect_(rect) { InitMembers(); }

CQXBase::~CQXBase() = default;

void CQXBase::InitMembers() {
    // Construction uses up an id even when SetFixedId or Serialize replaces it afterwards.
    id_ = NextAutomaticId();
    // 2 leaves both directions free in OnLButtonDown, where 0 holds the object vertically and 1
    // holds it horizontally.
    kind_ = 2;
    state_ = 0;
    invalid_ = ui::Rect();
    tag_[0] = tag_[1] = 0;
    style_ = 0;
    subType_ = 0;
    visible_ = 1;
    SetHelpKey("");
}

// Returns 0 and changes nothing for an id outside the band that the counter has already passed.
// With the counter at 12, id 12 is refused, while 40 is taken and the counter moves to 40. Ids
// inside the band are taken without a check for duplicates, so keeping them unique is up to the
// caller.
int CQXBase::SetFixedId(uint32_t id, int8_t kind) {
    if (!InFixedBand(id) && id <= g_lastId) return 0;
    id_ = id;
    kind_ = kind;
    // An id above the band taken by hand is not given again automatically.
    if (!InFixedBand(id) && id > g_lastId) g_lastId = id;
    return 1;
}

CQXBase* CQXBase::FindChildById(uint32_t id) const {
    for (CQXBase* child : children_)
        if (child && child->id_ == id) return child;
    return nullptr;
}

CQXBase* CQXBase::GetChildAt(int16_t index) const {
    if (index < 0 || size_t(index) >= children_.size()) return nullptr;
    return children_[size_t(index)];
}

// The object's own view wins. The fallback to the host's current view is not stored, so a later
// call can give another view.
CQXView* CQXBase::GetView() {
    if (view_) return view_;
    CQXBaseMainFrame* host = CQXBaseMainFrame::GetCurrentHost();
    return host ? host->GetCurrentView() : nullptr;
}

void CQXBase::Serialize(base::Archive& ar) {
    if (ar.IsStoring()) {
        ar << id_ << rect_.left << rect_.top << rect_.right << rect_.bottom << invalid_.left
           << invalid_.top << invalid_.right << invalid_.bottom << tag_[0] << tag_[1] << style_
           << uint8_t(visible_);
        return;
    }
    // Everything is read into locals and checked first, so a damaged record throws with the object
    // unchanged. The reading order must match the writing order above, and visible_ travels as an
    // unsigned byte.
    uint32_t id = 0;
    ui::Rect rect, invalid;
    uint32_t tag[2];
    uint32_t style = 0;
    uint8_t visible = 0;
    ar >> id >> rect.left >> rect.top >> rect.right >> rect.bottom >> invalid.left >>
        invalid.top >> invalid.right >> invalid.bottom >> tag[0] >> tag[1] >> style >> visible;
    if (!IsStoredRectSound(rect) || !IsStoredRectSound(invalid))
        throw base::ArchiveException(base::kArchiveEndOfFile);
    id_ = id;
    rect_ = rect;
    invalid_ = invalid;
    tag_[0] = tag[0];
    tag_[1] = tag[1];
    style_ = style;
    visible_ = int8_t(visible);
    // A loaded automatic id is never handed out again in this run.
    if (!InFixedBand(id) && id > g_lastId) g_lastId = id;
}

// Without a view the rectangle stays as it was.
void CQXBase::SetRect(const ui::Rect& rect) {
    if (view_) MoveRect(rect, view_);
}

void CQXBase::ShowObject(bool show, CQXView* view) {
    const int8_t value = show ? 1 : 0;
    if (value == visible_) return;
    visible_ = value;
    CQXView* v = view ? view : view_;
    if (v && dynamic_cast<CQXDrawObj*>(this)) {
        // The whole object is marked, on hiding as well, so that the area it covered gets
        // repainted.
        invalid_ = rect_;
        v->InvalidateObject(this);
    }
}

// The bounds are in screen coordinates, as ClipCursor expects. A window at 100,50,900,650 gives
// 110,65,890,635. A return of 0 would make OnLButtonDown refuse the drag.
int CQXBase::GetDragBounds(ui::Rect* rect, int, int) {
    CQXView* view = GetView();
    ui::Rect r;
    if (view && view->GetSafeHwnd()) {
        ui::GetWindowRect(view->GetSafeHwnd(), &r);
    }
    r.left += 10;
    r.right -= 10;
    r.top += 15;
    r.bottom -= 15;
    if (rect) *rect = r;
    return 1;
}

void CQXBase::InvalidateRect(int left, int top, int right, int bottom) {
    if (!view_) return;
    // The view receives only the object, so the area travels in invalid_ during the call and the
    // earlier value is put back afterwards.
    const ui::Rect saved = invalid_;
    invalid_ = ui::Rect(left, top, right, bottom);
    view_->InvalidateObject(this);
    invalid_ = saved;
}

void CQXBase::Invalidate(CQXView* view) {
    CQXView* v = view ? view : view_;
    if (v) v->InvalidateObject(this);
}

// Only kind 2 writes a file. -1 reports a failed save; other kinds show a message and return 0.
int CQXBase::ExportToFile(const char* path, int kind, ui::HWND window) {
    if (kind == 2) {
        if (!path || !SaveWindowBitmap(window, path)) {
            ui::AppMessageBox("保存失败");
            return -1;
        }
        return 0;
    }
    ui::AppMessageBox("对不起，此页面仅支持图形方式的导出！");
    return 0;
}

int CQXBase::CommitDrag(const ui::Rect& moved, const ui::Rect& start) {
    // A plain click ends here, without a new layout or a call to the parent.
    if (moved == start) return 0;
    SetRect(moved);
    RecalcPosition();
    if (parent_) parent_->OnChildMoved(this);
    return 1;
}

int CQXBase::OnLButtonDown(unsigned, int x, int y, CQXView* view) {
    CQXView* v = view ? view : GetView();
    ui::Rect bounds;
    if (!IsVisible() || !GetDragBounds(&bounds, x, y) || !v || !v->GetSafeHwnd()) return 0;
    const ui::HWND hwnd = v->GetSafeHwnd();
    ui::ClipCursor(&bounds);
    ui::SetCapture(hwnd);
    const ui::Rect start = rect_;
    ui::Rect moved = start;
    {
        ui::ClientDC dc(hwnd);
        // A frame as thick as the rectangle inverts all of it.
        const ui::Size thick(start.Width(), start.Height());
        dc.DrawDragRect(moved, thick, nullptr, thick);
        ui::MSG msg;
        // The loop also ends when another window takes the capture or when GetMessage meets
        // WM_QUIT. The message that ends the drag is not dispatched.
        while (ui::GetCapture() == hwnd && ui::GetMessage(&msg, 0, 0, 0)) {
            if ((msg.message == ui::WM_KEYDOWN && msg.wParam == ui::WPARAM(ui::VK_ESCAPE)) ||
                msg.message == ui::WM_LBUTTONUP || msg.message == ui::WM_RBUTTONDOWN)
                break;
            if (msg.message != ui::WM_MOUSEMOVE) {
                ui::DispatchMessage(&msg);
                continue;
            }
            // Offsets are measured from the press point and applied to the starting rectangle, so
            // rounding or lost moves cannot add up. A press at 200,100 with the pointer now at
            // 230,90 gives 30,-10; with kind_ 1 it gives 0,-10.
            const int dx = kind_ == 1 ? 0 : ui::GET_X_LPARAM(msg.lParam) - x;
            const int dy = kind_ == 0 ? 0 : ui::GET_Y_LPARAM(msg.lParam) - y;
            ui::Rect next = start;
            next.OffsetRect(dx, dy);
            dc.DrawDragRect(next, thick, &moved, thick);
            moved = next;
        }
        dc.DrawDragRect(moved, thick, nullptr, thick);  // inverting again takes the image away
    }
    // The capture is released only if it is still ours, otherwise the window that took it would
    // lose it.
    if (ui::GetCapture() == hwnd) ui::ReleaseCapture();
    ui::ClipCursor(nullptr);
    return CommitDrag(moved, start);
}

std::string CQXBase::GetSavePath() const { return GetAppSubDirectory(1); }

RequestPacket CQXBase::MakeRequestPacket(StockUserInfo**, int, int16_t* length, int,
                                    std::vector<StockUserInfo*>*, std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) {
    // The base class has nothing to request: a zero length and a null packet.
    if (length) *length = 0;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

CDragObjManager::CDragObjManager() { AddStyle(kStyleSelected); }

CDragObjManager::CDragObjManager(const ui::Rect& rect, CQXView* view, CCutBase* parent)
    : CQXBase(rect) {
    view_ = view;
    parent_ = parent;
    AddStyle(kStyleSelected);
}

CQXBase* CDragObjManager::Lookup(uint32_t id) const {
    return parent_ ? parent_->FindChildById(id) : nullptr;
}

// Takes over members, rectangle and parent; view, id and style stay as they are. The rectangle is
// assigned directly, so members are not moved.
void CDragObjManager::CopyFrom(const CDragObjManager* other) {
    if (!other || other == this) return;
    members_ = other->members_;
    rect_ = other->rect_;
    parent_ = other->parent_;
}

void CDragObjManager::AddMember(uint32_t id, bool adjust) {
    members_.push_back(id);
    ui::Rect r;
    if (adjust) {
        // Because SetRect hands one rectangle to all members, the first stands for those added
        // earlier. First 0,0,400,300 and added 0,300,400,400 make the group 0,0,400,400. For the
        // very first member both are the same object.
        CQXBase* first = Lookup(members_.front());
        CQXBase* added = Lookup(id);
        if (first && added) r.UnionRect(first->GetRect(), added->GetRect());
    }
    SetRect(r);
}

// An empty rectangle means "keep the current one and lay the members out again"; AddMember and
// RemoveMember rely on this.
void CDragObjManager::SetRect(const ui::Rect& rect) {
    if (!rect.IsRectEmpty()) rect_ = rect;
    for (uint32_t id : members_)
        if (CQXBase* member = Lookup(id)) member->SetRect(rect_);
}

bool CDragObjManager::IsMember(uint32_t id) const {
    return std::find(members_.begin(), members_.end(), id) != members_.end();
}

int CDragObjManager::FindMemberIndex(uint32_t id, int* position) const {
    auto it = std::find(members_.begin(), members_.end(), id);
    if (it == members_.end()) return 0;
    if (position) *position = int(it - members_.begin());
    return 1;
}

// Drops every occurrence of the id. The removed object keeps its rectangle, since only the
// remaining members are laid out.
void CDragObjManager::RemoveMember(uint32_t id, bool relayout) {
    members_.erase(std::remove(members_.begin(), members_.end(), id), members_.end());
    if (relayout) SetRect(ui::Rect());
}

CQXBase* CDragObjManager::GetMemberAt(int index) const {
    if (index < 0 || size_t(index) >= members_.size()) return nullptr;
    return Lookup(members_[size_t(index)]);
}

CQXBase* CDragObjManager::GetFirstMember() const { return GetMemberAt(0); }

// An empty group asks for index -1, which GetMemberAt answers with null.
CQXBase* CDragObjManager::GetLastMember() const { return GetMemberAt(int(members_.size()) - 1); }

// Each pair is one object under two types. The order is that of members_, which decides the result
// of the searches that return the first match.
std::vector<std::pair<CQXBase*, ChartFigure*>> CDragObjManager::Figures() const {
    std::vector<std::pair<CQXBase*, ChartFigure*>> figures;
    for (uint32_t id : members_)
        if (CQXBase* member = Lookup(id))
            if (auto* figure = dynamic_cast<ChartFigure*>(member))
                figures.emplace_back(member, figure);
    return figures;
}

// Restricted to minute figures, unlike ChangeScaleFlags, which reaches any figure that has a
// scale.
void CDragObjManager::SetScaleFlags(uint32_t bits) {
    for (auto& [member, figure] : Figures())
        if (FigureScale* scale = figure->GetScale(); scale && figure->IsMinuteFigure())
            scale->SetFlags(scale->GetFlags() | bits);
}

void CDragObjManager::ClearScaleFlags(uint32_t bits) {
    for (auto& [member, figure] : Figures())
        if (FigureScale* scale = figure->GetScale(); scale && figure->IsMinuteFigure())
            scale->SetFlags(scale->GetFlags() & ~bits);
}

void CDragObjManager::ChangeScaleFlags(ScaleChange op, uint32_t value) {
    for (auto& [member, figure] : Figures()) {
        FigureScale* scale = figure->GetScale();
        if (!scale) continue;
        switch (op) {
            case ScaleChange::Set:
                scale->SetFlags(scale->GetFlags() | value);
                break;
            case ScaleChange::Clear:
                scale->SetFlags(scale->GetFlags() & ~value);
                break;
            case ScaleChange::Kind:
                // Here value is a scale kind, not a set of bits.
                scale->SetScaleKind(int(value));
                break;
        }
    }
}

void CDragObjManager::ScrollMembers(CQXView* view, intptr_t argument, FigureScrollCommand command) {
    for (auto& [member, figure] : Figures()) {
        if (!figure->IsTechKLine()) continue;
        // Starting from false, a command without a case below scrolls nothing.
        bool reaches = false;
        switch (command) {
            case FigureScrollCommand::None:
            case FigureScrollCommand::FirstIndex:
                reaches = true;
                break;
            case FigureScrollCommand::ShiftFree:
            case FigureScrollCommand::ShiftOther:
                reaches = !figure->IsOverlay();
                break;
        }
        if (reaches) figure->ScrollTo(view, argument, command);
    }
}

std::optional<uint32_t> CDragObjManager::FindMemberByFormula(const CExpression* entry,
                                                             bool exact) const {
    for (auto& [member, figure] : Figures()) {
        if (!figure->IsTechKLine()) continue;
        const CExpression* current = figure->GetCurrentFormula();
        if (!current) continue;
        // Formulas are compared by address, not by content. Without exact, a member that merely
        // agrees on the kFormulaOverMainChart bits also matches, and if it comes earlier it wins
        // over the identical formula further on.
        if (current == entry) return member->GetId();
        if (!exact && entry &&
            (current->GetFlags() & kFormulaOverMainChart) ==
                (entry->GetFlags() & kFormulaOverMainChart))
            return member->GetId();
    }
    return std::nullopt;
}

std::optional<uint32_t> CDragObjManager::FindMemberByKind(uint8_t bits) const {
    for (auto& [member, figure] : Figures()) {
        uint32_t kind = 0;
        // Only the low eight bits of the kind count: bits 0x06 match kind 0x102 but not 0x100.
        if (figure->IsTechKLine() && figure->GetIndicatorKind(&kind) && (kind & bits & 0xFF))
            return member->GetId();
    }
    return std::nullopt;
}

void CDragObjManager::BringMembersToFront() {
    CQXView* view = GetView();
    if (!view || members_.size() < 2) return;
    std::vector<CQXBase*> front;
    for (auto& [member, figure] : Figures())
        if (figure->IsTechKLine() && !figure->IsOverlay()) front.push_back(member);
    std::vector<CQXBase*>& list = view->GetObjectList();
    for (CQXBase* member : front) {
        list.erase(std::remove(list.begin(), list.end(), member), list.end());
        if (FigureScale* scale = dynamic_cast<ChartFigure*>(member)->GetScale()) scale->Reset();
    }
    // The members go in as one block in group order: a list A,B,C,D with qualifying members C,A
    // becomes C,A,B,D. Overlays keep their place.
    list.insert(list.begin(), front.begin(), front.end());
}

// Each figure flips its own flag, so a mixed group stays mixed, and a second call restores the
// first state.
void CDragObjManager::ToggleMemberFlag8() {
    for (auto& [member, figure] : Figures())
        figure->SetOptionWord(uint16_t(figure->GetOptionWord() ^ kFigureOptionFlag8));
}
