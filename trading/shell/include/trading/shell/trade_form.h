// The main trading form inside the main window: the quotation list above, the order and list
// panels below. The panels are the order-entry and query windows' own; the form lays them out.
#pragma once

#include <string>

#include "ui/dialog.h"

namespace trading::shell {

class CZQTradeForm2Dlg : public ui::Dialog {
  public:
    bool CreateIn(ui::Window* parent);
    // The instrument the host selected (the order panel takes it).
    void SelectInstrument(const std::string& code);
    const std::string& SelectedInstrument() const { return instrument_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();
    void OnSize(ui::UINT type, int cx, int cy);

  private:
    std::string instrument_;
};

}  // namespace trading::shell
