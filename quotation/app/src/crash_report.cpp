#include "app/crash_report.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "base/path.h"
#include "common/run_log.h"

namespace quotation {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Fixed before any crash: the handler may only use what is async-signal-safe.
char g_logPath[4096];
long g_utcOffset = 0;  // seconds east of UTC at installation

// Appends the decimal digits of value (at least `width` of them).
char* PutNumber(char* out, long value, int width) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 24);
    while (n < width) digits[n++] = '0';
    while (n > 0) *out++ = digits[--n];
    return out;
}

// "yyyy-mm-dd hh:mm:ss" of the local time, computed without the C library's time zone code.
char* PutLocalTime(char* out) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long seconds = long(now.tv_sec) + g_utcOffset;
    long days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, --days;
    // Civil date of a day count (days since 1970-01-01).
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long mp = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    out = PutNumber(out, year, 4);
    *out++ = '-';
    out = PutNumber(out, month, 2);
    *out++ = '-';
    out = PutNumber(out, day, 2);
    *out++ = ' ';
    out = PutNumber(out, rest / 3600, 2);
    *out++ = ':';
    out = PutNumber(out, rest / 60 % 60, 2);
    *out++ = ':';
    return PutNumber(out, rest % 60, 2);
}

void OnFatalSignal(int signal) {
    char line[160];
    char* out = PutLocalTime(line);
    static const char kText[] = "\t程序异常终止 (信号 ";
    for (const char* p = kText; *p; ++p) *out++ = *p;
    out = PutNumber(out, signal, 1);
    *out++ = ')';
    *out++ = '\r';
    *out++ = '\n';
    const int fd = ::open(g_logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, line, size_t(out - line));
        ::close(fd);
    }
    // The system's own end of the process (its dump) as without us.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void InstallCrashReport() {
    std::string native;
    if (!base::NativePath(GetRunLogPath(), &native) || native.size() >= sizeof g_logPath) return;
    native.copy(g_logPath, native.size());
    g_logPath[native.size()] = '\0';
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) g_utcOffset = local.tm_gmtoff;
    struct sigaction action {};
    action.sa_handler = &OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

}  // namespace quotation
