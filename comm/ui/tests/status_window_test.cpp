// The communication status window: what a live session's traffic through it looks like, the
// descriptions of packets (each bounded by the packet), the push ages and the stop switch, and a
// picture of the window.
#include <zlib.h>

#include "comm/ui/comm_status_window.h"
#include "comm_ui_fixture.h"
#include "quote_server/quote_server.h"

namespace commui {
namespace {

using namespace ui;

// Builds a zero-filled packet with the type in bytes 0 and 1, in host byte order, and the index in
// byte 2. The length must be at least 3, because both writes go in unchecked. Tests then patch
// further fields at fixed offsets.
std::vector<uint8_t> Packet(uint16_t type, int8_t index, size_t length) {
    std::vector<uint8_t> p(length, 0);
    std::memcpy(p.data(), &type, 2);
    // The index is signed in the description but travels as one byte: -2 is stored as 0xFE and
    // must print as (-2).
    p[2] = uint8_t(index);
    return p;
}

// Wraps a packet as a receive that has already finished: done equals total, so a single event
// stands for the whole transfer and no progress steps are needed.
StatusEvent Received(const std::vector<uint8_t>& packet) {
    StatusEvent e;
    e.record.kind = kNotifyReceived;
    e.record.status = kProgressComplete;
    e.record.total = e.record.done = uint32_t(packet.size());
    e.bytes = packet;
    e.hasEnd = true;
    e.address = "127.0.0.1";
    e.port = 9988;
    return e;
}

class StatusWindowTest : public CommUiTest {
  protected:
    // The window is closed before the base fixture tears down what it set up. Text() and Log()
    // dereference the active window, so they may be called only while it is open.
    void TearDown() override {
        CloseCommStatusWindow();
        CommUiTest::TearDown();
    }
    static std::string Text(int id) {
        return GetDlgItemText(ActiveCommStatusWindow()->m_hWnd, id);
    }
    static std::string Log() { return ActiveCommStatusWindow()->log.GetWindowText(); }
};

TEST(PacketDescription, NamesTypesAndReadsOnlyWhatThePacketHolds) {
    // The file name starts at offset 228, and the 7 bytes copied include its terminator. The
    // 100-byte packet of the same type ends before that offset, so its expected text has nothing
    // after the colon.
    auto conf = Packet(0x0505, 3, 240);
    std::memcpy(conf.data() + 228, "hk.ini", 7);
    // Two sub-requests of 20 bytes, then the combined request cut short after one.
    auto combined = Packet(0x8FFE, 1, 18 + 4 + 40);
    // The count sits at offset 16 and the two-byte lengths follow from 18, so the bodies start at
    // 18 + 2 * 2 = 22 and 42, and the packet ends at 62.
    const int16_t two = 2, twenty = 20;
    std::memcpy(combined.data() + 16, &two, 2);
    std::memcpy(combined.data() + 18, &twenty, 2);
    std::memcpy(combined.data() + 20, &twenty, 2);
    const auto sub1 = Packet(0x0301, 0, 20), sub2 = Packet(0x7777, 0, 20);
    std::memcpy(combined.data() + 22, sub1.data(), 20);
    std::memcpy(combined.data() + 42, sub2.data(), 20);
    auto truncated = combined;
    // At 50 bytes the first body (22 to 41) is whole, but only 8 of the second's 20 bytes remain.
    // The description still gives the stored count of 2 and lists one sub-request.
    truncated.resize(50);
    // A compressed envelope of a 0x0203 request.
    const auto inner = Packet(0x0203, 5, 200);
    // compressBound gives the worst-case size; compress then overwrites zippedLength with the real
    // one, which is why the envelope is sized from that variable and not from the vector.
    std::vector<uint8_t> zipped(compressBound(inner.size()));
    uLongf zippedLength = zipped.size();
    ASSERT_EQ(compress(zipped.data(), &zippedLength, inner.data(), inner.size()), Z_OK);
    auto envelope = Packet(0x8001, 0, 12 + zippedLength);
    // The envelope's own header takes 12 bytes: the packed length at offset 4, the expanded length
    // at 8, then the compressed data.
    const int32_t packed = int32_t(zippedLength), expanded = int32_t(inner.size());
    std::memcpy(envelope.data() + 4, &packed, 4);
    std::memcpy(envelope.data() + 8, &expanded, 4);
    std::memcpy(envelope.data() + 12, zipped.data(), zippedLength);
    auto lying = envelope;
    // Claims 1,048,576 packed bytes, far more than the envelope holds, so the inner request must
    // not be described and only the envelope's name is expected.
    const int32_t huge = 1 << 20;
    std::memcpy(lying.data() + 4, &huge, 4);

    struct Case {
        std::vector<uint8_t> packet;
        std::string text;
    } cases[] = {
        {Packet(0x7777, -2, 20), "(-2)(0x7777) \"未知\""},
        {Packet(0x0301, 4, 20), "(4)(0x301) \"分时走势\""},
        {conf, "(3)\"配置文件请求包:hk.ini\""},
        {Packet(0x0505, 3, 100), "(3)\"配置文件请求包:\""},
        {combined,
         "(1)\"组合请求包\" -- 子请求个数:2\r\n\t\t\t01.(0)(0x301) \"分时走势\"\t长度 20\r\n"
         "\t\t\t02.(0)(0x7777) \"未知\"\t长度 20\r\n"},
        {truncated,
         "(1)\"组合请求包\" -- 子请求个数:2\r\n\t\t\t01.(0)(0x301) \"分时走势\"\t长度 20\r\n"},
        {envelope, "(0)\"压缩数据包\"\r\n\t\t\t(5)(0x203) \"排名报价表:61-66、点击列排序\""},
        {lying, "(0)\"压缩数据包\""},
        {Packet(0x0905, 0, 20), "通讯测试数据包"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DescribePacket(c.packet.data(), c.packet.size(), false), c.text);
    }
}

TEST_F(StatusWindowTest, PushesSetTheirAgeWithoutALineAndStopHoldsEverything) {
    ShowCommStatusWindow(0, nullptr);
    CDlgCommStatus* w = ActiveCommStatusWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Text(kIdStatusServer), "所有服务器");
    // Starts from a non-zero age so that the reset to 0 by a push can be seen.
    w->ages[0] = 7;
    w->OnCommData(Received(Packet(0x0A02, 0, 40)));
    w->OnCommData(Received(Packet(0x0B01, 0, 40)));
    EXPECT_EQ(w->ages[0], 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(w->packetsReceived, 0);
    // Opened without a switch: the test-packet box is disabled.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w->m_hWnd, kIdStatusTestPacket)));

    // CheckDlgButton changes the box without notifying the dialog, so the click notification is
    // sent by hand. Both steps are needed, here and when the box is cleared again.
    CheckDlgButton(w->m_hWnd, kIdStatusStop, 1);
    SendMessage(w->m_hWnd, WM_COMMAND, MAKEWPARAM(kIdStatusStop, BN_CLICKED),
                LPARAM(GetDlgItem(w->m_hWnd, kIdStatusStop)));
    w->OnCommData(Received(Packet(0x0301, 0, 40)));
    EXPECT_EQ(w->packetsReceived, 0);
    CheckDlgButton(w->m_hWnd, kIdStatusStop, 0);
    SendMessage(w->m_hWnd, WM_COMMAND, MAKEWPARAM(kIdStatusStop, BN_CLICKED),
                LPARAM(GetDlgItem(w->m_hWnd, kIdStatusStop)));
    // The count reaches 1 and not 2, which shows that the packet that came while stopped was
    // dropped and not kept for later.
    w->OnCommData(Received(Packet(0x0301, 0, 40)));
    EXPECT_EQ(w->packetsReceived, 1);
    EXPECT_NE(Log().find("接收完成\t(0)(0x301) \"分时走势\""), std::string::npos) << Log();
}

TEST_F(StatusWindowTest, ALiveSessionsTrafficIsCountedAndLogged) {
    quote_server::QuoteServer server;
    StartQuoteServer(server, quote_server::LoginReply::kAccept);
    Window notify;
    ASSERT_TRUE(notify.CreateMessageOnly());
    tagConnectParam record = ServerRecord("行情-测试", "127.0.0.1", server.port());
    record.notifyWindow = notify.m_hWnd;
    record.serverKind = 0x0102;
    record.flags = kFlagDefault;
    std::strcpy(CommSite().commonUser, "user");
    std::strcpy(CommSite().commonPassword, "abc123");
    WriteCommSite();
    CQXCommunication& comm = CQXCommunication::Instance();
    TavHandle h = 0;
    ASSERT_EQ(comm.Connect(&record, false, nullptr, nullptr, 0, &h), 1);
    // The window keeps the address of this variable and writes to it when the box is clicked, so
    // it has to outlive the call that passes it.
    int testSwitch = 0;
    const uintptr_t array[2] = {uintptr_t(h), uintptr_t(&testSwitch)};
    // This call opens the status window; the test never calls ShowCommStatusWindow. The handle and
    // the switch address travel as integers in one array.
    ASSERT_EQ(comm.SetCommOptions(0, nullptr, uintptr_t(array), 5, nullptr), 1);
    CDlgCommStatus* w = ActiveCommStatusWindow();
    ASSERT_NE(w, nullptr);
    // Connect returning 1 means only that the attempt has begun; the session is usable once
    // IsConnect gives 1, which needs messages to be pumped.
    ASSERT_TRUE(test::PumpUntil([&] { return comm.IsConnect(h) == 1; }, 5000));

    std::vector<uint8_t> request = Packet(0x0301, 2, 100);
    ASSERT_EQ(comm.SendData(h, request.data(), int(request.size())), 1);
    ASSERT_TRUE(test::PumpUntil([&] { return w->packetsReceived == 1; }, 5000)) << Log();
    EXPECT_EQ(w->packetsSent, 1);
    EXPECT_EQ(Text(kIdStatusPacketsSent), "1");
    EXPECT_EQ(Text(kIdStatusBytesSent), std::to_string(w->bytesSent) + " B");
    // Only a lower bound is fixed, the 100 bytes of the request, so the label above is compared
    // with the counter instead of a literal.
    EXPECT_GE(w->bytesSent, 100);
    const std::string log = Log();
    EXPECT_NE(log.find("发送开始\t(2)(0x301) \"分时走势\""), std::string::npos) << log;
    EXPECT_NE(log.find("发送完成"), std::string::npos) << log;
    EXPECT_NE(log.find("接收完成"), std::string::npos) << log;
    // The switch the caller handed over follows the box.
    EXPECT_EQ(IsDlgButtonChecked(w->m_hWnd, kIdStatusTestPacket), 0u);
    ClickItem(w->m_hWnd, kIdStatusTestPacket);
    test::PumpUntilIdle(200);
    EXPECT_EQ(testSwitch, 1);

    SavePicture(w->m_hWnd, "status_window");
    comm.Disconnect(h);
    // The result of the wait is ignored because the next check looks for the fuller text and
    // prints the log if it is absent. The server is still running here, so the logged cause is the
    // client's own disconnect.
    test::PumpUntil([&] { return Log().find("连接断开") != std::string::npos; }, 3000);
    EXPECT_NE(Log().find("连接断开(127.0.0.1 : " + std::to_string(server.port()) + "):客户端主动"),
              std::string::npos)
        << Log();
    comm.SendFile(h, 0);
    server.Stop();
}

}  // namespace
}  // namespace commui
