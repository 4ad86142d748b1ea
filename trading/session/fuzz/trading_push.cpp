// A packet of the push connection decoded and dispatched as the session dispatches it, into the
// session's real stores (no window registered); and its quotation, in either form, decoded into
// a quotation store directly.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/path.h"
#include "fuzz/fuzz_input.h"
#include "trading/cust_data_store.h"
#include "trading/fee_estimate.h"
#include "trading/notice_queue.h"
#include "trading/packet.h"
#include "trading/push_dispatch.h"
#include "trading/quotation.h"
#include "trading/reference_data.h"
#include "trading/risk_tips.h"
#include "trading/session_data.h"
#include "trading/session_services.h"

namespace {

using namespace trading;

std::string gFolder;  // Windows form

// The session's settings and services as a logged-in session has them, without a user.
class Settings : public TradeSettings {
  public:
    std::string AccountId() const override { return "1001000001"; }
    std::string UserId() const override { return "8800001"; }
    std::string PublicIp() const override { return "127.0.0.1"; }
    double PriceScale() const override { return 100.0; }
    bool PushPrint() const override { return true; }
    bool NoticeOn(NoticeOption) const override { return true; }
    std::string NoticeSound(NoticeOption) const override { return {}; }
    void SetExchDate(const std::string&) override {}
    void SetLastExchDate(const std::string&) override {}
    void SetSysDate(const std::string&) override {}
    void SetMarketState(const std::string&) override {}
    std::string ServerDataIni() const override { return gFolder + "\\ServerData.ini"; }
    std::string TipsIni() const override { return gFolder + "\\Tips.ini"; }
    std::string QueryConfigPath(const std::string& name) const override {
        return gFolder + "\\" + name + ".ini";
    }
};

class NoRefresh : public RefreshRequests {
  public:
    void RequestAll() override {}
    void RequestFund() override {}
    void RequestAfterApplication() override {}
    void RequestAfterSpotOrder(int) override {}
    void RequestAfterSpotCancel(int) override {}
    void RequestAfterDeferOrder(int) override {}
    void RequestAfterDeferCancel(int) override {}
    void RequestAfterSpotMatch() override {}
    void RequestAfterDeferMatch() override {}
};

class NoTriggers : public CondOrderTriggers {
  public:
    void Clear() override {}
    void OnQuotation(const std::string&, int) override {}
};

class NoStopPL : public StopPLService {
  public:
    void HandleOpenPosiMatch(const DeferMatchInfo&, bool) override {}
};

class NoParams : public SystemParams {
  public:
    std::string GetParaValue(const std::string&, const std::string& def) override { return def; }
};

// The session's stores wired to the dispatch, as the session wires them.
struct Session {
    Settings settings;
    NoRefresh refresh;
    NoTriggers triggers;
    NoStopPL stopPL;
    NoParams params;
    CSessionData data;
    CReferenceData refs;
    CWindowRegistry windows;
    CCustDataStore custData{refs, data, windows};
    CWindVaneMgr vanes;
    CTradeTipQueue tips;
    CTradeEstimates estimates{data, refs, settings, params};
    CPushDispatch dispatch{PushTargets{&data, &windows, &custData, &vanes, &tips, &estimates},
                           PushServices{&settings, &refresh, &triggers, &stopPL, nullptr}};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/trading_push_fuzz_XXXXXX";
    gFolder = base::WinPath(mkdtemp(folder) ? folder : "/tmp");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput input(data, size);
    // Several pushes in a row on one session, each behind a 2-byte length.
    Session session;
    QuotationMap quotations;
    while (!input.empty()) {
        auto body = input.TakeBytes(input.Take<uint16_t>());
        // The push marker and the body; the length field is put in front here, so that the
        // fuzzer need not keep it right.
        const std::string text = "B" + std::string(body.begin(), body.end());
        CBroadcastPacket packet;
        if (packet.Decode(FormatLengthField(text.size()) + text) != 0) continue;
        session.dispatch.OnPush(packet);
        DecodeQuotation(packet, quotations);
    }
    return 0;
}
