// The data tip: the one small pop-up of a module that shows a title and a text near the pointer
// or at an anchor point. It serves plain tips of charts and tables, control tips taken from
// DialogTip.cfg, and context help from HelpID.cfg (shown at once and locked). The tip hides when
// the user presses a key, clicks outside it or moves the pointer away, unless it is locked; a
// lock button keeps it open and a close button hides it. It sees input through an
// application-wide filter of the window layer while a tip object lives.
#pragma once

#include <ui/controls.h>
#include <ui/gdi.h>
#include <ui/window.h>

#include <map>
#include <memory>
#include <string>

class CTavButton;

// Request flags. kTipLocked is the tip's own state; the other bits of a request replace those
// of the previous one.
enum DataTipFlags : unsigned {
    kTipLocked = 0x10000,
    kTipControl = 0x40000,        // the text of the control in `window` from DialogTip.cfg
    kTipShowLocked = 0x1000000,   // at once and locked, even at an unchanged point
    kTipAnchored = 0x2000000,     // placed at (x, y) by the placement bits; 250 ms delay
    kTipRightOf = 0x4000000,      // anchored placement: right of the anchor (the default)
    kTipLeftOf = 0x8000000,       //   left of it
    kTipCentredH = 0x10000000,    //   centred on it
    kTipBelow = 0x20000000,       // anchored placement: below the anchor (the default)
    kTipAbove = 0x40000000,       //   above it
    kTipCentredV = 0x80000000,    //   centred on it
};

struct DataTipRequest {
    int x = 0;  // anchor (screen); <= 0 or not anchored: the pointer position
    int y = 0;
    std::string title;
    std::string text;  // lines separated by CR LF
    unsigned flags = 0;
    ui::Window* window = nullptr;  // reference window; with kTipControl the control
    int hide = 0;                  // non-zero: hide the tip, nothing else
};

// lParam of "Open DataTip" sent to the tip window (wParam the reference window): the title and
// the text to show at the pointer.
struct OpenDataTipRecord {
    std::uintptr_t reserved = 0;
    const std::string* title = nullptr;
    const std::string* text = nullptr;
};

// Ids of the tip's parts.
enum : ui::UINT {
    kTipEditId = 10001,
    kTipLockButtonId = 4097,
    kTipCloseButtonId = 4098,
};
// Pictures of the lock and close buttons (dialog_pictures.h).
enum : ui::UINT {
    kBmpTipLocked = 28594,
    kBmpTipUnlocked = 28595,
    kBmpTipClose = 140,
};

// The multi-line edit that shows the text: a press on it drags the tip, the pointer stays an
// arrow, moves are not its business.
class CTipEdit : public ui::Edit {
  protected:
    DECLARE_MESSAGE_MAP()
    void OnLButtonDown(ui::UINT flags, ui::Point pt);
    void OnMouseMove(ui::UINT flags, ui::Point pt);
    bool OnSetCursor(ui::Window* wnd, int hit, ui::UINT message);
};

class CQXDataTip : public ui::Window {
  public:
    CQXDataTip();
    ~CQXDataTip() override;

    virtual bool Create(ui::Window* parent, unsigned flags);
    // Fonts are copied; colour pointers are kept and read at each paint. Null leaves an item.
    virtual void SetStyle(ui::HFONT textFont, ui::HFONT titleFont, const ui::COLORREF* textBk,
                          const ui::COLORREF* text, const ui::COLORREF* titleBk,
                          const ui::COLORREF* titleText);
    virtual void Layout(ui::Point pt);
    virtual const ui::COLORREF* GetTextBkColor() const;
    virtual const ui::COLORREF* GetTextColor() const;
    virtual const ui::COLORREF* GetTitleBkColor() const;
    virtual const ui::COLORREF* GetTitleTextColor() const;
    virtual CTavButton* CreateButton(ui::UINT id);
    virtual void DestroyButtons();
    virtual void OnButton(ui::UINT id);

    void ShowTip(int x, int y, const std::string& title, const std::string& text,
                 ui::Window* reference, unsigned flags);
    void SetText(const std::string& text);
    void PositionAndShow();
    void Hide();

    bool IsLocked() const { return (m_dwFlags & kTipLocked) != 0; }
    bool IsAnchored() const { return (m_dwFlags & kTipAnchored) != 0; }

    int m_nOffsetX;
    int m_nOffsetY;
    int m_nX = 0;
    int m_nY = 0;
    bool m_bCreated = false;
    std::uintptr_t m_nShowTimer = 0;
    std::string m_strTitle;
    std::string m_strText;
    ui::Rect m_rcText;
    int m_nWidth = 130;
    int m_nHeight = 0;
    std::unique_ptr<ui::Font> m_pTitleFont;
    std::unique_ptr<ui::Font> m_pTextFont;
    std::unique_ptr<CTipEdit> m_pEdit;
    unsigned m_dwFlags = 0;
    std::map<ui::UINT, std::unique_ptr<CTavButton>> m_buttons;

    void PostNcDestroy() override;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    void OnLButtonDown(ui::UINT flags, ui::Point pt);
    void OnLButtonUp(ui::UINT flags, ui::Point pt);
    void OnTimer(std::uintptr_t id);
    void OnSize(ui::UINT type, int cx, int cy);
    void OnDestroy();
    void OnButtonCommand(ui::UINT id);
    ui::LRESULT OnOpenDataTip(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnCtlColorEdit(ui::WPARAM wParam, ui::LPARAM lParam);

  private:
    void StopShowTimer();
    void SetLockLook(bool locked);
};

// Shows or hides the module's tip: the tip, or null when nothing is shown (a hide request, a
// control without help key, an empty text).
CQXDataTip* ShowDataTip(const DataTipRequest& request);
// The module's tip, made (with the main window as parent) on first use and again when its
// window has gone.
CQXDataTip* GetDataTip();
// The tip that is shown now, or null.
CQXDataTip* GetActiveDataTip();
void SetDataTipStyle(ui::HFONT textFont, ui::HFONT titleFont, const ui::COLORREF* textBk,
                     const ui::COLORREF* text, const ui::COLORREF* titleBk,
                     const ui::COLORREF* titleText);
// Context help at a click point: the text (from HelpID.cfg) at once and locked, with the main
// window as reference window.
CQXDataTip* ShowContextHelpTip(ui::Point screen, const std::string& text);
// Destroys the module's tip (tests, module exit).
void DestroyDataTip();

// Delay in ms before an unanchored tip shows (values <= 0 are not taken) and the visible text
// lines before the text scrolls; the host assigns both at start-up.
extern int TipShowDelay;
extern int TipMaxLines;
