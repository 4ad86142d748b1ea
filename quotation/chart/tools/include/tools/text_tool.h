// The text tool: one line of user text on a chart figure, typed in place. A key pressed while
// the text is the current drawing opens a small edit over it; Enter, Esc or losing the focus
// takes the text, fits the box to it and stores the pane's drawings.
#pragma once

#include <memory>
#include <string>

#include "tools/simple_tools.h"
#include "ui/controls.h"
#include "ui/input.h"

class CQXView;

namespace chart_tools {

class CDrawLText;

// The in-place edit of a text drawing.
class CDrawLEdit : public ui::Edit {
  public:
    static constexpr ui::UINT kControlId = 101;
    explicit CDrawLEdit(CDrawLText* owner = nullptr) : owner_(owner) {}
    bool PreTranslateMessage(ui::MSG* message) override;

  protected:
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    void Commit();
    CDrawLText* owner_;
};

class CDrawLText : public CDrawLRect {
  public:
    static constexpr int kTextBytes = 256;
    static constexpr const char* kPlaceholder = "请输入文本";
    CDrawLText(const ui::Rect& rect, DrawLineFigure* figure);
    ~CDrawLText() override;

    const char* GetText() const { return text_; }
    void SetText(std::string_view text);
    CDrawLEdit* GetEdit() const { return edit_.get(); }

    int GetHandleCursor(int hit) const override {
        return (hit >= 1 && hit <= 8) || hit < 0 ? ui::IDC_SIZEALL : 0;
    }
    int MoveHandleTo(int hit, int x, int y, DrawLineView* view) override {
        return MoveWhole(hit, x, y, view);
    }
    void Draw(ui::DC* dc, const ui::Rect& clip) override;
    void DrawShape(ui::DC* dc) override;
    void DrawXor(ui::DC* dc, int penStyleOr5) override;
    void DrawFrame(ui::DC* dc);
    int HitTest(int x, int y, bool startDrag) override;
    int MoveRect(const ui::Rect& box, DrawLineView* view) override {
        return MoveRectKeepingSnapshot(box, view);
    }
    int OnViewKeyDown(int key, bool ctrl, DrawLineView* view) override;
    void Serialize(base::Archive& ar) override;

    // Opens the edit for the key (some keys never do).
    void BeginEdit(int key);
    // Takes an edited text: an empty one changes nothing.
    void CommitEdit(const std::string& text);

  private:
    std::unique_ptr<CDrawLEdit> edit_;
    int32_t reserved_ = 0;
    CQXView* keyView_ = nullptr;
    char text_[kTextBytes] = {};
};

}  // namespace chart_tools
