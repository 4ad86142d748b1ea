// The built Renvale run in a program folder of its own, with stand-ins for the first-stage
// updater and the main application. The folder name holds a blank and Chinese characters, as
// customers' install folders do, so that no step may split or re-encode a path.
//
// Running processes are found by their program file in the program folder; the tests of this
// file run in parallel and each uses names of its own all the same, so that a fault that matched
// by name alone could never end another test's process.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/path.h"
#include "base/text.h"
#include "log_lines.h"
#include "testing/gbk_print.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes,
              fs::perms perms = fs::perms(0644)) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    fs::permissions(path, perms);
}

// Settings files are written as the installers write them: GBK, CRLF.
std::string Ini(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds timeout = 10s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class RenvaleProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = ::testing::TempDir() + "renvale-XXXXXX";
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        root_ = fs::canonical(templ).string();
        dir_ = root_ + "/" + base::Utf8FromGbk("程序 目录");
        bin_ = root_ + "/bin";
        fs::create_directories(dir_);
        fs::create_directories(bin_);
        fs::copy_file(RENVALE_PROGRAM, dir_ + "/Renvale");
        fs::copy_file(RENVALE_PLATFORM_LIBRARY,
                      dir_ + "/" + fs::path(RENVALE_PLATFORM_LIBRARY).filename().string());
        // The desktop's opener, found first on the PATH that Renvale gets.
        Recorder(bin_ + "/xdg-open", "opened");
        folder_ = base::WinPath(dir_) + "\\";
    }

    void TearDown() override {
        for (pid_t pid : sleepers_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        // A stand-in started by the program may still be finishing its marker.
        std::error_code ec;
        for (int i = 0; i < 100 && fs::remove_all(root_, ec) == static_cast<std::uintmax_t>(-1);
             ++i)
            std::this_thread::sleep_for(20ms);
    }

    // A stand-in program that writes its arguments, one a line, to <root>/<marker>.ran.
    void Recorder(const std::string& path, const std::string& marker) {
        std::string out = root_ + "/" + marker;
        WriteAll(path,
                 "#!/bin/sh\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                     out +
                     ".tmp'\n"
                     "mv '" +
                     out + ".tmp' '" + out + ".ran'\n",
                 fs::perms(0755));
    }
    void MainStandIn(const std::string& name) { Recorder(dir_ + "/" + name, name); }
    bool Ran(const std::string& marker) { return WaitForFile(root_ + "/" + marker + ".ran"); }
    bool RanNot(const std::string& marker) {
        return !WaitForFile(root_ + "/" + marker + ".ran", 500ms);
    }
    std::string Arguments(const std::string& marker) {
        return ReadAll(root_ + "/" + marker + ".ran");
    }

    // A running program under the given file name in the program folder (or in another folder
    // of the test's root): a copy of sleep, so that the process's executable carries that name.
    pid_t StartSleeper(const std::string& name, const std::string& otherFolder = "") {
        const std::string folder = otherFolder.empty() ? dir_ : root_ + "/" + otherFolder;
        fs::create_directories(folder);
        std::string path = folder + "/" + name;
        fs::copy_file("/bin/sleep", path, fs::copy_options::overwrite_existing);
        char arg0[] = "sleep";
        char arg1[] = "60";
        char* argv[] = {arg0, arg1, nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
        sleepers_.push_back(pid);
        // Until exec has happened the process still runs as the test program.
        auto end = std::chrono::steady_clock::now() + 5s;
        while (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename() != name &&
               std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
        }
        return pid;
    }

    // Runs the program in its folder and returns its exit status.
    int RunRenvale() {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string_view v = *e;
            if (v.starts_with("PATH=") || v.starts_with("SUITE_PROGRAM_FOLDER=")) continue;
            env.emplace_back(v);
        }
        const char* path = getenv("PATH");
        env.push_back("PATH=" + bin_ + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string program = dir_ + "/Renvale";
        char* argv[] = {program.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The messages of log.txt; every line must carry the time stamp and end in CRLF.
    std::vector<std::string> Log() {
        std::vector<std::string> messages;
        std::string bad;
        if (!renvale_test::ParseLog(ReadAll(dir_ + "/log.txt"), &messages, &bad))
            ADD_FAILURE() << "malformed log from: " << testing_support::Readable(bad);
        return messages;
    }

    std::string Native(const std::string& name) { return dir_ + "/" + name; }
    std::string UpdateCopy(const std::string& name) { return dir_ + "/update/" + name; }
    void PutNewCopy(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir_ + "/update");
        WriteAll(UpdateCopy(name), bytes, fs::perms(0755));
    }
    void PutSettings(const std::string& file, const std::vector<std::string>& lines) {
        WriteAll(dir_ + "/" + file, Ini(lines));
    }

    // The lines of a replacement that finds the new copy.
    std::vector<std::string> ReplacementLog(const std::string& name, bool running, bool copied) {
        std::vector<std::string> lines = {"Renvale 查找文件", folder_ + "update\\" + name,
                                          "FileExist=1", "检测到Ostrel需要升级"};
        if (running) lines.push_back("关闭Ostrel进程");
        lines.push_back("复制" + folder_ + "update\\" + name + "到" + folder_ + name);
        lines.push_back(copied ? "复制文件成功" : "复制文件失败");
        return lines;
    }

    // Entries of the program folder other than the ones a test put there: no temporary file may
    // be left behind.
    std::vector<std::string> FolderNames() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
    std::string dir_;
    std::string bin_;
    std::string folder_;  // program folder as the program names it (GBK, backslashes)
    std::vector<pid_t> sleepers_;
};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(RenvaleProgram, NoSettingsAndNoUpdateFolder) {
    EXPECT_EQ(RunRenvale(), 0);
    // Without settings the first-stage updater is "Update.exe" and no main program is named.
    EXPECT_EQ(Log(), (std::vector<std::string>{"Renvale启动", "Renvale 查找文件",
                                               folder_ + "update\\Update.exe", "FileExist=0"}));
    EXPECT_TRUE(RanNot("opened"));
}

TEST_F(RenvaleProgram, DefaultNameIsReplacedWithoutSettings) {
    WriteAll(Native("Update.exe"), "old", fs::perms(0755));
    PutNewCopy("Update.exe", "new first stage");
    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), Concat({"Renvale启动"}, ReplacementLog("Update.exe", false, true)));
    EXPECT_EQ(ReadAll(Native("Update.exe")), "new first stage");
    EXPECT_FALSE(fs::exists(UpdateCopy("Update.exe")));
}

TEST_F(RenvaleProgram, NewCopyReplacesTargetAndMainStarts) {
    // Only the file before the first blank names the first-stage updater.
    PutSettings("update.ini", {"[Update]", "Ostrel=Ostrel_New -silent", "AppName=Main_New"});
    WriteAll(Native("Ostrel_New"), "old version", fs::perms(0755));
    PutNewCopy("Ostrel_New", "new version");
    MainStandIn("Main_New");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), Concat(Concat({"Renvale启动"}, ReplacementLog("Ostrel_New", false, true)),
                            {"启动主程序：" + folder_ + "Main_New"}));
    EXPECT_EQ(ReadAll(Native("Ostrel_New")), "new version");
    // The first-stage updater stays a program.
    EXPECT_EQ(access(Native("Ostrel_New").c_str(), X_OK), 0);
    EXPECT_FALSE(fs::exists(UpdateCopy("Ostrel_New")));
    ASSERT_TRUE(Ran("Main_New"));
    EXPECT_EQ(Arguments("Main_New"), "");
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"Main_New", "Ostrel_New", "Renvale", "libplatform_base.so",
                                        "log.txt", "update", "update.ini"}));
}

TEST_F(RenvaleProgram, RunningFirstStageIsEndedBeforeTheCopy) {
    PutSettings("update.ini", {"[Update]", "Ostrel=Ostrel_Run"});
    // A program of the same name in another folder is not the one being replaced. It is started
    // first, so that it comes first in the process list.
    pid_t elsewhere = StartSleeper("Ostrel_Run", "elsewhere");
    pid_t sleeper = StartSleeper("Ostrel_Run");
    PutNewCopy("Ostrel_Run", "new version");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), Concat({"Renvale启动"}, ReplacementLog("Ostrel_Run", true, true)));
    // Renvale returns only after the process is gone.
    int status = 0;
    EXPECT_EQ(waitpid(sleeper, &status, WNOHANG), sleeper);
    EXPECT_TRUE(WIFSIGNALED(status));
    std::erase(sleepers_, sleeper);
    EXPECT_EQ(waitpid(elsewhere, &status, WNOHANG), 0);
    EXPECT_EQ(kill(elsewhere, 0), 0);
    EXPECT_EQ(ReadAll(Native("Ostrel_Run")), "new version");
    EXPECT_FALSE(fs::exists(UpdateCopy("Ostrel_Run")));
}

TEST_F(RenvaleProgram, UpdateTxtInPlaceOfUpdateIni) {
    // update.txt names the programs but never the command line: that is read from Update.ini
    // only, which is missing, so the main program name is started.
    PutSettings("update.txt",
                {"[Update]", "Ostrel=Ostrel_Txt", "AppName=Main_Txt", "CallAppStr=Other_Txt"});
    WriteAll(Native("Ostrel_Txt"), "old", fs::perms(0755));
    PutNewCopy("Ostrel_Txt", "from txt");
    MainStandIn("Main_Txt");
    MainStandIn("Other_Txt");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), Concat(Concat({"Renvale启动"}, ReplacementLog("Ostrel_Txt", false, true)),
                            {"启动主程序：" + folder_ + "Main_Txt"}));
    EXPECT_EQ(ReadAll(Native("Ostrel_Txt")), "from txt");
    EXPECT_TRUE(Ran("Main_Txt"));
    EXPECT_TRUE(RanNot("Other_Txt"));
}

TEST_F(RenvaleProgram, CallAppStrWithArguments) {
    // "update.ini" and "Update.ini" are one file, as on the system the settings come from.
    PutSettings("update.ini", {"[Update]", "Ostrel=Ostrel_Args", "AppName=Main_Args",
                               "CallAppStr=Start_Args 4 -mode \"two words\""});
    MainStandIn("Start_Args");
    MainStandIn("Main_Args");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(),
              (std::vector<std::string>{
                  "Renvale启动", "Renvale 查找文件", folder_ + "update\\Ostrel_Args", "FileExist=0",
                  "启动主程序：" + folder_ + "Start_Args 4 -mode \"two words\""}));
    // The blank inside the program folder's path does not split the program's name.
    ASSERT_TRUE(Ran("Start_Args"));
    EXPECT_EQ(Arguments("Start_Args"), "4\n-mode\ntwo words\n");
    EXPECT_TRUE(RanNot("Main_Args"));
}

TEST_F(RenvaleProgram, RunningMainProgramIsNotStartedAgain) {
    // The process list is compared without case.
    PutSettings("update.ini", {"[Update]", "Ostrel=Ostrel_Main", "AppName=main_running",
                               "CallAppStr=Start_Running"});
    StartSleeper("MAIN_RUNNING");
    MainStandIn("Start_Running");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Renvale启动", "Renvale 查找文件",
                                               folder_ + "update\\Ostrel_Main", "FileExist=0"}));
    EXPECT_TRUE(RanNot("Start_Running"));
}

TEST_F(RenvaleProgram, MainProgramOfTheSameNameElsewhereIsNoReasonNotToStart) {
    PutSettings("update.ini", {"[Update]", "Ostrel=Ostrel_Else", "AppName=Main_Else"});
    pid_t elsewhere = StartSleeper("Main_Else", "elsewhere");
    MainStandIn("Main_Else");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"Renvale启动", "Renvale 查找文件",
                                               folder_ + "update\\Ostrel_Else", "FileExist=0",
                                               "启动主程序：" + folder_ + "Main_Else"}));
    EXPECT_TRUE(Ran("Main_Else"));
    int status = 0;
    EXPECT_EQ(waitpid(elsewhere, &status, WNOHANG), 0);
}

TEST_F(RenvaleProgram, FailedCopyKeepsNewCopyForTheNextRun) {
    PutSettings("update.ini", {"[Update]", "Ostrel=Ostrel_Fail", "AppName=Main_Fail"});
    // A folder in the target's place makes the replacement fail.
    fs::create_directories(Native("Ostrel_Fail"));
    WriteAll(Native("Ostrel_Fail") + "/inside", "kept");
    PutNewCopy("Ostrel_Fail", "new version");
    MainStandIn("Main_Fail");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), Concat(Concat({"Renvale启动"}, ReplacementLog("Ostrel_Fail", false, false)),
                            {"启动主程序：" + folder_ + "Main_Fail"}));
    EXPECT_EQ(ReadAll(UpdateCopy("Ostrel_Fail")), "new version");
    EXPECT_EQ(ReadAll(Native("Ostrel_Fail") + "/inside"), "kept");
    EXPECT_TRUE(Ran("Main_Fail"));
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"Main_Fail", "Ostrel_Fail", "Renvale",
                                        "libplatform_base.so", "log.txt", "update", "update.ini"}));

    // Once the target can be replaced, the next run finishes the update.
    fs::remove_all(Native("Ostrel_Fail"));
    fs::remove(dir_ + "/log.txt");
    fs::remove(root_ + "/Main_Fail.ran");
    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log(), Concat(Concat({"Renvale启动"}, ReplacementLog("Ostrel_Fail", false, true)),
                            {"启动主程序：" + folder_ + "Main_Fail"}));
    EXPECT_EQ(ReadAll(Native("Ostrel_Fail")), "new version");
    EXPECT_FALSE(fs::exists(UpdateCopy("Ostrel_Fail")));
    EXPECT_TRUE(Ran("Main_Fail"));
}

// The run writes several lines. At exactly 10 MB the first line is appended, which puts the file
// past the limit, so the second line empties it; one byte more and the first line empties it.
TEST_F(RenvaleProgram, LogAtAndPastTenMegabytes) {
    const size_t kLimit = 10485760;
    for (size_t size : {kLimit, kLimit + 1}) {
        SCOPED_TRACE(size);
        WriteAll(dir_ + "/log.txt", std::string(size, 'x'));
        EXPECT_EQ(RunRenvale(), 0);
        std::vector<std::string> lines = {"Renvale 查找文件", folder_ + "update\\Update.exe",
                                          "FileExist=0"};
        if (size > kLimit) lines.insert(lines.begin(), "Renvale启动");
        EXPECT_EQ(Log(), lines);
    }
}

TEST_F(RenvaleProgram, FirstStageNamesLeadingOutOfTheFolderAreRefused) {
    // Outside the program folder: what a name with ".." would replace.
    WriteAll(root_ + "/Ostrel_Out", "outside");
    WriteAll(Native("Ostrel_Out"), "would be copied", fs::perms(0755));
    PutNewCopy("Ostrel_Out", "new");
    const std::string names[] = {"../Ostrel_Out", "..\\Ostrel_Out", root_ + "/Ostrel_Out", ".."};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        fs::remove(dir_ + "/log.txt");
        PutSettings("update.ini", {"[Update]", "Ostrel=" + name});
        EXPECT_EQ(RunRenvale(), 0);
        EXPECT_EQ(Log(),
                  (std::vector<std::string>{"Renvale启动", "Ostrel不是程序目录中的文件：" + name}));
        EXPECT_EQ(ReadAll(root_ + "/Ostrel_Out"), "outside");
        EXPECT_EQ(ReadAll(Native("Ostrel_Out")), "would be copied");
        EXPECT_TRUE(fs::exists(UpdateCopy("Ostrel_Out")));
    }
}

TEST_F(RenvaleProgram, MainProgramNamesLeadingOutOfTheFolderAreRefused) {
    Recorder(root_ + "/Outside_Start", "Outside_Start");
    struct Case {
        std::string appName;
        std::string callAppStr;
        std::string shown;
    };
    const Case cases[] = {
        {"Main_Out", "../Outside_Start -x", "../Outside_Start -x"},
        {"Main_Out", root_ + "/Outside_Start", root_ + "/Outside_Start"},
        {"../Outside_Start", "", "../Outside_Start"},
        {"Main_Out", "\"\" -x", "\"\" -x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.callAppStr + " / " + c.appName);
        fs::remove(dir_ + "/log.txt");
        PutSettings("update.ini", {"[Update]", "Ostrel=Ostrel_Out", "AppName=" + c.appName,
                                   "CallAppStr=" + c.callAppStr});
        EXPECT_EQ(RunRenvale(), 0);
        EXPECT_EQ(Log(), (std::vector<std::string>{"Renvale启动", "Renvale 查找文件",
                                                   folder_ + "update\\Ostrel_Out", "FileExist=0",
                                                   "主程序不是程序目录中的文件：" + c.shown}));
    }
    EXPECT_TRUE(RanNot("Outside_Start"));
    EXPECT_TRUE(RanNot("opened"));
}

TEST_F(RenvaleProgram, FileThatCannotRunIsOpenedWithTheDesktop) {
    PutSettings("update.ini",
                {"[Update]", "Ostrel=Ostrel_Open", "AppName=Main_Open", "CallAppStr=说明.txt -x"});
    WriteAll(Native(base::Utf8FromGbk("说明.txt")), "not a program");

    EXPECT_EQ(RunRenvale(), 0);
    EXPECT_EQ(Log().back(), "启动主程序：" + folder_ + "说明.txt -x");
    // The opener gets the one file, as a single argument, and nothing of a shell.
    ASSERT_TRUE(Ran("opened"));
    EXPECT_EQ(Arguments("opened"), Native(base::Utf8FromGbk("说明.txt")) + "\n");
}

}  // namespace
