// The transaction log: a queued writer whose own thread stamps every line with the local time and
// appends it to the day's file. Callers never wait for the disk.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "base/sync.h"
#include "trading/utility.h"

namespace trading {

// Masks the values of secret keys ("user_pwd=..." up to the next '#', blank, ',' or line end)
// in a log line.
std::string MaskSecretsInLine(std::string_view line);

class CLogBaseEx : public CThreadInferface {
  public:
    CLogBaseEx();
    ~CLogBaseEx() override;

    // Folder (Windows form, ending in a backslash; at most 248 characters), mode (1: one file a
    // day in the folder; 2: the single file folder + name + ".log"), days to keep (0 keeps all).
    // Makes the folder's parent and the folder (readable by the user only) when missing.
    void Configure(std::string_view folder, int mode, std::string_view name, int keepDays);
    void SetLogFolder(std::string_view folder, int mode, std::string_view name, int keepDays) {
        Configure(folder, mode, name, keepDays);
    }
    // Starts the writer thread; lines queued before wait for it. Once the thread has ended
    // (EndThread), lines are written at once on the caller's thread.
    void Start() { BeginThread(); }

    void Push(std::string_view line);
    void PushText(std::string_view text) { Push(text); }
    void Write(std::string_view line) { Push(line); }
    void WriteText(std::string_view text) { Push(text); }
    // title + " " + text.
    void WriteTitled(std::string_view title, std::string_view text);
    // printf into at most 4094 characters (cut at a character boundary), queued; 1. The first
    // four arguments mirror the framework logger's call and are not written.
    int Log(const char* source, int line, int level, int flags, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    int LogV(const char* format, va_list args);

    // Deletes files under the folder whose name is a date more than keepDays days old.
    virtual void PurgeOldFiles();

    // The file the writer appends to now (Windows form).
    std::string CurrentFilePath() const;
    // Waits until every queued line is written (tests and orderly shut-down).
    bool WaitUntilWritten(uint32_t timeoutMs);

  protected:
    void Run() override;
    int Stop() override;

  private:
    void WriteLine(const std::string& line);

    mutable std::mutex lock_;
    int dailyFiles_ = 1;
    int keepDays_ = 0;
    std::string extension_ = ".log";
    std::string folder_;
    std::string name_;
    std::deque<std::string> queue_;
    bool ended_ = false;  // the thread has written its last line; guarded by lock_
    base::Event wakeEvent_{true, false};
    base::Event idleEvent_{true, true};
    bool writing_ = false;
};

class CMyLogEx : public CLogBaseEx {
  public:
    ~CMyLogEx() override { EndThread(); }
    // A log file of earlier versions, removed whenever old files are purged.
    void SetOldLogFile(std::string_view path);
    void PurgeOldFiles() override;

  private:
    std::mutex legacyLock_;
    std::string legacyFile_;
};

// The one transaction log of the program.
CMyLogEx& TransactionLog();

}  // namespace trading
