// The root of every object that lives on a chart page: a process-wide object id, child links,
// the parent region and host view, the layout and invalid rectangles, style and state bits, an
// eight-byte tag and persistence in page files. The answer side (CQXSuperAsk) and the help key
// (CQXHelpID) ride on every object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/archive.h"
#include "base/live_objects.h"
#include "base/runtime_class.h"
#include "chart/figure_interface.h"
#include "ui/types.h"

class CQXView;
class CQXBase;
class CCutBase;
class StockUserInfo;
namespace ui {
class DC;
}

// Style bits of the base and of the drawing objects.
inline constexpr uint32_t kStyleSelected = 0x00000004;
inline constexpr uint32_t kStyleNoIntersect = 0x00000008;
inline constexpr uint32_t kStyleIgnorePush = 0x00800000;
inline constexpr uint32_t kStyleZoomHidden = 0x02000000;
inline constexpr uint32_t kStyleTitleHidden = 0x04000000;

// The band of ids that regions and panes take with SetFixedId; automatic ids never fall in it,
// so a fixed id can always be given and never repeats an automatic one.
inline constexpr uint32_t kFixedIdFirst = 0x10000;
inline constexpr uint32_t kFixedIdLast = 0x2FFFF;

// A request packet (head and codes) in its own buffer.
using RequestPacket = std::unique_ptr<uint8_t[]>;

// A received-data notification: the answer's bytes and their length.
struct CommData {
    const uint8_t* data = nullptr;
    int32_t length = 0;
    bool fromLocalStore = false;  // answered by the local store, not by a server
};

// The answer side of a chart object.
class CQXSuperAsk {
  public:
    virtual ~CQXSuperAsk() = default;
    virtual CQXView* GetView() { return nullptr; }
    virtual int ForwardCommData(int, const CommData* data, CQXView* view) {
        OnCommData(data, view);
        return -1;
    }
    virtual int ForwardCommDataAlt(int, const CommData* data, CQXView* view) {
        OnCommData(data, view);
        return -1;
    }
    virtual void OnCommData(const CommData*, CQXView*) {}
    virtual void OnCommDataEx(const CommData*, CQXView*) {}
};

// The help and tip key of an object or window.
class CQXHelpID {
  public:
    virtual ~CQXHelpID() = default;
    virtual void SetHelpKey(const char* key) {
        if (key) helpKey_ = key;
    }
    virtual std::string GetHelpKey() const { return helpKey_; }

  private:
    std::string helpKey_;
};

class CQXBase : public base::Object, public CQXSuperAsk, public CQXHelpID {
    BASE_RUNTIME_CLASS(CQXBase, base::Object, 0)

  public:
    CQXBase();
    explicit CQXBase(const ui::Rect& rect);
    ~CQXBase() override;
    CQXBase(const CQXBase&) = delete;
    CQXBase& operator=(const CQXBase&) = delete;

    // ---- non-virtual operations ----
    void AddStyle(uint32_t bits) { style_ |= bits; }
    void RemoveStyle(uint32_t bits) { style_ &= ~bits; }
    uint32_t TestStyle(uint32_t bits) const { return style_ & bits; }
    void SetKind(int8_t kind) { kind_ = kind; }
    int8_t GetKind() const { return kind_; }
    void SetSubType(int8_t value) { subType_ = value; }
    bool IsSubType(int16_t value) const { return int16_t(subType_) == value; }
    // A chosen id (and kind byte): any id of the fixed band, or an id above every automatic id
    // given so far. 1 when taken, 0 otherwise (nothing changes).
    int SetFixedId(uint32_t id, int8_t kind);
    uint32_t GetId() const { return id_; }
    CQXBase* FindChildById(uint32_t id) const;
    CQXBase* GetChildAt(int16_t index) const;
    std::vector<CQXBase*>& Children() { return children_; }
    CCutBase* GetParentCut() const { return parent_; }
    // The 32-bit key that stands for this object in a request's requester field; it names no
    // object once this one is gone.
    uint32_t GetRequesterKey() const { return liveKey_.key(); }
    uint32_t GetTagLow() const { return tag_[0]; }
    uint32_t GetTagHigh() const { return tag_[1]; }
    int8_t GetVisibleByte() const { return visible_; }

    // ---- virtual operations ----
    void Serialize(base::Archive& ar) override;
    virtual bool IsKindOfSelf() const { return IsKindOf(CQXBase::StaticClass()); }
    virtual int GetState(int mask) const { return state_ & mask; }
    virtual void SetState(int bits) { state_ = int8_t(state_ | bits); }
    virtual void SetView(CQXView* view) { view_ = view; }
    virtual void SetParentCut(CCutBase* region) { parent_ = region; }
    virtual int ReceiveText(const char*) { return 0; }
    virtual void DeleteContents() {}
    virtual void SetRect(const ui::Rect& rect);
    virtual ui::Rect GetRect() const { return rect_; }
    virtual int MoveRect(const ui::Rect&, CQXView*) { return 0; }
    virtual int OnMouseWheel(unsigned, short, ui::Point) { return 0; }
    virtual void ShowObject(bool show, CQXView* view);
    virtual int IsVisible() const { return (style_ & kStyleZoomHidden) ? 0 : visible_; }
    virtual ui::Rect GetBoundRect() const { return rect_; }
    virtual ui::Rect GetContentRect() const { return rect_; }
    virtual ui::Rect GetInvalidRect() const { return invalid_; }
    virtual uint32_t GetStyle() const { return style_; }
    virtual void ClearSplitLinks() {}
    virtual int AddHorzLinkBefore(CQXBase*) { return 0; }
    virtual int AddHorzLinkAfter(CQXBase*) { return 0; }
    virtual int AddVertLinkBefore(CQXBase*) { return 0; }
    virtual int AddVertLinkAfter(CQXBase*) { return 0; }
    virtual int EditParameters() { return 0; }
    virtual void SetTag(uint32_t low, uint32_t high) {
        tag_[0] = low;
        tag_[1] = high;
    }
    virtual int GetDragBounds(ui::Rect* rect, int x, int y);
    virtual void RecalcPosition() {}
    virtual void OnSyncCursor(ui::Point) {}
    virtual void OnChildMoved(CQXBase*) {}
    virtual void Update() {}
    virtual int IsVisibleAndActive() const { return IsVisible() && GetState(1); }
    virtual void InvalidateRect(int left, int top, int right, int bottom);
    virtual void Invalidate(CQXView* view);
    virtual int ExportToFile(const char* path, int kind, ui::HWND window);
    virtual int AccessScaleState(int, void*) { return 0; }
    virtual int GetCursorTipText(void*, int) { return 0; }
    virtual void DrawTracking(ui::DC*) {}
    virtual int OnLButtonDown(unsigned flags, int x, int y, CQXView* view);
    virtual int OnLButtonDblClk(unsigned, int, int, CQXView*) { return 0; }
    virtual int OnLButtonUp(unsigned, int, int, CQXView*) { return IsVisible() != 0; }
    virtual int OnMouseMove(unsigned, int, int, CQXView*) { return 0; }
    virtual int OnRButtonDown(unsigned, int, int, CQXView*) { return 0; }
    virtual int OnRButtonUp(unsigned, int, int, CQXView*) { return 0; }
    virtual int OnSetCursor(unsigned, int, int, CQXView*) { return 0; }
    virtual int OnKeyDown(unsigned, unsigned, unsigned, CQXView*) { return 1; }
    virtual StockUserInfo* GetStock() const { return nullptr; }
    virtual int AttachView(CQXView*, int) { return 0; }
    virtual void RequestData() {}
    // Builds this object's request packet (owned by the caller) or none; figures and regions may
    // add further packets to the arrays.
    virtual RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                       int flag, std::vector<StockUserInfo*>* list,
                                       std::vector<RequestPacket>* packets,
                                       std::vector<int16_t>* lengths);
    // Locating the object's instrument in an answer (answer bytes with their length).
    virtual int FindStockBlockA(const CommData& answer, const StockUserInfo* instrument) const;
    virtual int FindStockBlockB(const CommData& answer, const StockUserInfo* instrument) const;
    virtual int FindStockRealTime(const CommData& answer, const uint8_t** found,
                                  const StockUserInfo* instrument,
                                  std::vector<const uint8_t*>* list) const;
    virtual int IsAnswerForStock(const CommData& answer, const StockUserInfo* instrument) const;
    virtual int IsMyAnswer(const CommData& answer) const;
    virtual int OnViewMessage(int, void*) { return 0; }
    virtual int HitTestPane(int, int) { return 0; }
    virtual int DoLineCommand(CQXView*, int, int) { return 0; }
    virtual int ShowInfoMine(int) { return 0; }
    virtual int GetPointInfoText(int, std::string*) { return 0; }
    virtual int EndInteractMode() { return 0; }
    virtual int GetMode() const { return 0; }
    virtual void SetScaleMode(int) {}
    virtual void ShowTitle(bool show) {
        if (show)
            RemoveStyle(kStyleTitleHidden);
        else
            AddStyle(kStyleTitleHidden);
    }
    virtual void PlaceTitleBox(int, int, int, int, int) {}
    virtual std::string GetSavePath() const;
    virtual int OnCommand(unsigned, void*) { return 0; }
    virtual int OnUpdateMenu(unsigned, void*) { return 0; }
    virtual int GetContextMenuId(int, int) { return -1; }
    virtual void SetInteractMode(int) {}
    virtual int CalcPercentScale() { return 0; }
    virtual double GetPercentTop() const { return 50.0; }
    virtual double GetPercentBottom() const { return -50.0; }
    virtual std::string GetTimeText(int) const { return std::string(); }
    virtual int IsSameStock(const StockUserInfo*) { return 0; }

    // The object's view, else the view of the current frame-side host.
    CQXView* GetView() override;
    CQXView* GetOwnView() const { return view_; }

    // The process-wide id counter (the last automatic id given).
    static uint32_t LastAutomaticId();

  protected:
    void InitMembers();
    void SetVisibleByte(int8_t value) { visible_ = value; }
    // Ends a drag: a moved rectangle is laid out and reported to the parent region (1).
    int CommitDrag(const ui::Rect& moved, const ui::Rect& start);

    ui::Rect rect_;
    ui::Rect invalid_;
    CQXView* view_ = nullptr;
    CCutBase* parent_ = nullptr;
    std::vector<CQXBase*> children_;  // not owned

  private:
    uint32_t id_ = 0;
    int8_t kind_ = 2;
    int8_t state_ = 0;
    uint32_t tag_[2] = {0, 0};
    uint32_t style_ = 0;
    int8_t visible_ = 1;
    int8_t subType_ = 0;
    base::LiveKey<CQXBase> liveKey_{this};
};

// A group of object ids of one region, laid out, flagged and reordered together. Not stored in
// page files; it reports the runtime class of CQXBase.
class CDragObjManager : public CQXBase {
  public:
    CDragObjManager();
    CDragObjManager(const ui::Rect& rect, CQXView* view, CCutBase* parent);

    const base::RuntimeClass* GetRuntimeClass() const override { return CQXBase::StaticClass(); }
    void Serialize(base::Archive&) override {}

    void CopyFrom(const CDragObjManager* other);
    void AddMember(uint32_t id, bool adjust);
    void SetRect(const ui::Rect& rect) override;
    bool IsMember(uint32_t id) const;
    int FindMemberIndex(uint32_t id, int* position) const;
    void RemoveMember(uint32_t id, bool relayout);
    CQXBase* GetMemberAt(int index) const;
    CQXBase* GetFirstMember() const;
    CQXBase* GetLastMember() const;
    const std::vector<uint32_t>& MemberIds() const { return members_; }

    // Scale flags of the intraday members.
    void SetScaleFlags(uint32_t bits);
    void ClearScaleFlags(uint32_t bits);
    // Every member with a scale: Set or Clear the bits of value, or make value the scale kind.
    enum class ScaleChange : int { Clear = -1, Set = 1, Kind = 2 };
    void ChangeScaleFlags(ScaleChange op, uint32_t value);
    // Passes a scroll on to the technical members the command reaches.
    void ScrollMembers(CQXView* view, intptr_t argument, FigureScrollCommand command);
    // Id of the first technical member whose current indicator has that formula (exact) or one
    // that agrees with it in drawing over the main chart; none when no member has it.
    std::optional<uint32_t> FindMemberByFormula(const CExpression* entry, bool exact) const;
    // Id of the first technical member whose current indicator has one of the kind bits.
    std::optional<uint32_t> FindMemberByKind(uint8_t bits) const;
    // Puts the technical members that are not overlays at the head of the view's object list,
    // in member order, with their scales reset.
    void BringMembersToFront();
    void ToggleMemberFlag8();

  private:
    // The members that are chart figures, in member order.
    std::vector<std::pair<CQXBase*, ChartFigure*>> Figures() const;
    CQXBase* Lookup(uint32_t id) const;
    std::vector<uint32_t> members_;
};
