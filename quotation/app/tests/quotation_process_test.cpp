// The built Quotation as a process against the exchange simulator: it starts in a fresh program
// folder, shows its main frame (the test-only switch writes its pictures), logs in, asks for the
// instrument tables and builds them, opens its first page, whose quote table shows the gold
// exchange's instruments with the simulator's prices, and ends cleanly on WM_CLOSE with its
// settings and its open pages written; started again it brings the same page back. Everything
// is checked from outside: the server's records, the program folder and the test switch's files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <vector>
#include <atomic>
#include <optional>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/file.h"
#include "base/path.h"
#include "base/registry.h"
#include "quote_server/exchange_simulator.h"
#include "quote_server/quote_server.h"
#include "quotation_process_fixture.h"
#include "server_settings_fixture.h"
#include "shell/main_frame.h"
#include "ui/copydata.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

using shelltest::FindRequest;
using shelltest::TypeOf;
using shelltest::WaitFor;

// The rows the first page's table showed ("code\tname\tlast" lines of the test switch).
std::vector<std::vector<std::string>> ReadRows(const std::string& path) {
    std::vector<std::vector<std::string>> rows;
    std::string text;
    if (!base::ReadWholeFile(base::WinPath(path), &text)) return rows;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> fields;
        size_t at = start;
        for (size_t tab; (tab = text.find('\t', at)) < end; at = tab + 1) fields.push_back(text.substr(at, tab - at));
        fields.push_back(text.substr(at, end - at));
        rows.push_back(std::move(fields));
        start = end + 1;
    }
    return rows;
}

bool PayloadHas(const quote_server::Message& m, const std::string& text) {
    return std::search(m.payload.begin(), m.payload.end(), text.begin(), text.end()) !=
           m.payload.end();
}

TEST(QuotationProcessTest, LogsInShowsTheQuoteTableRestoresItsPagesAndEndsOnClose) {
    ui::test::InitHeadless();
    ASSERT_TRUE(ui::StartCopyDataChannel());
    char pattern[] = "/tmp/quotation_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;

    // The exchange simulator: its markets, quotes and pushes, with a checked login.
    quote_server::QuoteServer server;
    quote_server::SimulatorSettings settings;
    settings.check.user = "user";
    settings.check.password = "abc123";
    settings.pushIntervalMs = 300;
    quote_server::ExchangeSimulator simulator(settings);
    simulator.Install(server);
    ASSERT_TRUE(server.Start());
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir, library));
    shelltest::WriteQuoteServerSettings(base::WinPath(dir + "/"), server.port());
    const std::string config = dir + "/config";

    // Its own registry store, read here through the same file.
    const std::string ownStore = base::RegistryStorePath();
    const char* home = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(home, nullptr);
    ASSERT_EQ(ownStore.rfind(home, 0), 0u);
    const std::string childStore = config + ownStore.substr(std::string(home).size());

    // The stored password is protected with the user's key: the program gets the same key.
    const std::string key = std::string(home) + "/preciousmetals-suite/password.key";
    ASSERT_TRUE(base::PathExists(base::WinPath(key)));
    base::MakePath(base::WinPath(config + "/preciousmetals-suite/"));
    ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(key),
                                     base::WinPath(config + "/preciousmetals-suite/password.key")));
    ASSERT_EQ(::chmod((config + "/preciousmetals-suite/password.key").c_str(), 0600), 0);

    // The gold exchange's instruments of the simulator, by code.
    std::map<std::string, std::string> gold;
    for (const auto& instrument : simulator.model().instruments())
        if ((instrument.market & 0xFF00) == 0x6100) gold[instrument.code] = instrument.name;
    ASSERT_FALSE(gold.empty());

    // One run of the program: shown, on line, its first page's table with prices, closed.
    auto run = [&](const std::string& name, bool first) {
        const std::string picture = std::string(SHELL_PICTURE_DIR) + "/" + name + ".png";
        const std::string quotes = picture + ".quotes.png";
        const std::string rowsFile = picture + ".quotes.rows.txt";
        for (const std::string& f : {picture, picture + ".online.png", quotes, rowsFile})
            base::File::Remove(base::WinPath(f));
        const size_t connectionsBefore = server.connectionCount();
        std::atomic<int> status{-1};
        std::atomic<bool> ended{false};
        std::thread runner([&] {
            const std::string command = "SUITE_PROGRAM_FOLDER='" + dir + "' XDG_CONFIG_HOME='" +
                                        config + "' timeout 60 '" + QUOTATION_PATH +
                                        "' --test-picture '" + picture + "' >/dev/null 2>&1";
            status = std::system(command.c_str());
            ended = true;
        });
        EXPECT_TRUE(WaitFor([&] { return ended || base::PathExists(base::WinPath(picture)); }, 30000));
        EXPECT_FALSE(ended) << "ended before its main frame showed: " << status;

        if (first) {
            // Logged in, asked for the instrument tables and built them into its files.
            EXPECT_TRUE(WaitFor([&] { return FindRequest(server, 0x0101).has_value(); }, 15000))
                << "no initialisation request";
            EXPECT_GE(server.connectionCount(), 1u);
            if (server.connectionCount() >= 1) {
                EXPECT_TRUE(server.record(0).login.ok) << server.record(0).login.failure;
            }
            EXPECT_TRUE(WaitFor([&] {
                return base::PathExists(base::WinPath(dir + "/InitDat/24832.int")) &&
                       base::PathExists(base::WinPath(dir + "/InitDat/4352.int"));
            }, 10000)) << "no instrument tables";
            // The first page's table asked for the quotes of the gold exchange's instruments.
            std::optional<quote_server::Message> request;
            EXPECT_TRUE(WaitFor([&] { return (request = FindRequest(server, 0x0201)).has_value(); },
                                10000))
                << "the first page asked for nothing";
            if (request) {
                EXPECT_TRUE(PayloadHas(*request, "AU9999"));
            }
        } else {
            EXPECT_TRUE(WaitFor([&] { return server.connectionCount() > connectionsBefore; }, 15000))
                << "no connection after the restart";
        }
        // Its first page shows a quote table: the simulator's gold instruments with prices.
        EXPECT_TRUE(WaitFor([&] { return base::PathExists(base::WinPath(quotes)); }, 20000))
            << "the first page's table shows no prices";
        const auto rows = ReadRows(rowsFile);
        EXPECT_GE(rows.size(), 5u);
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 3u);
            auto it = gold.find(row[0]);
            ASSERT_NE(it, gold.end()) << "not an instrument of the gold exchange: " << row[0];
            EXPECT_EQ(row[1], it->second);
        }
        if (!rows.empty()) {
            EXPECT_NE(rows.front()[2].find('.'), std::string::npos) << rows.front()[2];
        }

        base::SetRegistryStorePath(childStore);
        std::optional<ui::SuiteWindowRecord> record;
        EXPECT_TRUE(WaitFor([&] { return (record = ui::FindSuiteMainWindow()).has_value(); }, 10000));
        if (record) {
            EXPECT_NE(record->name.find("Quotation"), std::string::npos) << record->name;
            EXPECT_TRUE(ui::PostMessage(record->hwnd, ui::WM_CLOSE, 0, 0));
        }
        EXPECT_TRUE(WaitFor([&] { return ended.load(); }, 30000));
        runner.join();
        EXPECT_TRUE(WIFEXITED(status.load()));
        EXPECT_EQ(WEXITSTATUS(status.load()), 0);
        // Its settings: the tool-bar state in the store, the window record withdrawn.
        EXPECT_TRUE(base::RegistryKey(base::RegistryRoot::kCurrentUser,
                                      shell::CMainFrame::BarStateKey())
                        .Exists());
        EXPECT_FALSE(ui::FindSuiteMainWindow().has_value());
        base::SetRegistryStorePath("");
    };

    run("quotation_main_frame", true);
    // The profile, the lock and the pages open at the end, in the program folder.
    EXPECT_TRUE(base::PathExists(base::WinPath(dir + "/Quotation.lock")));
    EXPECT_TRUE(base::IsFolder(base::WinPath(dir + "/Setting")));
    EXPECT_TRUE(base::PathExists(base::WinPath(dir + "/Setting/Communication.ini")));
    // No library registered a window message of the suite's table ahead of the program's start.
    std::string runLog;
    base::ReadWholeFile(base::WinPath(dir + "/Setting/runlog.dat"), &runLog);
    EXPECT_EQ(runLog.find("注册消息的编号不连续"), std::string::npos) << runLog;
    const std::string lastList = dir + "/SelfDir/lastDisplay.ini";
    std::string list;
    ASSERT_TRUE(base::ReadWholeFile(base::WinPath(lastList), &list)) << "no last pages written";
    EXPECT_NE(list.find("Count=1"), std::string::npos) << list;
    EXPECT_NE(list.find("PageId0=26201"), std::string::npos) << list;
    std::string firstPage;
    ASSERT_TRUE(base::ReadWholeFile(base::WinPath(dir + "/SelfDir/lastDisplay0.pgn"), &firstPage));

    // Started again, it brings back the report page it ended with (and only it).
    run("quotation_restarted", false);
    std::string again;
    ASSERT_TRUE(base::ReadWholeFile(base::WinPath(lastList), &again));
    EXPECT_NE(again.find("Count=1"), std::string::npos) << again;
    EXPECT_NE(again.find("PageId0=26201"), std::string::npos) << again;
    std::string secondPage;
    ASSERT_TRUE(base::ReadWholeFile(base::WinPath(dir + "/SelfDir/lastDisplay0.pgn"), &secondPage));
    // The same page (its layout and cell), whatever the window's placement says at its end.
    ASSERT_GT(firstPage.size(), 44u);
    EXPECT_EQ(secondPage.substr(0, secondPage.size() - 44), firstPage.substr(0, firstPage.size() - 44));
    server.Stop();
    base::DeleteTree(base::WinPath(dir));
}

}  // namespace
