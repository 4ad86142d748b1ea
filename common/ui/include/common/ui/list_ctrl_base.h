// The report-view list of the quotation client's dialogs and panels: owner-drawn rows, a mark
// kept in the row's image (image 1 = marked), marking by keys, dragging of the selected row and
// an item kind set by the owner that decides what the list tells its parent when a row is
// activated, when a key is pressed and while a row is dragged: the private message 0x40A or the
// registered "Compile Drag Data".
#pragma once

#include <ui/ctl_listview.h>
#include <ui/image_list.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The list's message to its parent (WM_USER + 10).
constexpr ui::UINT kListActivateMessage = 0x40A;
// wParam of the activation reports that carry a double click.
constexpr ui::WPARAM kListDoubleClick = 515;

// "Compile Drag Data" (registered once per module, on first use); maps name the variable.
ui::UINT GetCompileDragDataMessage();
extern ui::UINT g_nCompileDragDataMessage;

// Item kinds.
enum ListItemKind : std::uint8_t {
    kListKindPlain = 0,
    kListKindNotify10 = 1,        // 0x40A (515, 10)
    kListKindItemData = 2,        // 0x40A (2, item data)
    kListKindText = 4,            // 0x40A (515, &row text); no drag
    kListKindDragTarget = 8,      // 0x40A (515, 10); drag positions to the parent
    kListKindText16 = 16,         // as 4
    kListKindGrandparent = 17,    // 0x40A (515, item data) to the parent's parent; no drag
    kListKindMarked = 18,         // marks by Space, Ctrl+A, Shift+A; reports by "Compile Drag Data"
    kListKindMarked19 = 19,       // as 18
    kListKindKeysElsewhere = 20,  // keys to the parent's parent, characters to the main window
    kListKindView = 21,           // coloured rows; keys also to a view parent; selection reports
    kListKindColoured22 = 22,     // coloured rows; 0x40A (22, item data)
    kListKind23 = 23,             // 0x40A (23, 0)
};

// A record a derived list attaches to rows; the list frees them with its window.
struct ListItemData {
    virtual ~ListItemData() = default;
};

struct MarkedItem {
    std::string text;          // column 0
    std::uintptr_t data = 0;   // the row's item data
};

// Bitmap of the mark images and the drag cursors (dialog_pictures.h).
enum : ui::UINT { kListMarkBitmap = 28604, kListDragCursorIn = 28547, kListDragCursorOut = 28548 };

class CTavListCtrlBase : public ui::ListCtrl {
  public:
    CTavListCtrlBase();
    ~CTavListCtrlBase() override;

    void SetItemKind(std::uint8_t kind) { m_nItemKind = kind; }
    // Appends a record for each marked row (image 1), first to last; the array's new size.
    int GetMarkedItems(std::vector<std::unique_ptr<MarkedItem>>& items) const;
    // The drag loop; a non-zero answer activates the row as a double click does.
    virtual bool DragItem(ui::UINT flags, ui::Point pt);

    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    // What a double click on the row with the selection mark sends (tests drive it directly).
    void ActivateSelectedForTest() { ActivateSelected(); }

    std::vector<std::unique_ptr<ListItemData>> m_arItemData;
    std::uint8_t m_nItemKind = kListKindPlain;
    ui::ImageList m_imageList;
    ui::COLORREF m_crItemBk;
    bool m_bDragOnMove = true;
    bool m_bNotifySelect = false;
    bool m_bSuppressSelect = false;

  protected:
    DECLARE_MESSAGE_MAP()
    int OnCreate(ui::CREATESTRUCT* cs);
    void OnDestroy();
    void OnLButtonDblClk(ui::UINT flags, ui::Point pt);
    void OnKeyDown(ui::UINT key, ui::UINT repeat, ui::UINT flags);
    void OnLButtonDown(ui::UINT flags, ui::Point pt);
    void OnMouseMove(ui::UINT flags, ui::Point pt);
    void OnChar(ui::UINT ch, ui::UINT repeat, ui::UINT flags);
    void OnItemChanged(ui::NMHDR* nm, ui::LRESULT* result);
    void OnCustomDraw(ui::NMHDR* nm, ui::LRESULT* result);
    void PreSubclassWindow() override;

    // Sends the activation report of the row with the selection mark (none without one).
    void ActivateSelected();
    void ReportMarked(int row);

  private:
    void SetUpImages();
    bool DragsRows() const;
};
