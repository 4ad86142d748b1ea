// The update check against a small HTTP server on loopback: a newer version makes the update
// pending and starts the configured updater; an older or broken answer, no server or an updater
// named with a path changes nothing.
#include "shell/update_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>

#include "net/blocking_socket.h"
#include "net/listen_socket.h"
#include "shell_fixture.h"

namespace {

// Answers one GET with the given text and records the request.
class OneShotHttpServer {
  public:
    explicit OneShotHttpServer(std::string answer) : answer_(std::move(answer)) {
        EXPECT_TRUE(listen_.Listen(0));
        thread_ = std::thread([this] {
            net::BlockingSocket peer;
            if (!listen_.Accept(&peer, 10)) return;
            char buffer[1024];
            const int got = peer.Receive(buffer, sizeof buffer, 5);
            if (got > 0) request_.assign(buffer, size_t(got));
            peer.SendAll(answer_.data(), answer_.size(), 5);
            peer.Close();
        });
    }
    ~OneShotHttpServer() {
        if (thread_.joinable()) thread_.join();
    }
    uint16_t port() const { return listen_.GetPort(); }
    // Once the answer went out.
    std::string request() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

  private:
    net::ListenSocket listen_;
    std::string answer_;
    std::string request_;
    std::thread thread_;
};

std::string IniAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body;
}

class UpdateCheckTest : public shelltest::ShellTest {
  protected:
    void WriteUpdateIni(long version, uint16_t port, const std::string& updater) {
        WriteFile("update.ini", "[Update]\r\nVERSION=" + std::to_string(version) +
                                    "\r\nIP=127.0.0.1:" + std::to_string(port) +
                                    "\r\nOstrel=" + updater + "\r\n");
    }
    bool RunCheck(shell::UpdateCheck& check) {
        check.Start();
        return ui::test::PumpUntil([&] { return check.IsDone(); }, 20000);
    }
};

TEST(UpdateVersion, FromTheUpdateSectionOfAnOkAnswerOnly) {
    EXPECT_EQ(shell::ParseRemoteVersion(IniAnswer("[Update]\r\nVERSION=120\r\n")).value_or(-1), 120);
    EXPECT_EQ(shell::ParseRemoteVersion(IniAnswer("[Other]\nVERSION=9\n[update]\nversion = 7\n")).value_or(-1), 7);
    for (const std::string& bad :
         {std::string("HTTP/1.1 404 Not Found\r\n\r\n[Update]\r\nVERSION=120\r\n"),
          IniAnswer("[Other]\r\nVERSION=120\r\n"), IniAnswer("[Update]\r\nVERSION=12a\r\n"),
          std::string("[Update]\r\nVERSION=120\r\n"), std::string()})
        EXPECT_FALSE(shell::ParseRemoteVersion(bad).has_value()) << bad;
}

TEST_F(UpdateCheckTest, ANewerVersionIsPendingAndStartsTheUpdater) {
    // The updater: a script that leaves a mark with its argument.
    WriteFile("Ostrel", "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/started\"\n");
    ASSERT_EQ(::chmod((native_ + "/Ostrel").c_str(), 0755), 0);
    OneShotHttpServer server(IniAnswer("[Update]\r\nVERSION=101\r\n"));
    WriteUpdateIni(100, server.port(), "Ostrel");
    shell::UpdateCheck check;
    ASSERT_TRUE(RunCheck(check));
    EXPECT_TRUE(check.IsPending());
    EXPECT_EQ(server.request(),
              "GET /update.ini HTTP/1.1\r\nHost:127.0.0.1\r\nConnection:Close\r\n\r\n");
    EXPECT_FALSE(check.StartedUpdater().empty());
    std::string mark;
    EXPECT_TRUE(ui::test::PumpUntil(
        [&] { return base::ReadWholeFile(dir_ + "started", &mark) && !mark.empty(); }, 5000));
    EXPECT_EQ(mark, "1\n");
}

TEST_F(UpdateCheckTest, NoUpdateForTheSameVersionABadAnswerOrAnUpdaterWithAPath) {
    {
        OneShotHttpServer server(IniAnswer("[Update]\r\nVERSION=100\r\n"));
        WriteUpdateIni(100, server.port(), "Ostrel");
        shell::UpdateCheck check;
        ASSERT_TRUE(RunCheck(check));
        EXPECT_FALSE(check.IsPending());
    }
    {
        OneShotHttpServer server(IniAnswer("[Update]\r\nVERSION=900\r\n"));
        WriteUpdateIni(100, server.port(), "../Ostrel");
        shell::UpdateCheck check;
        ASSERT_TRUE(RunCheck(check));
        EXPECT_TRUE(check.IsPending());               // newer, but
        EXPECT_TRUE(check.StartedUpdater().empty());  // nothing outside the folder runs
    }
    {
        // Nobody listens: no update, and the check ends.
        net::ListenSocket closed;
        ASSERT_TRUE(closed.Listen(0));
        const uint16_t port = closed.GetPort();
        closed.Close();
        WriteUpdateIni(100, port, "Ostrel");
        shell::UpdateCheck check;
        ASSERT_TRUE(RunCheck(check));
        EXPECT_FALSE(check.IsPending());
    }
    // No update.ini: nothing starts at all.
    base::File::Remove(dir_ + "update.ini");
    shell::UpdateCheck none;
    none.Start();
    EXPECT_TRUE(none.IsDone());
    EXPECT_FALSE(none.IsPending());
}

}  // namespace
