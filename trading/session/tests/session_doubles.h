// Test doubles of what the session's stores, push dispatch and typed calls call outside
// themselves, a headless window that records its messages, a scripted request path, and a rig
// that wires the session's data, registry, stores and dispatch together.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/path.h"
#include "trading/cust_data_store.h"
#include "trading/fee_estimate.h"
#include "trading/log_writer.h"
#include "trading/notice_queue.h"
#include "trading/order_store.h"
#include "trading/push_dispatch.h"
#include "trading/reference_data.h"
#include "trading/risk_tips.h"
#include "trading/session_data.h"
#include "trading/session_services.h"
#include "trading/trans_calls.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace session_doubles {

using namespace trading;

class FakeSettings : public TradeSettings {
  public:
    std::string accountId = "1001000001";
    std::string userId = "8800001";
    std::string publicIp = "10.1.2.3";
    double priceScale = 100.0;
    bool pushPrint = false;
    std::map<NoticeOption, bool> on = {{NoticeOption::AskSus, true},
                                       {NoticeOption::AskFail, true},
                                       {NoticeOption::OrderMatch, true},
                                       {NoticeOption::CancelSus, true},
                                       {NoticeOption::CancelFail, true}};
    std::map<NoticeOption, std::string> sounds;
    std::string exchDate, lastExchDate, sysDate, marketState;
    std::string serverDataIni, tipsIni, queryConfigDir;

    std::string AccountId() const override { return accountId; }
    std::string UserId() const override { return userId; }
    std::string PublicIp() const override { return publicIp; }
    double PriceScale() const override { return priceScale; }
    bool PushPrint() const override { return pushPrint; }
    bool NoticeOn(NoticeOption o) const override { return on.at(o); }
    std::string NoticeSound(NoticeOption o) const override {
        auto it = sounds.find(o);
        return it == sounds.end() ? std::string() : it->second;
    }
    void SetExchDate(const std::string& d) override { exchDate = d; }
    void SetLastExchDate(const std::string& d) override { lastExchDate = d; }
    void SetSysDate(const std::string& d) override { sysDate = d; }
    void SetMarketState(const std::string& s) override { marketState = s; }
    std::string ServerDataIni() const override { return serverDataIni; }
    std::string TipsIni() const override { return tipsIni; }
    std::string QueryConfigPath(const std::string& name) const override {
        return queryConfigDir + name + ".ini";
    }
};

class RecordingRefresh : public RefreshRequests {
  public:
    std::vector<std::string> calls;
    void RequestAll() override { calls.push_back("All"); }
    void RequestFund() override { calls.push_back("Fund"); }
    void RequestAfterApplication() override { calls.push_back("Application"); }
    void RequestAfterSpotOrder(int s) override { calls.push_back("SpotOrder" + std::to_string(s)); }
    void RequestAfterSpotCancel(int s) override {
        calls.push_back("SpotCancel" + std::to_string(s));
    }
    void RequestAfterDeferOrder(int c) override {
        calls.push_back("DeferOrder" + std::to_string(c));
    }
    void RequestAfterDeferCancel(int c) override {
        calls.push_back("DeferCancel" + std::to_string(c));
    }
    void RequestAfterSpotMatch() override { calls.push_back("SpotMatch"); }
    void RequestAfterDeferMatch() override { calls.push_back("DeferMatch"); }
};

class RecordingTriggers : public CondOrderTriggers {
  public:
    int clears = 0;
    std::vector<std::pair<std::string, int>> quotes;
    void Clear() override { ++clears; }
    void OnQuotation(const std::string& id, int last) override { quotes.emplace_back(id, last); }
};

class RecordingStopPL : public StopPLService {
  public:
    std::vector<std::pair<std::string, bool>> opened;  // exchCode, long
    void HandleOpenPosiMatch(const DeferMatchInfo& m, bool isLong) override {
        opened.emplace_back(m.exchCode, isLong);
    }
};

class RecordingPrompts : public UserPrompts {
  public:
    std::vector<std::pair<std::string, bool>> shown;  // text, topmost
    void ShowMessage(const std::string& text, bool topmost) override {
        shown.emplace_back(text, topmost);
    }
};

class FixedParams : public SystemParams {
  public:
    std::map<std::string, std::string> values;
    std::string GetParaValue(const std::string& id, const std::string& def) override {
        auto it = values.find(id);
        return it == values.end() ? def : it->second;
    }
};

// A scripted request path: each code answers with a response code and body parameters, or
// fails with a transport error.
class FakeSender : public CTranSender {
  public:
    struct Reply {
        using Body = std::vector<std::pair<std::string, std::string>>;
        Reply(int r = 0, std::string code = "00000000", Body b = {})
            : result(r), rspCode(std::move(code)), body(std::move(b)) {}
        int result;  // 0 reply, -2 no point, other: transport error
        std::string rspCode;
        Body body;
    };
    std::map<std::string, Reply> replies;  // by code; a missing code answers success, no body
    struct Sent {
        std::string code;
        CTradePacket request;
        int timeout;
        bool useDefaultPoint;
    };
    std::vector<Sent> sent;
    std::string branchId = "B0001";
    std::string headerUserId = "U0001";
    mutable std::mutex mutex;

    int SendPacket(CTradePacket& request, CTradePacket& response, const std::string& code,
                   int timeout, bool useDefaultPoint) override {
        std::lock_guard<std::mutex> lock(mutex);
        Reply reply;
        if (auto it = replies.find(code); it != replies.end()) reply = it->second;
        if (reply.result == -2) return -2;
        sent.push_back({code, request, timeout, useDefaultPoint});
        if (reply.result != 0) return reply.result;
        response.SetRspCode(reply.rspCode);
        for (const auto& [k, v] : reply.body) response.AddParameter(k, v);
        return 0;
    }
    std::string HeaderBranchId() const override { return branchId; }
    std::string HeaderUserId() const override { return headerUserId; }
    size_t Count(const std::string& code) const {
        std::lock_guard<std::mutex> lock(mutex);
        size_t n = 0;
        for (const Sent& s : sent) n += s.code == code;
        return n;
    }
    std::string Param(size_t index, const std::string& key) const {
        std::lock_guard<std::mutex> lock(mutex);
        std::string v;
        sent.at(index).request.GetParameterVal(key, v);
        return v;
    }
};

// One received message, with a copy of what its wParam pointed at when the test asks for it.
struct Got {
    ui::UINT message;
    ui::WPARAM wParam;
    ui::LPARAM lParam;
    std::string record;  // what the capture function made of the record
};

// A headless window that records what it receives.
class Probe : public ui::Window {
  public:
    std::vector<Got> log;
    // Turns a message's record into text while it is valid (the sender waits meanwhile).
    std::function<std::string(ui::UINT, ui::WPARAM, ui::LPARAM)> capture;
    std::function<void(ui::UINT)> onMessage;
    std::mutex mutex;

    bool Make() { return CreateEx(0, nullptr, "probe", ui::WS_POPUP, 0, 0, 10, 10, 0, 0); }
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m >= 1000 && m < 4000) {
            std::string rec = capture ? capture(m, w, l) : std::string();
            {
                std::lock_guard<std::mutex> lock(mutex);
                log.push_back({m, w, l, rec});
            }
            if (onMessage) onMessage(m);
            return 0;
        }
        return Window::WindowProc(m, w, l);
    }
    std::vector<Got> Of(ui::UINT m) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Got> out;
        for (const Got& g : log) {
            if (g.message == m) out.push_back(g);
        }
        return out;
    }
    size_t Count(ui::UINT m) { return Of(m).size(); }
};

// Headless windows for every test of a suite that needs them.
class UiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }
    void TearDown() override { ui::test::PumpUntilIdle(200); }
};

// The session's data, registry, stores and dispatch, wired to doubles.
struct PushRig {
    explicit PushRig(CLogBaseEx* transactionLog = nullptr) : log(transactionLog) {}
    CLogBaseEx* log;
    FakeSettings settings;
    RecordingRefresh refresh;
    RecordingTriggers triggers;
    RecordingStopPL stopPL;
    FixedParams params;
    CSessionData data;
    CReferenceData refs;
    CWindowRegistry windows;
    CCustDataStore custData{refs, data, windows};
    CWindVaneMgr vanes;
    CTradeTipQueue tips;
    CTradeEstimates estimates{data, refs, settings, params};
    CPushDispatch dispatch{PushTargets{&data, &windows, &custData, &vanes, &tips, &estimates},
                           PushServices{&settings, &refresh, &triggers, &stopPL, log}};

    // Dispatches a push of that name with the parameters.
    int Push(const std::string& name,
             const std::vector<std::pair<std::string, std::string>>& params = {}) {
        CBroadcastPacket packet(name);
        for (const auto& [k, v] : params) packet.AddParameter(k, v);
        return dispatch.OnPush(packet);
    }
};

// A temporary folder, removed with its files at the end of the test.
class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/trading-session-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        native_ = made ? made : "/tmp";
    }
    ~TempFolder() { std::system(("rm -rf '" + native_ + "'").c_str()); }
    // Native path of a file in the folder.
    std::string Native(const std::string& name) const { return native_ + "/" + name; }
    // Windows form of a file in the folder.
    std::string Win(const std::string& name) const { return base::WinPath(Native(name)); }
    const std::string& native() const { return native_; }

  private:
    std::string native_;
};

}  // namespace session_doubles
