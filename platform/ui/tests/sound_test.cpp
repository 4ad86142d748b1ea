// Sounds: the player gets the file as one argument; silent when the switch is on.
#include "ui/sound.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "window_test_util.h"

namespace {

using namespace wintest;

// Puts a fake player first on PATH that writes its arguments to a file, with sounds switched on.
class SoundTest : public UiTest {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directories.
        dir_ = ::testing::TempDir() + "sound_test_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        log_ = dir_ + "/args";
        // The space in the file name is what gives the test its point: a player started through an
        // unquoted shell line would log two bracketed lines instead of one.
        wave_ = dir_ + "/alarm one.wav";
        std::ofstream(wave_) << "RIFF";
        // getenv gives null for an unset variable and a std::string must not be built from null,
        // so unset is kept as empty text.
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        oldSilent_ = std::getenv("PMSUITE_SILENT") ? std::getenv("PMSUITE_SILENT") : "";
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        setenv("PMSUITE_SILENT", oldSilent_.c_str(), 1);
        // rmdir only removes an empty directory, so the files go first.
        std::remove(log_.c_str());
        std::remove(wave_.c_str());
        std::remove((dir_ + "/paplay").c_str());
        rmdir(dir_.c_str());
        UiTest::TearDown();
    }
    void FakePlayer() {
        std::string player = dir_ + "/paplay";
        // The script writes each argument in brackets on its own line to a temporary file, then
        // renames it. Logged takes the log's existence as the sign that it is complete, which the
        // rename guarantees.
        std::ofstream(player) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '" << log_
                              << ".tmp'\nmv '" << log_ << ".tmp' '" << log_ << "'\n";
        chmod(player.c_str(), 0700);
        setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
    }
    // The player runs on its own, so this polls up to 400 times, 5 ms apart, about two seconds. An
    // empty string means no log appeared.
    std::string Logged() {
        for (int i = 0; i < 400; ++i) {
            std::ifstream in(log_);
            if (in) return std::string(std::istreambuf_iterator<char>(in), {});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "";
    }
    std::string dir_, log_, wave_, oldPath_, oldSilent_;
};

TEST_F(SoundTest, PlayerGetsThePathAsOneArgument) {
    FakePlayer();
    setenv("PMSUITE_SILENT", "0", 1);
    EXPECT_FALSE(SoundsSilenced());
    EXPECT_TRUE(PlaySound(wave_, SND_ASYNC | SND_FILENAME));
    EXPECT_EQ(Logged(), "[" + wave_ + "]\n");
    // A missing file: a beep, or nothing with SND_NODEFAULT.
    EXPECT_TRUE(PlaySound(dir_ + "/none.wav", SND_ASYNC));
    EXPECT_FALSE(PlaySound(dir_ + "/none.wav", SND_ASYNC | SND_NODEFAULT));
    EXPECT_TRUE(PlaySound("s", SND_ASYNC | SND_NODEFAULT));
}

TEST_F(SoundTest, SilentSwitchStartsNothing) {
    FakePlayer();
    setenv("PMSUITE_SILENT", "1", 1);
    EXPECT_TRUE(SoundsSilenced());
    // Silenced calls still report success, so only the missing log can show that nothing ran.
    EXPECT_TRUE(PlaySound(wave_, SND_ASYNC));
    EXPECT_TRUE(Beep(1000, 500));
    // Gives a player started by mistake the time to write its log.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(log_);
    EXPECT_FALSE(in) << "no player was started";
}

}  // namespace
