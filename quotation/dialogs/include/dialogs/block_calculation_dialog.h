// "板块组合计算": two blocks combined by union, difference or intersection; the result can be
// trimmed and saved into a block. Both groups and the target are chosen in the block manager,
// which reports the chosen block back with "Compile Data" 2.
#pragma once

#include <string>
#include <vector>

#include "common/ui/base_dialog.h"
#include "ui/controls.h"
#include "ui/ctl_listview.h"
#include "ui/image_list.h"

class StockUserInfo;

enum class BlockOperation : uint8_t { kUnion = 0, kDifference = 1, kIntersection = 2 };

// The instruments of `first` combined with those of `second` (the block files decide membership;
// the lists hold the instruments the tables know, in file order).
std::vector<StockUserInfo*> CombineBlocks(const std::string& first, const std::string& second, BlockOperation op);

class CBlockCalDlg : public CTavBaseDialog {
  public:
    explicit CBlockCalDlg(ui::Window* parent);

    BlockOperation m_operation = BlockOperation::kUnion;
    ui::ListCtrl& Result() { return m_result; }
    // The block manager runs over this dialog (tests replace it); its result.
    std::function<int(CBlockCalDlg*, int mode)> runBlockManager;

  protected:
    bool OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
    void OnChooseFirst();
    void OnChooseSecond();
    void OnOperation();
    void OnCalculate();
    void OnRemove();
    void OnSave();
    ui::LRESULT OnCompileData(ui::WPARAM wParam, ui::LPARAM lParam);

  private:
    void Enable(int id, bool on);
    void ClearResult();
    int m_nPending = 0;
    bool m_bFirstChosen = false;
    bool m_bSecondChosen = false;
    ui::ListCtrl m_result;
    ui::ComboBox m_operations;
    ui::ImageList m_images;
};
