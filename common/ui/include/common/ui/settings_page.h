// The base of the quotation client's settings pages: the shared property page plus the window
// that created the page.
#pragma once

#include "common/ui/property_sheet_base.h"

class CQXPropertyPageBase : public CTavPropertyPage {
  public:
    CQXPropertyPageBase(ui::UINT nIDTemplate, ui::Window* owner)
        : CTavPropertyPage(nIDTemplate), m_pOwnerWnd(owner) {}
    ui::Window* GetOwnerWnd() const { return m_pOwnerWnd; }

  protected:
    ui::Window* m_pOwnerWnd;  // kept for the derived pages
};
