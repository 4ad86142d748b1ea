// A strip of clickable texts drawn by itself: the selected one red, the one under the mouse blue.
// Clicks go to a callback, whose answer 0 selects the clicked item.
#pragma once

#include <string>
#include <vector>

#include "ui/types.h"
#include "ui/window.h"

// (user data, item index, the item's page id) → 0 when the click is to select the item.
using TabClickCallback = int (*)(void* user, int index, int pageId);

class CTabCtrlExch : public ui::Window {
  public:
    enum class ItemState : unsigned char { kNormal = 0, kSelected = 1, kHot = 2 };
    struct tabItem {
        ui::Rect rect;
        std::string text;
        ItemState state = ItemState::kNormal;
        void* user = nullptr;
        int pageId = 0;
    };

    static constexpr ui::COLORREF kNormalText = 0x000000;
    static constexpr ui::COLORREF kSelectedText = 0x0000FF;  // red
    static constexpr ui::COLORREF kHotText = 0xFF0000;       // blue
    static constexpr int kItemGap = 2;
    static constexpr int kItemPadding = 2;

    CTabCtrlExch();

    bool Create(ui::Window* parent, ui::UINT id, int count);
    bool SetItem(int index, const std::string& text, int pageId, void* user);
    void SetCallback(TabClickCallback callback, void* user) {
        callback_ = callback;
        callbackUser_ = user;
    }
    void SelectItem(int index);
    void SelectItemById(int pageId);
    // Lays the items out in `rect` (empty: the client rectangle).
    void LayOut(const ui::Rect& rect = ui::Rect());

    int GetItemCount() const { return int(items_.size()); }
    const tabItem& item(int index) const { return items_[size_t(index)]; }
    int GetSelectedIndex() const;
    const ui::Rect& layoutRect() const { return client_; }
    ui::COLORREF background() const { return background_; }

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    static const char* const kClassName;

  private:
    int ItemAt(ui::Point point) const;
    void Paint();
    void TrackHover(ui::Point point);
    void OnClick(ui::Point point);

    std::vector<tabItem> items_;
    ui::COLORREF background_;
    ui::Rect client_;
    TabClickCallback callback_ = nullptr;
    void* callbackUser_ = nullptr;
};
