// The base of the quotation client's settings pages: the shared property page plus the window
// that created the page.
#pragma once

#include "ui/property_sheet.h"

class CQXPropertyPageBase : public ui::PropertyPage {
  public:
    CQXPropertyPageBase(ui::UINT nIDTemplate, ui::Window* owner)
        : ui::PropertyPage(nIDTemplate), m_pOwnerWnd(owner) {}
    ui::Window* GetOwnerWnd() const { return m_pOwnerWnd; }

  protected:
    ui::Window* m_pOwnerWnd;  // kept for the derived pages
};
