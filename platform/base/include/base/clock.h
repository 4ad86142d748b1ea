// Time: millisecond ticks, epoch seconds, local date and time, mktime with roll-over, Sleep.
// Everything is 64-bit inside; the 32-bit tick wraps as callers of a millisecond tick expect.
// The process time zone is never changed here: local time follows TZ as the process found it.
#pragma once

#include <cstdint>
#include <optional>

namespace base {

// Milliseconds since an arbitrary start (CLOCK_MONOTONIC). The 32-bit form wraps after ~49.7
// days; compare two ticks by unsigned subtraction.
uint32_t TickCount();
uint64_t TickCount64();

// Seconds and milliseconds since the epoch (time()).
int64_t UnixTime();
int64_t UnixTimeMs();

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday
    int dayOfYear = 1;  // 1..366
};

// Local date and time of epoch seconds; false when the value is out of range.
bool LocalTimeOf(int64_t seconds, LocalTime* out);
// Local date and time now, with milliseconds.
LocalTime LocalTimeNow();
// Epoch seconds of 00:00:00 local time on the day that holds `seconds`.
int64_t LocalMidnight(int64_t seconds);
// mktime: fields out of range roll over (month 13 is January of the next year, day 0 the last
// day of the previous month, hour 24 the next day, negative values count back); daylight saving
// is left for the time zone to decide. Empty when the result cannot be represented.
std::optional<int64_t> MakeLocalTime(int year, int month, int day, int hour = 0, int minute = 0,
                                     int second = 0);

// Waits `ms` milliseconds. On the UI thread, with a wait pump installed (base/sync.h), messages
// sent to the thread's windows are still served while sleeping. Sleep(0) yields.
void Sleep(uint32_t ms);

// A clock for tests. While one exists, the wall time (UnixTime, UnixTimeMs, LocalTimeNow) and the
// tick (TickCount, TickCount64) come from it and stand still until moved; waits and Sleep still
// take real time. Process-wide and thread-safe; use one at a time (one made while another exists
// takes over and gives the previous state back when it goes).
class TestClock {
  public:
    explicit TestClock(int64_t wallMs, uint64_t tickMs = 1000000);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void SetWallMs(int64_t wallMs);
    void SetTickMs(uint64_t tickMs);
    // Moves wall time and tick forward together (negative moves the wall clock back only).
    void Advance(int64_t ms);

  private:
    bool prevActive_;
    int64_t prevWall_;
    uint64_t prevTick_;
};

}  // namespace base
