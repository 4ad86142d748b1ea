// The test trading server as a program: serves the default transactions on 127.0.0.1 until its
// standard input closes, and prints its ports.
//   trade_server --server-key server.key --client-cert client.crt [--session ID KEY]
//                [--reply plain|gzip|keya|keyb] [--account USER PASSWORD_MD5] [--demo]
//                [--server-pre-orders] [--push-ms N]
// --demo answers the transactions of a login, of the account dialogs, of the queries and
// reports, keeps a demonstration account that deals its orders and pushes the quotations of its
// instruments every N ms (--push-ms, 1000; 0: none), so that a client can be run against it by
// hand; --server-pre-orders tells the client at login that the server keeps conditional orders.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "trade_server/quote_feed.h"
#include "trade_server/trade_server.h"

int main(int argc, char** argv) {
    trade_server::Keys keys;
    std::string sessionId;
    std::string sessionKey;
    bool demo = false;
    bool serverPreOrders = false;
    int pushMs = 1000;
    std::string accountUser;
    std::string accountDigest;
    trade_server::ReplyForm form = trade_server::ReplyForm::kDesKeyA;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--server-key") {
            keys.serverKeyPem = value();
        } else if (arg == "--client-cert") {
            keys.clientCertPem = value();
        } else if (arg == "--session") {
            sessionId = value();
            sessionKey = value();
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--push-ms") {
            pushMs = std::atoi(value().c_str());
        } else if (arg == "--server-pre-orders") {
            serverPreOrders = true;
        } else if (arg == "--account") {
            accountUser = value();
            accountDigest = value();
        } else if (arg == "--reply") {
            std::string f = value();
            form = f == "plain"  ? trade_server::ReplyForm::kPlain
                   : f == "gzip" ? trade_server::ReplyForm::kGzip
                   : f == "keyb" ? trade_server::ReplyForm::kDesKeyB
                                 : trade_server::ReplyForm::kDesKeyA;
        } else {
            std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    trade_server::TradeServer server(keys);
    if (!sessionId.empty()) server.SetSession(sessionId, sessionKey);
    if (!accountUser.empty()) server.SetAccount(accountUser, accountDigest);
    server.SetServerPreOrders(serverPreOrders);
    std::unique_ptr<trade_server::QuoteFeed> quotes;
    if (demo) {
        // The exchange's today is the trading date.
        const trade_server::ExchangeNow today = trade_server::ExchangeClock();
        server.SetTradingDate(std::to_string(today.date), std::to_string(today.previous));
        server.AnswerDemoTransactions();
        server.AnswerReportTransactions();
        // The account book of the demonstration exchange: every accepted order deals one lot at
        // a time, and funds, storage and positions follow the deals.
        trade_server::DemoAccount account;
        account.instruments = {{"Au99.99", "黄金99.99", "00", "AU9999", 0.01, 1000},
                               {"Au(T+D)", "黄金延期", "02", "AU", 0.01, 1000},
                               {"Ag(T+D)", "白银延期", "02", "AG", 1, 1}};
        server.KeepDemoAccount(account, 1);
        // Quoted from the walks of the simulator's spot and deferred contracts.
        quotes = std::make_unique<trade_server::QuoteFeed>(
            server,
            std::vector<trade_server::QuotedInstrument>{{"Au99.99", "00", "AU9999"},
                                                        {"Au(T+D)", "02", "AUTD"},
                                                        {"Ag(T+D)", "02", "AGTD"}},
            trade_server::QuoteFeedOptions{pushMs});
    }
    server.SetReplyForm(trade_server::Port::kTrans, form);
    server.SetReplyForm(trade_server::Port::kRisk, form);
    std::string error;
    if (!server.Start(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    using trade_server::Port;
    std::printf("auth %u trans %u query %u risk %u push %u\n", server.port(Port::kAuth),
                server.port(Port::kTrans), server.port(Port::kQuery), server.port(Port::kRisk),
                server.port(Port::kPush));
    std::fflush(stdout);
    if (quotes) quotes->Start();
    char buf[256];
    while (::read(0, buf, sizeof buf) > 0) {
    }
    if (quotes) quotes->Stop();
    server.Stop();
    return 0;
}
