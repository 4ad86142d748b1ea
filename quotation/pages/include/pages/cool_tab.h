// The owner-drawn tab strip of pages and table windows: market buttons on the left, the tabs in
// the middle, glyph buttons on the right and a few push buttons at the right edge. Owners use it
// like the platform's tab control (count, insert, delete, get and set an item, the current tab)
// and hear of every user action through two registered messages with a TabNotifyRecord.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formula/shared_records.h"
#include "ui/commctrl.h"
#include "common/ui/image_button.h"
#include "ui/window.h"

namespace base {
class Archive;
}
namespace ui {
class DC;
}

inline constexpr const char* kTabChangeMessageName = "BCGM_ONCHANGE_ACTIVE_TAB";
inline constexpr const char* kTabRightUpMessageName = "BCGM_ONRBUP_ACTIVE_TAB";
ui::UINT TabChangeMessage();
ui::UINT TabRightUpMessage();

// Notification codes of the change message (the right-button message carries the current index).
enum TabNotifyCode : int32_t {
    kTabClicked = -1,
    kTabDoubleClicked = -2,
    kTabButtonClicked = -3,
    kTabButtonRightClicked = -5,
    kTabHovered = -6,
    kTabRightClickOutside = -7,
};

class CTavCoolTab;
struct TabNotifyRecord {
    int32_t code = 0;
    CTavCoolTab* strip = nullptr;
};

// Style bits of the strip (kept apart from the window style).
inline constexpr uint32_t kTabDarkLook = 0x8000;
inline constexpr uint32_t kTabAtTop = 0x20000;
inline constexpr uint32_t kTabAtBottom = 0x80000;
inline constexpr uint32_t kTabShowScrollRight = 0x100000;
inline constexpr uint32_t kTabShowScrollLeft = 0x200000;
inline constexpr uint32_t kTabShowSettings = 0x20000000;

// InsertItem's mask bit that makes a left button instead of a tab.
inline constexpr uint32_t kTabInsertButton = 0x10000000;
// Item state: a click on the current tab notifies again.
inline constexpr uint32_t kTabRenotify = 0x2000;
// Item state of the "沪深" button: its popup includes the index and sector list.
inline constexpr uint32_t kTabWithIndexList = 0x100000;

// Extra button ids and the market commands sent to the strip.
inline constexpr ui::UINT kTabScrollLeftButton = 1201;
inline constexpr ui::UINT kTabScrollRightButton = 1202;
inline constexpr ui::UINT kTabSettingsButton = 1208;
inline constexpr ui::UINT kTabPageButton = 1204;
inline constexpr ui::UINT kTabMarketCommandFirst = 27870;
inline constexpr ui::UINT kTabMarketCommandLast = 27881;

// Colour and font items of the display settings.
inline constexpr int16_t kTabBackColour = 48;
inline constexpr int16_t kTabTextColour = 49;
inline constexpr int16_t kTabActiveBackColour = 50;
inline constexpr int16_t kTabActiveTextColour = 51;
inline constexpr int16_t kTabBorderColour = 52;
inline constexpr int16_t kTabFont = 2008;

class CTavCoolTab : public ui::Window {
  public:
    // The per-tab record of table windows: what a tab lists, with sub-entries a button lists.
    struct TabItemData {
        TabItemData() = default;
        TabItemData(const TabItemData&) = delete;
        TabItemData& operator=(const TabItemData&) = delete;
        std::string text;
        StockSourceItem item;
        std::string title;
        ui::Window* ownerWnd = nullptr;
        class CQXGridTable* tabGrid = nullptr;  // not owned
        std::vector<std::unique_ptr<TabItemData>> children;
    };

    struct TavTCItem {
        uint32_t state = 0;
        ui::Rect rect;
        std::string text;
        int32_t kind = -1;
        void* data = nullptr;
        int32_t glyph = -1;
    };
    enum class ItemList { kLeft, kTabs, kRight };

    explicit CTavCoolTab(uint32_t style = kTabAtBottom);
    ~CTavCoolTab() override;

    static std::unique_ptr<CTavCoolTab> CreateCoolTab(ui::Window* parent, uint32_t style);
    virtual bool Create(ui::Window* parent, uint32_t windowStyle, ui::UINT id);

    uint32_t GetTabStyle() const { return style_; }
    void ModifyTabStyle(uint32_t remove, uint32_t add) { style_ = (style_ & ~remove) | add; }
    int GetGap() const { return gap_; }
    void SetGap(int gap) {
        gap_ = int16_t(gap);
        if (m_hWnd) Invalidate(false);
    }

    // ---- the platform tab control's shape
    int GetItemCount() const { return int(tabs_.size()); }
    TavTCItem* GetItemPtr(int index) const;
    bool GetItem(int index, ui::TCITEM* item) const;
    bool SetItem(int index, const ui::TCITEM* item);
    // A tab at index (answers it), or with kTabInsertButton a left button at the end (0 when a
    // button of the kind and text already exists).
    int InsertItem(uint32_t mask, int index, const std::string& text, int32_t kind, void* data);
    bool DeleteItem(int index);
    bool DeleteAllItems();
    int GetActiveTab() const { return current_; }
    // Unless forced, -1 when the index is already current; neither repaints nor notifies.
    int SetActiveTab(int index, bool force = false);
    int FindTabByText(const std::string& text) const;
    int FindTabByData(const void* data) const;
    bool HasButtonKind(int32_t kind) const;
    const std::vector<std::unique_ptr<TavTCItem>>& LeftButtons() const { return left_; }
    const std::vector<std::unique_ptr<TavTCItem>>& RightButtons() const { return right_; }
    int GetHotTab() const { return hot_; }
    int GetFirstVisible() const { return firstVisible_; }

    void AddMarketButtons(uint32_t flags);
    // The tabs from..to-1 in a menu at the cursor; the chosen tab becomes current (forced).
    // Answers the command (tab index + 1) or 0; sends nothing.
    int ShowTabListMenu(int from = -1, int to = -1);
    int EnsureVisible(int index);
    int HitTest(ItemList list, ui::Point point) const;
    bool RefreshFont();

    // A second strip stacked under this one; owned.
    void SetSubStrip(std::unique_ptr<CTavCoolTab> strip) { subStrip_ = std::move(strip); }
    CTavCoolTab* GetSubStrip() const { return subStrip_.get(); }
    void ShowSubStrip(bool show);

    // ---- geometry and drawing
    ui::Size GetPreferredSize() const;
    // Empty (false) without items; else (0, 0, width, height + height / 5).
    bool GetStripRect(ui::Rect* rect) const;
    int GetRightAreaWidth() const;
    void Paint(ui::DC& dc);
    void LayoutExtraButtons();
    int GetExtraWidth() const { return extraWidth_; }
    void OnExtraButton(ui::UINT id);

    // The page-file record: the tabs that are not current (their texts; views are never stored
    // by a plain strip).
    void Serialize(base::Archive& ar);

    // What a left or right button's popup does (DefaultTabButtonPopup unless an owner or a test
    // chooses); answers whether the change notification follows.
    std::function<bool(CTavCoolTab& strip, TavTCItem& button)> buttonPopup;
    // The tab-set dialog of the settings button (kTabSettingsButton) and of the market command
    // 27881 (kTabMarketCommandLast); true on OK.
    std::function<bool(CTavCoolTab& strip, ui::UINT command)> tabSetDialog;

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    int DrawItem(ui::DC& dc, TavTCItem& item, ui::Rect* position, uint32_t flags);
    int TextWidth(ui::DC& dc, const TavTCItem& item) const;
    void OnLeftDown(ui::UINT flags, ui::Point point);
    void OnRightDown(ui::UINT flags, ui::Point point);
    void OnDoubleClick(ui::Point point);
    void OnMove(ui::Point point);
    void RunButton(TavTCItem& button, int32_t code);
    ui::LRESULT Notify(ui::UINT message, ui::WPARAM wParam, int32_t code);
    void CreateExtraButtons();
    ui::HFONT StripFont() const;

    std::vector<std::unique_ptr<TavTCItem>> left_, tabs_, right_;
    int16_t current_ = -1;
    int16_t hot_ = -1;
    int16_t firstVisible_ = 0;
    uint32_t style_;
    int16_t gap_ = 6;
    int16_t extraWidth_ = 0;
    bool trackingLeave_ = false;
    std::vector<std::unique_ptr<CTavButton>> extraButtons_;
    std::vector<CTavButton*> shownExtra_;
    bool subStripShown_ = false;
    std::unique_ptr<CTavCoolTab> subStrip_;
};

// An extra push button at the strip's right edge. The scroll and settings buttons act as the
// mouse goes down on them (a held scroll button needs no release first), without a pressed look.
class CExtButtonTab : public CTavButton {
  public:
    explicit CExtButtonTab(int number) : number_(number) {}
    int Number() const { return number_; }
    virtual bool IsPageButton() const;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    int number_;
};

// The popup of a button by its kind: market menus of a class (1 沪深, 2 港股, 4, 8 期货,
// 16 外汇, 32), the block menus (64, 128), the ranking menu (256), a tab's sub-entries (512,
// opened in its table window, no notification follows) or one market (1024).
bool DefaultTabButtonPopup(CTavCoolTab& strip, CTavCoolTab::TavTCItem& button);
