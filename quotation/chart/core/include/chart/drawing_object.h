// The base of every chart object that is drawn and picked with the mouse: eight resize handles
// with their cursors, the tracker of a selected object, moving and resizing through the view so
// that the old and the new area are repainted, an owned copy of the instrument it shows, and the
// bar-by-bar replay interface of K-line figures.
#pragma once

#include <memory>

#include "chart/chart_object.h"
#include "common/stock_user_info.h"

// Bar-by-bar replay of history; K-line figures give the working bodies.
class CReplayer {
  public:
    virtual ~CReplayer() = default;
    virtual bool IsReplaying() const { return replaying_ != 0; }
    virtual int GetReplayEnd() const { return end_; }
    virtual int GetReplayPos() const { return position_; }
    virtual void StartReplay() { replaying_ = 1; }
    virtual void StopReplay() { replaying_ = 0; }
    virtual void StepReplay(int) {}
    virtual bool GetReplayTime(int, uint32_t*) const { return false; }
    // The replay offset of the record nearest to a packed date-time (as GetReplayTime gives it).
    virtual int FindReplayIndex(uint32_t) const { return -1; }
    virtual void DrawReplay(ui::DC*, const ui::Rect&) {}

  protected:
    int8_t replaying_ = 0;
    int32_t position_ = 0;
    int32_t start_ = 0;
    int32_t end_ = 0;
    int32_t firstIndex_ = 0;
};

// A handle point that stands for no handle.
inline constexpr ui::Point kNoHandle{-1, -1};

class CQXDrawObj : public CQXBase, public CReplayer {
    BASE_RUNTIME_CLASS(CQXDrawObj, CQXBase, 0)

  public:
    CQXDrawObj();
    explicit CQXDrawObj(const ui::Rect& rect);
    ~CQXDrawObj() override;

    void Serialize(base::Archive& ar) override;
    bool IsKindOfSelf() const override { return IsKindOf(CQXDrawObj::StaticClass()); }
    void DeleteContents() override { stock_.reset(); }
    int MoveRect(const ui::Rect& rect, CQXView* view) override;
    void ShowObject(bool show, CQXView* view) override;
    StockUserInfo* GetStock() const override { return stock_.get(); }
    int IsSameStock(const StockUserInfo* instrument) override;

    virtual int GetHandleCount() const { return 8; }
    virtual ui::Point GetHandle(int handle) const;
    // The cursor of a handle: a system cursor id (from ui::IDC_ARROW up), one of our own cursor
    // resources below them, 0 for none.
    virtual int GetHandleCursor(int handle) const;
    virtual void Draw(ui::DC*, const ui::Rect&) {}
    virtual void DrawTracker(ui::DC* dc, int state, const ui::Rect& clip);
    virtual void SetSize(ui::Size size, CQXView* view);
    virtual int HitTest(int x, int y, CQXView* view, int extra);
    virtual bool Intersects(const ui::Rect& rect) const;
    virtual void MoveHandleTo(int handle, int x, int y, CQXView* view);
    // A double click on one of the object's handles (a hit code of HitTest).
    virtual void OnDblClkHandle(int /*handle*/, CQXView*) {}
    virtual void Delete() { delete this; }
    virtual int OnViewKeyDown(unsigned, unsigned, unsigned, CQXView*) { return 0; }
    virtual void DrawAt(ui::DC*, const ui::Rect&) {}
    // Copies the instrument record into the owned copy (made on first use); null is ignored.
    virtual void SetStock(const StockUserInfo* instrument);
    virtual int ChangeStock(const StockUserInfo*) { return 0; }
    virtual int GetHitDayData(int, void*) { return 0; }

    ui::Rect GetHandleRect(int handle, CQXView* view) const;
    void* GetDocument() const { return document_; }

  protected:
    void* document_ = nullptr;  // the document the object was loaded from
    int32_t reserved_ = 0;
    std::unique_ptr<StockUserInfo> stock_;
};
