// The built program as a process against the exchange simulator (QuotationProbe: Quotation with
// the test probes its switches start): a fresh program folder with the built libraries linked
// in, a configuration home of its own with the user's password key, and the program run on a
// thread of the test. Checks look from outside: the server's records and the program folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/file.h"
#include "base/path.h"
#include "base/registry.h"
#include "quote_server/exchange_simulator.h"
#include "quote_server/quote_server.h"
#include "server_settings_fixture.h"
#include "ui/copydata.h"
#include "ui/message_queue.h"
#include "ui/messages.h"
#include "ui/test_driver.h"

namespace shelltest {

// The condition is looked at every 50 ms (a pump alone looks only when something arrives).
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (cond()) return true;
        ui::test::PumpUntil([] { return false; }, 50);
    }
    return cond();
}

inline uint16_t TypeOf(const quote_server::Message& m) {
    return m.payload.size() >= 2 ? uint16_t(m.payload[0] | (m.payload[1] << 8)) : 0;
}

constexpr uint16_t kBatchType = 0x8FFE;

// The first request of the type any connection received, also from inside a batch of requests
// (head, part count at 16, the parts' lengths, then the parts), or null.
inline std::optional<quote_server::Message> FindRequest(const quote_server::QuoteServer& server,
                                                        uint16_t type) {
    for (size_t i = 0; i < server.connectionCount(); ++i)
        for (const auto& m : server.record(i).messages) {
            if (TypeOf(m) == type) return m;
            const auto& b = m.payload;
            if (TypeOf(m) != kBatchType || b.size() < 18) continue;
            const size_t parts = b[16] | (b[17] << 8);
            size_t at = 18 + 2 * parts;
            for (size_t k = 0; k < parts && 19 + 2 * k < b.size(); ++k) {
                const size_t len = b[18 + 2 * k] | (b[19 + 2 * k] << 8);
                if (at + 2 <= b.size() && at + len <= b.size() &&
                    (b[at] | (b[at + 1] << 8)) == type) {
                    quote_server::Message part = m;
                    part.payload.assign(b.begin() + long(at), b.begin() + long(at + len));
                    return part;
                }
                at += len;
            }
        }
    return std::nullopt;
}

// Compared as bytes, so that GBK texts (bytes above 0x7F) are found too.
inline bool PayloadHas(const quote_server::Message& m, const std::string& text) {
    const std::string bytes(m.payload.begin(), m.payload.end());
    return bytes.find(text) != std::string::npos;
}

// The tab-separated lines of a probe's report whose first cell is `kind`, split into cells.
inline std::vector<std::vector<std::string>> ReportLines(const std::string& text, const std::string& kind) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        if (!cells.empty() && cells[0] == kind) rows.push_back(cells);
    }
    return rows;
}

class QuotationProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::test::InitHeadless();
        ASSERT_TRUE(ui::StartCopyDataChannel());
        char pattern[] = "/tmp/quotation_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The exchange simulator: its markets, quotes and pushes, with a checked login.
        quote_server::SimulatorSettings settings;
        settings.check.user = "user";
        settings.check.password = "abc123";
        simulator_ = std::make_unique<quote_server::ExchangeSimulator>(settings);
        simulator_->Install(server_);
        ASSERT_TRUE(server_.Start());
        WriteQuoteServerSettings(base::WinPath(dir_ + "/"), server_.port());
        config_ = dir_ + "/config";

        // Its own registry store, read here through the same file.
        const std::string ownStore = base::RegistryStorePath();
        const char* home = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(home, nullptr);
        ASSERT_EQ(ownStore.rfind(home, 0), 0u);
        childStore_ = config_ + ownStore.substr(std::string(home).size());

        // The stored password is protected with the user's key: the program gets the same key.
        const std::string key = std::string(home) + "/preciousmetals-suite/password.key";
        ASSERT_TRUE(base::PathExists(base::WinPath(key)));
        base::MakePath(base::WinPath(config_ + "/preciousmetals-suite/"));
        ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(key),
                                         base::WinPath(config_ + "/preciousmetals-suite/password.key")));
        ASSERT_EQ(::chmod((config_ + "/preciousmetals-suite/password.key").c_str(), 0600), 0);
    }
    void TearDown() override {
        if (runner_.joinable()) {
            Close();
            runner_.join();
        }
        base::SetRegistryStorePath("");
        server_.Stop();
        base::DeleteTree(base::WinPath(dir_));
    }
    // Starts the program with the switches (each quoted) on a thread; at most 60 s.
    void Start(const std::vector<std::string>& switches) {
        std::string command = "SUITE_PROGRAM_FOLDER='" + dir_ + "' XDG_CONFIG_HOME='" + config_ +
                              "' timeout 60 '" + QUOTATION_PATH + "'";
        for (const std::string& s : switches) command += " '" + s + "'";
        command += " >/dev/null 2>&1";
        runner_ = std::thread([this, command] {
            status_ = std::system(command.c_str());
            ended_ = true;
        });
    }
    // Asks the program's main window to close (through its window record); false without one.
    bool Close() {
        base::SetRegistryStorePath(childStore_);
        std::optional<ui::SuiteWindowRecord> record;
        if (!WaitFor([&] { return (record = ui::FindSuiteMainWindow()).has_value(); }, 10000))
            return false;
        EXPECT_NE(record->name.find("Quotation"), std::string::npos) << record->name;
        return ui::PostMessage(record->hwnd, ui::WM_CLOSE, 0, 0);
    }
    // Waits for the end after Close and checks that it ended cleanly.
    void ExpectCleanEnd() {
        EXPECT_TRUE(WaitFor([&] { return ended_.load(); }, 30000));
        runner_.join();
        ASSERT_TRUE(WIFEXITED(status_.load()));
        EXPECT_EQ(WEXITSTATUS(status_.load()), 0);
    }

    // The shipped formula files of the build's program folder, into the program's folder.
    void CopyShippedFormulas() {
        const char* bin = std::getenv("SUITE_BIN_DIR");
        ASSERT_NE(bin, nullptr);
        for (const char* name : {"技术指标.exp", "条件选股.exp", "交易系统.exp", "五彩Ｋ线.exp"}) {
            ASSERT_TRUE(base::AtomicCopyFile(base::WinPath(std::string(bin) + "/Setting/") + name,
                                             base::WinPath(dir_ + "/Setting/") + name))
                << name;
        }
    }
    static std::string ReadText(const std::string& path) {
        std::string text;
        base::ReadWholeFile(base::WinPath(path), &text);
        return text;
    }

    std::string dir_;
    std::string config_;
    std::string childStore_;
    quote_server::QuoteServer server_;
    std::unique_ptr<quote_server::ExchangeSimulator> simulator_;
    std::atomic<int> status_{-1};
    std::atomic<bool> ended_{false};
    std::thread runner_;
};

}  // namespace shelltest
