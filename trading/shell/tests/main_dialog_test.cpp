// The main window: its account strip, tab areas and status bar, the idle count, the screen lock
// and its password, and leaving.
#include "trading/shell/main_dialog.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/clock.h"
#include "shell_test_support.h"
#include "trading/shell/input_script.h"
#include "trading/shell/shell_session.h"
#include "ui/message_box.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/system.h"
#include "ui/test_driver.h"

namespace {

using namespace shell_test;
using namespace trading::shell;

// Checks the pure rules for idle counting, version notices, quit questions and server notices
// first, then drives a real main window against a local trade server. Each window test queues
// WaitFor/Then steps in an InputScript, starts it and enters DoModal, which runs the steps until
// one of them closes the window. The fixture's message box hook joins the two sides: it records
// each box text in boxes_ and answers yes/no boxes with answer_, so a step must set answer_ before
// it posts WM_CLOSE. Settings and session data outlive a test, so tests that change them put them
// back.
TEST(IdleCountTest, LocksOnTheSecondAfterTheTimeout) {
    struct Case {
        unsigned idle;
        int timeout;
        bool locked;
        unsigned next;
        bool lock;
    } cases[] = {
        {0, 0, false, 0, false},  // no timeout: never counts
        {59, 1, false, 60, false},
        {60, 1, false, 60, true},
        {30, 1, true, 30, false},  // locked: the count stands
    };
    for (const Case& c : cases) {
        const IdleStep s = NextIdleStep(c.idle, c.timeout, c.locked);
        EXPECT_EQ(s.seconds, c.next) << c.idle;
        EXPECT_EQ(s.lock, c.lock) << c.idle;
    }
    // A text comparison would put "10.0" before "9.0", because '1' sorts below '9', and the notice
    // would be missed.
    EXPECT_TRUE(VersionNoticeDue("10.0", "9.0"));  // as numbers, not as texts
    EXPECT_TRUE(VersionNoticeDue("2.1", "2.0"));
    // An empty second version still makes the notice due, while an empty first version in the last
    // check never does.
    EXPECT_TRUE(VersionNoticeDue("2.1", ""));
    EXPECT_FALSE(VersionNoticeDue("2.0", "2.0"));
    EXPECT_FALSE(VersionNoticeDue("", "1.0"));
}

// The expected texts are compared whole with what QuitQuestions returns and with the recorded
// boxes, so a change of wording in the program has to be repeated here.
const std::string kPlainQuit = "确认退出交易？";
const std::string kLocalStops =
    "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成本地止损止盈条件单。确认退出岚舟系统吗？";
const std::string kServerStops =
    "系统中有未成交的开仓委托报单，退出系统后，若该报单成交，系统无法生成自动止损止盈条件单并存放于服务器。确认退出岚舟系统吗？";
const std::string kUnsent = "当前存在未发送的本地预埋单，关闭交易端后将保存到本交易日的下次登录，确认退出";

// QuitState is filled by position, so the rows depend on its field order: the lock flag first,
// then the four flags printed on failure. Outside the lock the list ends with exactly one closing
// question, kUnsent when pre-orders are on and some are unsent, otherwise kPlainQuit. A pending
// opening order puts a stop-order question in front of it, and the server flag picks which of the
// two.
TEST(QuitQuestionsTest, AskedInTurn) {
    struct Case {
        QuitState state;
        std::vector<std::string> questions;
    } cases[] = {
        {{true, true, true, false, true}, {}},  // leaving from the lock asks nothing
        {{false, false, true, false, true}, {kPlainQuit}},  // without pre-orders: the plain one
        {{false, true, false, false, false}, {kPlainQuit}},
        {{false, true, false, false, true}, {kUnsent}},
        {{false, true, true, false, false}, {kLocalStops, kPlainQuit}},
        {{false, true, true, true, false}, {kServerStops, kPlainQuit}},
        {{false, true, true, false, true}, {kLocalStops, kUnsent}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuitQuestions(c.state), c.questions)
            << c.state.preOrder << c.state.pendingOpenOrder << c.state.stopOrdersOnServer
            << c.state.unsentPreOrder;
}

TEST(ServerNoticeTest, ADownloadThatFailsShowsNothingAndLeavesTipsIniAlone) {
    ASSERT_TRUE(Folder().ok);
    const std::string folder = Folder().dir + "notice/";
    // Starts from an empty folder, since the file count at the end would also include leftovers of
    // an earlier run.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string tips = "[Tips]\r\nRisk1=keep\r\n";
    {
        // Binary mode keeps the \r\n pairs as written, so the later comparison is byte for byte.
        // The inner block closes the stream, and so flushes it, before the fetches run.
        std::ofstream out(folder + "Tips.ini", std::ios::binary);
        out << tips;
    }
    EXPECT_EQ(FetchServerNotice("", folder), "");
    // Nothing listens on port 1; a plain http address is refused as unverifiable.
    EXPECT_EQ(FetchServerNotice("https://127.0.0.1:1/notice.txt", folder), "");
    EXPECT_EQ(FetchServerNotice("http://127.0.0.1:1/notice.txt", folder), "");
    EXPECT_EQ(ReadFile(folder + "Tips.ini"), tips);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    // Tips.ini itself is the one file counted.
    EXPECT_EQ(files, 1);  // no download file left behind
}

TEST(ServerNoticeTest, AVerifiedServersNoticeIsReadWholeAndItsFileRemoved) {
    ASSERT_TRUE(Folder().ok);
    const std::string folder = Folder().dir + "notice_ok/";
    const std::string served = folder + "www/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(served);
    // Makes a throwaway self-signed certificate. The subjectAltName entry is needed because the
    // client connects to an IP address and checks that address against the certificate.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -days 1 -keyout '" + served +
                             "key.pem' -out '" + served + "cert.pem' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl command";
    {
        std::ofstream out(served + "notice.txt", std::ios::binary);
        out << "Market closes early\nSee the bulletin\n";
    }
    // Derives the port from the process id so that parallel runs rarely collide; the result lies
    // between 20000 and 39999. Process 1234 gives 20000 + 1241 = 21241.
    const int port = 20000 + (getpid() + 7) % 20000;
    // s_server with -WWW serves files relative to its current directory, hence the cd. The timeout
    // ends the background server after 10 seconds, so the test needs no step to stop it.
    const std::string serve = "cd '" + served + "' && timeout 10 openssl s_server -quiet -accept " +
                              std::to_string(port) +
                              " -cert cert.pem -key key.pem -WWW >/dev/null 2>&1 &";
    // The trailing & makes the shell return at once, so a 0 here says only that the command was
    // launched. The pause that follows gives the server time to listen.
    ASSERT_EQ(std::system(serve.c_str()), 0);
    ::usleep(800 * 1000);
    // The test's own certificate is the one root trusted.
    ::setenv("SSL_CERT_FILE", (served + "cert.pem").c_str(), 1);
    const std::string text =
        FetchServerNotice("https://127.0.0.1:" + std::to_string(port) + "/notice.txt", folder);
    ::unsetenv("SSL_CERT_FILE");
    // The file was written with bare \n line ends; the fetched text comes back with \r\n.
    EXPECT_EQ(text, "Market closes early\r\nSee the bulletin\r\n");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);  // only the served folder
}

// A main window whose login goes straight to the session (no dialog).
class DirectLoginMain : public CMainDlg {
  public:
    // Replaces the login dialog with direct session calls using the test account. The network
    // settings are loaded first, then the server list from the configuration that the fixture
    // wrote. Authenticate must return 0 before UserLogin is tried, and a failure of either makes
    // the login fail.
    bool DoLogin() override {
        trading::CTraderCpMgr& mgr = SessionManager();
        mgr.LoadNetSettings();
        std::vector<LoginServerEntry> servers;
        LoadLoginServers(AppSettings().GetConfigIni(), servers);
        // The empty check comes first in the condition, so servers[0] is read only when there is
        // an entry.
        if (servers.empty() ||
            mgr.Authenticate(kUser, kPassword, servers[0].host, servers[0].port, "1", false) != 0)
            return false;
        bool email = false;
        return mgr.UserLogin(email, "1") == 0;
    }
};

class MainDialogTest : public ::testing::Test {
  protected:
    // The order matters: the server must be running before its address can go into the
    // configuration, and PrepareSettings comes after that file is written. The ASSERT lines end
    // the setup early, which is why TearDown tests server_ before using it.
    void SetUp() override {
        ASSERT_TRUE(Folder().ok);
        ui::test::InitHeadless();
        server_ = StartServer();
        ASSERT_TRUE(server_);
        WriteConfig(LoginIp(*server_));
        PrepareSettings();
        // Masks the type bits so that icon and default-button flags don't hide a yes/no box. Other
        // boxes get IDOK whatever answer_ holds.
        ui::test::SetMessageBoxHook([this](const ui::test::MessageBoxCall& call) {
            boxes_.push_back(call.text);
            return (call.type & ui::MB_TYPEMASK) == ui::MB_YESNO ? answer_ : ui::IDOK;
        });
    }
    void TearDown() override {
        // The hook captures this, so it has to be removed before the fixture object is destroyed.
        ui::test::SetMessageBoxHook(nullptr);
        if (server_) server_->Stop();
    }
    std::unique_ptr<trade_server::TradeServer> server_;
    std::vector<std::string> boxes_;
    // Starts as No, so a quit question that a test did not prepare for keeps the window open.
    int answer_ = ui::IDNO;
};

TEST_F(MainDialogTest, LockTakesOnlyTheLoginPasswordAndLeavingAsksFirst) {
    // The steps capture dlg, boxes_ and answer_ by reference; this works because DoModal returns
    // before these locals go out of scope.
    DirectLoginMain dlg;
    InputScript script;
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] { dlg.PostMessage(ui::WM_COMMAND, kCmdLockScreen, 0); })
        .WaitFor([&] { return dlg.LockWindow() != nullptr; })
        .Then([&] {
            // The lock shows in two places, the settings flag and the lock window, and both are
            // checked on the way in and on the way out.
            EXPECT_TRUE(AppSettings().screenLocked);
            CUnlock* lock = dlg.LockWindow();
            ui::test::SavePng(ui::test::RenderWindow(lock->m_hWnd), PictureDir() + "lock.png");
            lock->SetDlgItemText(kLockPassword, "wrong99");
            // SendMessage returns after the command has been handled, so the error box is already
            // recorded when the next line reads it.
            lock->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
            // This also leaves an element in boxes_, which the later wait relies on when it reads
            // back() while the quit question has not appeared yet.
            EXPECT_EQ(boxes_.back(), "密码错误!");
            EXPECT_NE(dlg.LockWindow(), nullptr);
            lock->SetDlgItemText(kLockPassword, kPassword);
            lock->SendMessage(ui::WM_COMMAND, ui::IDOK, 0);
            // Asks the dialog again instead of using the lock pointer, which belongs to a window
            // that the right password has just closed.
            EXPECT_EQ(dlg.LockWindow(), nullptr);
            EXPECT_FALSE(AppSettings().screenLocked);
        })
        .Then([&] { dlg.PostMessage(ui::WM_CLOSE, 0, 0); })
        .WaitFor([&] { return boxes_.back() == "确认退出交易？"; })
        .Then([&] {
            // No: the window stays; Yes: it logs out and ends.
            EXPECT_TRUE(dlg.IsWindowVisible());
            // The first close was already answered No inside the hook, so changing the answer here
            // affects only the second close.
            answer_ = ui::IDYES;
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
    // Two closes were posted, but the server saw a single 8002 request.
    EXPECT_EQ(server_->RequestsOf("8002").size(), 1u);
}

// Returns screen coordinates. Callers subtract the client origin on the screen before comparing
// with client positions, or compare two such rectangles directly.
ui::Rect WindowRectOf(ui::HWND hwnd) {
    ui::Rect r;
    ui::GetWindowRect(hwnd, &r);
    return r;
}

TEST_F(MainDialogTest, ShowsTheAccountStripTabAreasAndStatusBarWithoutOverlap) {
    DirectLoginMain dlg;
    InputScript script;
    ui::Rect orderBefore;
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] {
            ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd), PictureDir() + "main_window.png");
            CCustomInfoEx* strip = dlg.AccountStrip();
            CHJStatusBar* status = dlg.StatusBar();
            // A failed ASSERT inside a lambda returns from that lambda only; the test body is
            // still inside DoModal.
            ASSERT_TRUE(strip && status);
            EXPECT_EQ(strip->GetDlgCtrlID(), kAccountStripId);
            EXPECT_EQ(status->GetDlgCtrlID(), kStatusBarId);
            ASSERT_TRUE(strip->IsWindowVisible());
            ASSERT_TRUE(status->IsWindowVisible());
            ASSERT_EQ(status->Panes().size(), 5u);
            EXPECT_EQ(status->Panes()[0].text, "交易日期：2024-01-02");
            ASSERT_GE(strip->Cells().size(), 5u);
            EXPECT_EQ(strip->Cells()[1].title, "可用资金");
            // Caption, strip, the split panels and the status bar from top to bottom.
            ui::Rect client;
            dlg.GetClientRect(&client);
            ui::Point origin(0, 0);
            // Maps client point (0,0) to the screen. Subtracting origin then turns window
            // rectangles into client coordinates, so the checks hold wherever the window stands.
            ui::ClientToScreen(dlg.m_hWnd, &origin);
            const ui::Rect stripRect = WindowRectOf(strip->m_hWnd);
            const ui::Rect splitRect = WindowRectOf(dlg.GetDlgItem(1290)->m_hWnd);
            const ui::Rect statusRect = WindowRectOf(status->m_hWnd);
            // The caption drawn inside the client area takes the top 24 pixels, so the strip has
            // to start exactly there.
            EXPECT_EQ(stripRect.top - origin.y, 24);
            EXPECT_LE(stripRect.bottom, splitRect.top);
            EXPECT_LE(splitRect.bottom, statusRect.top);
            EXPECT_EQ(statusRect.bottom - origin.y, client.bottom);
            EXPECT_EQ(statusRect.Width(), client.Width());
            // The own caption's buttons at the right end of the caption strip, side by side.
            ui::Rect previous;
            // Goes from right to left. The close button must come first: it is checked against the
            // client edge, and only the later ones read previous, which is still unset in the
            // first round.
            for (ui::UINT id : {kCaptionCloseId, kCaptionMaximiseId, kCaptionMinimiseId}) {
                ui::Window* button = dlg.GetDlgItem(int(id));
                ASSERT_TRUE(button && button->IsWindowVisible()) << id;
                const ui::Rect r = WindowRectOf(button->m_hWnd);
                EXPECT_GE(r.top - origin.y, 0);
                EXPECT_LE(r.bottom - origin.y, 24);
                if (id == kCaptionCloseId) {
                    EXPECT_LE(r.right - origin.x, client.right);
                    // Allows a margin of up to 8 pixels: with a client width of 1000 the right
                    // edge may lie from 992 to 1000.
                    EXPECT_GE(r.right - origin.x, client.right - 8);
                } else {
                    EXPECT_LE(r.right, previous.left);
                }
                previous = r;
            }
            // After the loop previous holds the minimise button, the leftmost of the three.
            EXPECT_GT(previous.left - origin.x, 400);  // the title's room
            // Each shows its white glyph on the caption colour.
            const ui::test::Image shot = ui::test::RenderWindow(dlg.m_hWnd);
            for (ui::UINT id : {kCaptionCloseId, kCaptionMaximiseId, kCaptionMinimiseId}) {
                ui::Rect r = WindowRectOf(dlg.GetDlgItem(int(id))->m_hWnd);
                // The picture is indexed from the client corner, so the screen rectangle is
                // shifted by the origin before its pixels are read.
                r.OffsetRect(-origin.x, -origin.y);
                int white = 0;
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        white += shot.Pixel(x, y) == ui::RGB(255, 255, 255);
                // Each exact white pixel adds one to the count. The low bound of 9 proves that a
                // glyph is drawn without fixing its shape.
                EXPECT_GE(white, 9) << id << " at " << r.left << "," << r.top;
            }
            // The tab areas with the lists of the default settings; the order entry's tab.
            CMainPanel& panel = dlg.TradeForm().MainPanel();
            EXPECT_EQ(panel.Up().UpLeft().Tabs().GetItemCount(), 1);
            EXPECT_GE(panel.Up().UpRight().Tabs().GetItemCount(), 1);
            EXPECT_EQ(panel.Down().DownLeft().Tabs().GetItemCount(), 3);
            EXPECT_EQ(panel.Down().DownRight().Tabs().GetItemCount(), 1);
            orderBefore = WindowRectOf(panel.Up().UpLeft().m_hWnd);
            // Fixes the starting side, so that the reversed comparison in the next step proves a
            // move.
            EXPECT_LT(orderBefore.left, WindowRectOf(panel.Up().UpRight().m_hWnd).left);
            // Storing "order panel on the right" moves it there.
            dlg.SwapOrderPane();
        })
        .Then([&] {
            CMainPanel& panel = dlg.TradeForm().MainPanel();
            EXPECT_GT(WindowRectOf(panel.Up().UpLeft().m_hWnd).left,
                      WindowRectOf(panel.Up().UpRight().m_hWnd).left);
            // A second swap undoes the first, so the order pane is back on the left for the
            // remaining checks.
            dlg.SwapOrderPane();
            // The window starts maximised over the work area (the taskbar stays in sight); the
            // button restores it and maximises it again.
            ui::Rect work;
            ASSERT_TRUE(ui::GetWorkArea(&work));
            // Gives the client area in screen coordinates, the same system as the work area it is
            // compared with.
            auto clientOnScreen = [&] {
                ui::Rect c;
                dlg.GetClientRect(&c);
                ui::Point o(0, 0);
                ui::ClientToScreen(dlg.m_hWnd, &o);
                c.OffsetRect(o.x, o.y);
                return c;
            };
            // Requires the client area to stay inside the work area and nearly fill it, leaving a
            // few pixels for a frame. For a work area of 1920 by 1040 at (0,0), the width must be
            // at least 1912 and the bottom at least 1036.
            auto fillsWork = [&] {
                const ui::Rect c = clientOnScreen();
                return c.left >= work.left && c.top >= work.top && c.right <= work.right &&
                       c.bottom <= work.bottom && c.Width() >= work.Width() - 8 &&
                       c.bottom >= work.bottom - 4;
            };
            EXPECT_TRUE(dlg.IsZoomed());
            EXPECT_TRUE(fillsWork());
            // One command does both directions, so it is sent twice, with the zoom state read
            // after each.
            dlg.SendMessage(ui::WM_COMMAND, kCaptionMaximiseId, 0);
            EXPECT_FALSE(dlg.IsZoomed());
            ui::test::SavePng(ui::test::RenderWindow(dlg.m_hWnd),
                              PictureDir() + "main_window_restored.png");
            dlg.SendMessage(ui::WM_COMMAND, kCaptionMaximiseId, 0);
            EXPECT_TRUE(dlg.IsZoomed());
            EXPECT_TRUE(fillsWork());
            // Without the account figures the panels move up under the caption.
            dlg.SendMessage(ui::WM_COMMAND, kCmdShowCustInfo, 0);
            EXPECT_FALSE(dlg.AccountStrip()->IsWindowVisible());
            // Takes the origin afresh, because the window has been restored and maximised since
            // the previous step.
            ui::Point origin(0, 0);
            ui::ClientToScreen(dlg.m_hWnd, &origin);
            // With the strip hidden, the panels start at 24, the place the strip had before.
            EXPECT_EQ(WindowRectOf(dlg.GetDlgItem(1290)->m_hWnd).top - origin.y, 24);
            dlg.SendMessage(ui::WM_COMMAND, kCmdShowCustInfo, 0);
            EXPECT_TRUE(dlg.AccountStrip()->IsWindowVisible());
            answer_ = ui::IDYES;
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
}

TEST_F(MainDialogTest, TradeNoticesShareOnePopup) {
    DirectLoginMain dlg;
    InputScript script;
    // Declared outside the steps because one step stores the popup and a later one compares it.
    trading::CTips2Dlg* first = nullptr;
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] {
            trading::TradeTipInfo tip;
            tip.kind = 0;
            tip.instrument = "Au(T+D)";
            tip.message = "ok";
            PostTradeTip(tip);
        })
        .WaitFor([&] { return dlg.TipsPopup() && dlg.TipsPopup()->IsWindowVisible(); })
        .Then([&] {
            first = dlg.TipsPopup();
            trading::TradeTipInfo tip;
            tip.kind = 2;
            // The comparison waits for the next step, so that the second notice can be handled
            // first. An equal pointer then shows that the popup was reused and not replaced.
            PostTradeTip(tip);
        })
        .Then([&] {
            EXPECT_EQ(dlg.TipsPopup(), first);
            answer_ = ui::IDYES;
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
}

// Leaving with local conditional orders on: an opening order not yet filled and an unsent
// pre-order each ask first; No to any question keeps the window.
TEST_F(MainDialogTest, LeavingWithAnOpenOrderAndUnsentPreOrdersAsksBothQuestions) {
    // Rewrites the configuration that SetUp made and prepares the settings again; the assertion
    // confirms that the pre-order switch arrived before the test builds on it.
    WriteConfig(LoginIp(*server_), "PreOrder=1\r\n");
    PrepareSettings();
    ASSERT_TRUE(AppSettings().PreOrder());
    // Copies the current hooks before they are replaced, so that they can be put back.
    const OrderEntryHooks saved = OrderEntry();
    OrderEntryHooks hooks;
    hooks.hasUnsentPreOrders = [] { return true; };
    // False selects the local wording, kLocalStops, for the stop-order question.
    hooks.stopPLServerMode = [] { return false; };
    SetOrderEntryHooks(hooks);
    // Restores hooks and configuration in its destructor, so this also happens when an assertion
    // leaves the test early. It is declared before dlg and is therefore destroyed after it, and
    // the server address is taken while the server is running.
    struct Restore {
        OrderEntryHooks hooks;
        std::string ip;
        ~Restore() {
            SetOrderEntryHooks(hooks);
            WriteConfig(ip);
            PrepareSettings();
        }
    } restore{saved, LoginIp(*server_)};

    DirectLoginMain dlg;
    InputScript script;
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] {
            // Puts an order straight into the session data without sending one to the server.
            // These three fields make it count as an opening order still unfilled.
            trading::DeferOrderInfo open;
            open.offSetFlag = "0";
            open.buyOrSell = "b";
            open.status = "o";
            SessionManager().Data().orders.deferOrders["L900"] = open;
            // Drops whatever was recorded during login, so that the wait below reacts to the quit
            // question alone.
            boxes_.clear();
            answer_ = ui::IDNO;
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        })
        .WaitFor([&] { return !boxes_.empty(); })
        .Then([&] {
            // The chain stops at the first No: kUnsent is also due in this state but isn't asked.
            EXPECT_EQ(boxes_, std::vector<std::string>{kLocalStops});  // No: nothing more
            EXPECT_TRUE(dlg.IsWindowVisible());
            boxes_.clear();
            answer_ = ui::IDYES;
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(script.Done());
    // boxes_ was cleared before the second close, so it holds just that close's questions in the
    // order they were asked.
    EXPECT_EQ(boxes_, (std::vector<std::string>{kLocalStops, kUnsent}));
    EXPECT_EQ(server_->RequestsOf("8002").size(), 1u);
    // The session data is shared with later tests, where a leftover order would add a question on
    // leaving.
    SessionManager().Data().orders.deferOrders.erase("L900");
}

TEST_F(MainDialogTest, LeavingWhileLockedAsksNothing) {
    DirectLoginMain dlg;
    InputScript script;
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] { dlg.PostMessage(ui::WM_COMMAND, kCmdLockScreen, 0); })
        .WaitFor([&] { return dlg.LockWindow() != nullptr; })
        .Then([&] {
            // answer_ is still No here, so a quit question would be recorded and would also keep
            // the window from closing.
            boxes_.clear();
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        });
    script.Start();
    dlg.DoModal();
    EXPECT_TRUE(boxes_.empty());
    // Leaving has to clear the lock flag as well, since the settings object lives on after the
    // window.
    EXPECT_FALSE(AppSettings().screenLocked);
}

// Lines the stand-in opener wrote, once `count` are there (or what is there after 5 s).
std::string OpenedLines(const std::string& file, size_t count) {
    std::string text;
    // Polls until the deadline and returns the last text read, even if it is too short, so the
    // caller's comparison reports the failure. Pumping between reads keeps the window's messages
    // moving.
    for (uint64_t until = base::TickCount64() + 5000; base::TickCount64() < until;) {
        text = ReadFile(file);
        // Stops at count lines or more and returns the whole text, so surplus lines stay visible
        // to the caller.
        if (size_t(std::count(text.begin(), text.end(), '\n')) >= count) break;
        ui::test::PumpUntilIdle(50);
    }
    return text;
}

TEST_F(MainDialogTest, HelpOpensTheProgramsHelpFileWithTheDesktopProgram) {
    // A stand-in opener first on PATH writes one line per call: its argument count and argument.
    const std::string bin = Folder().dir + "bin/", opened = Folder().dir + "opened.txt";
    ASSERT_EQ(shell_test::Run("mkdir -p '" + bin + "'"), 0);
    WriteFile(bin + "xdg-open", "#!/bin/sh\necho \"$#|$1\" >> '" + opened + "'\n");
    ASSERT_EQ(shell_test::Run("chmod +x '" + bin + "xdg-open'"), 0);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    std::remove(opened.c_str());
    base::File::Remove(AppSettings().GetHelpFile());
    EXPECT_FALSE(CMainDlg::OpenHelpFile());  // none shipped: nothing to open

    DirectLoginMain dlg;
    InputScript script;
    std::string afterMenu, afterHelp;
    script.WaitFor([&] { return CMainDlg::Active() == &dlg; })
        .Then([&] {
            // Creates the help file only now, after the check above has seen the case without one.
            ASSERT_TRUE(base::AtomicReplaceFile(AppSettings().GetHelpFile(), "help"));
            dlg.SendMessage(ui::WM_COMMAND, kCmdHelp, 0);
            afterMenu = OpenedLines(opened, 1);
            dlg.SendMessage(ui::WM_HELP, 0, 0);  // no context: nothing
            dlg.SendMessage(ui::WM_HELP, 0, 7);
            afterHelp = OpenedLines(opened, 2);
            // Two lines are there by now. The extra 300 ms and the second read would reveal a late
            // third line, such as one caused by the WM_HELP without context.
            ui::test::PumpUntilIdle(300);
            afterHelp = ReadFile(opened);
            answer_ = ui::IDYES;
            dlg.PostMessage(ui::WM_CLOSE, 0, 0);
        });
    script.Start();
    dlg.DoModal();
    ::setenv("PATH", oldPath.c_str(), 1);
    base::File::Remove(AppSettings().GetHelpFile());
    EXPECT_TRUE(script.Done());
    // One argument: the file's path on this system (its name in the system's own encoding).
    const std::string line = afterMenu;
    // rfind with position 0 matches only at the start, so this is a prefix test: one argument, and
    // a path inside the test folder.
    EXPECT_EQ(line.rfind("1|" + Folder().dir, 0), 0u);
    // Checks that the line ends in ".chm\n", which is five characters long: in a line of 40
    // characters it must be found at 35.
    EXPECT_EQ(line.size() - line.rfind(".chm\n"), 5u);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    // The menu command and WM_HELP must pass the same path, so the file holds the same line twice.
    EXPECT_EQ(afterHelp, line + line);
}

}  // namespace
