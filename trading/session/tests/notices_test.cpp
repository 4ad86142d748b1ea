// Session and account notices: the forced logout's log lines and message, a new trading day,
// system state, wind vanes, delivery quotes and trade states, and the push log.
#include <gtest/gtest.h>

#include "base/path.h"
#include "session_doubles.h"
#include "testing/gbk_print.h"
#include "trading/code_lookup.h"
#include "trading/log_writer.h"
#include "trading/trade_messages.h"
#include "trading/utility.h"

namespace {

using namespace session_doubles;
using namespace trading;

// Turns the Windows path into a native one and returns the whole file. A path that can't be
// converted or a file that can't be opened gives an empty text, so a caller can't tell these from
// an empty file.
std::string ReadAll(const std::string& winPath) {
    std::string native;
    if (!base::NativePath(winPath, &native)) return {};
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f) return {};
    std::string out;
    char buf[4096];
    // The byte count of each read is passed on to append, so a zero byte in the file would not cut
    // the text short.
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// Registers one probe window under every window kind, so a test sees each notice whichever kind it
// is sent to. A test that must tell kinds apart has to swap in a second probe.
class NoticeTest : public UiTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(probe.Make());
        for (int kind = 0; kind <= wndkind::kLast; ++kind) {
            rig.windows.RegisterWnd(kind, probe.m_hWnd);
        }
    }
    PushRig rig;
    Probe probe;
};

TEST_F(NoticeTest, ForcedLogoutLogsBothLinesBeforeTheMainWindowHearsAndMasksTheSession) {
    // Declared before the log, so the folder is destroyed after it and the log file's place exists
    // for as long as the log does.
    TempFolder dir;
    CLogBaseEx log;
    log.Configure(dir.Win("log") + "\\", 2, "trans", 0);
    log.Start();
    // A rig of its own, because this one is built with the log; the fixture's rig is not used
    // here.
    PushRig logged(&log);

    Probe main;
    ASSERT_TRUE(main.Make());
    logged.windows.SetMainWnd(main.m_hWnd);
    std::string seenHint;
    std::string logAtMessage;
    // Runs while the main window is handling the message, so the file content read here is what
    // had been logged by that moment. Reading the log after the push returned would not prove the
    // order.
    main.capture = [&](ui::UINT m, ui::WPARAM w, ui::LPARAM) {
        if (m == kMsgForceLogout) {
            seenHint = ui::UnpackPtr<const ForceLogoutInfo>(w)->hint_msg;
            // Waits, with a limit, until pending lines are in the file; without this the read
            // could miss lines that were logged but not yet written.
            log.WaitUntilWritten(2000);
            logAtMessage = ReadAll(log.CurrentFilePath());
        }
        return std::string();
    };
    logged.settings.pushPrint = true;
    logged.Push("onForceLogout", {{"hint_msg", "您已被强制签退"}, {"session_id", "S3CR3T-ID"}});
    EXPECT_GBK_EQ(seenHint, "您已被强制签退");
    const size_t first = logAtMessage.find("接收强退广播：******");
    const size_t second = logAtMessage.find("接收到签退广播，执行签退");
    // Both positions are checked against npos before they are compared. npos is the largest value,
    // so a missing second line would otherwise pass as coming after the first.
    EXPECT_NE(first, std::string::npos) << testing_support::Readable(logAtMessage);
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // Shows that the push itself reached the log. Without this, the missing session id below could
    // just mean that nothing of the push was written.
    EXPECT_NE(logAtMessage.find("广播报文"), std::string::npos);
    EXPECT_EQ(logAtMessage.find("S3CR3T-ID"), std::string::npos);  // never in the clear
    // Ends the log's thread before the log and the folder go out of scope.
    log.EndThread();
}

TEST_F(NoticeTest, NewTradingDayEmptiesTheOrderStoresOnly) {
    rig.Push("onRecvRtnSpotOrder", {{"localOrderNo", "L"}});
    rig.Push("onRecvRtnSpotOrderCancel", {{"localOrderNo", "L"}});
    rig.Push("onRecvRtnForwardMatch", {{"matchNo", "1"}, {"orderNo", "2"}, {"instID", "F"}});
    rig.Push("onRecvSpotQuotation", {{"instID", "Q"}, {"last", "1"}, {"high", "2"}});
    rig.Push("onRecvDeferDeliveryQuotation", {{"instID", "D"}});
    rig.Push("onRecvRtnDeferInstStateUpdate", {{"instID", "I"}, {"tradeState", "1"}});
    // The setup pushes ask for refreshes too; clearing them leaves just the one the new trading
    // day asks for.
    rig.refresh.calls.clear();

    rig.Push("onSysInit", {{"old_exch_date", "20240105"}, {"new_exch_date", "20240108"}});
    EXPECT_TRUE(rig.data.orders.spotOrders.empty());
    EXPECT_TRUE(rig.data.orders.spotForwardCancels.empty());
    EXPECT_TRUE(rig.data.orders.forwardMatches.empty());
    // This entry comes from the forward deal for "F": the deal itself is gone, its position tally
    // stays.
    EXPECT_EQ(rig.data.forwardPositions.size(), 1u);
    EXPECT_EQ(rig.data.quotations.size(), 1u);
    EXPECT_EQ(rig.data.deliveryQuotes.size(), 1u);
    EXPECT_EQ(rig.data.instStates.size(), 1u);
    // The old date of the push is kept here, not the new one.
    EXPECT_EQ(rig.settings.lastExchDate, "20240105");
    EXPECT_EQ(rig.triggers.clears, 1);
    EXPECT_EQ(rig.refresh.calls, (std::vector<std::string>{"All"}));
    // Posted: it arrives after the handler returned.
    EXPECT_EQ(probe.Count(kMsgSysInit), 0u);
    // Runs the message loop so that the posted message arrives. It arrives once, although the same
    // window is registered under every kind.
    ui::test::PumpUntilIdle(200);
    EXPECT_EQ(probe.Count(kMsgSysInit), 1u);
}

TEST_F(NoticeTest, SystemStateChangesTheSettingsDates) {
    rig.settings.exchDate = "20240101";
    rig.Push("onSysStatChange", {{"sys_date", "20240102"}, {"m_sys_stat", "2"}});
    EXPECT_EQ(rig.settings.exchDate, "");  // an empty exchange date empties it
    EXPECT_EQ(rig.settings.sysDate, "20240102");
    EXPECT_EQ(rig.settings.marketState, "2");
    // Already counted without running the message loop, so this notice is delivered before the
    // push returns, unlike the one for a new trading day.
    EXPECT_EQ(probe.Count(kMsgSysState), 1u);
}

TEST_F(NoticeTest, DeliveryQuotesAndTradeStatesKeepOneEntryPerInstrument) {
    // For delivery quotes the first message parameter is the entry's index, not a packed pointer,
    // so it is recorded as a number.
    probe.capture = [](ui::UINT, ui::WPARAM w, ui::LPARAM) { return std::to_string(w); };
    rig.Push("onRecvDeferDeliveryQuotation", {{"instID", "A"}, {"bidLot", "1"}});
    rig.Push("onRecvDeferDeliveryQuotation", {{"instID", "B"}});
    rig.Push("onRecvDeferDeliveryQuotation", {{"instID", "A"}, {"bidLot", "5"}});
    rig.Push("onRecvDeferDeliveryQuotation", {{"instID", "C"}});
    std::vector<std::string> indexes;
    for (const Got& g : probe.Of(kMsgDeliveryQuotation)) indexes.push_back(g.record);
    // "A" gets 0 and "B" gets 1; the second quote for "A" reuses 0, and "C" takes the next free
    // place, 2.
    EXPECT_EQ(indexes, (std::vector<std::string>{"0", "1", "0", "2"}));
    EXPECT_EQ(rig.data.DeliveryQuotes()[0].bidLot, 5);

    // Spot and deferred states of one code share an entry but go to their own kinds.
    rig.windows.UnregisterWnd(wndkind::kDeferInstState, probe.m_hWnd);
    // Takes over the deferred kind from the shared probe, so that the two kinds can be counted
    // apart.
    Probe deferred;
    ASSERT_TRUE(deferred.Make());
    rig.windows.RegisterWnd(wndkind::kDeferInstState, deferred.m_hWnd);
    rig.Push("onRecvRtnSpotInstStateUpdate", {{"instID", "Au(T+D)"}, {"tradeState", "0"}});
    rig.Push("onRecvRtnDeferInstStateUpdate", {{"instID", "Au(T+D)"}, {"tradeState", "3"}});
    EXPECT_EQ(rig.data.InstStates().size(), 1u);
    // The deferred state "3" came second and replaced the spot state "0" in the shared entry.
    EXPECT_EQ(GetInstTradeState(rig.data, "Au(T+D)"), "3");
    EXPECT_EQ(FindInstStateIndex(rig.data, "Au(T+D)"), 0);
    EXPECT_EQ(FindInstStateIndex(rig.data, "none"), -1);
    EXPECT_EQ(probe.Count(kMsgInstState), 1u);
    EXPECT_EQ(deferred.Count(kMsgInstState), 1u);
}

TEST_F(NoticeTest, RecordsReachTheirKindsAndTheWindVaneStore) {
    // Each message packs a pointer to its own record type, so the type unpacked must match the
    // message. Other messages are left unread, as their parameter need not be a pointer.
    probe.capture = [](ui::UINT m, ui::WPARAM w, ui::LPARAM) -> std::string {
        if (m == kMsgRiskNotify) return ui::UnpackPtr<const RiskNotifyInfo>(w)->notify_title;
        if (m == kMsgRiskDegree) return ui::UnpackPtr<const RiskDegreeInfo>(w)->risk_grade;
        if (m == kMsgWindVane) return ui::UnpackPtr<const WindVaneData>(w)->haveMoreSotrAvg;
        return {};
    };
    rig.Push("onRiskNotify", {{"notify_title", "追加保证金"}, {"acct_no", "1"}});
    rig.Push("onCustRiskDegreeChange", {{"oper_flag", "1"}, {"risk_grade", "3"}});
    rig.Push("onWindVane", {{"prod_code", "Au(T+D)"}, {"haveMoreSotrAvg", "55.5"}});
    rig.Push("onWindVane", {{"haveMoreSotrAvg", "99"}});  // no code: not kept, still sent
    EXPECT_GBK_EQ(probe.Of(kMsgRiskNotify).at(0).record, "追加保证金");
    EXPECT_EQ(probe.Of(kMsgRiskDegree).at(0).record, "3");
    EXPECT_EQ(probe.Count(kMsgWindVane), 2u);
    EXPECT_EQ(rig.vanes.Get("Au(T+D)").haveMoreSotrAvg, "55.5");
    // Asking for a code that was not kept gives an empty record, so the "99" sent without a code
    // can't be found under the empty key.
    EXPECT_EQ(rig.vanes.Get("").haveMoreSotrAvg, "");
}

}  // namespace
