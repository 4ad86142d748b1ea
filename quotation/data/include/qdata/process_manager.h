// Finds running programs by the full path of their program file and ends them. Used at start-up
// to end another running copy of the client. On this system the process list comes from /proc:
// "initialising the library" only checks that /proc can be read.
#pragma once

#include <cstdint>
#include <string>

namespace qdata {

struct ProcessEntry {
    uint32_t id = 0;
    char path[260] = {};  // the program file's real path in Windows form; empty when unreadable
    char name[256] = {};  // file name with extension of that path
};

class ProcessManager {
  public:
    ProcessManager() = default;
    ~ProcessManager() = default;
    ProcessManager(const ProcessManager&) = delete;
    ProcessManager& operator=(const ProcessManager&) = delete;

    // True when the process list can be read; every other call fails until then.
    bool InitPSAPI();
    void FreePSAPI();
    bool IsReady() const { return ready_; }

    // Without an array and with capacity 0: the number of processes into *count. Otherwise at
    // most `capacity` entries in ascending id order and their number into *count. False without
    // InitPSAPI, without `count`, or without an array but with a capacity.
    bool GetProcessList(ProcessEntry* entries, uint32_t capacity, uint32_t* count);
    // The first running process other than this one whose program path equals `path` (Windows
    // or native form; letter case ignored); 0 when none.
    uint32_t FindProcess(const std::string& path);
    // Ends the process at once (it gets no chance to clean up). False for ids 0 and below, the
    // own process, a process of another user or one that is gone.
    bool ForceExit(uint32_t id);

  private:
    bool ready_ = false;
};

}  // namespace qdata
