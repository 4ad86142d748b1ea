// Page views that record what the page frame asks of them, and answer packets built by hand.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "common/comm_binding.h"
#include "common/stock_user_info.h"
#include "formula/shared_records.h"
#include "frame/page_view.h"
#include "frame/quote_sender.h"

namespace frametest {

// Routes with a server connection up that keep every packet sent to it.
class RecordingRoutes : public QuoteRoutes {
  public:
    explicit RecordingRoutes(std::vector<std::vector<uint8_t>>* sent) : sent_(sent) {}
    int SendToServer(int, const uint8_t* data, int length, bool) override {
        sent_->emplace_back(data, data + length);
        return 1;
    }
    bool AnyServerConnected() override { return true; }
    bool LocalStoreOpen() override { return false; }
    int SendToLocalStore(const uint8_t*, int, int) override { return 0; }

  private:
    std::vector<std::vector<uint8_t>>* sent_;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A packet of `length` bytes: type, requester key, count at 16.
inline std::vector<uint8_t> Packet(uint16_t type, size_t length, uint32_t key = 0,
                                   uint16_t count = 0) {
    std::vector<uint8_t> b(length);
    if (length >= 2) Put16(b, 0, type);
    if (length >= 8) Put32(b, 4, key);
    if (length >= 18) Put16(b, 16, count);
    return b;
}

// A complete packet as the communication library announces it.
inline CommNotifyData Received(const std::vector<uint8_t>& bytes,
                               int32_t status = kProgressComplete) {
    CommNotifyData record;
    record.size = 36;
    record.session = 0x5EED;  // no keeper holds it: the local store's records look so
    record.kind = kNotifyReceived;
    record.status = status;
    record.total = uint32_t(bytes.size());
    record.done = record.total;
    record.data = bytes.data();
    return record;
}

class FakeView : public PageView {
  public:
    explicit FakeView(int tag) : tag_(tag) {}
    int refreshed = 0;
    int blocksChanging = 0;
    void OnBlocksChanging() override { ++blocksChanging; }
    int settingsRead = 0;
    void OnDisplaySettingsChanged() override { ++settingsRead; }
    std::vector<uint16_t> answers;  // types of the answers received
    bool usable = true;
    int kindAsked = 0;

    // A record of its own, empty: the view's identity in the instrument lists.
    StockUserInfo* Instrument() { return &instrument_; }
    RequestPacket MakeRequestPacket(StockUserInfo** instrument, int kind, int16_t* length,
                                    std::vector<StockUserInfo*>*, std::vector<RequestPacket>*,
                                    std::vector<int16_t>*) override {
        kindAsked = kind;
        *instrument = Instrument();
        *length = 28;
        RequestPacket packet(new uint8_t[28]());
        packet[0] = uint8_t(tag_);
        return packet;
    }
    void RequestPageData() override { ++refreshed; }
    void OnAnswer(const CommData& answer) override {
        answers.push_back(uint16_t(answer.data[0] | (answer.data[1] << 8)));
    }
    bool IsUsable() const override { return usable; }
    std::vector<void*> formulasChosen;
    void OnFormulaChosen(uintptr_t, void* formula) override { formulasChosen.push_back(formula); }
    std::vector<std::string> wizardChoices;  // codes of the wizard results received
    bool OnWizardResult(const WizardResultData& result) override {
        wizardChoices.push_back(result.code.IsEmpty() ? std::string(result.text) : result.code.GetCode());
        return true;
    }

  private:
    int tag_;
    StockUserInfo instrument_;
};

}  // namespace frametest
