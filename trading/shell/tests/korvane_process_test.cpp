// The built Korvane as a process against the test trading server: its test-only script logs in
// through the login dialog, reaches the main window, locks and unlocks the screen and leaves.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "shell_test_support.h"

namespace {

using namespace shell_test;

struct ProcessResult {
    std::string output;
    int status = -1;
};

ProcessResult RunKorvane(const std::string& arguments) {
    const std::string command = "SUITE_PROGRAM_FOLDER='" + Folder().dir + "' timeout 90 '" +
                                KORVANE_PATH + "' " + arguments + " 2>/dev/null";
    ProcessResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) result.output += buf;
    result.status = ::pclose(pipe);
    return result;
}

TEST(KorvaneProcessTest, LogsInLocksUnlocksAndLeaves) {
    ASSERT_TRUE(Folder().ok);
    auto server = StartServer();
    ASSERT_TRUE(server);
    WriteConfig(LoginIp(*server));
    const std::string pictures = Folder().dir + "pictures";
    shell_test::Run("mkdir -p '" + pictures + "'");

    const ProcessResult run =
        RunKorvane(std::string("--test-script ") + kUser + " " + kPassword + " '" + pictures + "'");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    // The stages in order, and the one question of leaving.
    const char* stages[] = {"login-dialog\n", "main-window\n", "locked\n", "unlocked\n",
                            "box: \xC8\xB7\xC8\xCF\xCD\xCB\xB3\xF6\xBD\xBB\xD2\xD7\xA3\xBF\n"};
    size_t at = 0;
    for (const char* stage : stages) {
        const size_t found = run.output.find(stage, at);
        ASSERT_NE(found, std::string::npos) << stage << " missing in:\n" << run.output;
        at = found;
    }
    // The session went through the server: authenticated, logged in, logged out.
    EXPECT_EQ(server->RequestsOf("8006").size(), 1u);
    EXPECT_EQ(server->RequestsOf("8001").size(), 1u);
    EXPECT_EQ(server->RequestsOf("8002").size(), 1u);
    EXPECT_FALSE(ReadFile(pictures + "/login_dialog.png").empty());
    EXPECT_FALSE(ReadFile(pictures + "/main_window.png").empty());
}

}  // namespace
