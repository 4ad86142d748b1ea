// The login dialog of the library: the configured servers of the data server type, the common
// login user and password, automatic login, the settings sheet and the server test.
#pragma once

#include <ui/controls.h>

#include "common/connect_param.h"
#include "common/ui/base_dialog.h"

class CPropertyPageLogin : public CTavBaseDialog {
  public:
    explicit CPropertyPageLogin(ui::UINT templateId = 11009);

    tagConnectParam* param = nullptr;  // the caller's block; may be null

    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

    void FillServerList();
    bool CheckAndFillParam();
    void OnServerChanged();
    void OnSettings();
    void OnAutoLogin();
    void OnServerTest();

  protected:
    DECLARE_MESSAGE_MAP()
    void OnPaint();

  private:
    std::string SelectedServerName() const;
    int dataType_ = 1;
};

// Runs the login dialog for the record unless the site record skips it; true (1) on OK or when
// skipped.
int ShowLoginPage(tagConnectParam* record);
