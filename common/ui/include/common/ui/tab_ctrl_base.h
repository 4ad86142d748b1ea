// The tab control base: overridable handlers of its messages, the background in the second face
// colour of the shared drawing set, and a repaint after the tab row scrolls.
#pragma once

#include <ui/ctl_misc.h>

class CTavTabCtrl : public ui::TabCtrl {
  public:
    virtual void OnLButtonDown(ui::UINT flags, ui::Point pt);
    virtual void OnRButtonUp(ui::UINT flags, ui::Point pt);
    virtual int OnCreate(ui::CREATESTRUCT* cs);
    virtual void OnPaint();
    virtual bool OnEraseBkgnd(ui::DC* dc);
    virtual void OnSize(ui::UINT type, int cx, int cy);
    virtual ui::LRESULT OnCtlColor(ui::WPARAM wParam, ui::LPARAM lParam);
    // Room the derived look keeps left and right of the tab row.
    virtual void GetScrollMargins(int* left, int* right) const;
    virtual bool GetItemRect(int index, ui::Rect* rect) const;
    virtual int HitTest(ui::TCHITTESTINFO* info) const;
    virtual bool HighlightItem(int index, bool highlight);

  protected:
    DECLARE_MESSAGE_MAP()
    void OnHScroll(ui::UINT code, ui::UINT pos, ui::Window* bar);
};
