// The cold start of the program: from starting the process to its first painted main frame
// (the probe program's switch ends it right there), in a fresh program folder each time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "bench_support.h"

// Launches the program as a child process once per iteration and waits for it to end, so process
// creation and exit count in the time too. Environment and arguments are built while the clock is
// paused; a failed launch or non-zero exit stops the run with an error.
extern char** environ;

namespace {

void BM_QuotationColdStartToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        qbench::ProgramFolder folder;
        const std::string config = folder.native() + "/config";
        std::vector<std::string> env{"SUITE_PROGRAM_FOLDER=" + folder.native(),
                                     "XDG_CONFIG_HOME=" + config, "QT_QPA_PLATFORM=offscreen",
                                     "TZ=Asia/Shanghai"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            // A search from position 0 gives 0 when the entry begins with the name and npos, which
            // is non-zero, otherwise, so inherited values of these three names are dropped.
            if (entry.rfind("SUITE_PROGRAM_FOLDER=", 0) && entry.rfind("XDG_CONFIG_HOME=", 0) &&
                entry.rfind("QT_QPA_PLATFORM=", 0))
                env.push_back(entry);
        }
        // These pointers refer into the strings of env, so env must be complete first: a later
        // push_back could move the strings. posix_spawn needs the closing null.
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = QUOTATION_PATH, flag = "--test-quit-when-shown";
        char* argv[] = {program.data(), flag.data(), nullptr};
        state.ResumeTiming();

        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start Quotation");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("Quotation did not end cleanly");
            break;
        }
    }
}
BENCHMARK(BM_QuotationColdStartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
