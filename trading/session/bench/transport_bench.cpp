// Speed of the session's wire layer: short round trips to the test server on loopback and the
// decoding of pushed packets.
#include <benchmark/benchmark.h>

#include <cstring>

#include "session_test_support.h"
#include "trading/packet.h"
#include "trading/session_context.h"
#include "trading/short_transport.h"

namespace {

using trade_server::Port;

struct Loopback {
    Loopback() : server(session_test::ServerKeys()) {
        // The ini has to be written before the next line loads it, because config takes its
        // sections from that file.
        session_test::WriteConfigIni();
        config.Load(session_test::ProgramPath("Config.ini"));
        // Short replies are decoded by the session's shared receiver, so its keys are set here
        // once, before any point sends. Both reply keys get the same value.
        trading::CurrentSession().shortReceiver().Configure(
            {"815093361758024691357086", "815093361758024691357086", "90817263"});
        std::string error;
        server.Start(&error);
        env.Set(server.sessionId(), "10000001");
    }
    // P chooses the wire interface of the point. The section comes from the loaded ini, but the
    // address, port and session id belong to the running server, so they are written over it at
    // run time. Init comes after them because it is handed the section they are set in.
    template <class P>
    std::unique_ptr<trading::CTcpShortCpCli<P>> Point(const char* section, Port port) {
        trading::CConfig* s = config.GetProperties(section);
        s->SetProperty("ip", "127.0.0.1");
        s->SetProperty("port", std::to_string(server.port(port)));
        s->SetProperty("SessionID", server.sessionId());
        auto point = std::make_unique<trading::CTcpShortCpCli<P>>();
        point->Init(s);
        return point;
    }
    session_test::TestEnv env;
    trading::CConfigImpl config;
    trade_server::TradeServer server;
};

Loopback& Shared() {
    static Loopback* loopback = new Loopback();
    return *loopback;
}

trading::CTradePacket Request(const std::string& code) {
    trading::tagReqHead head;
    // Clears the whole header first, so that fields not written below hold zero bytes instead of
    // stack contents. Every request carries the same serial.
    std::memset(&head, 0, sizeof head);
    trading::WriteHeadField(head.tran_code, code);
    trading::WriteHeadField(head.serial_no, "00000001");
    trading::CTradePacket p;
    p.SetHeader(head);
    return p;
}

void BM_TripleDesRoundTrip(benchmark::State& state) {
    Loopback& lb = Shared();
    // The server is shared, so this reply form stays set on the transaction port for whatever runs
    // afterwards.
    lb.server.SetReplyForm(Port::kTrans, trade_server::ReplyForm::kDesKeyA);
    auto point = lb.Point<trading::CProcessInterfaceB2C>("IFB2C", Port::kTrans);
    trading::CTradePacket request = Request("8001");
    request.AddParameter("session_id", lb.server.sessionId());
    // The point and the request are built once above; a pass covers one Send, an empty response
    // packet and the clearing of the server.
    for (auto _ : state) {
        trading::CTradePacket response;
        if (point->Send(request, response, 5) != 0) state.SkipWithError("send failed");
        lb.server.ClearRequests();
    }
}
BENCHMARK(BM_TripleDesRoundTrip)->Unit(benchmark::kMicrosecond);

void BM_RsaAuthenticationRoundTrip(benchmark::State& state) {
    Loopback& lb = Shared();
    // Same shape as the Triple DES benchmark, but against the authentication port and with the
    // interface for that port, so the two results can be compared.
    auto point = lb.Point<trading::CProcessInterfaceB1C>("IFB1C", Port::kAuth);
    trading::CTradePacket request = Request("8006");
    request.AddParameter("user_id", "10000001");
    for (auto _ : state) {
        trading::CTradePacket response;
        if (point->Send(request, response, 5) != 0) state.SkipWithError("send failed");
        lb.server.ClearRequests();
    }
}
BENCHMARK(BM_RsaAuthenticationRoundTrip)->Unit(benchmark::kMicrosecond);

// 10,000 quotation pushes as they come off the wire, decoded into packets.
void BM_DecodeTenThousandPushes(benchmark::State& state) {
    std::vector<std::string> frames;
    for (int i = 0; i < 10000; ++i) {
        trading::CBroadcastPacket p("onRecvDeferQuotation");
        p.AddParameter("instID", "Au(T+D)");
        // Field 5 grows with i, from 4123450 to 4133449, so no two frames are identical; the other
        // fields stay constant.
        p.AddParameter("sZipBuff", trade_server::CompactQuotation({{5, 4123450u + i},
                                                                   {8, 4123400},
                                                                   {9, 5000},
                                                                   {18, 4123500},
                                                                   {19, 3000},
                                                                   {28, 120000},
                                                                   {37, 101530}}));
        // Encoding happens here, ahead of the timed loop, which leaves only the decoding to be
        // measured.
        frames.push_back(p.Encode());
    }
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string& f : frames) {
            trading::CBroadcastPacket p;
            // Decode returns 0 on success, so the comparison adds 1 for each packet that decodes;
            // n reaches 10000 when all do.
            n += p.Decode(f) == 0;
        }
        benchmark::DoNotOptimize(n);
    }
}
// One iteration covers all 10,000 frames: a result of 5 ms means 0.5 microseconds per packet.
BENCHMARK(BM_DecodeTenThousandPushes)->Unit(benchmark::kMillisecond);

// A reply of transaction 1020 with a table of 50 position rows.
void BM_EncodeDecodeCustomerReply(benchmark::State& state) {
    std::vector<trade_server::Row> rows;
    for (int i = 0; i < 50; ++i) {
        rows.push_back({{"prod_code", "Ag(T+D)"},
                        {"long_amt", std::to_string(i)},
                        {"short_amt", "0"},
                        {"can_use_long", std::to_string(i)},
                        {"long_posi_avg_price", "5123.00"}});
    }
    // The table text is made once, outside the loop, so a pass pays for parsing the table but not
    // for writing it.
    std::string table = trade_server::TableText(rows);
    for (auto _ : state) {
        trading::CTradePacket p = Request("1020");
        // Together with the table this makes 78 parameters in the body. Building them is part of
        // the timed work, as are the key strings.
        for (int f = 0; f < 77; ++f) p.AddParameter("f_" + std::to_string(f), "1234567.89");
        p.AddParameter("htm_td_info", table);
        std::string wire = p.Encode();
        trading::CTradePacket back;
        back.Decode(wire);
        trading::HashtableMsg t;
        // Decoding the packet is followed by parsing the table out of its parameter, the second
        // layer of text that a reader of this reply has to go through.
        back.GetParameterVal("htm_td_info", t);
        benchmark::DoNotOptimize(t.size());
    }
}
BENCHMARK(BM_EncodeDecodeCustomerReply)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
