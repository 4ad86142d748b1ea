// The data interface window ("数据处理中心"): a modeless window, shown minimised, that keeps a
// quote session and instrument tables of its own and hands real-time data, instrument lists and
// information files to the windows of other programs that registered with it. Its requests come
// through the library's ZIVInterFace entry; its settings live in Setting\DataInterface.ini and
// each hand-over in init.dat of the program folder, which the receiving program reads while it
// handles the announcement.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/comm_data_notify.h"
#include "common/comm_manager.h"
#include "common/stock_manager.h"
#include "common/ui/base_dialog.h"

inline constexpr ui::UINT kTemplateDataInterface = 102;

enum DataInterfaceControl : int {
    kIdDataAddress = 11041,
    kIdDataPort = 1002,
    kIdDataStatus = 11042,
    kIdDataConnect = 11043,
};

// The codes of ZIVInterFace: the first parameter of a request and of the announcements.
enum DataInterfaceCode : uint32_t {
    kDataRequestInstruments = 0x100001,  // announcement: real-time data in init.dat
    kDataInstrumentList = 0x100002,      // announcement: the list in init.dat
    kDataRegister = 0x100003,
    kDataUnregister = 0x100004,
    kDataClose = 0x100005,
    kDataInformationFile = 0x100006,  // announcement: the file is in LMEDATA
};

// What ZIVInterFace hands the window: the code and its three values (the first may be the address
// of the request's data in the caller's process).
struct DataInterfaceRequest {
    uint32_t code;
    uintptr_t value1;
    uintptr_t value2;
    uintptr_t value3;
};

class CDataInterfaceDlg : public CTavBaseDialog, private CCommDataNotify {
  public:
    CDataInterfaceDlg();
    ~CDataInterfaceDlg() override;
    bool Create();
    // Ends the session and the client list and destroys the window.
    void Close();

    bool OnInitDialog() override;
    void PostNcDestroy() override;
    ui::LRESULT WindowProc(ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) override;

    const std::set<ui::HWND>& clients() const { return clients_; }
    std::string status() const { return GetDlgItemText(kIdDataStatus); }
    CCommDataManager& manager() { return manager_; }
    // The latest status texts shown, oldest first (the edit shows the last).
    const std::vector<std::string>& statusHistory() const { return statusHistory_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnTimer(std::uintptr_t id);
    void OnConnect();
    // Minimised, the window shows its icon centred.
    void OnPaint();

  private:
    int OnCommEvent(uintptr_t code, intptr_t data) override;
    int OnRequest(const DataInterfaceRequest& request);
    void OnPacket(const uint8_t* packet, size_t length);
    void OnInitAnswer(const uint8_t* packet, size_t length);
    void RelayRealtime(const uint8_t* packet, size_t length);
    void StoreInformationFile(const uint8_t* packet, size_t length);
    int RequestInstruments(const CodeInfo* codes, int count);
    int SendInstrumentList(const void* query, ui::HWND client);
    int RequestInformationFile(const char* text, size_t length);
    int SendOnQuoteConnection(const std::vector<uint8_t>& packet);
    // Sends the announcement to every client; false when there is none.
    void Announce(uint32_t code);
    // Writes init.dat, announces it and removes it again.
    bool HandOver(const std::string& text, const std::function<void()>& announce);
    void SetStatus(const std::string& text);
    void Drop(const std::string& what);

    // The window's instrument manager part (the tables themselves are the library's).
    CStockManager tables_;
    CCommDataManager manager_;
    LoginTarget target_{};
    std::set<ui::HWND> clients_;
    int connectPressed_ = 0;
    ui::UINT notifyMessage_ = 0;
    std::string iniPath_;
    std::string handOverPath_;
    std::vector<std::string> statusHistory_;
    ui::HICON icon_ = 0;  // drawn when minimised and handed out as the drag icon
};

// The entry's work: code 0x100005 closes the window (0); any other code makes the window on first
// use and hands it the request; the window's answer.
int DataInterfaceCall(uint32_t code, uintptr_t value1, uintptr_t value2, uintptr_t value3);
// The window while it exists.
CDataInterfaceDlg* ActiveDataInterface();
