/*
 * Gives property sheets and their pages managed child controls and adds context help to the sheet.
 * Both classes hand their children to a control manager at initialisation and take them back on
 * destruction. The sheet also keeps a help glyph up to date as it is sized, and turns a click on
 * it into a help lookup keyed by the sheet and page titles.
 */
#include "common/ui/property_sheet_base.h"

#include "common/ui/context_help.h"
#include "common/ui/data_tip.h"
#include "common/ui/help_glyph.h"

// ---- CTavPropertyPage ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTavPropertyPage, ui::PropertyPage)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CTavPropertyPage::CTavPropertyPage() = default;

CTavPropertyPage::CTavPropertyPage(ui::UINT nIDTemplate, ui::UINT nIDCaption)
    : ui::PropertyPage(nIDTemplate, nIDCaption) {}

bool CTavPropertyPage::OnInitDialog() {
    ui::PropertyPage::OnInitDialog();
    m_ctrlManager.SubclassChildren(m_hWnd);
    return true;
}

void CTavPropertyPage::OnDestroy() {
    // The children still exist while the parent handles WM_DESTROY, so their subclassing can be
    // undone here.
    m_ctrlManager.UnsubclassChildren(m_hWnd);
    ui::PropertyPage::OnDestroy();
}

// ---- CQXPropertySheetBase --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CQXPropertySheetBase, ui::PropertySheet)
ON_WM_DESTROY()
UI_WM(ui::WM_NCLBUTTONDOWN,
      self->OnNcLButtonDown(static_cast<ui::UINT>(c.wParam), UI_POINT_ARG(c.lParam)))
ON_WM_SIZE()
END_MESSAGE_MAP()

CQXPropertySheetBase::CQXPropertySheetBase(const std::string& caption, ui::Window* pParentWnd,
                                           ui::UINT iSelectPage)
    : ui::PropertySheet(caption, pParentWnd, iSelectPage) {}

CQXPropertySheetBase::~CQXPropertySheetBase() = default;

bool CQXPropertySheetBase::OnInitDialog() {
    m_ctrlManager.SubclassChildren(m_hWnd);
    ModifyStyleEx(0, ui::WS_EX_CONTEXTHELP);
    const bool result = ui::PropertySheet::OnInitDialog();
    if (!m_helpGlyph) m_helpGlyph = std::make_unique<CHelpGlyph>();
    m_helpGlyph->Update(this);
    return result;
}

void CQXPropertySheetBase::OnSize(ui::UINT type, int cx, int cy) {
    ui::PropertySheet::OnSize(type, cx, cy);
    // Size messages can arrive before OnInitDialog has created the glyph.
    if (m_helpGlyph) m_helpGlyph->Update(this);
}

void CQXPropertySheetBase::OnDestroy() {
    m_ctrlManager.UnsubclassChildren(m_hWnd);
    ui::PropertySheet::OnDestroy();
}

// Builds a bracketed key from the window titles: a sheet "Options" on page "General" gives
// "[Options-General]", or "[Options]" when no page window is active. An untitled sheet gives an
// empty key.
std::string CQXPropertySheetBase::GetHelpKey() const {
    const std::string caption = GetWindowText();
    if (caption.empty()) return {};
    if (ui::PropertyPage* page = GetActivePage(); page && page->m_hWnd)
        return "[" + caption + "-" + page->GetWindowText() + "]";
    return "[" + caption + "]";
}

void CQXPropertySheetBase::OnNcLButtonDown(ui::UINT hitCode, ui::Point screen) {
    if (!IsHelpClick(m_hWnd, int(hitCode), screen, true)) {
        Default();
        return;
    }
    const std::string key = GetHelpKey();
    // A help click without a key is still consumed and does not reach the default handling.
    if (key.empty()) return;
    ShowContextHelpTip(screen, LookupHelpFileEntry(HelpIdFilePath(), key));
}
