// Korvane against the test trading server on loopback, as a process: the cold start to the
// login dialog (measured from the start of the process), and the login from the click to the
// main window (as the program's test script reports it). Run by hand:
//   QT_QPA_PLATFORM=offscreen build/bench/trading_shell_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <string>

#include "shell_test_support.h"

namespace {

using namespace shell_test;

struct Setup {
    std::unique_ptr<trade_server::TradeServer> server;
    std::unique_ptr<ScriptQuotations> quotes;
    Setup() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        if (!Folder().ok) return;
        server = StartServer();
        if (!server) return;
        // The same answers as the program's end-to-end test: the script waits for each.
        PrepareScriptServer(*server, SUITE_DIST_DIR);
        quotes = std::make_unique<ScriptQuotations>(*server);
        WriteConfig(LoginIp(*server));
    }
};

Setup& TheSetup() {
    static Setup setup;
    return setup;
}

// Runs one scripted session; the seconds to the login dialog and of the login, or false with
// the reason in *why. A run that takes longer than the script's limit is stopped.
// With `idleMs`, the logged-in program is left alone that long first and *idleCpu is the share of
// one core (in percent) it used meanwhile.
bool RunOnce(double* toLoginDialog, double* login, std::string* why, long idleMs = 0,
             double* idleCpu = nullptr) {
    const std::string idle = idleMs > 0 ? "SUITE_KORVANE_IDLE_MS=" + std::to_string(idleMs) + " " : "";
    const std::string command = idle + "SUITE_PROGRAM_FOLDER='" + Folder().dir + "' timeout " +
                                std::to_string(kScriptTimeLimit) + " '" KORVANE_PATH
                                "' --test-script " + std::string(kUser) + " " + kPassword +
                                " 2>/dev/null";
    const auto start = std::chrono::steady_clock::now();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return false;
    char line[512];
    bool ok = false;
    while (std::fgets(line, sizeof line, pipe)) {
        const std::string text = line;
        if (text.rfind("login-dialog ", 0) == 0) {
            *toLoginDialog =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } else if (text.rfind("main-window ", 0) == 0) {
            *login = std::atof(text.c_str() + 12) / 1000.0;
            ok = true;
        } else if (text.rfind("idle-cpu ", 0) == 0 && idleCpu) {
            *idleCpu = std::atof(text.c_str() + 9);
        }
    }
    const int status = ::pclose(pipe);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 124) {
        *why = "the scripted session did not end within " + std::to_string(kScriptTimeLimit) + " s";
        return false;
    }
    if (status != 0 || !ok) {
        *why = "the scripted session failed (status " + std::to_string(status) + ")";
        return false;
    }
    return true;
}

void BM_ColdStartToLoginDialog(benchmark::State& state) {
    if (!TheSetup().server) {
        state.SkipWithError("no test trading server");
        return;
    }
    for (auto _ : state) {
        double toDialog = 0, login = 0;
        std::string why;
        if (!RunOnce(&toDialog, &login, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(toDialog);
    }
}
BENCHMARK(BM_ColdStartToLoginDialog)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_LoginToMainWindow(benchmark::State& state) {
    if (!TheSetup().server) {
        state.SkipWithError("no test trading server");
        return;
    }
    for (auto _ : state) {
        double toDialog = 0, login = 0;
        std::string why;
        if (!RunOnce(&toDialog, &login, &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(login);
    }
}
BENCHMARK(BM_LoginToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Logged in with the server pushing quotations every second and nobody at the keyboard: the
// share of one core the program uses over five seconds (counter "idle_cpu_percent").
void BM_LoggedInIdle(benchmark::State& state) {
    if (!TheSetup().server) {
        state.SkipWithError("no test trading server");
        return;
    }
    double total = 0;
    for (auto _ : state) {
        double toDialog = 0, login = 0, cpu = -1;
        std::string why;
        if (!RunOnce(&toDialog, &login, &why, 5000, &cpu) || cpu < 0) {
            state.SkipWithError(why.empty() ? "no idle figure from the script" : why.c_str());
            return;
        }
        total += cpu;
        state.SetIterationTime(5.0);
    }
    state.counters["idle_cpu_percent"] = total / double(state.iterations());
}
BENCHMARK(BM_LoggedInIdle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
