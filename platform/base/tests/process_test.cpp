/*
 * Checks starting, finding, waiting for and ending processes, along with command-line splitting,
 * desktop opening, link checks and the instance lock. The process tests run real children, mostly
 * shell scripts or sleep, from a temporary program folder. Scripts report through files that the
 * tests poll for, and exit codes are read after the child has ended. Children passed through Keep
 * are ended in TearDown before the folder is removed.
 */
#include "base/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/clock.h"
#include "base/path.h"
#include "base/text.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteScript(const fs::path& p, const std::string& text) {
    // The temporary stream is closed at the end of this statement. The script is therefore
    // complete, and no longer open for writing, before it is made executable and run.
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, fs::perms::owner_all);
}

// Waits for a file a child writes (by rename, so it is whole when it appears).
bool WaitForFile(const fs::path& p, uint32_t ms = 5000) {
    uint64_t t0 = base::TickCount64();
    while (!fs::exists(p)) {
        if (base::TickCount64() - t0 > ms) return false;
        base::Sleep(5);
    }
    return true;
}

// Each test gets a program folder of its own.
class ProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_ = base::ProgramFolderNative();
        std::string templ = (fs::temp_directory_path() / "process_test.XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so templ holds the real folder name afterwards.
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = templ;
        base::SetProgramFolder(dir_.string());
    }
    void TearDown() override {
        // A grace time of 0 keeps TearDown short. The result is ignored because many of these
        // children have already ended in their test.
        for (base::ProcessId pid : started_) base::EndProcess(pid, 0);
        fs::remove_all(dir_);
        base::SetProgramFolder(saved_);
    }
    // Records a started child for TearDown and passes the id through. A failed start gives -1,
    // which is not recorded but still reaches the caller's assertion.
    base::ProcessId Keep(base::ProcessId pid) {
        if (pid > 0) started_.push_back(pid);
        return pid;
    }

    std::string saved_;
    fs::path dir_;
    std::vector<base::ProcessId> started_;
};

// Quotes group text without ending an argument, so ab"c d"e is the single argument "abc de". An
// empty pair of quotes still yields an argument, and an unclosed quote runs to the end of the
// line.
TEST(CommandLineTest, SplitsOnBlanksAndHonoursQuotes) {
    using V = std::vector<std::string>;
    struct Case {
        std::string line;
        V args;
    } cases[] = {
        {"Korvane 4 1234", {"Korvane", "4", "1234"}},
        {"  a\t b  ", {"a", "b"}},
        {"\"C:\\Program Files\\x.exe\" -m", {"C:\\Program Files\\x.exe", "-m"}},
        {"a \"\" b", {"a", "", "b"}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"unterminated arg", {"unterminated arg"}},
        {"誠信.exe 誠", {"誠信.exe", "誠"}},  // trail byte 0x5C is no separator
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(base::Utf8FromGbk(c.line));
        EXPECT_EQ(c.args, base::SplitCommandLine(c.line));
    }
}

TEST(CommandLineTest, ArgumentsWithoutTheProgramName) {
    const char* argv[] = {"/opt/suite/Korvane", "4", "1234"};
    base::SetCommandLine(3, argv);
    // The first entry is the program itself and is left out; the rest are joined with a blank, and
    // a lone program name gives an empty string.
    EXPECT_EQ("4 1234", base::CommandLineArguments());
    const char* only[] = {"Quotation"};
    base::SetCommandLine(1, only);
    EXPECT_EQ("", base::CommandLineArguments());
}

TEST_F(ProcessTest, StartsFromACommandLineInTheProgramFolder) {
    // The script finds its folder from $0 because it runs in the caller's folder, not in its own.
    // It writes marker.tmp and renames it, so the test cannot read a half-written marker. The exit
    // code 3 is distinct from success and from the usual shell errors.
    WriteScript(dir_ / "writer.sh",
                "#!/bin/sh\n"
                "d=$(dirname \"$0\")\n"
                "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$d/marker.tmp\"\n"
                "pwd >> \"$d/marker.tmp\"\n"
                "mv \"$d/marker.tmp\" \"$d/marker\"\n"
                "exit 3\n");
    std::string error;
    // Found without regard to case, as the Windows name would be.
    base::ProcessId pid = Keep(base::StartProgram("WRITER.sh \"a b\" c\\d  誠", true, &error));
    ASSERT_GT(pid, 0) << error;
    int code = 0;
    ASSERT_TRUE(base::WaitForProcessEnd(pid, 5000, &code));
    EXPECT_EQ(3, code);
    ASSERT_TRUE(WaitForFile(dir_ / "marker"));
    // Arguments are passed byte for byte; the child runs in the caller's folder.
    EXPECT_EQ("[a b]\n[c\\d]\n[誠]\n" + fs::current_path().string() + "\n",
              ReadAll(dir_ / "marker"));
    EXPECT_FALSE(base::IsProcessRunning(pid));
}

TEST_F(ProcessTest, StartFailuresAreReported) {
    std::string error;
    EXPECT_EQ(-1, base::StartProgram("NoSuchProgram 1", true, &error));
    EXPECT_NE(std::string::npos, error.find("NoSuchProgram")) << error;
    error.clear();
    EXPECT_EQ(-1, base::StartProgram("", true, &error));
    EXPECT_FALSE(error.empty());
    // A plain stream creates the file without execute permission, so it is found but cannot be
    // started.
    std::ofstream(dir_ / "plain.txt") << "not a program";
    EXPECT_EQ(-1, base::StartProgram("plain.txt", true, &error));
}

TEST_F(ProcessTest, DetachedChildGetsNullStreamsAndNoOtherDescriptors) {
    // A descriptor of ours without close-on-exec must not leak into the child.
    int leaky = open("/dev/null", O_RDONLY);
    // A lower number would mean a standard stream was closed; the descriptor would then sit among
    // the three expected ones and prove nothing.
    ASSERT_GE(leaky, 3);
    base::ProcessId pid = Keep(base::StartProgramArgs({"/bin/sleep", "30"}, true));
    close(leaky);
    ASSERT_GT(pid, 0);
    const std::map<std::string, std::string> expected{
        {"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}};
    // The program opens files of its own while it starts; a leaked descriptor would stay.
    std::map<std::string, std::string> fds;
    // Polls for up to about two seconds (99 waits of 20 ms) until the table is exactly the
    // expected one. A descriptor that closes between listing and reading gives an empty target
    // through ec, and the next pass looks again.
    for (int i = 0; i < 100 && fds != expected; ++i) {
        base::Sleep(i == 0 ? 0 : 20);
        fds.clear();
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
            fds[e.path().filename().string()] = fs::read_symlink(e.path(), ec).string();
    }
    EXPECT_EQ(expected, fds);
    EXPECT_NE(getsid(0), getsid(pid));  // a session of its own
}

TEST_F(ProcessTest, EndsAPoliteProcessWithTheFirstSignal) {
    base::ProcessId pid = Keep(base::StartProgramArgs({"/bin/sleep", "30"}));
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(base::IsProcessRunning(pid));
    EXPECT_TRUE(base::EndProcess(pid, 10000));
    int code = 0;
    // The child has already been ended, so a wait of 0 suffices: the exit code stays available
    // after EndProcess. Death by a signal is reported as 128 plus its number, here 128 + 15 = 143.
    ASSERT_TRUE(base::WaitForProcessEnd(pid, 0, &code));
    EXPECT_EQ(128 + SIGTERM, code);
}

TEST_F(ProcessTest, FindsByNameAndPathAndForcesAStubbornOne) {
    // A copy of the shell under a name of its own, so that /proc/<pid>/exe names it.
    fs::path exe = dir_ / "StubbornSuiteProc";
    fs::copy_file("/bin/sh", exe);
    fs::permissions(exe, fs::perms::owner_all);
    fs::path ready = dir_ / "ready";
    // The wait reads a FIFO that no one writes, so the shell never forks: a forked child would
    // bear the same program name until it execs and could be found beside its parent.
    fs::path fifo = dir_ / "never_written";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // The trap is set before the ready file is created. In the other order the test could send its
    // signal while the shell would still die from it.
    std::string script = "trap '' TERM; : > '" + ready.string() + "'; while :; do read x < '" +
                         fifo.string() + "'; done";
    base::ProcessId pid = Keep(base::StartProgramArgs({"StubbornSuiteProc", "-c", script}, true));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForFile(ready));  // the trap is in place

    const std::vector<base::ProcessId> just{pid};
    EXPECT_EQ(just, base::FindProcessesByName("stubbornsuiteproc"));
    EXPECT_EQ(just, base::FindProcessesByName("STUBBORNSUITEPROC"));
    // A prefix of the name is no match; the whole name must agree, apart from case.
    EXPECT_TRUE(base::FindProcessesByName("StubbornSuite").empty());
    EXPECT_EQ(just, base::FindProcessesByPath(base::WinPath(exe.string())));
    EXPECT_EQ(just, base::FindProcessesByPath("stubbornsuiteproc"));  // relative, any case
    fs::create_symlink(exe, dir_ / "link");
    EXPECT_EQ(just, base::FindProcessesByPath("link"));  // real paths compared
    EXPECT_TRUE(base::FindProcessesByPath("NoSuchFile").empty());

    uint64_t t0 = base::TickCount64();
    // The child ignores SIGTERM, so the call has to wait out the 300 ms and then use SIGKILL,
    // which cannot be trapped. The exit code below is therefore 128 + 9 = 137.
    EXPECT_TRUE(base::EndProcess(pid, 300));
    EXPECT_GE(base::TickCount64() - t0, 300u);  // the polite signal was ignored for its time
    EXPECT_FALSE(base::IsProcessRunning(pid));
    int code = 0;
    ASSERT_TRUE(base::WaitForProcessEnd(pid, 0, &code));
    EXPECT_EQ(128 + SIGKILL, code);
    // Reaped: no zombie stays behind.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
    EXPECT_TRUE(base::FindProcessesByName("StubbornSuiteProc").empty());
}

TEST_F(ProcessTest, OwnProcessIsNeverFoundNorEnded) {
    std::string self = base::PathFileName(base::ModuleFileName());
    for (base::ProcessId pid : base::FindProcessesByName(self)) EXPECT_NE(getpid(), pid);
    for (base::ProcessId pid : base::FindProcessesByPath(base::ModuleFileName()))
        EXPECT_NE(getpid(), pid);
    // The kill call reads 0 as the caller's process group and -1 as every process it may signal,
    // so these ids must be refused before any signal is sent.
    EXPECT_FALSE(base::EndProcess(getpid(), 0));
    EXPECT_FALSE(base::EndProcess(0, 0));
    EXPECT_FALSE(base::EndProcess(-1, 0));
}

TEST_F(ProcessTest, OpensWithTheDesktopProgramAsOneArgument) {
    // A stand-in opener first on PATH records what it was given.
    fs::create_directories(dir_ / "bin");
    fs::path out = dir_ / "opened";
    WriteScript(dir_ / "bin" / "xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" +
                                               out.string() + ".tmp'; mv '" + out.string() +
                                               ".tmp' '" + out.string() + "'\n");
    // PATH is copied into a string first, because setenv may invalidate the pointer that getenv
    // returned.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", ((dir_ / "bin").string() + ":" + oldPath).c_str(), 1);

    const std::string link = "https://example.com/a b?x=1&y=$(id);rm -rf x";
    EXPECT_TRUE(base::OpenWithDesktop(link));
    ASSERT_TRUE(WaitForFile(out));
    EXPECT_EQ("1|" + link, ReadAll(out));
    // Without this removal the next wait would return at once with the result of the first
    // opening.
    fs::remove(out);

    fs::create_directories(dir_ / "Doc");
    std::ofstream(dir_ / "Doc" / "Readme.txt") << "x";
    EXPECT_TRUE(base::OpenWithDesktop("doc\\readme.txt"));
    ASSERT_TRUE(WaitForFile(out));
    // The opener is a native program, so it must receive the absolute path with its real capitals,
    // not the Windows form that was passed in.
    EXPECT_EQ("1|" + (dir_ / "Doc" / "Readme.txt").string(), ReadAll(out));

    setenv("PATH", oldPath.c_str(), 1);
    std::string error;
    EXPECT_FALSE(base::OpenWithDesktop("", &error));
    EXPECT_FALSE(error.empty());
}

TEST(WebLinkTest, OnlyHttpAndHttps) {
    struct Case {
        const char* text;
        bool web;
    } cases[] = {
        {"http://example.com", true},
        {"HTTPS://example.com/x", true},
        {"https://", false},
        {"http:/x", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://host", false},
        {"example.com", false},
        {"", false},
        {" http://x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.web, base::IsWebLink(c.text)) << c.text;
}

TEST_F(ProcessTest, InstanceLockAdmitsOneHolder) {
    // Both locks live in one process, so a lock owned by the process as a whole, such as an fcntl
    // record lock, would admit the second and fail this test.
    base::InstanceLock first, second;
    EXPECT_EQ(base::InstanceLock::Result::kAcquired, first.Acquire("Quotation.lock"));
    EXPECT_TRUE(first.Held());
    EXPECT_TRUE(fs::exists(dir_ / "Quotation.lock"));
    EXPECT_EQ(base::InstanceLock::Result::kHeldElsewhere, second.Acquire("Quotation.lock"));
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_EQ(base::InstanceLock::Result::kAcquired, second.Acquire("Quotation.lock"));

    base::InstanceLock bad;
    // A lock name must be a plain file name: empty names, dot-dot and names with either separator
    // give kError, which stays distinct from kHeldElsewhere.
    for (const char* name : {"", "..", "sub/x.lock", "..\\x.lock"})
        EXPECT_EQ(base::InstanceLock::Result::kError, bad.Acquire(name)) << name;
}

}  // namespace
