// The drawn-line list "画线列表" of a chart figure: one row per line in drawing order (its pen
// colour and name), opening a line's properties, deleting one line or all of them.
#pragma once

#include "common/ui/base_dialog.h"
#include "common/ui/owner_list_box.h"

class CQXMinuteFigure;
class CQXView;

inline constexpr ui::UINT kDrawLineListId = 241;
inline constexpr int kDrawLineListBoxId = 1201;
inline constexpr int kDrawLinePropertiesId = 1200;
inline constexpr int kDrawLineDeleteId = 106;
inline constexpr int kDrawLineDeleteAllId = 3;

class CDlgDrawObjList : public CTavBaseDialog {
  public:
    // `view` is what the figure's line commands take; `parent` the page view's window.
    CDlgDrawObjList(CQXMinuteFigure* figure, CQXView* view, ui::Window* parent);
    ~CDlgDrawObjList() override;

    bool OnInitDialog() override;
    void OnProperties();
    void OnDelete();
    void OnDeleteAll();
    int RowCount() const { return m_list.GetSafeHwnd() ? m_list.GetCount() : 0; }

  protected:
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnLButtonDown(ui::UINT flags, ui::Point point);
    DECLARE_MESSAGE_MAP()

  private:
    CQXMinuteFigure* m_figure;
    CQXView* m_view;
    CQXListBox m_list;
};

// The page views' figures open the list through the chart cells (pages: SetDrawLineListOpener).
void InstallDrawLineList();

void RegisterDrawLineListTemplate(ui::ResourceModule* module);
