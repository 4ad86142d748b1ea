// The caption bar of a page: a child window of the page made from a dialog template, which the
// page keeps and owns. Its items show texts set by control id, its caption names the instrument
// and what the page shows; one bar at a time is the current one, the others hidden.
#pragma once

#include <string>

#include "common/code_info.h"
#include "common/ui/base_dialog.h"

namespace shell {

class CSuperTitle : public CTavBaseDialog {
  public:
    // Made from the template as a shown child of the page; `flags` 1 is the only kind used.
    CSuperTitle(ui::Window* page, ui::UINT templateId, int flags);
    ~CSuperTitle() override;
    CSuperTitle(const CSuperTitle&) = delete;
    CSuperTitle& operator=(const CSuperTitle&) = delete;

    bool IsCreated() const { return m_hWnd != 0; }
    // The text of a child item; false when the bar has no such item.
    bool SetItemText(int id, const std::string& text);
    // "name[code]-text" of the instrument the key names (the code alone when the tables do
    // not hold it) becomes the bar's caption; answers it.
    std::string SetCaption(const std::string& text, const CodeInfo& key);
    const std::string& Caption() const { return caption_; }

    // The bar becomes the one current bar; the one before is hidden when it is visible. Null
    // only forgets the current one.
    static void MakeCurrent(CSuperTitle* bar);
    static CSuperTitle* Current();

  private:
    void OnCancel() override {}
    void OnOK() override {}
    std::string caption_;
};

}  // namespace shell
