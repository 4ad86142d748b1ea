// The connection manager and its keepers over a stand-in of the communication library: which
// server a keeper connects to and when, probes, notifications on their way to the page frame,
// and the status tables.
#include "common/comm_manager.h"

#include <base/file.h>
#include <base/library.h>
#include <base/profile.h>
#include <gtest/gtest.h>
#include <ui/menu.h>
#include <ui/message_queue.h>
#include <ui/test_driver.h>
#include <ui/window.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../fakes/fake_linvora.h"
#include "../temp_program_folder.h"
#include "common/config_store.h"
#include "common/run_log.h"

namespace {

// The page frame's side, recorded.
class NotifyDouble : public CCommDataNotify {
  public:
    // One recorded event: slot 1 stands for OnCommEvent and 2 for OnInfoEvent.
    struct Call {
        int slot;
        uintptr_t code;
        intptr_t data;
    };
    // The two slots answer with different numbers, 11 and 22, so a test can tell whose result the
    // manager passed back.
    int OnCommEvent(uintptr_t code, intptr_t data) override {
        calls.push_back({1, code, data});
        return 11;
    }
    int OnInfoEvent(uintptr_t code, intptr_t data) override {
        calls.push_back({2, code, data});
        return 22;
    }
    std::vector<Call> calls;
};

// Fills a fixed text field. Clearing it first removes the rest of a longer old text, and copying
// at most N - 1 bytes keeps the terminator: a field of 16 takes 15 characters.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Gives each test its own program folder with the fake library, the settings files and three quote
// servers, of which C is the current one. Tests drive the keepers by calling their timer procedure
// and see the effect in the fake's recorded calls, the settings file and the status tables.
class CommManagerTest : public TempProgramFolderTest {
  protected:
    static void SetUpTestSuite() { ui::test::InitHeadless(); }

    void SetUp() override {
        // The base fixture comes first because it sets win_, from which the paths below are built.
        TempProgramFolderTest::SetUp();
        // The fake takes the file name under which the library is looked for, so loading Linvora
        // finds it in the program folder.
        ASSERT_TRUE(
            base::File::Copy(base::WinPath(std::string(FAKE_LINVORA_DIR) + "/libfake_linvora.so"),
                             win_ + "libLinvora.so", false));
        // Both functions return references to the stored paths. They are redirected before the
        // first write, since the servers and the site settings are saved through CommIniPath.
        CommIniPath() = win_ + "Setting\\Communication.ini";
        ZephyStarIniPath() = win_ + "Setting\\ZephyStar.ini";
        base::MakeFolder(win_ + "Setting");
        for (const char* name : {"行情-A", "行情-B", "行情-C"}) AddServer(name);
        SitePublicInfo site{};
        // Slot 0 is the current quote server. With C current and last in the list, the next server
        // in turn is A.
        Put(site.currentServer[0], "行情-C");
        site.commonLogin = 1;
        Put(site.commonUser, "user");
        Put(site.commonPassword, "abc123");
        WriteSite(site);
        window_.CreateMessageOnly();
        control_.Load("Linvora");
        // The returned pointer leads to the fake's own state. Tests read recorded calls there and
        // set session states and send results; it must not be used after the module is freed.
        fake_ = control_.Function<FakeLinvoraControlFn>("FakeLinvoraControl")();
        // The probe switch and the status table belong to the process, not to the fixture, so they
        // are reset here and again in TearDown.
        SetCommProbeSwitch(false);
        SetConnectedStatus(-1, 0);
    }
    void TearDown() override {
        // The order matters: sessions and keepers go while the window and the library still exist,
        // and the module is freed before the base fixture deletes the folder it was loaded from.
        // The shared manager is emptied as well, because some tests use it instead of manager_.
        GetCommDataManager().CloseAllConnections();
        manager_.reset();
        window_.DestroyWindow();
        control_.Free();
        SetCommProbeSwitch(false);
        SetConnectedStatus(-1, 0);
        TempProgramFolderTest::TearDown();
    }

    // The servers are told apart by the letter after "-" in their name, which ends the address.
    void AddServer(const std::string& name, uint16_t port = 7000) {
        tagConnectParam p{};
        Put(p.serverName, name);
        Put(p.address, std::string("10.0.0.") + name.back());
        p.port = port;
        CQXConfigBase(CommIniPath()).WriteServerParam(name.c_str(), p);
    }
    void WriteSite(const SitePublicInfo& site) {
        // Writing changes the file only. Without the reload the process would keep working with
        // its older copy of the settings.
        CQXConfigBase(CommIniPath()).WriteSiteInfo(site);
        ASSERT_TRUE(ReloadProcessSiteInfo());
    }
    // Reads the file afresh, so a check sees what was really saved and not the copy held in
    // memory.
    std::string CurrentInFile() {
        SitePublicInfo site{};
        CQXConfigBase(CommIniPath()).ReadSiteInfo(&site);
        return site.currentServer[0];
    }
    CommThreadData* MakeQuoteKeeper() {
        // Only the quote type is asked for, and the last true holds the timers, so nothing runs
        // until a test calls Tick. The returned keeper belongs to manager_; a second call replaces
        // the manager, and the earlier pointer must not be used again.
        manager_ = std::make_unique<CCommDataManager>();
        manager_->CreateServerConnections(window_.m_hWnd, 0xC123, true, false, false, false, false,
                                          false, false, true, nullptr);
        return manager_->GetKeeper(kServerQuote);
    }
    // One tick of the keeper's timer.
    void Tick(CommThreadData* k, int times = 1) {
        // Calling the procedure directly saves waiting for real seconds. 0x113 is WM_TIMER, and
        // the timer id argument carries the keeper's address.
        for (int i = 0; i < times; ++i)
            CommThreadData::TimerProc(window_.m_hWnd, 0x113, reinterpret_cast<uintptr_t>(k), 0);
    }
    std::string LastAddress() { return fake_->lastParam.address; }

    ui::Window window_;
    base::LoadedModule control_;
    FakeLinvoraState* fake_ = nullptr;
    std::unique_ptr<CCommDataManager> manager_;
};

}  // namespace

TEST_F(CommManagerTest, KeeperIsBuiltFromTheSettings) {
    CommThreadData* k = MakeQuoteKeeper();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(fake_->commInitCalls, 1);
    EXPECT_EQ(fake_->profile, CommIniPath());
    const tagConnectParam& p = k->connection()->param;
    EXPECT_STREQ(p.serverName, "行情-C");
    // The unary plus passes a promoted copy to the macro, which would otherwise bind a reference
    // to the field itself.
    EXPECT_EQ(+p.port, 7000);
    EXPECT_EQ(+p.flags, kFlagDefault);
    EXPECT_EQ(+p.notifyWindow, window_.m_hWnd);
    EXPECT_EQ(+p.serverKind, 258);
    EXPECT_STREQ(p.user, "user");  // the common login
    // Hold timers: no timer runs, the start is pending.
    EXPECT_EQ(k->timerId(), 0u);
    // Taking a pending start also removes it, so the second call finds nothing and its low 16 bits
    // are all set.
    EXPECT_EQ(manager_->TakePendingType(), kServerQuote);
    EXPECT_EQ(manager_->TakePendingType() & 0xFFFF, 0xFFFF);
    EXPECT_EQ(fake_->connectCalls, 0);
}

TEST_F(CommManagerTest, FailedSessionsGoRoundTheConfiguredServers) {
    CommThreadData* k = MakeQuoteKeeper();
    // No automatic login: the first attempt already takes the server after the current C.
    Tick(k);
    EXPECT_EQ(fake_->connectCalls, 1);
    EXPECT_EQ(LastAddress(), "10.0.0.A");
    // The server chosen in turn is also saved as the current one.
    EXPECT_EQ(CurrentInFile(), "行情-A");
    EXPECT_EQ(k->wait, 10);
    // The attempt fails (the library closed it): nothing happens until the wait has run down.
    fake_->state[k->connection()->handle()] = kSessionClosed;
    // Ten ticks bring the wait from 10 down to 0, and only the eleventh finds it at 0 and
    // connects. That is why the later rounds tick 11 times.
    Tick(k, 10);
    EXPECT_EQ(fake_->connectCalls, 1);
    Tick(k);
    EXPECT_EQ(fake_->connectCalls, 2);
    EXPECT_EQ(LastAddress(), "10.0.0.B");
    // The closed session was released before the new one was made.
    ASSERT_EQ(fake_->releases.size(), 1u);
    EXPECT_EQ(fake_->releases[0], 100u);
    // Each new session has a handle of its own, so the closed state has to be set again for every
    // attempt.
    fake_->state[k->connection()->handle()] = kSessionClosed;
    Tick(k, 11);
    EXPECT_EQ(LastAddress(), "10.0.0.C");
    fake_->state[k->connection()->handle()] = kSessionClosed;
    Tick(k, 11);
    EXPECT_EQ(LastAddress(), "10.0.0.A");  // round again
    EXPECT_EQ(fake_->connectCalls, 4);
    // While the library reports the session as being set up, the keeper waits for it.
    Tick(k, 11);
    EXPECT_EQ(fake_->connectCalls, 4);
}

TEST_F(CommManagerTest, AutomaticLoginStartsWithTheCurrentOrARandomServer) {
    SitePublicInfo site{};
    CQXConfigBase(CommIniPath()).ReadSiteInfo(&site);
    site.autoLogin = 1;
    WriteSite(site);
    CommThreadData* k = MakeQuoteKeeper();
    Tick(k);
    // With automatic login the first attempt stays with the current server C, and the wait after
    // it is 3 ticks instead of 10.
    EXPECT_EQ(LastAddress(), "10.0.0.C");
    EXPECT_EQ(k->wait, 3);
    EXPECT_TRUE(k->firstAttemptDone);

    site.autoSelectSite[0] = 1;
    WriteSite(site);
    // A new keeper is needed because the old one has already made its first attempt, and only that
    // one picks at random.
    k = MakeQuoteKeeper();
    Tick(k);
    const std::string random = LastAddress();
    EXPECT_TRUE(random == "10.0.0.A" || random == "10.0.0.B" || random == "10.0.0.C") << random;
    // The first seven characters of the address are the same for all servers, so substr(7) leaves
    // the letter that ends the server's name.
    EXPECT_EQ(CurrentInFile(), "行情-" + random.substr(7));
    // Later attempts go round the list again instead of picking at random.
    fake_->state[k->connection()->handle()] = kSessionClosed;
    // Three ticks use up the wait and the fourth connects. The result is A whichever server was
    // picked before, so the random pick doesn't move the keeper's place in the list.
    Tick(k, 4);
    EXPECT_EQ(LastAddress(), "10.0.0.A");
}

TEST_F(CommManagerTest, KeeperWithoutPortOrAddressNeverConnects) {
    tagConnectParam p{};
    Put(p.serverName, "行情-C");
    // The address is filled in, so port 0 alone is what keeps the keeper from connecting.
    p.port = 0;
    Put(p.address, "10.0.0.9");
    CQXConfigBase(CommIniPath()).WriteServerParam("行情-C", p);
    CCommDataManager& manager = GetCommDataManager();
    manager.CreateServerConnections(window_.m_hWnd, 0, true, false, false, false, false, false,
                                    false, true, nullptr);
    CommThreadData* k = manager.GetKeeper(kServerQuote);
    ASSERT_NE(k, nullptr);
    // The value 7 is a mark: finding it unchanged after 20 ticks shows that such a keeper leaves
    // the status table alone as well.
    SetConnectedStatus(kServerQuote, 7);
    Tick(k, 20);
    EXPECT_EQ(fake_->connectCalls, 0);
    EXPECT_EQ(GetConnectedStatus(kServerQuote), 7);
    manager.CloseAllConnections();
    EXPECT_EQ(manager.keeperCount(), 0u);
}

TEST_F(CommManagerTest, ProbesLiveSessionsOnlyWhileTheSwitchIsOn) {
    CCommDataManager& manager = GetCommDataManager();
    manager.CreateServerConnections(window_.m_hWnd, 0, true, false, false, false, false, false,
                                    false, true, nullptr);
    CommThreadData* k = manager.GetKeeper(kServerQuote);
    Tick(k);
    const TavHandle h = k->connection()->handle();
    fake_->state[h] = kSessionOnline;
    // With the wait at 0 the next tick acts at once. The switch is still off, so that tick sends
    // nothing but does record status 1.
    k->wait = 0;
    Tick(k);
    EXPECT_TRUE(fake_->sends.empty());
    EXPECT_EQ(GetConnectedStatus(kServerQuote), 1);

    // No reset of the wait is needed here, because the tick without a probe left it at 0.
    SetCommProbeSwitch(true);
    Tick(k);
    ASSERT_EQ(fake_->sends.size(), 1u);
    EXPECT_EQ(fake_->sends[0], std::make_pair(h, -1));  // no data, length -1: the keep-alive
    EXPECT_EQ(k->wait, 10);

    // A probe that the library refuses means a dead session: closed and replaced at once.
    fake_->sendResult = 0;
    // The probe before set the wait to 10, which would put off the refused one. In this single
    // tick the session is closed, status 0 is recorded and a second connect is made.
    k->wait = 0;
    Tick(k);
    ASSERT_EQ(fake_->disconnects.size(), 1u);
    EXPECT_EQ(fake_->disconnects[0], h);
    EXPECT_EQ(GetConnectedStatus(kServerQuote), 0);
    EXPECT_EQ(fake_->connectCalls, 2);
    manager.CloseAllConnections();
}

TEST_F(CommManagerTest, ReconnectActsOnTheLowFourBitsOfTheType) {
    AddServer("期货-F");
    AddServer("期货-G");
    SitePublicInfo site{};
    CQXConfigBase(CommIniPath()).ReadSiteInfo(&site);
    // Slot 1 holds the current futures server, so the switch from F to G can be seen in the file.
    Put(site.currentServer[1], "期货-F");
    WriteSite(site);
    manager_ = std::make_unique<CCommDataManager>();
    EXPECT_EQ(manager_->CreateServerConnections(window_.m_hWnd, 0, true, false, true, false, false,
                                                false, false, true, nullptr),
              2);
    // A menu entry naming another server switches to it, records it and connects.
    manager_->Reconnect(0x1012, "期货-G");
    // The low four bits of 0x1012 are 2, the futures type, so the quote keeper created beside it
    // makes no connection.
    EXPECT_EQ(fake_->connectCalls, 1);
    EXPECT_EQ(+fake_->lastParam.serverKind, 264);
    EXPECT_STREQ(fake_->lastParam.address, "10.0.0.G");
    SitePublicInfo stored{};
    CQXConfigBase(CommIniPath()).ReadSiteInfo(&stored);
    EXPECT_STREQ(stored.currentServer[1], "期货-G");
    CommThreadData* k = manager_->GetKeeper(kServerFutures);
    EXPECT_EQ(k->currentServer, "期货-G");
    EXPECT_EQ(k->wait, 3);
    // The keepers were created with their timers held, yet an explicit reconnect starts the timer.
    EXPECT_NE(k->timerId(), 0u);

    // Type -1 closes every keeper's session and lets each start over.
    const TavHandle h = k->connection()->handle();
    fake_->state[h] = kSessionOnline;
    // Set by hand so that its return to false shows that the keeper starts over.
    k->firstAttemptDone = true;
    manager_->Reconnect(-1);
    EXPECT_FALSE(k->connection()->HasHandle());
    EXPECT_FALSE(k->firstAttemptDone);
    // The handle is searched for instead of compared with one position, as the order in which
    // sessions are closed isn't what counts here.
    EXPECT_NE(std::find(fake_->disconnects.begin(), fake_->disconnects.end(), h),
              fake_->disconnects.end());
}

TEST_F(CommManagerTest, MarketSwitchesDecideWhichKeepersExist) {
    // This switch outweighs the request below: all seven types are asked for, and without futures
    // six keepers are made.
    base::WriteProfileString("通讯设置-市场分类开关", "期货", "0", ZephyStarIniPath());
    manager_ = std::make_unique<CCommDataManager>();
    EXPECT_EQ(manager_->CreateServerConnections(window_.m_hWnd, 0, true, true, true, true, true,
                                                true, true, true, nullptr),
              6);
    EXPECT_EQ(manager_->GetConnection(kServerFutures), nullptr);
    // 272 is the server kind of the gold connection; the lookup goes by that number and not by the
    // server type.
    EXPECT_EQ(manager_->FindConnectionByCode(272), manager_->GetConnection(kServerGold));
    EXPECT_EQ(+manager_->GetKeeper(kServerInfo)->connection()->param.serverKind, 267);
}

TEST_F(CommManagerTest, NotificationsReachThePageFrameSlots) {
    manager_ = std::make_unique<CCommDataManager>();
    manager_->CreateServerConnections(window_.m_hWnd, 0, true, true, false, false, false, false,
                                      false, true, nullptr);
    CommConnection* quote = manager_->GetConnection(kServerQuote);
    CommConnection* info = manager_->GetConnection(kServerInfo);
    // Both connections need a live handle, because a notification is matched to its keeper by the
    // session it names.
    quote->Connect();
    info->Connect();
    NotifyDouble notify;

    CommNotifyData data;
    data.size = 36;
    data.kind = kNotifyReceived;
    data.session = quote->handle();
    EXPECT_EQ(manager_->OnCommNotify(&notify, 0, ui::PackPtr(&data)), 11);
    data.session = info->handle();
    EXPECT_EQ(manager_->OnCommNotify(&notify, 0, ui::PackPtr(&data)), 22);
    // A session no keeper holds goes to both slots.
    data.session = 999;
    // With both slots called there is no single answer to pass on, so the result is 0 rather than
    // 11 or 22.
    EXPECT_EQ(manager_->OnCommNotify(&notify, 0, ui::PackPtr(&data)), 0);
    ASSERT_EQ(notify.calls.size(), 4u);
    EXPECT_EQ(notify.calls[0].slot, 1);
    EXPECT_EQ(notify.calls[1].slot, 2);
    EXPECT_EQ(notify.calls[2].slot, 1);
    EXPECT_EQ(notify.calls[3].slot, 2);
    // A missing receiver and a missing data pointer are both refused with 0 before anything is
    // passed on.
    EXPECT_EQ(manager_->OnCommNotify(nullptr, 0, ui::PackPtr(&data)), 0);
    EXPECT_EQ(manager_->OnCommNotify(&notify, 0, 0), 0);

    // Closed by the peer: the library may release the session, the keeper forgets it.
    CommNotifyData closed;
    closed.size = 20;
    closed.kind = kNotifyDisconnected;
    closed.session = quote->handle();
    closed.status = 1;
    // The handle is saved first, since the notification clears it in the connection and the
    // release is checked against it.
    const TavHandle h = quote->handle();
    manager_->OnCommNotify(&notify, 0, ui::PackPtr(&closed));
    EXPECT_FALSE(quote->HasHandle());
    ASSERT_EQ(fake_->releases.size(), 1u);
    EXPECT_EQ(fake_->releases[0], h);
    // Closed by the library itself: the handle stays until the next connect releases it.
    closed.session = info->handle();
    closed.status = 0;
    manager_->OnCommNotify(&notify, 0, ui::PackPtr(&closed));
    EXPECT_TRUE(info->HasHandle());

    // Other threads are refused.
    int fromThread = -1;
    // Starting from -1, a result of 0 proves that the call was made and refused. The join comes
    // before the variable is read, so the two threads never touch it at once.
    std::thread([&] {
        fromThread = manager_->OnCommNotify(&notify, 0, ui::PackPtr(&data));
    }).join();
    EXPECT_EQ(fromThread, 0);

    // 1024 to 1026 carry a connection.
    EXPECT_EQ(manager_->OnCommNotify(&notify, 1024, ui::PackPtr(quote)), 1);
    fake_->state[quote->handle()] = kSessionOnline;
    EXPECT_EQ(manager_->OnCommNotify(&notify, 1025, ui::PackPtr(quote)), 1);
    manager_->OnCommNotify(&notify, 1026, ui::PackPtr(quote));
    EXPECT_FALSE(quote->HasHandle());
}

TEST_F(CommManagerTest, ALoginAnswerSavesAServerMarkedForSavingOnce) {
    CCommDataManager& manager = GetCommDataManager();
    manager.CreateServerConnections(window_.m_hWnd, 0, true, false, false, false, false, false,
                                    false, true, nullptr);
    CommConnection* c = manager.GetConnection(kServerQuote);
    // Only the user and the port are set. The other fields stay empty, as when someone changes
    // just part of the login.
    LoginTarget login{};
    Put(login.user, "typed");
    login.port = 7300;
    ApplyLoginToConnection(c, &login);
    // The value 100 marks the server for saving. The changed login is tried at once but reaches
    // the file only after the server has answered.
    EXPECT_EQ(+c->param.saveState, 100);
    EXPECT_STREQ(fake_->lastParam.user, "typed");
    EXPECT_EQ(+fake_->lastParam.port, 7300);
    EXPECT_STREQ(fake_->lastParam.address, "10.0.0.C");  // an empty address keeps the old one
    EXPECT_EQ(ProcessSiteInfo().autoReconnect, 1);

    NotifyDouble notify;
    CommNotifyData answer;
    answer.size = 24;
    answer.kind = kNotifyLoginAnswer;
    answer.session = c->handle();
    manager.OnCommNotify(&notify, 0, ui::PackPtr(&answer));
    EXPECT_EQ(GetConnectedStatus(kServerQuote), 1);
    // Saving clears the mark, which is what stops the second answer below from writing port 7400
    // over the stored 7300.
    EXPECT_EQ(+c->param.saveState, 0);
    tagConnectParam stored{};
    ASSERT_TRUE(CQXConfigBase(CommIniPath()).ReadServerParam("行情-C", &stored, kServerQuote));
    EXPECT_EQ(+stored.port, 7300);
    // Once only: a later change is not written by the next answer.
    c->param.port = 7400;
    manager.OnCommNotify(&notify, 0, ui::PackPtr(&answer));
    ASSERT_TRUE(CQXConfigBase(CommIniPath()).ReadServerParam("行情-C", &stored, kServerQuote));
    EXPECT_EQ(+stored.port, 7300);
    manager.CloseAllConnections();
}

TEST_F(CommManagerTest, StatusTextShowsEachKeeper) {
    manager_ = std::make_unique<CCommDataManager>();
    manager_->CreateServerConnections(window_.m_hWnd, 0, true, true, false, false, false, false,
                                      false, true, nullptr);
    AddServer("资讯-I", 7200);
    SitePublicInfo site{};
    CQXConfigBase(CommIniPath()).ReadSiteInfo(&site);
    Put(site.currentServer[2], "资讯-I");
    // The info server gets its name only after the keepers were created, and the status text must
    // still show it.
    WriteSite(site);
    CommConnection* quote = manager_->GetConnection(kServerQuote);
    quote->Connect();
    fake_->state[quote->handle()] = kSessionOnline;
    quote->param.displayNumber = 0;
    // A keeper's last error takes the place of the plain word for disconnected; once it is
    // cleared, 断开 appears again.
    manager_->GetKeeper(kServerInfo)->lastError = "连接站点失败";
    EXPECT_EQ(manager_->GetStatusText(), "行情-C：连接\r\n资讯-I：连接站点失败");
    manager_->GetKeeper(kServerInfo)->lastError.clear();
    EXPECT_EQ(manager_->GetStatusText(), "行情-C：连接\r\n资讯-I：断开");
}

TEST_F(CommManagerTest, CookieAndOptionsReachTheLibrary) {
    CommThreadData* k = MakeQuoteKeeper();
    CommConnection* c = k->connection();
    // The cookie goes to the library as a length and bytes, with no terminator, so the length is
    // 6.
    c->cookie = {'c', 'o', 'o', 'k', 'i', 'e'};
    c->Connect();
    EXPECT_EQ(+fake_->lastParam.cookieLength, 6);
    EXPECT_EQ(fake_->lastCookie, c->cookie);
    EXPECT_EQ(c->ShowOptions(0x10), 7);
    EXPECT_EQ(fake_->lastOptionFlags, 0x10);
    // The options window is given the name of the connection's server as its title.
    EXPECT_EQ(fake_->lastOptionTitle, "行情-C");
}

TEST_F(CommManagerTest, TimersRunTheKeepersEverySecond) {
    manager_ = std::make_unique<CCommDataManager>();
    manager_->CreateServerConnections(window_.m_hWnd, 0, true, false, false, false, false, false,
                                      false, false, nullptr);
    CommThreadData* k = manager_->GetKeeper(kServerQuote);
    EXPECT_NE(k->timerId(), 0u);  // started on creation
    // Here the real timer does the work, so messages must be pumped for it to fire. The limit of
    // 2500 ms leaves room for two one-second periods.
    EXPECT_TRUE(ui::test::PumpUntil([&] { return fake_->connectCalls == 1; }, 2500));
    manager_->SetCheckTimer(false, -1);
    EXPECT_EQ(k->timerId(), 0u);
    // Stopping the timers with type -1 leaves the keeper marked as waiting to start, the same
    // state as when it is created with timers held.
    EXPECT_TRUE(k->startPending);
}

TEST_F(CommManagerTest, CloseAllDisconnectsAndLogsEachServer) {
    manager_ = std::make_unique<CCommDataManager>();
    manager_->CreateServerConnections(window_.m_hWnd, 0, true, false, false, false, false, false,
                                      false, true, nullptr);
    manager_->GetConnection(kServerQuote)->Connect();
    manager_->CloseAllConnections();
    EXPECT_EQ(manager_->keeperCount(), 0u);
    EXPECT_EQ(fake_->disconnects.size(), 1u);
    std::string log;
    ASSERT_TRUE(base::ReadWholeFile(GetRunLogPath(), &log));
    // The server's name must appear in the run log even though its keeper is gone by then.
    EXPECT_NE(log.find("行情-C"), std::string::npos);
}

TEST(CommManagerHeads, ServerTypesInRequestHeads) {
    uint8_t head[28] = {};
    // The server type sits in the upper six bits of byte 3. The two low bits are set beforehand to
    // show that stamping keeps them: type 2 gives 8, and with the 3 the byte is 0x0B.
    head[3] = 0x03;
    StampServerType(head, sizeof head, 264);
    EXPECT_EQ(head[3], (2 << 2) | 0x03);
    EXPECT_EQ(GetHeadServerType(head, sizeof head), 2);
    StampServerType(head, 27, 272);  // too short: untouched
    EXPECT_EQ(GetHeadServerType(head, sizeof head), 2);
    // A type field of 0 reads as 1, but only in a head of the full 28 bytes; the shorter lengths
    // 15 and 20 give -1.
    head[3] = 0;
    EXPECT_EQ(GetHeadServerType(head, 15), -1);
    EXPECT_EQ(GetHeadServerType(head, 20), -1);
    EXPECT_EQ(GetHeadServerType(head, 28), 1);
    head[0] = 0xFE;
    head[1] = 0x8F;
    EXPECT_EQ(GetHeadServerType(head, 28), -1);  // the combined request has no server type
    head[3] = 0xFC;
    EXPECT_EQ(GetHeadServerType(head, 28), -1);  // a signed byte: 0xFC >> 2 is -1

    // The result is the part of the flags that the server type covers: futures keeps 0x08, and
    // info keeps none even of 0xFF.
    EXPECT_EQ(ServesType(kServerFutures, 0x08), 0x08);
    EXPECT_EQ(ServesType(kServerInfo, 0xFF), 0);
    SetServerFlagsStatus(kServerGold, 0x20);
    EXPECT_TRUE(TypeServedByOwnServer(kServerGold));
    // Type 9 is outside the table, so the write is dropped and the read gives 0.
    SetServerFlagsStatus(9, 1);
    EXPECT_EQ(GetServerFlagsStatus(9), 0);
    // Type -1 clears the flags of all types, which also keeps the gold flag from reaching later
    // tests.
    SetServerFlagsStatus(-1, 0);
    EXPECT_FALSE(TypeServedByOwnServer(kServerGold));
    EXPECT_EQ(GetServerTypeOfCode(nullptr), -1);
}

TEST_F(CommManagerTest, ConnectionMenuListsTheServersOfEachKeeperAndTheCommands) {
    MakeQuoteKeeper();
    // The handle starts at 0 and is filled in by the call; from then on the test owns the menu and
    // has to destroy it.
    std::uintptr_t menu = 0;
    ASSERT_TRUE(manager_->BuildConnectionMenu(&menu, true));
    // One keeper, not connected, three servers: a sub-menu named after the current server.
    ASSERT_EQ(ui::GetMenuItemCount(menu), 4);
    EXPECT_EQ(ui::GetMenuString(menu, 0, ui::MF_BYPOSITION), "行情-C 没有连接");
    ui::HMENU servers = ui::GetSubMenu(menu, 0);
    ASSERT_NE(servers, 0u);
    ASSERT_EQ(ui::GetMenuItemCount(servers), 3);
    const std::string texts[] = {"行情-A", "行情-B", "连接行情-C"};
    for (int k = 0; k < 3; ++k) {
        // The id packs the server's position and the keeper's type: position 1 of type 2 gives
        // 0x1012, the form that Reconnect takes apart by its low four bits.
        EXPECT_EQ(ui::GetMenuItemID(servers, k), ui::UINT(0x1000 + 16 * k + kServerQuote));
        EXPECT_EQ(ui::GetMenuString(servers, k, ui::MF_BYPOSITION), texts[k]);
        // Only the current server, C at position 2, is checked, and its text alone starts with 连接.
        const bool checked = (ui::GetMenuState(servers, k, ui::MF_BYPOSITION) & ui::MF_CHECKED);
        EXPECT_EQ(checked, k == 2);
    }
    // A separator, no "断开所有" with fewer than two connected keepers, then the two commands.
    EXPECT_EQ(ui::GetMenuState(menu, 1, ui::MF_BYPOSITION) & ui::MF_SEPARATOR, ui::MF_SEPARATOR);
    EXPECT_EQ(ui::GetMenuItemID(menu, 2), 110u);
    EXPECT_EQ(ui::GetMenuItemID(menu, 3), 200u);
    // Destroying the menu also destroys the sub-menu attached to it, so servers needs no call of
    // its own.
    ui::DestroyMenu(menu);

    // Without the commands: one entry per keeper only.
    menu = 0;
    ASSERT_TRUE(manager_->BuildConnectionMenu(&menu, false));
    EXPECT_EQ(ui::GetMenuItemCount(menu), 1);
    ui::DestroyMenu(menu);
    EXPECT_FALSE(manager_->BuildConnectionMenu(nullptr, true));
}
