// Asks for the name of a new block or block category. With its checks on it keeps the "自选"
// rule (own-kind blocks begin with it, others do not) and asks before an existing block is
// overwritten; the block manager switches them off and checks the name itself.
#pragma once

#include <string>

#include "common/ui/base_dialog.h"

class CDlgNewBlock : public CTavBaseDialog {
  public:
    explicit CDlgNewBlock(ui::Window* parent);

    std::string m_strName;
    bool m_bChecksOff = false;
    // 0 an own-kind block ("新建自选"), 1 an ordinary block ("新建板块").
    int m_nKind = 0;

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(ui::DataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
    void OnKindClicked();

  private:
    void SelectName();
    ui::Window* m_pParent;
};
