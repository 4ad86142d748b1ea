// The bases of the tabbed settings windows: pages and sheets get the shaded push buttons of the
// dialogs, and every sheet a help glyph that shows its help text from HelpID.cfg, keyed by the
// sheet's caption and the active page's caption.
#pragma once

#include <ui/property_sheet.h>

#include <memory>
#include <string>

#include "common/ui/ctrl_manager.h"

class CHelpGlyph;

class CTavPropertyPage : public ui::PropertyPage {
  public:
    CTavPropertyPage();
    explicit CTavPropertyPage(ui::UINT nIDTemplate, ui::UINT nIDCaption = 0);

    bool OnInitDialog() override;
    CTavCtrlManager m_ctrlManager;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnDestroy();
};

class CQXPropertySheetBase : public ui::PropertySheet {
  public:
    explicit CQXPropertySheetBase(const std::string& caption, ui::Window* pParentWnd = nullptr,
                                  ui::UINT iSelectPage = 0);
    ~CQXPropertySheetBase() override;

    bool OnInitDialog() override;
    // "[sheet-page]" with an active page, "[sheet]" without; empty without a caption.
    std::string GetHelpKey() const;
    CTavCtrlManager m_ctrlManager;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnDestroy();
    void OnNcLButtonDown(ui::UINT hitCode, ui::Point screen);
    void OnSize(ui::UINT type, int cx, int cy);

  private:
    std::unique_ptr<CHelpGlyph> m_helpGlyph;
};
