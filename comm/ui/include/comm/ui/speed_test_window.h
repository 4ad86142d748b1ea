// The speed test: the configured quote servers tried one after another, each timed in
// milliseconds from connecting to the login answer; once round the list the fastest becomes the
// current quote server and the tested servers are written back fastest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/comm_binding.h"
#include "common/connect_param.h"
#include "common/site_info.h"
#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kTemplateSpeedTest = 11012;

enum SpeedTestControl : int {
    kIdSpeedStart = 11034,
    kIdSpeedStatus = 11033,
    kIdSpeedResults = 11030,
    kIdSpeedSaveFastest = 11005,
    kIdSpeedSeconds = 11032,
};

enum SpeedTestStatus : uint8_t {
    kSpeedNotTested = 0,
    kSpeedConnected = 1,
    kSpeedTimedOut = 2,
    kSpeedNotStarted = 3,
    kSpeedFailed = 4,
};

struct SpeedTestRecord {
    int type = 1;
    int tick = 0;  // the start tick, then the elapsed milliseconds
    uint8_t status = kSpeedNotTested;
    tagConnectParam server{};
};

class CSpeedTestDlg : public CTavBaseDialog {
  public:
    explicit CSpeedTestDlg(ui::Window* parent);
    ~CSpeedTestDlg() override;
    bool Create();

    int PrepareAutoTest(int secondsPerServer);
    void SetTimeLimit(int seconds) { overallLimit_ = seconds; }
    void StartAutoTest();
    void StartTest();
    bool IsTestFinished() const { return cancelled_ || (saveFastest_ && remaining_ == 0); }

    bool OnInitDialog() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    const std::vector<SpeedTestRecord>& Results() const { return results_; }
    int Remaining() const { return remaining_; }

    // The index of the fastest connected record of the type, or -1.
    static int PickFastest(const std::vector<SpeedTestRecord>& records, int type);

  protected:
    DECLARE_MESSAGE_MAP()
    void OnTimer(std::uintptr_t id);

  private:
    void CountServers();
    void TestCurrentServer();
    void TryNextServer();
    void EndAttempt(uint8_t status, const std::string& text);
    SpeedTestRecord* FindResult(const char* name);
    void AddResultLine(const std::string& name, uint8_t status, int elapsed, const std::string& text);
    void ShowSummary();
    void SaveFastest();
    void CloseSession();
    void SetStatus(int colour, const std::string& text);

    int statusColour_ = 0;
    int remaining_ = 6;
    int perServerSeconds_ = 0;
    int saveFastest_ = 1;
    SitePublicInfo site_{};
    std::vector<SpeedTestRecord> results_;
    int overallLimit_ = 100000;
    int cancelled_ = 0;
    int automatic_ = 0;
    int serverCount_ = 1;
    tagConnectParam current_{};
    TavHandle session_ = 0;
    ui::UINT notifyMessage_ = 0;
};
