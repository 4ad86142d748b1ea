// Test doubles of what the session manager calls of the shell: the settings object, the message
// boxes and the login hooks.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "session_test_support.h"
#include "trading/session_manager.h"

namespace session_test {

// Settings held in memory in place of the ini-backed object. One mutex covers the session values,
// the user ini path and the loading of the options, while the plain answers need no lock. It is
// mutable because the const getters lock it too.
class TestSettings : public trading::SessionSettings {
  public:
    explicit TestSettings(TestEnv& env) : env_(env) {}

    // The account number is the user id here, so a refresh request's acct_no can be compared with
    // what this returns.
    std::string AccountId() const override { return Session().userId; }
    std::string UserId() const override { return Session().userId; }
    std::string PublicIp() const override { return "127.0.0.1"; }
    double PriceScale() const override { return 100.0; }
    bool PushPrint() const override { return false; }
    bool NoticeOn(trading::NoticeOption) const override { return false; }
    std::string NoticeSound(trading::NoticeOption) const override { return {}; }
    void SetExchDate(const std::string&) override {}
    void SetLastExchDate(const std::string&) override {}
    void SetSysDate(const std::string&) override {}
    void SetMarketState(const std::string&) override {}
    std::string ServerDataIni() const override { return ProgramPath("ServerData.ini"); }
    std::string TipsIni() const override { return ProgramPath("Tips.ini"); }
    std::string QueryConfigPath(const std::string& name) const override {
        return ProgramPath("QueryConfig\\" + name + ".ini");
    }

    bool IsSimulate() const override { return simulate; }
    trading::SessionValues Session() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }
    void SetSession(const trading::SessionValues& values) override {
        {
            // The inner scope releases the mutex before env_ is told, so the call out of this
            // class runs without the lock held.
            std::lock_guard<std::mutex> lock(mutex_);
            values_ = values;
        }
        env_.Set(values.sessionId, values.userId);  // what the connection layer reads
    }
    std::string UserIniPath() const override {
        std::lock_guard<std::mutex> lock(mutex_);
        return userIni_;
    }
    void SetUserIni(const std::string& userId) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The program path is switched as a whole: user C001 moves it from config_user.ini to
        // C001.ini.
        userIni_ = ProgramPath(userId + ".ini");
    }
    void SetUserOptions(const trading::UserOptions& read) override {
        std::lock_guard<std::mutex> lock(mutex_);
        options = read;
        // Counted so that a test can tell one load per login from none or several.
        ++optionLoads;
    }
    std::string OrganisationName() const override { return "测试机构"; }

    bool simulate = false;
    trading::UserOptions options;
    int optionLoads = 0;

  private:
    TestEnv& env_;
    mutable std::mutex mutex_;
    trading::SessionValues values_;
    // The path before a user is known; a refused login must leave this file unwritten.
    std::string userIni_ = ProgramPath("config_user.ini");
};

// Records each prompt and answers at once, so no test waits for a person at a box.
class TestPrompts : public trading::SessionPrompts {
  public:
    void ShowMessage(const std::string& text, bool topmost) override {
        std::lock_guard<std::mutex> lock(mutex);
        shown.emplace_back(text, topmost);
    }
    bool AskYesNo(const std::string& text, const std::string& title) override {
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back(title + ":" + text);
        return answer;
    }
    // Returns a copy made under the lock, so the caller can look through it while another thread
    // adds messages.
    std::vector<std::pair<std::string, bool>> Shown() {
        std::lock_guard<std::mutex> lock(mutex);
        return shown;
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> shown;
    std::vector<std::string> asked;
    // What AskYesNo returns; a test sets it to false beforehand to play a user who declines.
    bool answer = true;
};

// Counts the hook calls and does none of their work. StartProgram notes "path|parameters" and
// reports success without starting anything.
class TestHooks : public trading::LoginHooks {
  public:
    void ReloadStopPL() override { ++stopPL; }
    void StartAutoSend() override { ++autoSend; }
    ui::HWND MainWindow() override { return 0; }
    bool StartProgram(const std::string& path, const std::string& parameters) override {
        started.push_back(path + "|" + parameters);
        return true;
    }
    int stopPL = 0;
    int autoSend = 0;
    std::vector<std::string> started;
};

}  // namespace session_test
