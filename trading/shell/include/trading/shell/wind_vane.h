// The long/short wind vane: a small window per instrument with the pushed shares of customers
// looking long, short and waiting (percentages and coloured bars), and two buttons that open the
// details of the long or the short side.
#pragma once

#include <string>

#include "trading/notices.h"
#include "trading/session_services.h"
#include "ui/ctl_misc.h"
#include "ui/dialog.h"
#include "ui/gdi.h"

namespace trading::shell {

inline constexpr int kVaneCode = 1355;
inline constexpr int kVaneLongBar = 1349;
inline constexpr int kVaneShortBar = 1350;
inline constexpr int kVaneWaitBar = 1351;
inline constexpr int kVaneLongPercent = 1352;
inline constexpr int kVaneShortPercent = 1353;
inline constexpr int kVaneWaitPercent = 1354;
inline constexpr int kVaneLongDetails = 1356;
inline constexpr int kVaneShortDetails = 1357;

class CDlgWindVane : public ui::Dialog {
  public:
    void SetCode(const std::string& code) { code_ = code; }
    const std::string& Code() const { return code_; }
    // Creates the vane as a child of the parent (template 199).
    bool CreateVane(ui::Window* parent);
    void OnWindVane(const WindVaneData& record);
    ui::ProgressCtrl& Bar(int id);

    bool OnInitDialog() override;
    bool PreTranslateMessage(ui::MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    // The modal details opener; tests replace it.
    static void (*openDetails)(ui::Window* parent, const std::string& code, bool longSide);

  private:
    std::string code_;
    ui::ProgressCtrl longBar_, shortBar_, waitBar_;
    ui::Font labelFont_;
    bool registered_ = false;
};

class CDlgWindVaneDetails : public ui::Dialog {
  public:
    void SetTarget(const std::string& code, bool longSide) {
        code_ = code;
        long_ = longSide;
    }
    ui::DialogTemplate Template() const;
    bool CreateDetails(ui::Window* parent);  // modeless, for tests and pictures
    int DoModal() override;
    void ShowRecord(const WindVaneData& record);

    bool OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

  private:
    std::string code_;
    bool long_ = true;
    bool registered_ = false;
};

// The vane windows the session opens after login.
WindVaneWindows& ShellWindVaneWindows();

}  // namespace trading::shell
