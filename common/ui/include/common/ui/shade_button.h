// The look of every ordinary push button of the dialogs: a flat face with a black frame whose
// colour follows the state (hovered, focused), and a control tip from DialogTip.cfg when the
// pointer moves over it. The dialog base subclasses plain push buttons with it.
#pragma once

#include <ui/controls.h>

#include <string>

class CTavShadeButton : public ui::Button {
  public:
    CTavShadeButton();

    // Faces of DrawFace.
    enum Face { kFaceNormal = 0, kFaceHover = 1, kFaceFocus = 2 };

    // Subclasses the window and gives it the owner-drawn button type.
    bool SubclassWindow(ui::HWND hwnd);
    void SetState(bool pushed);

    void DrawItem(ui::DRAWITEMSTRUCT* dis) override;
    virtual void DrawFace(ui::DC* dc, const ui::Rect& rect, int face);

    bool m_bHover = false;    // the pointer is over it and leave tracking is on
    bool m_bPressed = false;  // the left button went down on it
    std::string m_strTip;     // the tip text; empty: DialogTip.cfg decides
    ui::COLORREF m_crText;
    bool m_bEdges = false;  // 3-D edges inside the frame

  protected:
    DECLARE_MESSAGE_MAP()
    bool OnEraseBkgnd(ui::DC* dc);
    void OnLButtonDown(ui::UINT flags, ui::Point pt);
    void OnLButtonUp(ui::UINT flags, ui::Point pt);
    void OnMouseMove(ui::UINT flags, ui::Point pt);
    void OnLButtonDblClk(ui::UINT flags, ui::Point pt);
    void OnKillFocus(ui::Window* newFocus);
    void OnMouseLeave();

  private:
    bool PointerInside(ui::Point client) const;
};
