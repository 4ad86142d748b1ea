// The data interface window against the test quote server on loopback: its start and session,
// the instrument tables filled from the initialisation answer, the relay of real-time records,
// the instrument lists and the information files to registered client windows through init.dat
// and LMEDATA, and what it does with answers it cannot take.
#include <unistd.h>

#include <cstdlib>

#include "comm/ui/data_interface_packets.h"
#include "comm/ui/data_interface_query.h"
#include "comm/ui/data_interface_window.h"
#include "comm_ui_fixture.h"
#include "common/comm_manager.h"
#include "common/run_log.h"
#include "common/stock_manager.h"
#include "quote_server/data_interface_answers.h"
#include "ui/win_app.h"

namespace commui {
namespace {

using namespace ui;
using quote_server::Bytes;
using quote_server::QuoteServer;
using quote_server::RealtimeRecord;

// A window of another program that asked for data: what it was told and what init.dat held
// while it handled the announcement.
class ClientWindow : public Window {
  public:
    // One announcement as the client received it. The file's content is kept here because init.dat
    // is gone again by the time a test can look for it.
    struct Note {
        WPARAM code;
        LPARAM handle;
        std::string handOver;
        bool handOverExisted;
    };
    // Registered by name, so the number equals the one the data interface window writes to its
    // settings as its message ID.
    UINT message = RegisterWindowMessage(kTavCommDataMessage);
    std::vector<Note> notes;

    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m != message) return Window::WindowProc(m, w, l);
        Note n{w, l, {}, false};
        // Read inside the handler, while the sender is still waiting for it to return.
        // handOverExisted separates a missing file from an empty one.
        n.handOverExisted = base::ReadWholeFile(GetAppDirectory() + "init.dat", &n.handOver);
        notes.push_back(n);
        return 0;
    }
};

// Fills unused arguments with 0, so that each test names just the ones its command needs. Pointers
// are passed as integers through PackPtr.
int Call(uint32_t code, uintptr_t a = 0, uintptr_t b = 0, uintptr_t c = 0) {
    return DataInterfaceCall(code, a, b, c);
}

bool Contains(const std::vector<std::string>& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Gives each test a server, one client window and its own settings file. A test calls StartServer
// first, which writes the server's address into the settings, and then StartAndFillTables, which
// creates the window, connects and waits for the instrument tables.
class DataInterfaceTest : public CommUiTest {
  protected:
    void SetUp() override {
        CommUiTest::SetUp();
        // The window's keeper binds the library the way the host does: from the program folder.
        const char* bin = std::getenv("SUITE_BIN_DIR");
        // Without the environment variable there is no library to link to, so the test ends here
        // and does not go on to fail in less obvious ways.
        ASSERT_NE(bin, nullptr);
        ASSERT_EQ(::symlink((std::string(bin) + "/libLinvora.so").c_str(),
                            (native_ + "/libLinvora.so").c_str()),
                  0);
        // The instrument tables belong to the process and not to a window. Tables left by an
        // earlier test would show up as entries in the first init request, which is expected to
        // have none.
        FreeAllBourses();
        ini_ = GetAppSubDirectory(kSubDirSetting) + "DataInterface.ini";
        ASSERT_TRUE(client_.CreateMessageOnly());
    }
    // The order matters. The window closes while its client still exists, the pump lets the
    // closing finish, and then the client and the tables go. The base class comes last because it
    // destroys whatever windows of this thread are left.
    void TearDown() override {
        Call(kDataClose);
        test::PumpUntilIdle(200);
        client_.DestroyWindow();
        FreeAllBourses();
        CommUiTest::TearDown();
    }

    // A server with the sample markets, the records and files given, and what `extra` answers
    // first.
    void StartServer(quote_server::DataInterfaceData data,
                     std::function<bool(quote_server::Connection&, const quote_server::Message&)>
                         extra = nullptr) {
        // Any login is accepted, so the tests need no user name or password.
        quote_server::Scenario s;
        s.checkLogin = false;
        s.initMarkets = quote_server::SampleMarkets();
        auto answers = quote_server::DataInterfaceAnswers(std::move(data));
        s.onRequest = [answers, extra](quote_server::Connection& c,
                                       const quote_server::Message& m) {
            // The short circuit lets extra take a request over: if it returns true, the standard
            // answers never see that request. If it is absent or returns false, they answer as
            // usual.
            return (extra && extra(c, m)) || answers(c, m);
        };
        server_.SetScenario(s);
        ASSERT_TRUE(server_.Start());
        base::WriteProfileString("通讯设置", "地址", "127.0.0.1", ini_);
        // The port is known only after Start has succeeded, so the settings are written last. They
        // must be in place before the window is created and connects.
        base::WriteProfileString("通讯设置", "端口", std::to_string(server_.port()).c_str(), ini_);
    }

    // Registers the client (which makes the window), connects at once and waits for the tables.
    CDataInterfaceDlg* StartAndFillTables() {
        // EXPECT is used because the ASSERT macros need a function that returns void. A missing
        // window is reported as nullptr instead, and callers check for it.
        EXPECT_EQ(Call(kDataRegister, 0, 0, client_.m_hWnd), 1);
        CDataInterfaceDlg* w = ActiveDataInterface();
        if (w == nullptr) return nullptr;
        // Pressing the button spares each test the two seconds that the window waits before
        // connecting by itself.
        Press(w);
        EXPECT_TRUE(test::PumpUntil([&] { return w->status() == "收到初始化数据-连接成功"; }, 5000))
            << w->status();
        return w;
    }

    // Sent and not posted, so the command has been handled when this returns and a test can check
    // the status straight away.
    static void Press(CDataInterfaceDlg* w) {
        SendMessage(w->m_hWnd, WM_COMMAND, kIdDataConnect, 0);
    }

    // Collects across all connections, because a new login may use a new one. The type is the
    // first two bytes with the low byte first: 0x03, 0x05 reads as 0x0503. Payloads shorter than
    // two bytes are passed over.
    std::vector<Bytes> Requests(uint16_t type) {
        std::vector<Bytes> out;
        for (size_t i = 0; i < server_.connectionCount(); ++i) {
            for (const auto& m : server_.record(i).messages) {
                if (m.payload.size() >= 2 && (m.payload[0] | (m.payload[1] << 8)) == type) {
                    out.push_back(m.payload);
                }
            }
        }
        return out;
    }

    QuoteServer server_;
    ClientWindow client_;
    std::string ini_;
};

// Starts without any settings file entries for the server, so address and port are the built-in
// defaults. The window starts minimised.
TEST_F(DataInterfaceTest, AFreshInstallationConnectsToTheLocalMachineAfterTwoSeconds) {
    EXPECT_EQ(Call(kDataRegister, 0, 0, client_.m_hWnd), 1);
    CDataInterfaceDlg* w = ActiveDataInterface();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsIconic(w->m_hWnd));
    EXPECT_EQ(w->GetWindowText(), "数据处理中心");
    EXPECT_EQ(w->GetDlgItemText(kIdDataAddress), "127.0.0.1");
    EXPECT_EQ(w->GetDlgItemText(kIdDataPort), "8001");
    // Other programs of this process find the window and its message in the settings.
    EXPECT_EQ(base::ReadProfileText("通讯消息", "窗口句柄", "", ini_),
              std::to_string(int(w->m_hWnd)));
    EXPECT_EQ(base::ReadProfileText("通讯消息", "消息ID", "", ini_),
              std::to_string(int(RegisterWindowMessage(kTavCommDataMessage))));
    // The default port is shown but not stored yet; connecting is what writes it, as the checks
    // after the wait confirm.
    EXPECT_EQ(base::ReadProfileText("通讯设置", "端口", "", ini_), "");
    // The limit of four seconds leaves room for the two-second timer on a slow machine.
    ASSERT_TRUE(test::PumpUntil([&] { return Contains(w->statusHistory(), "连接"); }, 4000));
    EXPECT_EQ(base::ReadProfileText("通讯设置", "地址", "", ini_), "127.0.0.1");
    EXPECT_EQ(base::ReadProfileText("通讯设置", "端口", "", ini_), "8001");
    CommConnection* c = w->manager().GetConnection(kServerQuote);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->param.address, "127.0.0.1");
    EXPECT_EQ(c->param.port, 8001);
    EXPECT_TRUE(c->param.flags & kFlagLoginFlag8);
}

// The refused ports cover three cases: 0 is below the range, 70000 is above the 16-bit limit of
// 65535, and the last is not a number. None of them may reach the settings file.
TEST_F(DataInterfaceTest, ConnectButtonTakesTheTypedServerAndRefusesABadPort) {
    EXPECT_EQ(Call(kDataRegister, 0, 0, client_.m_hWnd), 1);
    CDataInterfaceDlg* w = ActiveDataInterface();
    ASSERT_NE(w, nullptr);
    for (const char* bad : {"0", "70000", "port"}) {
        SetItemText(w->m_hWnd, kIdDataPort, bad);
        Press(w);
        EXPECT_EQ(w->status(), "请输入正确的地址和端口!") << bad;
        EXPECT_EQ(base::ReadProfileText("通讯设置", "端口", "", ini_), "") << bad;
    }
    SetItemText(w->m_hWnd, kIdDataAddress, "localhost");
    SetItemText(w->m_hWnd, kIdDataPort, "9100");
    Press(w);
    EXPECT_EQ(base::ReadProfileText("通讯设置", "地址", "", ini_), "localhost");
    EXPECT_EQ(base::ReadProfileText("通讯设置", "端口", "", ini_), "9100");
    // The button counts as the start: the timer's connect does not follow.
    const size_t shown = w->statusHistory().size();
    // The condition is never true, so this pumps for the full 2300 ms, long enough for the
    // two-second timer to have fired.
    test::PumpUntil([] { return false; }, 2300);
    // Only the entries added after the button press are counted, since the press itself may have
    // noted the same text.
    EXPECT_FALSE(std::count(w->statusHistory().begin() + long(shown), w->statusHistory().end(),
                            std::string("连接")));
}

TEST_F(DataInterfaceTest, LoginSendsTheInitRequestOfItsTablesAndTheAnswerFillsThem) {
    StartServer({});
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    std::vector<Bytes> init = Requests(kPacketInit);
    ASSERT_EQ(init.size(), 1u);
    // The request ends where its entries would begin, which means it carries none.
    EXPECT_EQ(init[0].size(), kInitEntriesOffset);  // nothing known yet
    ASSERT_NE(GetBourseInfo(0x6100), nullptr);
    ASSERT_NE(FindStockByCode("600004", 0x1101, kFindByCode, false), nullptr);

    // The next login asks with what it holds, for the quote server's category only.
    Press(w);
    // The wait is for the second request and not for a status text, because the status may still
    // show the success of the first login.
    ASSERT_TRUE(test::PumpUntil([&] { return Requests(kPacketInit).size() == 2; }, 5000));
    const Bytes again = Requests(kPacketInit)[1];
    // The tables also hold other markets, such as 0x6100, yet there is room for just one entry of
    // 8 bytes.
    ASSERT_EQ(again.size(), kInitEntriesOffset + 8);
    EXPECT_EQ(again[16], 3);  // the body in 8-byte units
    EXPECT_EQ(again[20], 1);  // entries
    // Two-byte values have the low byte first, so 0x00 followed by 0x11 gives 0x1100.
    EXPECT_EQ(again[36] | (again[37] << 8), 0x1100);
    EXPECT_EQ(again[40] | (again[41] << 8), 0x5348);  // the table's check value
}

TEST_F(DataInterfaceTest, RealtimeRecordsAreRelayedToTheClientsThroughInitDat) {
    // The three records have three different lengths, so a wrong length for one of them would
    // misplace the start of the next.
    StartServer({{RealtimeRecord(0x1101, "600000", 144), RealtimeRecord(0x4101, "CU0603", 196),
                  RealtimeRecord(0x8000, "USDJPY", 56)},
                 {}});
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    // A client that went away without unregistering is skipped and stays.
    ClientWindow gone;
    ASSERT_TRUE(gone.CreateMessageOnly());
    // The handle is saved because the window object loses it when destroyed, and the last check on
    // the client list needs it.
    const HWND goneHandle = gone.m_hWnd;
    EXPECT_EQ(Call(kDataRegister, 0, 0, goneHandle), 1);
    gone.DestroyWindow();

    const CodeInfo codes[] = {CodeInfo(0x1101, "600000"), CodeInfo(0x4101, "CU0603"),
                              CodeInfo(0x8000, "USDJPY")};
    EXPECT_EQ(Call(kDataRequestInstruments, PackPtr(codes), 3, 0), 1);
    // The market is shown as a signed 16-bit number: 0x1101 is 4353, while 0x8000 has its top bit
    // set and becomes -32768.
    EXPECT_TRUE(Contains(w->statusHistory(), "4353,600000"));
    EXPECT_TRUE(Contains(w->statusHistory(), "-32768,USDJPY"));
    ASSERT_TRUE(test::PumpUntil([&] { return !client_.notes.empty(); }, 3000));
    const ClientWindow::Note& n = client_.notes[0];
    EXPECT_EQ(n.code, kDataRequestInstruments);
    EXPECT_EQ(n.handle, LPARAM(client_.m_hWnd));
    ASSERT_TRUE(n.handOverExisted);
    // All three records arrive in one text, in the order the server sent them. The numbers equal
    // the byte offsets the values were read from, so a swapped or shifted field shows at once.
    // 0x4101 appears as 16641.
    EXPECT_EQ(n.handOver,
              "4353,600000,"
              "16641,CU0603,32,36,40,44,48,52,116,120,156,160,56,60,12,24,28,20,16;"
              "-32768,USDJPY,32,36,40,44,48,52;");
    // The file lives only as long as the announcement.
    EXPECT_FALSE(base::File::Exists(GetAppDirectory() + "init.dat"));
    // The count includes the destroyed window, which is still registered. It is noted as invalid
    // and does not keep the live client from being served.
    EXPECT_TRUE(Contains(w->statusHistory(), "窗口数：2"));
    EXPECT_TRUE(Contains(w->statusHistory(), "转发数据"));
    EXPECT_TRUE(Contains(w->statusHistory(), "不是有效窗口"));
    EXPECT_EQ(w->clients().count(goneHandle), 1u);

    // Unregistered, the client hears of nothing more.
    EXPECT_EQ(Call(kDataUnregister, 0, 0, client_.m_hWnd), 1);
    EXPECT_EQ(Call(kDataRequestInstruments, PackPtr(codes), 1, 0), 1);
    // The second request must have reached the server first; otherwise an unchanged note count
    // would prove nothing. The pump after it gives the answer time to arrive.
    ASSERT_TRUE(test::PumpUntil([&] { return Requests(kPacketRealtime).size() == 2; }, 3000));
    test::PumpUntilIdle(300);
    // Still the one note from before unregistering.
    EXPECT_EQ(client_.notes.size(), 1u);
}

TEST_F(DataInterfaceTest, InstrumentListsAnswerTheQueryOfTheClient) {
    StartServer({});
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        int32_t kind;
        uint16_t market;
        std::vector<int32_t> list;
        const char* firstLine;  // null: nothing is sent
        const char* status;
    };
    // A kind of 0 asks for the single market in the query, while kQueryMarkets takes the markets
    // from the list and leaves the single one at 0. The other rows must end without any
    // announcement: a market with no instruments, one that is not in the tables, and a kind that
    // gives no list.
    const Case cases[] = {
        {"one market", 0, 0x6101, {}, "24833,AU9999,", "返回OK"},
        {"listed markets", kQueryMarkets, 0, {0x1101, 0x6101}, "4353,600000,", "返回OK"},
        {"no instruments", 0, 0x1105, {}, nullptr, "没有数据"},
        {"unknown bourse", 0, 0x4101, {}, nullptr, "没有数据"},
        {"kind without list", kQueryNone2, 0x6101, {}, nullptr, "没有数据"},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that the count below belongs to this query alone.
        client_.notes.clear();
        DataInterfaceQuery q{};
        // The query starts zeroed, so the unused places of the market list hold 0 after the last
        // market set.
        q.kindWord = c.kind;
        q.market = c.market;
        for (size_t i = 0; i < c.list.size(); ++i) q.markets[i] = c.list[i];
        // The answer comes from the tables already loaded, without asking the server. Status and
        // notes can therefore be checked without pumping messages.
        Call(kDataInstrumentList, PackPtr(&q), 0, client_.m_hWnd);
        EXPECT_EQ(w->status(), c.status) << c.name;
        if (c.firstLine == nullptr) {
            EXPECT_TRUE(client_.notes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(client_.notes.size(), 1u) << c.name;
        EXPECT_EQ(client_.notes[0].code, kDataInstrumentList);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(client_.notes[0].handOver.rfind(c.firstLine, 0), 0u)
            << c.name << ": " << client_.notes[0].handOver;
        EXPECT_FALSE(base::File::Exists(GetAppDirectory() + "init.dat"));
    }
    // The note for the unknown bourse gives the market, 0x4101 as 16641, and then how many bourses
    // are loaded. The lambda counts them so that the expected text follows the sample data.
    EXPECT_TRUE(Contains(w->statusHistory(), "没有市场:16641," + std::to_string([] {
                                                 int n = 0;
                                                 ForEachBourse([&](CQXBourseInfo&) { ++n; });
                                                 return n;
                                             }())));
    // Both markets of the list, in order, with the records' fields.
    DataInterfaceQuery q{};
    q.kindWord = kQueryMarkets;
    q.markets[0] = 0x1101;
    q.markets[1] = 0x6101;
    client_.notes.clear();
    Call(kDataInstrumentList, PackPtr(&q), 0, client_.m_hWnd);
    ASSERT_EQ(client_.notes.size(), 1u);
    const std::string& text = client_.notes[0].handOver;
    // Each instrument line ends in a semicolon, so two markets with two instruments each give
    // four.
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 4);
    // This text spans the end of one line and the start of the next, so it checks both the closing
    // fields of the first and that 600004 follows it directly.
    EXPECT_NE(text.find(",10500,500000;4353,600004,"), std::string::npos) << text;
    EXPECT_NE(text.find("24833,AGTD,"), std::string::npos) << text;
}

TEST_F(DataInterfaceTest, InformationFilesAreStoredInLmedataUnderTheirLastNameOnly) {
    // The keys are full names as the server receives them: the path prefix from the settings
    // followed by the name the client asked for.
    quote_server::DataInterfaceData data;
    data.files["lme\\gold.txt"] = "黄金资讯";
    data.files["lme\\..\\Setting\\Communication.ini"] = "[x]";
    StartServer(data);
    base::WriteProfileString("通讯设置", "LME路径", "lme\\", ini_);
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    // The library's own profile has the same file name as the climbing path used below. Its
    // content is saved now, to show at the end that it was not overwritten.
    const std::string before = [&] {
        std::string s;
        base::ReadWholeFile(profile_, &s);
        return s;
    }();

    const char name[] = "gold.txtJUNK";
    // The length 8 covers just gold.txt. The characters behind it check that the name is taken by
    // its length and not up to the terminating zero.
    EXPECT_EQ(Call(kDataInformationFile, PackPtr(name), 8, 0), 1);
    EXPECT_EQ(w->status(), "发送请求数据");
    EXPECT_TRUE(Contains(w->statusHistory(), "lme\\"));
    ASSERT_TRUE(test::PumpUntil([&] { return !client_.notes.empty(); }, 3000));
    // The client did not ask for this file itself; it is told because it is registered.
    EXPECT_EQ(client_.notes[0].code, kDataInformationFile);
    EXPECT_EQ(client_.notes[0].handle, LPARAM(client_.m_hWnd));
    std::string stored;
    ASSERT_TRUE(base::ReadWholeFile(GetAppDirectory() + "LMEDATA\\gold.txt", &stored));
    EXPECT_EQ(stored, "黄金资讯");
    const std::vector<Bytes> sent = Requests(kPacketInfoFile);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 420u);
    EXPECT_EQ(sent[0][2], 1);
    // The server type is stored as a bit: 1 shifted left by 2 is 4.
    EXPECT_EQ(sent[0][3], 1 << 2);  // quote server type
    // Fifty units of 8 bytes are 400, which is the 420 bytes of the request less its first 20.
    EXPECT_EQ(sent[0][16], 50);
    // The name is read up to its terminating zero, and it carries the configured prefix in front.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].data() + 228)), "lme\\gold.txt");

    // A path that climbs out lands in LMEDATA under its last name.
    const char climbing[] = "..\\Setting\\Communication.ini";
    // Here sizeof counts the terminating zero too, so the length is one more than the visible
    // name. The stored name must come out the same.
    Call(kDataInformationFile, PackPtr(climbing), sizeof climbing, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return client_.notes.size() == 2; }, 3000));
    ASSERT_TRUE(base::ReadWholeFile(GetAppDirectory() + "LMEDATA\\Communication.ini", &stored));
    EXPECT_EQ(stored, "[x]");
    std::string after;
    base::ReadWholeFile(profile_, &after);
    EXPECT_EQ(after, before);
}

TEST_F(DataInterfaceTest, AnswersItCannotTakeAreDroppedWithAClearNote) {
    // For each real-time request the server first sends what the window must refuse.
    auto broken = [](quote_server::Connection& c, const quote_server::Message& m) {
        const Bytes& p = m.payload;
        // Everything but a real-time request goes to the standard answers, so login and table
        // loading still work. The size is tested before the type bytes are read.
        if (p.size() < 20 || (p[0] | (p[1] << 8)) != kPacketRealtime) return false;
        Bytes badEnvelope = {0x01, 0x80, 0, 0, 5, 0, 0, 0, 100, 0, 0, 0, 1, 2, 3, 4, 5, 0};
        c.SendFrame(badEnvelope);
        // Counts three records, holds one and a half.
        Bytes cut = quote_server::RealtimeAnswer(
            kPacketRealtime, 3,
            {RealtimeRecord(0x8000, "EURUSD", 56), RealtimeRecord(0x8000, "USDJPY", 56)});
        // Two records of 56 bytes make 112. Without the last 30 there are 82, which is one whole
        // record and 26 bytes of the second.
        cut.resize(cut.size() - 30);
        c.SendFrame(cut);
        // An answer that counts no records at all.
        c.SendFrame(quote_server::RealtimeAnswer(kPacketRealtime, 0, {}));
        Bytes request(420, 0);
        request[0] = 0x03;
        request[1] = 0x05;
        Bytes file = quote_server::InfoFileAnswer(request, "abc");
        file[416] = 200;  // longer than the answer
        c.SendFrame(file);
        c.SendFrame(quote_server::InfoFileAnswer(request, "abc"));  // no file name
        // Only the type and nothing behind it. It goes out last, and the test waits for its note:
        // answers on one connection arrive in order, so by then the earlier ones have been
        // handled.
        c.SendFrame(Bytes{0x03, 0x05});
        // Taking the request over keeps the standard answer from following, which would add a good
        // record set to the bad ones.
        return true;
    };
    StartServer({}, broken);
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    const CodeInfo code(0x8000, "EURUSD");
    Call(kDataRequestInstruments, PackPtr(&code), 1, 0);
    // The wait is for the note on the last answer sent, so all the checks below look at a finished
    // sequence.
    ASSERT_TRUE(test::PumpUntil(
        [&] { return Contains(w->statusHistory(), "资讯文件应答无效(应答过短)"); }, 3000));
    for (const char* shown : {"压缩数据无法解开", "收到实时数据-error",
                              "资讯文件应答无效(数据长度不符)", "资讯文件应答无效(文件名无效)"}) {
        EXPECT_TRUE(Contains(w->statusHistory(), shown)) << shown;
    }
    // The whole record of the cut answer went on; the rest is noted in the run log.
    ASSERT_EQ(client_.notes.size(), 1u);
    EXPECT_EQ(client_.notes[0].handOver, "-32768,EURUSD,32,36,40,44,48,52;");
    std::string log;
    base::ReadWholeFile(GetRunLogPath(), &log);
    // One record relayed out of the three that the answer claimed, not out of the two it was built
    // from.
    EXPECT_NE(log.find("实时数据只转发了1/3条记录"), std::string::npos);
    EXPECT_NE(log.find("压缩数据无法解开，已丢弃"), std::string::npos);
    EXPECT_NE(log.find("资讯文件应答无效(数据长度不符)，已丢弃"), std::string::npos);
    // Neither refused file may leave even an empty folder behind.
    EXPECT_FALSE(base::PathExists(GetAppDirectory() + "LMEDATA\\"));
}

TEST_F(DataInterfaceTest, CloseEndsTheSessionAndForgetsTheWindow) {
    StartServer({});
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    // Saved because the window object must not be used after the close.
    const HWND hwnd = w->m_hWnd;
    // Another session of the library stays up.
    TavHandle other = 0;
    // This session belongs to the library directly and not to the window, so it shows whether
    // closing ends just the window's own session.
    tagConnectParam record = ServerRecord("行情-X", "127.0.0.1", server_.port());
    record.notifyWindow = client_.m_hWnd;
    ASSERT_EQ(CQXCommunication::Instance().Connect(&record, false, nullptr, nullptr, 0, &other), 1);
    EXPECT_EQ(Call(kDataClose), 0);
    EXPECT_EQ(ActiveDataInterface(), nullptr);
    test::PumpUntilIdle(200);
    // Checked after pumping, because the window's destruction may need queued messages to be
    // handled.
    EXPECT_FALSE(IsWindow(hwnd));
    // Connection 0 is the window's, the first one made to this server. The server notices the end
    // a little later, hence the wait.
    EXPECT_TRUE(test::PumpUntil([&] { return server_.record(0).closed; }, 3000));
    EXPECT_NE(CQXCommunication::Instance().Find(other), nullptr);
    // The library object is shared by the whole process, so the session is ended here and not left
    // for the next test.
    CQXCommunication::Instance().Disconnect(other);
    EXPECT_EQ(Call(kDataClose), 0);  // nothing to close
}

// The application's idle work for the library's waits, counted.
class IdleCountingApp : public WinApp {
  public:
    IdleCountingApp() : WinApp("DataInterfaceTest") {}
    // The return value asks for another round. Counts 0 and 1 give true and count 2 gives false,
    // so a full idle cycle makes three calls.
    bool OnIdle(long count) override {
        ++calls;
        return count < 2;  // three rounds, then done
    }
    int calls = 0;
};

TEST_F(DataInterfaceTest, IdleWorkRunsForTheSessionAndTheIconShowsWhenMinimised) {
    StartServer({});
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    // The drag icon is the window's own icon.
    const LRESULT icon = SendMessage(w->m_hWnd, WM_GETICON, 1, 0);
    EXPECT_NE(icon, 0);
    EXPECT_EQ(SendMessage(w->m_hWnd, 0x0037 /* WM_QUERYDRAGICON */, 0, 0), icon);

    // The test creates its own application object and needs the place to be free, so it is skipped
    // when one exists already.
    if (GetApp() != nullptr) GTEST_SKIP() << "another application object is in place";
    IdleCountingApp app;
    CommConnection* quote = w->manager().GetConnection(kServerQuote);
    ASSERT_NE(quote, nullptr);
    CommNotifyData record;
    // The record has to name the window's live quote session, which is why the tables were filled
    // first.
    record.session = quote->handle();
    record.kind = 512;
    test::PumpUntilIdle(100);  // nothing waits, so the idle cycle runs to its end
    // Sent, so the idle work triggered by this notification has finished when the call returns and
    // the counter can be read at once.
    EXPECT_EQ(SendMessage(w->m_hWnd, RegisterWindowMessage("TAV Comm Data"), 0, PackPtr(&record)), 1);
    EXPECT_EQ(app.calls, 3);
    // A message that waits ends the idle work before it starts.
    app.calls = 0;
    // WM_NULL does nothing when handled; it is there only to keep the queue from being empty.
    PostMessage(client_.m_hWnd, WM_NULL, 0, 0);
    EXPECT_EQ(SendMessage(w->m_hWnd, RegisterWindowMessage("TAV Comm Data"), 0, PackPtr(&record)), 1);
    EXPECT_EQ(app.calls, 0);
    // Takes the waiting message out of the queue while the application object still exists.
    test::PumpUntilIdle(100);
}

TEST_F(DataInterfaceTest, Picture) {
    StartServer({});
    CDataInterfaceDlg* w = StartAndFillTables();
    ASSERT_NE(w, nullptr);
    // The window starts minimised, so it is restored and given time to draw. SavePicture fails if
    // the picture has four colours or fewer.
    w->ShowWindow(SW_RESTORE);
    test::PumpUntilIdle(200);
    SavePicture(w->m_hWnd, "data_interface");
}

}  // namespace
}  // namespace commui
