/*
 * Drives the short-connection client, CTcpShortCpCli with each of four protocol classes, against a
 * TradeServer on the local machine and compares both ends: the reply the client decodes and the
 * bytes the server recorded. The fixture loads the configuration, gives the session's reply
 * receiver its keys and starts the server before a point is made, because a point takes its port
 * from the running server. A test then picks a reply form or a fault, sends one request through a
 * fresh point and reads the response and the server's request list. ReplyDecoder leaves out the
 * sockets and hands byte strings straight to the decoders.
 */
#include "trading/short_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "session_test_support.h"
#include "testing/gbk_print.h"
#include "trading/crypto.h"
#include "trading/session_context.h"

namespace trading {
namespace {

using trade_server::Fault;
using trade_server::FaultDesc;
using trade_server::Port;
using trade_server::ReplyForm;
using trade_server::TradeServer;

// Builds a request with a fixed header, so two calls with the same code and parameters encode to
// the same bytes. The body parameters follow in the iteration order of params, and the serial
// "0000abcd" is constant so that a test can look for it on the server side.
CTradePacket MakeRequest(const std::string& code, const trade_server::Params& params = {}) {
    tagReqHead head;
    // Header fields that are not written below stay zero; without this they would hold
    // indeterminate bytes and end up in the encoded packet.
    std::memset(&head, 0, sizeof head);
    WriteHeadField(head.tran_code, code);
    WriteHeadField(head.serial_no, "0000abcd");
    WriteHeadField(head.flag18, "1");
    WriteHeadField(head.flag25, "1");
    WriteHeadField(head.kind27, "01");
    WriteHeadField(head.kind30, "1");
    WriteHeadField(head.user_id, "10000001");
    CTradePacket p;
    p.SetHeader(head);
    for (const auto& [k, v] : params) p.AddParameter(k, v);
    return p;
}

// Gives each test its own configuration and server. The reply receiver belongs to CurrentSession()
// and not to the fixture, so its keys outlive a test and SetUp has to configure them again each
// time.
class ShortTransportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing key set is
        // reported here and not as a string of failed sends.
        ASSERT_TRUE(session_test::Keys().ok);
        session_test::WriteConfigIni();
        ASSERT_EQ(config_.Load(session_test::ProgramPath("Config.ini")), 0);
        // The first two values are the same 24-character string and the third has 8 characters;
        // the ReplyDecoder test encrypts with this same pair of key and IV.
        ReplyKeys keys{"815093361758024691357086", "815093361758024691357086", "90817263"};
        CurrentSession().shortReceiver().Configure(keys);
        server_ = std::make_unique<TradeServer>(session_test::ServerKeys());
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        // The session id comes from the server object, so this step can only follow its creation.
        env_.Set(server_->sessionId(), "10000001");
    }

    // A short point of protocol P for a port of the test server, configured as the manager does.
    template <class P>
    std::unique_ptr<CTcpShortCpCli<P>> Point(const char* section, Port port,
                                             const std::string& sessionId = "") {
        // The section stays inside config_, so a property set here or by a test is still in force
        // for later points of the same test.
        CConfig* s = config_.GetProperties(section);
        s->SetProperty("ip", "127.0.0.1");
        s->SetProperty("port", std::to_string(server_->port(port)));
        // An empty sessionId leaves the section's own SessionID in place, which the risk test
        // depends on.
        if (!sessionId.empty()) s->SetProperty("SessionID", sessionId);
        auto point = std::make_unique<CTcpShortCpCli<P>>();
        // Init's result is not checked here; a point that could not initialise shows itself
        // through a failing Send, as the end of ServerFaultsAreFailuresAndRefusalsAreAnswers
        // demonstrates.
        point->Init(s);
        return point;
    }

    session_test::TestEnv env_;
    CConfigImpl config_;
    std::unique_ptr<TradeServer> server_;
};

// Checks the exchange from both sides: the client must read the session id and the nested server
// table, and the server must have recovered the parameters and the header serial.
TEST_F(ShortTransportTest, AuthenticationTravelsUnderRsaBothWays) {
    auto point = Point<CProcessInterfaceB1C>("IFB1C", Port::kAuth);
    CTradePacket request = MakeRequest("8006", {{"user_id", "10000001"}, {"user_pwd", "e10a"}});
    CTradePacket response;
    ASSERT_EQ(point->Send(request, response, 5), 0);
    EXPECT_EQ(response.GetRspCode(), "00000000");
    std::string sid;
    response.GetParameterVal("session_id", sid);
    EXPECT_EQ(sid, server_->sessionId());
    HashtableMsg servers;
    ASSERT_EQ(response.GetParameterVal("htm_server_list", servers), 0);
    EXPECT_EQ(servers.GetInt(0, "trans_port"), server_->port(Port::kTrans));
    EXPECT_GBK_EQ(servers.GetString(0, "server_name"), "测试主站");

    auto requests = server_->RequestsOf("8006");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Param("user_pwd"), "e10a");
    EXPECT_EQ(requests[0].serial, "0000abcd");
}

// The eight length digits stay outside the encryption and the rest is cut every 100 bytes, each
// piece giving 128 bytes of ciphertext. An encoding of 108 leaves 100 bytes and one block, so 136
// bytes on the wire; 209 leaves 201 bytes, cut into 100, 100 and 1, so three blocks and 392 bytes.
TEST_F(ShortTransportTest, RsaRequestsAreCutIntoHundredByteBlocks) {
    auto point = Point<CProcessInterfaceB1C>("IFB1C", Port::kAuth);
    // The body "k=<v>#" makes the encoding 84 + 3 + |v| bytes.
    for (auto [encoded, blocks] : {std::pair{108, 1}, std::pair{209, 3}}) {
        server_->ClearRequests();
        CTradePacket request = MakeRequest("8006", {{"k", std::string(encoded - 87, 'v')}});
        // Guards the arithmetic above: if the header size changed, the test would stop here and
        // not at a puzzling block count.
        ASSERT_EQ(request.Encode().size(), static_cast<size_t>(encoded));
        CTradePacket response;
        ASSERT_EQ(point->Send(request, response, 5), 0);
        auto requests = server_->Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].wire.size(), 8u + 128u * blocks);
        // The length field counts the ciphertext alone: "00000128" for one block, "00000384" for
        // three.
        EXPECT_EQ(requests[0].wire.substr(0, 8), FormatLengthField(128u * blocks));
    }
}

TEST_F(ShortTransportTest, AuthenticationFailuresAreTransportFailures) {
    CTradePacket request = MakeRequest("8006");
    {
        // A reply that does not decrypt: the next server must be tried, not a refusal read.
        server_->InjectFault("8006", FaultDesc{Fault::kWrongKey});
        auto point = Point<CProcessInterfaceB1C>("IFB1C", Port::kAuth);
        CTradePacket response;
        EXPECT_NE(point->Send(request, response, 5), 0);
        EXPECT_EQ(response.GetRspCode(), "");
    }
    {
        // Has to be changed before Point runs, because Point hands the section to Init.
        config_.GetProperties("IFB1C")->SetProperty("private_pwd", "wrong");
        auto point = Point<CProcessInterfaceB1C>("IFB1C", Port::kAuth);
        CTradePacket response;
        EXPECT_NE(point->Send(request, response, 5), 0);
    }
    {
        // Earlier blocks may have left requests in the server's list, and the emptiness check
        // below would count them.
        server_->ClearRequests();
        config_.GetProperties("IFB1C")->SetProperty("public_key", "nosuch.crt");
        auto point = Point<CProcessInterfaceB1C>("IFB1C", Port::kAuth);
        CTradePacket response;
        EXPECT_EQ(point->Send(request, response, 5), -1);
        // Gives the server time to record a request that did go out; without the wait an empty
        // list could just mean that it had not arrived yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(server_->Requests().empty());  // nothing was sent
    }
}

// The reply form alters only the server's answer. The decoded response has to be the same for all
// four forms, and the request has to leave encrypted each time.
TEST_F(ShortTransportTest, TransactionRepliesInEveryForm) {
    std::string sid = server_->sessionId();
    for (ReplyForm form :
         {ReplyForm::kPlain, ReplyForm::kGzip, ReplyForm::kDesKeyA, ReplyForm::kDesKeyB}) {
        server_->SetReplyForm(Port::kTrans, form);
        // Keeps the size check below valid in each pass, since the server lives through the whole
        // loop.
        server_->ClearRequests();
        auto point = Point<CProcessInterfaceB2C>("IFB2C", Port::kTrans, sid);
        CTradePacket request = MakeRequest("8001", {{"session_id", sid}, {"user_id", "10000001"}});
        CTradePacket response;
        ASSERT_EQ(point->Send(request, response, 5), 0) << static_cast<int>(form);
        EXPECT_EQ(response.GetRspCode(), "00000000");
        EXPECT_TRUE(response.IsReply());
        std::string name;
        response.GetParameterVal("user_name", name);
        EXPECT_GBK_EQ(name, "测试客户");

        auto requests = server_->Requests();
        ASSERT_EQ(requests.size(), 1u);
        const trade_server::Request& r = requests[0];
        EXPECT_TRUE(r.encrypted);
        EXPECT_EQ(r.sessionId, sid);
        // "%08d%d%s": 1 + S + c, the body flag '2', the session id, then the ciphertext.
        size_t c = r.wire.size() - 9 - sid.size();
        // Triple DES works on 8-byte blocks, so whatever remains after the fixed parts must be a
        // whole number of them.
        EXPECT_EQ(c % 8, 0u);
        // The length covers everything behind its own eight digits. With a 10-character session id
        // and 40 bytes of ciphertext it reads "00000051" and the wire holds 59 bytes.
        EXPECT_EQ(r.wire.substr(0, 8), FormatLengthField(1 + sid.size() + c));
        // The request flag is the character '2', whereas the encrypted replies built in
        // ReplyDecoder carry the byte 0x02.
        EXPECT_EQ(r.wire[8], '2');
        EXPECT_EQ(r.wire.substr(9, sid.size()), sid);
    }
}

// Only the reply varies in form here; the request must reach the server as the unchanged output of
// Encode, length field and header included.
TEST_F(ShortTransportTest, QueriesGoPlainAndRepliesAreDecoded) {
    for (ReplyForm form : {ReplyForm::kPlain, ReplyForm::kGzip, ReplyForm::kDesKeyA}) {
        server_->SetReplyForm(Port::kQuery, form);
        server_->ClearRequests();
        server_->On("6002", [](const trade_server::Request&) {
            trade_server::Reply r;
            r.Add("page_count", "3").Add("alm_result", trade_server::ListText({{"a", "b"}}));
            return r;
        });
        auto point = Point<CProcessInterfaceB3C>("IFB3C", Port::kQuery, server_->sessionId());
        CTradePacket request = MakeRequest("6002", {{"query_id", "AcctFund"}});
        CTradePacket response;
        ASSERT_EQ(point->Send(request, response, 5), 0);
        int32_t pages = 0;
        response.GetParameterVal("page_count", pages);
        EXPECT_EQ(pages, 3);
        ArrayListMsg rows;
        response.GetParameterVal("alm_result", rows);
        // Row and column both count from 0, so (0, 1) is the second cell of the single row {"a",
        // "b"}.
        EXPECT_EQ(rows.GetStringEx(0, 1), "b");
        auto requests = server_->Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_FALSE(requests[0].encrypted);
        EXPECT_EQ(requests[0].wire, request.Encode());
    }
}

// Two different keys are needed to tell the decoding paths apart. A client that used its own key
// for both DES forms, or the reply key for both, would fail one of them.
TEST_F(ShortTransportTest, RiskRepliesUseTheFixedReplyKeyForFlagTwo) {
    // The risk interface's own key was changed; the server follows it for requests and flag 3.
    const std::string changed = "111111112222222233333333";
    // Keys are given to the server when it is constructed, so a changed key needs a new server.
    // Point asks server_ for the port on each call and therefore reaches the replacement.
    server_->Stop();
    trade_server::Keys keys = session_test::ServerKeys();
    keys.desKey = changed;
    server_ = std::make_unique<TradeServer>(keys);
    std::string error;
    ASSERT_TRUE(server_->Start(&error));
    // The client must hold the key the server now uses, or its requests could not be decrypted.
    config_.GetProperties("IFB4C")->SetProperty("3DesKey", changed);
    server_->On("3099", [](const trade_server::Request&) {
        trade_server::Reply r;
        r.Add("risk_degree1", "85.5");
        return r;
    });
    for (ReplyForm form : {ReplyForm::kDesKeyA, ReplyForm::kDesKeyB, ReplyForm::kGzip}) {
        server_->SetReplyForm(Port::kRisk, form);
        server_->ClearRequests();
        auto point = Point<CProcessInterfaceB4C>("IFB4C", Port::kRisk);
        CTradePacket request = MakeRequest("3099");
        CTradePacket response;
        ASSERT_EQ(point->Send(request, response, 5), 0) << static_cast<int>(form);
        std::string degree;
        response.GetParameterVal("risk_degree1", degree);
        EXPECT_EQ(degree, "85.5");
        EXPECT_TRUE(response.IsReply());
        // Point was given no session id, so the server sees the one from the risk section.
        EXPECT_EQ(server_->Requests().at(0).sessionId, "3377715260");
    }
}

// Separates the two kinds of bad outcome. A fault gives a nonzero result and an empty response
// code; a refusal is a delivered answer, so Send returns 0 and the caller must look at the
// response code.
TEST_F(ShortTransportTest, ServerFaultsAreFailuresAndRefusalsAreAnswers) {
    std::string sid = server_->sessionId();
    CTradePacket request = MakeRequest("8001", {{"session_id", sid}});
    struct Case {
        Fault fault;
        bool answered;
    } cases[] = {{Fault::kCloseWithoutReply, false},
                 {Fault::kTimeout, false},
                 {Fault::kWrongKey, false},
                 {Fault::kGarbage, false},
                 {Fault::kRefuse, true}};
    for (const Case& c : cases) {
        FaultDesc injected{c.fault};
        // Longer than both the 1-second time-out passed to Send and the 2-second limit checked
        // below, so a client that waited for the server to let go would be caught.
        injected.holdMs = 2500;
        server_->InjectFault("8001", injected);
        auto point = Point<CProcessInterfaceB2C>("IFB2C", Port::kTrans, sid);
        CTradePacket response;
        auto start = std::chrono::steady_clock::now();
        int rc = point->Send(request, response, 1);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took, std::chrono::seconds(2)) << static_cast<int>(c.fault);
        if (c.answered) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(response.GetRspCode(), "EXC00001");
            std::string msg;
            response.GetParameterVal("rsp_msg", msg);
            EXPECT_GBK_EQ(msg, "交易被拒绝");
        } else {
            EXPECT_NE(rc, 0) << static_cast<int>(c.fault);
            // The response must stay empty after a failure, so that a caller cannot take leftovers
            // for an answer.
            EXPECT_EQ(response.GetRspCode(), "");
        }
    }
    // Nobody listening: the connect failure is reported as such.
    uint16_t closed = session_test::FreePort();
    CConfig* s = config_.GetProperties("IFB2C");
    s->SetProperty("port", std::to_string(closed));
    CTcpShortCpCli<CProcessInterfaceB2C> dead;
    dead.Init(s);
    CTradePacket response;
    EXPECT_EQ(dead.Send(request, response, 1), kShortConnectFailed);
    // A point whose initialisation failed fails every send.
    CTcpShortCpCli<CProcessInterfaceB2C> none;
    EXPECT_EQ(none.Init(nullptr), -1);
    EXPECT_EQ(none.Send(request, response, 1), kShortFailed);
}

// Feeds the decoders finished byte strings: eight length digits, then either a plain packet or a
// flag byte, the session id and the ciphertext.
TEST(ReplyDecoder, FlagByteAndLengthsAreChecked) {
    session_test::TestEnv env;
    env.Set("SID", "1");
    CurrentSession().shortReceiver().Configure(
        {"815093361758024691357086", "815093361758024691357086", "90817263"});
    CTradePacket plain;
    plain.SetRspCode("00000000");
    std::string wire = plain.Encode();
    CTradePacket out;
    // The character '1' is no flag: a plain reply for the framework.
    std::string digitOne = wire;
    // Index 8 is the first byte after the length digits. The character '1' is 0x31, not a small
    // binary value like the flag 0x02.
    digitOne[8] = '1';
    EXPECT_EQ(CurrentSession().shortReceiver().HandleReply(digitOne, out), 0);
    EXPECT_EQ(CurrentSession().shortReceiver().HandleReply(wire, out), 0);
    // A length of zero with nothing behind it: there is no flag byte to look at, so the reply is
    // refused.
    EXPECT_EQ(CurrentSession().shortReceiver().HandleReply("00000000", out), -1);
    // The session id set above is "SID", but this body ends after the flag and "SI". The explicit
    // size 11 is 8 digits plus these 3 bytes.
    EXPECT_EQ(CurrentSession().shortReceiver().HandleReply(std::string("00000003\x02SI", 11), out),
              -1);

    CProcessInterfaceB4C risk;
    CConfigImpl cfg;
    CConfig* s = cfg.SetProperties("IFB4C");
    s->SetProperty("SessionID", "3377715260");
    s->SetProperty("3DesKey", "815093361758024691357086");
    s->SetProperty("3DesIV", "90817263");
    s->SetProperty("ReplyKey", "815093361758024691357086");
    risk.Init(s);
    EXPECT_EQ(risk.RecvRsp("00000000", out), -1);
    // The literal is split because a hex escape swallows all hex digits that follow it, so the
    // digits of the session id would become part of the flag. The size 13 is 8 + 1 + 4.
    EXPECT_EQ(risk.RecvRsp(std::string("00000005\x02"
                                       "3377",
                                       13),
                           out),
              -1);  // shorter than S
    // A reply that decrypts to a few bytes is refused without reading past them.
    std::string tiny;
    // Three bytes fill a single 8-byte cipher block, so the body is 1 + 10 + 8 = 19 bytes. Its
    // framing is correct and only the decrypted content is too short for a packet.
    ASSERT_TRUE(TripleDesEncrypt("815093361758024691357086", "90817263", "abc", &tiny));
    std::string body = std::string(1, '\x02') + "3377715260" + tiny;
    EXPECT_EQ(risk.RecvRsp(FormatLengthField(body.size()) + body, out), -1);
    // The same plain packet the session's receiver took is accepted here too, and the refusals
    // before it have not upset the object.
    EXPECT_EQ(risk.RecvRsp(wire, out), 0);
}

TEST_F(ShortTransportTest, ShortConnectionsThroughProxies) {
    session_test::ProxyProcess socks;
    session_test::ProxyProcess http;
    std::string error;
    // Checked before either proxy is started, so a machine without these programs reports a skip
    // and not a failure.
    if (!session_test::ProxyProcess::Installed(session_test::kMicrosocks) ||
        !session_test::ProxyProcess::Installed(session_test::kTinyproxy)) {
        GTEST_SKIP() << "microsocks or tinyproxy not installed";
    }
    ASSERT_TRUE(session_test::StartMicrosocks(&socks, "", "", &error)) << error;
    ASSERT_TRUE(session_test::StartTinyproxy(&http, "", "", &error)) << error;
    std::string sid = server_->sessionId();
    for (auto [type, port] :
         {std::pair{ProxyType::kSocks5, socks.port()}, std::pair{ProxyType::kHttp, http.port()}}) {
        auto point = Point<CProcessInterfaceB2C>("IFB2C", Port::kTrans, sid);
        // Set between the point's Init, done inside Point, and its first Send, which opens the
        // connection.
        point->SetProxy(type, "127.0.0.1", port, "", "");
        CTradePacket request = MakeRequest("8001", {{"session_id", sid}});
        CTradePacket response;
        EXPECT_EQ(point->Send(request, response, 5), 0) << static_cast<int>(type);
        EXPECT_EQ(response.GetRspCode(), "00000000");
    }
}

}  // namespace
}  // namespace trading
