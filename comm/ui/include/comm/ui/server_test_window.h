// The server test: every listed server connected at once through the library's sessions, each
// rated by how long its connection and login took, the rows sorted fastest first and the list
// written back in that order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <ui/ctl_listview.h>

#include "common/comm_binding.h"
#include "common/connect_param.h"
#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kTemplateServerTest = 11016;
inline constexpr const char* kExternalServerSection = "行情服务地址";
// The elapsed value of a row that ended with a text.
inline constexpr int kElapsedFailed = 0xFFFFFF;

enum ServerTestControl : int {
    kIdTestList = 11018,
    kIdTestLimitSwitch = 11005,
    kIdTestLimit = 11041,
    kIdTestAutoClose = 11014,
};

// The rating of a successful test of `seconds`.
std::string ServerTestRating(int seconds);

class CSrvTest : public CTavBaseDialog {
  public:
    struct Row {
        tagConnectParam record{};
        std::string section;  // own list: the record's section
        bool hasEntry = false;
        int state = 0;  // 1 testing, 2 ended
        int64_t start = 0, end = 0;
        int elapsed = 0;
        TavHandle session = 0;
        std::string status = "准备测试";
    };

    CSrvTest(const std::string& file, int flags, ui::HWND* resultBox, ui::Window* parent);
    ~CSrvTest() override;
    bool Create();

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    const std::vector<Row>& Rows() const { return rows_; }
    bool Running() const { return running_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnTimer(std::uintptr_t id);
    void OnLimitSwitch();

  private:
    void SetTestButton(const char* text);
    void AppendRow(const Row& row);
    void ShowRow(int index);
    void SetStatus(Row& row, const std::string& text);
    void StartRow(Row& row);
    void Sort();
    void Save();
    void CloseSessions();
    Row* FindRow(TavHandle session);

    std::string file_;
    int flags_;
    ui::HWND* resultBox_;
    ui::Window* parent_;
    ui::ListCtrl list_;
    std::vector<Row> rows_;
    int limit_ = 0;
    bool running_ = false;
    ui::UINT notifyMessage_ = 0;
};

// Runs the test window on the calling thread and returns when it is gone: 1 when it was shown
// (or already open), 0 when refused, or the exit code of a quit message that came meanwhile.
int StartServerTest(ui::Window* parent, const char* file, int flags, ui::HWND* resultBox);
