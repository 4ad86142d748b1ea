// The owner-drawn list boxes of the settings dialogs: the settings list, whose items carry a
// swatch that edits the display setting behind them at once (colour, font, option, option page),
// also as a small pop-up text list; and the list whose items are reordered by dragging.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/colour_palette.h"
#include "ui/controls.h"
#include "ui/image_list.h"

// Private messages of the settings list.
constexpr ui::UINT WM_LISTITEM_SELECTED = 2025;   // list -> parent: wParam the record
constexpr ui::UINT WM_LISTITEM_SETCOLOR = 2028;   // -> list: the selected item's colour
constexpr ui::UINT WM_LISTITEM_SETCOLOR2 = 2029;  // -> list: the same
constexpr ui::UINT WM_LISTITEM_FREEDATA = 2030;   // -> list: free every record

// The page command a page-command item runs.
constexpr ui::UINT kPageCommandFromList = 30030;
// The check images of the option items (16-pixel cells, red background).
constexpr ui::UINT kCheckImagesBitmapId = 311;
// The list whose background is the settings' list background (menu page of template 7077).
constexpr int kMenuPageListId = 10214;

// Item kinds.
enum ListDataType : std::int8_t {
    LIST_COLOUR = 1,  // also any kind not listed
    LIST_FONT = 2,
    LIST_OPTION = 8,
    LIST_COMMAND = 16,
    LIST_PAGE_COMMAND = 32,
    LIST_COLOUR_BOX = 64,
};
enum ListOptionSubType : std::int8_t {
    LIST_OPTION_CHECK = 1,
    LIST_OPTION_PAGE = 2,
};

// One item of a settings list; the list keeps its own copy.
struct ListData {
    std::int8_t m_cType = LIST_COLOUR;
    std::int8_t m_cSubType = 0;
    int m_nID = 0;     // setting id (kinds 1, 2, 8), Enter parameter (16), owner's index (64)
    int m_nValue = 0;  // colour (1, 64); a check option's bit while on (8/1)
    std::string m_strText;
};

class CQXListBox : public ui::ListBox {
  public:
    CQXListBox();
    ~CQXListBox() override;

    // Appends a copy of the record and inserts it as item data at the index.
    int AddItem(int index, const ListData& record);
    void DeleteItem(int index);
    // Frees every record (the owner clears the items themselves with LB_RESETCONTENT).
    void FreeItemData();
    void SetCurItemColor(ui::COLORREF colour);
    int GetRecordCount() const { return int(m_arrItems.size()); }
    ListData* GetRecord(int index) const;

    // A pop-up text list at `rect` (screen coordinates) owned by `owner`; *ppSelf is cleared and
    // the object deletes itself when the list loses the focus.
    bool CreatePopupList(CQXListBox** ppSelf, std::uint32_t style, const ui::Rect& rect,
                         ui::Window* owner);
    bool IsPopupList() const { return m_ppSelf != nullptr; }

    // Width of the swatch drawn left of an item's text, and of the part that reacts to clicks.
    int SwatchWidth(const ListData& d) const;
    int ClickWidth(const ListData& d) const;
    // The palette window last opened (owned), or none.
    CFOPopupColorPaletteWnd* GetPalette() const { return m_pPalette.get(); }

    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    void MeasureItem(ui::MEASUREITEMSTRUCT* mis) override;
    int CompareItem(ui::COMPAREITEMSTRUCT* cis) override;
    void PreSubclassWindow() override;
    void PostNcDestroy() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* pResult) override;

  private:
    void OnSwatchAction();
    void OnChooseItem();
    bool OnKeyDown(ui::UINT vk);  // true when the key got no default processing
    void OnPalette(ui::UINT message, ui::COLORREF colour);
    void RedrawItem(int index);
    void PushSettings();
    ListData* SelectedRecord(int* index = nullptr) const;
    int TextWidthOf(const char* text) const;
    bool EnsureCheckImages();

    std::vector<std::unique_ptr<ListData>> m_arrItems;
    ui::ImageList m_imgCheck;
    CQXListBox** m_ppSelf = nullptr;
    std::unique_ptr<CFOPopupColorPaletteWnd> m_pPalette;
};

// The owner record that the items of a drag list point to: one 32-bit field, then the text.
struct DragListRecord {
    std::int32_t value = 0;
    std::string text;
};

class CQXDragListBox;

// What the dialogs hosting a drag list do on its clicks (the list's parent implements it).
class DragListParent {
  public:
    virtual ~DragListParent() = default;
    // Mode 2: store the edited values into the item about to be left (-1 = the selection).
    virtual void StoreEditedItem(int index) = 0;
    // Modes 1 and 3: move the selected field between the dialog's lists.
    virtual void MoveField(CQXDragListBox* list, const std::string& text) = 0;
};

class CQXDragListBox : public ui::ListBox {
  public:
    enum Mode { kColumnGroups = 1, kColumnFormat = 2, kCommonIndicators = 3 };

    CQXDragListBox() = default;
    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }

    // The drop of a dragged item: moves it before the item under the point.
    virtual void Dropped(int source, ui::Point point);
    // The item index under a client point (the list scrolls when the point is above or below
    // the items and autoScroll is set); -1 when none.
    int ItemFromPt(ui::Point point, bool autoScroll) const;
    int GetDragSource() const { return m_nDragSource; }

    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    void MeasureItem(ui::MEASUREITEMSTRUCT* mis) override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  protected:
    virtual void DrawInsert(int index);

  private:
    DragListParent* Parent() const;
    int m_nMode = kColumnGroups;
    int m_nDragSource = -1;
    int m_nInsertMark = -1;
    ui::Point m_ptDown;
    bool m_bDragging = false;
};
