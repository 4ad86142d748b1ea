// The built Quotation as a process against the test quote server: it starts in a fresh program
// folder, shows its main frame (the test-only switch writes its picture), logs in, asks for the
// instrument tables and builds them, opens its first page which asks for its data, and ends
// cleanly on WM_CLOSE with its settings written. Everything is checked from outside: the
// server's records and the program folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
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
#include "server_settings_fixture.h"
#include "shell/main_frame.h"
#include "ui/copydata.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace {

// The condition is looked at every 50 ms (a pump alone looks only when something arrives).
bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (cond()) return true;
        ui::test::PumpUntil([] { return false; }, 50);
    }
    return cond();
}

uint16_t TypeOf(const quote_server::Message& m) {
    return m.payload.size() >= 2 ? uint16_t(m.payload[0] | (m.payload[1] << 8)) : 0;
}

// The first message of the type any connection received, or null.
std::optional<quote_server::Message> FindRequest(const quote_server::QuoteServer& server,
                                                 uint16_t type) {
    for (size_t i = 0; i < server.connectionCount(); ++i)
        for (const auto& m : server.record(i).messages)
            if (TypeOf(m) == type) return m;
    return std::nullopt;
}

bool PayloadHas(const quote_server::Message& m, const std::string& text) {
    return std::search(m.payload.begin(), m.payload.end(), text.begin(), text.end()) !=
           m.payload.end();
}

TEST(QuotationProcessTest, LogsInBuildsItsTablesAsksForItsFirstPageAndEndsOnClose) {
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
    quote_server::ExchangeSimulator simulator(settings);
    simulator.Install(server);
    ASSERT_TRUE(server.Start());
    for (const char* library : {"Linvora", "Zelcor"})
        ASSERT_TRUE(shelltest::LinkBuiltLibrary(dir, library));
    shelltest::WriteQuoteServerSettings(base::WinPath(dir + "/"), server.port());
    const std::string config = dir + "/config";
    const std::string picture = std::string(SHELL_PICTURE_DIR) + "/quotation_main_frame.png";
    base::File::Remove(base::WinPath(picture));
    base::File::Remove(base::WinPath(picture + ".online.png"));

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

    std::atomic<int> status{-1};
    std::atomic<bool> ended{false};
    std::thread runner([&] {
        const std::string command = "SUITE_PROGRAM_FOLDER='" + dir + "' XDG_CONFIG_HOME='" + config +
                                    "' timeout 60 '" + QUOTATION_PATH + "' --test-picture '" +
                                    picture + "' >/dev/null 2>&1";
        status = std::system(command.c_str());
        ended = true;
    });

    ASSERT_TRUE(WaitFor([&] { return ended || base::PathExists(base::WinPath(picture)); },
                                    30000));
    ASSERT_FALSE(ended) << "ended before its main frame showed: " << status;

    // Logged in, asked for the instrument tables and built them into its initialisation files.
    EXPECT_TRUE(WaitFor([&] { return FindRequest(server, 0x0101).has_value(); }, 15000))
        << "no initialisation request";
    ASSERT_GE(server.connectionCount(), 1u);
    EXPECT_TRUE(server.record(0).login.ok) << server.record(0).login.failure;
    EXPECT_TRUE(WaitFor([&] {
        return base::PathExists(base::WinPath(dir + "/InitDat/24832.int")) &&
               base::PathExists(base::WinPath(dir + "/InitDat/4352.int"));
    }, 10000)) << "no instrument tables";
    // The first page asked for the quotes of the gold exchange's instruments.
    std::optional<quote_server::Message> quotes;
    EXPECT_TRUE(WaitFor([&] { return (quotes = FindRequest(server, 0x0201)).has_value(); }, 10000))
        << "the first page asked for nothing";
    if (quotes) {
        EXPECT_TRUE(PayloadHas(*quotes, "AU9999"));
    }
    // Its picture once on line.
    EXPECT_TRUE(WaitFor([&] { return base::PathExists(base::WinPath(picture + ".online.png")); },
                        10000));
    base::SetRegistryStorePath(childStore);
    std::optional<ui::SuiteWindowRecord> record;
    EXPECT_TRUE(WaitFor([&] { return (record = ui::FindSuiteMainWindow()).has_value(); },
                                    10000));
    if (record) {
        EXPECT_NE(record->name.find("Quotation"), std::string::npos) << record->name;
        EXPECT_TRUE(ui::PostMessage(record->hwnd, ui::WM_CLOSE, 0, 0));
    }
    EXPECT_TRUE(WaitFor([&] { return ended.load(); }, 30000));
    runner.join();
    ASSERT_TRUE(WIFEXITED(status.load()));
    EXPECT_EQ(WEXITSTATUS(status.load()), 0);

    // Its settings: the tool-bar state in the store, the window record withdrawn, the profile
    // and the lock in the program folder.
    EXPECT_TRUE(base::RegistryKey(base::RegistryRoot::kCurrentUser, shell::CMainFrame::BarStateKey())
                    .Exists());
    EXPECT_FALSE(ui::FindSuiteMainWindow().has_value());
    base::SetRegistryStorePath("");
    EXPECT_TRUE(base::PathExists(base::WinPath(dir + "/Quotation.lock")));
    EXPECT_TRUE(base::IsFolder(base::WinPath(dir + "/Setting")));
    EXPECT_TRUE(base::PathExists(base::WinPath(dir + "/Setting/Communication.ini")));
    server.Stop();
    base::DeleteTree(base::WinPath(dir));
}

}  // namespace
