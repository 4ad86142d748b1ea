/*
 * Starts the first calculator program of a fixed list that is found as an executable on PATH, so
 * the order of the list decides which one runs when several are installed.
 */
#include "dialogs/desktop_calculator.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/process.h"

namespace {

// The desktops' own calculators, the most common first.
constexpr const char* kCalculators[] = {"gnome-calculator", "kcalc", "mate-calc", "galculator",
                                        "qalculate-gtk", "xcalc"};

std::string FindOnSearchPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string_view rest(path);
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // An empty entry, as in "/usr/bin::/bin", is skipped rather than taken as the current
        // folder.
        if (folder.empty()) continue;
        std::string candidate = std::string(folder) + "/" + std::string(program);
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool StartDesktopCalculator() {
    for (const char* name : kCalculators) {
        // The first name found settles the result: when its start fails, the later names are not
        // tried.
        const std::string program = FindOnSearchPath(name);
        // Started without a shell, by its full path.
        if (!program.empty()) return base::StartProgramArgs({program}) > 0;
    }
    return false;
}
