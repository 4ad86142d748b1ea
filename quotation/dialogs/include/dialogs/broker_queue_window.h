// "经纪信息": one Hong Kong broker's names and seats, and the instruments in whose buy and sell
// queues its seats stand, asked of the Hong Kong quote server (0x0805) and listed by side.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/live_objects.h"
#include "common/broker_table.h"
#include "common/code_info.h"
#include "common/ui/base_dialog.h"
#include "frame/frame_windows.h"
#include "ui/ctl_listview.h"

inline constexpr ui::UINT kBrokerListDialogId = 10162;
inline constexpr int kBrokerCodeEdit = 10036;
inline constexpr int kBrokerSeatList = 10317;
inline constexpr int kBrokerChineseName = 10318;
inline constexpr int kBrokerEnglishName = 10319;
inline constexpr int kBrokerBuyList = 10158;
inline constexpr int kBrokerSellList = 16134;
inline constexpr int kBrokerSellLabel = 10186;
inline constexpr int kBrokerEnterButton = 10070;
inline constexpr uint16_t kBrokerQueueType = 0x0805;
inline constexpr uint16_t kBrokerPushType = 0x0A05;

// The seat's four characters as a text (up to a NUL).
std::string SeatNoToString(const char seat[4]);

// One row of a queue list.
struct BrokerQueueRow {
    CodeInfo code;
    bool buy = false;
    int levels = 0;  // "档数"
    int places = 0;  // "个数"
};
// The rows of a 0x0805 answer for the seats asked (all of them with `allSeats`): each seat entry
// is checked against the bytes left and the walk ends at a short or negative one; items with no
// places are left out.
std::vector<BrokerQueueRow> ReadBrokerQueues(const uint8_t* answer, size_t length, const char seat[4],
                                             bool allSeats);

class CDlgBrokerList : public CTavBaseDialog, public BrokerListWindow {
  public:
    // Makes the modeless window over parent, hidden.
    explicit CDlgBrokerList(ui::Window* parent);
    ~CDlgBrokerList() override;

    ui::Window* GetWindow() override { return this; }
    bool FindSeat(const char seat[4], bool tellUser) override;
    void HandleCommData(const CommData& answer) override;
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

    // The request of the selected seat, or of every seat of the broker.
    void RequestQueues();
    // What Enter in the code edit and a choice in the seat list do.
    void OnEnterCode();
    void OnSeatChange();

    const QXHKBroker* CurrentBroker() const { return broker_; }
    bool AllSeats() const { return allSeats_; }
    std::string SelectedSeat() const { return SeatNoToString(seat_.data()); }
    // The packet of the last request (empty before one).
    const std::vector<uint8_t>& LastRequest() const { return lastRequest_; }

  protected:
    DECLARE_MESSAGE_MAP()
    void OnSize(ui::UINT type, int cx, int cy);
    ui::LRESULT OnCommData(ui::WPARAM wParam, ui::LPARAM lParam);

  private:
    void SetBroker(QXHKBroker* broker);
    void FillQueues();
    void ClearQueues();
    void Layout();
    ui::ListCtrl* ListOf(bool buy);

    uint8_t counter_ = 0;
    std::array<char, 4> seat_{};
    bool allSeats_ = false;
    QXHKBroker* broker_ = nullptr;
    std::vector<uint8_t> answer_;
    std::vector<uint8_t> lastRequest_;
    ui::ListCtrl buy_;
    ui::ListCtrl sell_;
    base::LiveKey<CDlgBrokerList> key_{this};
};
