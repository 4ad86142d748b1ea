// The drop-down list whose items show a name and carry a code: instruments, exchange codes and
// other coded choices. Its drop-down list widens to its longest item.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace trading::shell {

class CDataComb : public ui::ComboBox {
  public:
    // Inserts the name at the index (-1: at the end) with a copy of the code; the insert result.
    int InsertCodeItem(int index, const std::string& name, const std::string& code);
    // Empty when nothing is selected or the item has no code.
    std::string GetSelectedCode() const;
    // Selects the first item with the code; false (selection unchanged) when none has it.
    bool SelectByCode(const std::string& code);
    void ResetItems();
    // Releases every item's code; the item count.
    virtual int FreeItemCodes();
    // The drop-down width for the items as they are now.
    void FitDropWidth();

    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;
    bool OnChildNotify(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam,
                       ui::LRESULT* result) override;

  private:
    std::vector<std::unique_ptr<std::string>> codes_;  // what the items' data point at
};

}  // namespace trading::shell
