#include "base/clock.h"

#include <time.h>

#include <atomic>
#include <climits>

namespace base {
namespace {

// The test clock's state. Plain atomics: a reader may see a wall value and a tick from two
// different moments of a test, which no test depends on.
std::atomic<bool> g_testActive{false};
std::atomic<int64_t> g_testWallMs{0};
std::atomic<uint64_t> g_testTickMs{0};

uint64_t RealTick64() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

int64_t RealWallMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// localtime_r need not read TZ by itself; make sure it has been read once.
void EnsureTimeZone() {
    static const bool once = [] {
        tzset();
        return true;
    }();
    (void)once;
}

LocalTime FromTm(const tm& t) {
    LocalTime lt;
    lt.year = t.tm_year + 1900;
    lt.month = t.tm_mon + 1;
    lt.day = t.tm_mday;
    lt.hour = t.tm_hour;
    lt.minute = t.tm_min;
    lt.second = t.tm_sec;
    lt.dayOfWeek = t.tm_wday;
    lt.dayOfYear = t.tm_yday + 1;
    return lt;
}

// Floor division, so that negative milliseconds fall into the right second.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

uint64_t TickCount64() {
    if (g_testActive.load(std::memory_order_acquire)) return g_testTickMs.load();
    return RealTick64();
}

uint32_t TickCount() { return static_cast<uint32_t>(TickCount64()); }

int64_t UnixTimeMs() {
    if (g_testActive.load(std::memory_order_acquire)) return g_testWallMs.load();
    return RealWallMs();
}

int64_t UnixTime() { return FloorDiv(UnixTimeMs(), 1000); }

bool LocalTimeOf(int64_t seconds, LocalTime* out) {
    EnsureTimeZone();
    time_t t = static_cast<time_t>(seconds);
    tm parts{};
    if (localtime_r(&t, &parts) == nullptr) return false;
    *out = FromTm(parts);
    return true;
}

LocalTime LocalTimeNow() {
    int64_t ms = UnixTimeMs();
    int64_t seconds = FloorDiv(ms, 1000);
    LocalTime lt;
    if (LocalTimeOf(seconds, &lt)) lt.millisecond = static_cast<int>(ms - seconds * 1000);
    return lt;
}

int64_t LocalMidnight(int64_t seconds) {
    LocalTime lt;
    if (!LocalTimeOf(seconds, &lt)) return seconds;
    return MakeLocalTime(lt.year, lt.month, lt.day).value_or(seconds);
}

std::optional<int64_t> MakeLocalTime(int year, int month, int day, int hour, int minute,
                                     int second) {
    EnsureTimeZone();
    // tm_year and tm_mon are offsets; keep their arithmetic from overflowing an int.
    int64_t tmYear = static_cast<int64_t>(year) - 1900;
    int64_t tmMon = static_cast<int64_t>(month) - 1;
    if (tmYear < INT_MIN || tmYear > INT_MAX || tmMon < INT_MIN) return std::nullopt;
    tm parts{};
    parts.tm_year = static_cast<int>(tmYear);
    parts.tm_mon = static_cast<int>(tmMon);
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    // -1 is also a valid result; mktime leaves tm_wday alone only when it fails.
    parts.tm_wday = -1;
    time_t t = mktime(&parts);
    if (t == static_cast<time_t>(-1) && parts.tm_wday == -1) return std::nullopt;
    return static_cast<int64_t>(t);
}

TestClock::TestClock(int64_t wallMs, uint64_t tickMs)
    : prevActive_(g_testActive.load()),
      prevWall_(g_testWallMs.load()),
      prevTick_(g_testTickMs.load()) {
    g_testWallMs.store(wallMs);
    g_testTickMs.store(tickMs);
    g_testActive.store(true, std::memory_order_release);
}

TestClock::~TestClock() {
    g_testWallMs.store(prevWall_);
    g_testTickMs.store(prevTick_);
    g_testActive.store(prevActive_, std::memory_order_release);
}

void TestClock::SetWallMs(int64_t wallMs) { g_testWallMs.store(wallMs); }

void TestClock::SetTickMs(uint64_t tickMs) { g_testTickMs.store(tickMs); }

void TestClock::Advance(int64_t ms) {
    g_testWallMs.fetch_add(ms);
    if (ms > 0) g_testTickMs.fetch_add(static_cast<uint64_t>(ms));
}

}  // namespace base
