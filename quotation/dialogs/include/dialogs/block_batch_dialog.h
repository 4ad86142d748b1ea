// "批量操作": the rows on screen of the active page's quote table, ticked by the user and added to
// a block chosen in the block manager; the dialog stays open so that several blocks can be
// filled from one list.
#pragma once

#include <functional>
#include <memory>

#include "common/ui/base_dialog.h"

class CChoiceListCtrl;

class CBlockBatch : public CTavBaseDialog {
  public:
    explicit CBlockBatch(ui::Window* parent);
    ~CBlockBatch() override;

    CChoiceListCtrl& List() { return *m_list; }
    std::function<int(CBlockBatch*)> runBlockManager;

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
    void OnAdd();
    void OnTickAll();
    void OnUntickAll();
    void UpdateAddButton();
    ui::LRESULT OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam);
    ui::LRESULT OnMarksChanged(ui::WPARAM, ui::LPARAM);

  private:
    void SetAllTicks(int image);
    std::unique_ptr<CChoiceListCtrl> m_list;
};
