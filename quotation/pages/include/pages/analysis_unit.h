// An analysis unit of a split page: a tab manager page that the user fills by right click with
// a content of the insert-content menu, numbered so that units can be linked, with locks for
// linking, width and height.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pages/insert_content.h"
#include "pages/tab_manager_page.h"

class CViewCutPage;
class PageRegion;
struct PageNode;

// View-style bits of a unit.
inline constexpr uint32_t kUnitTabsOnTop = 32;
inline constexpr uint32_t kUnitTabsShown = 64;
inline constexpr uint32_t kUnitCaption = 256;
inline constexpr uint32_t kUnitCaptionHighlight = 512;
inline constexpr uint32_t kUnitLinking = 1024;
inline constexpr uint32_t kUnitLocked = 2048;
inline constexpr uint32_t kUnitWidthLocked = 8192;
inline constexpr uint32_t kUnitHeightLocked = 0x4000;
// Option of the display settings: page tab strips are neither placed nor shown by their pages.
inline constexpr uint64_t kChartOptionTabStripDisplay = 0x40000000;

inline constexpr ui::UINT kUnitCloseCommand = 40508;
inline constexpr ui::UINT kUnitLinksCommand = 40509;
inline constexpr ui::UINT kUnitLockCommand = 40510;
inline constexpr ui::UINT kUnitLockWidthCommand = 40511;
inline constexpr ui::UINT kUnitLockHeightCommand = 40512;
inline constexpr const char* kUnitPrompt = "请用鼠标右键选择分析单元！";
inline constexpr int kUnitCaptionHeight = 21;

class CQXAnalysisUnit : public CQXTabManagerView {
  public:
    CQXAnalysisUnit();

    // The window, numbered above every other live unit of the frame.
    bool Create(ui::Window* parent, const ui::Rect& rect, ui::UINT id,
                const std::vector<int>& otherUnitNumbers = {});
    int GetUnitNumber() const { return unitNumber_; }
    void SetUnitNumber(int number) { unitNumber_ = int16_t(number); }
    uint32_t GetStyle() const { return style_; }
    void ModifyStyle(uint32_t remove, uint32_t add);
    bool IsSizeLocked() const { return style_ & (kUnitWidthLocked | kUnitHeightLocked); }
    // The locks the enclosing splitter keeps for the pane: only a unit that is not split itself
    // holds its width or height.
    bool IsWidthLocked() const { return !HasOwnSplitter() && (style_ & kUnitWidthLocked); }
    bool IsHeightLocked() const { return !HasOwnSplitter() && (style_ & kUnitHeightLocked); }
    // While the link settings run the unit is repainted whole (its caption band); otherwise
    // the shown content gets a bar along its top, in the highlight colour when it is the
    // pane the user works in.
    void PaintUnitMark(bool focused);

    // A unit command or an insert-content command; 1 when the unit acted. `ctrl`: a content
    // becomes another tab instead of replacing the shown one.
    int OnUnitCommand(ui::UINT command, bool ctrl);
    void CloseUnit();
    std::string GetTitleText() const;

    // Whether the command is one the unit takes (its own or an insert-content command).
    static bool IsUnitCommand(ui::UINT command);

    // The unit in the page file: the shown content goes into the leaf's own fields, the unit's
    // style and every tab (strip order) into the leaf's unit record.
    void SaveTo(PageNode& leaf) const;
    // Makes the contents of the leaf's unit record again, as they were saved (their own
    // instruments and regions); the tab that matches the leaf's content is shown.
    void RestoreFrom(PageNode& leaf);
    // The pages of the contents, in strip order (their requests, answers and instruments).
    std::vector<CViewCutPage*> ContentPages() const;

    // The instrument contents show (the active page frame's), none without one.
    std::function<std::optional<CodeInfo>()> currentInstrument;
    // Makes the view of a content (a page of the content's class showing its request).
    std::function<std::unique_ptr<ui::Window>(ui::Window* unit, const TavSplitModule&)> makeContent;
    // The enclosing splitter hears of the width (true) or height lock of the pane.
    std::function<void(bool width, bool locked)> splitterLock;
    // The link settings of the units (the page's, which runs the dialog over every unit).
    std::function<void(CQXAnalysisUnit&)> editLinks;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    // The strip follows the unit's style (top or bottom, shown), unless the display settings
    // leave the strips to themselves.
    void LayoutContent() override;
    ui::Rect ContentRect() const override;

  private:
    bool HasOwnSplitter() const;
    // The caption band's height while it is shown over a content (else 0), and the client
    // area below it.
    int BandHeight() const;
    ui::Rect BandedClient() const;
    void Paint();
    bool StripsLeftAlone() const;
    // Right click: the insert-content menu at the cursor; false when the program has none.
    bool ShowInsertContentMenu();
    // Adds a content's view as a tab and remembers the class it was made of.
    ui::Window* AddContent(const TavSplitModule& module, std::unique_ptr<PageRegion> region,
                           bool restoring);
    std::string ClassOf(const ui::Window* view) const;

    struct Content {
        const ui::Window* view;
        std::string viewClass;
    };
    std::vector<Content> contents_;
    int32_t analysisUnit_ = -1;

    int16_t unitNumber_;
    uint32_t style_ = kUnitTabsOnTop;
    bool forwardingWheel_ = false;
};
