// The communication status window: counts of packets and bytes, the packet in transit, a
// coloured time-stamped line for every connection event and packet named by its request type,
// and the age of five kinds of pushed data. It takes the sessions' notifications from the
// status monitor on its own turn, so no session waits for it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "comm/status_monitor.h"
#include "common/ui/base_dialog.h"
#include "common/ui/message_log.h"

inline constexpr ui::UINT kTemplateCommStatus = 11000;

enum CommStatusControl : int {
    kIdStatusServerMenu = 3,
    kIdStatusServer = 1068,
    kIdStatusTransfer = 1070,
    kIdStatusLog = 11006,
    kIdStatusPacketsSent = 11007,
    kIdStatusPacketsReceived = 11008,
    kIdStatusBytesSent = 11009,
    kIdStatusBytesReceived = 11010,
    kIdStatusAgeIndexBar = 11011,
    kIdStatusAgeRealTime = 11012,
    kIdStatusAgeAlert = 11013,
    kIdStatusAgeBroker = 11018,
    kIdStatusAgeTicks = 11019,
    kIdStatusClearOnSend = 11005,
    kIdStatusTestPacket = 11014,
    kIdStatusTickStamps = 11015,
    kIdStatusStop = 11016,
    kIdStatusServerTypes = 11017,
};

// The name of a packet type in the log, or null.
const char* RequestName(uint16_t type);
// The name of a server-kind code ("股票" ...), empty for others.
std::string ServerKindName(int32_t code);
// The packet's description as the log shows it; every read is bounded by the packet's length.
std::string DescribePacket(const uint8_t* packet, size_t length, bool sent, int depth = 0);

class CDlgCommStatus : public CTavBaseDialog {
  public:
    CDlgCommStatus(ui::Window* parent, const std::string& title);
    ~CDlgCommStatus() override;

    bool Create();
    void SetTestPacketSwitch(int* value);
    // Handles one notification as the sessions gave it.
    void OnCommData(const StatusEvent& event);

    bool OnInitDialog() override;
    void OnCancel() override;

    // Read by tests and the picture.
    int bytesSent = 0, packetsSent = 0, bytesReceived = 0, packetsReceived = 0;
    int ages[5] = {};  // index bar, real time, alert, broker, ticks
    CChatRichEd log;
    TavHandle selected = 0;
    int clearOnSend = 0, tickStamps = 0, stop = 0, serverTypes = 0;

  protected:
    DECLARE_MESSAGE_MAP()
    void OnTimer(std::uintptr_t id);
    ui::LRESULT OnMonitorWake(ui::WPARAM, ui::LPARAM);
    void OnSwitch(ui::UINT id);
    void OnServerMenu();
    void PostNcDestroy() override;

  private:
    void LogSend(const StatusEvent& e);
    void LogReceive(const StatusEvent& e);
    std::string Stamp(const std::string& plain) const;
    std::string TypePrefix(const StatusEvent& e, const std::string& line) const;
    void Show(int id, const std::string& text) { SetDlgItemText(id, text); }

    int receiveStartPending_ = 1, sendStartPending_ = 1;
    int bytesReceivedBefore_ = 0, bytesSentBefore_ = 0;
    std::string server_;
    int* testSwitch_ = nullptr;
    std::map<TavHandle, std::string> sessions_;  // "address:port" of the sessions seen
    std::map<TavHandle, std::string> kinds_;
};

// The library's one status window: made or shown again; closed by log mode 0.
void ShowCommStatusWindow(TavHandle session, int* testSwitch);
void CloseCommStatusWindow();
CDlgCommStatus* ActiveCommStatusWindow();
