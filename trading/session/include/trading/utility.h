// The utility services of the trading client: locks, the thread base, the in-memory
// configuration read from INI files, the framework logger, date and time texts, string helpers,
// Base64 and MD5.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/thread.h"

namespace trading {

class CLogBaseEx;

// A recursive lock: the holder may lock it again and unlocks as often.
class CVornMutex {
  public:
    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    // For std::lock_guard and friends.
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }

  private:
    std::recursive_mutex m_;
};

class CVornGuard {
  public:
    explicit CVornGuard(CVornMutex& m) : m_(m) { m_.Lock(); }
    ~CVornGuard() { m_.Unlock(); }
    CVornGuard(const CVornGuard&) = delete;
    CVornGuard& operator=(const CVornGuard&) = delete;

  private:
    CVornMutex& m_;
};

// A lock with a condition. Wait is called while locked; it releases the lock while it sleeps
// and holds it again on return. Wake-ups may be spurious: callers re-check their condition.
class CCondMutex {
  public:
    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    // For std::lock_guard and friends.
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    void Wait();
    void Signal() { cv_.notify_one(); }

  private:
    std::mutex m_;
    std::condition_variable cv_;
};

// Thread base: BeginThread runs Run() on a thread of its own; Stop() asks it to end (a derived
// class that waits in Run wakes its wait there); EndThread asks and waits. A derived class whose
// Run may still be going calls EndThread in its own destructor.
class CThreadInferface {
  public:
    CThreadInferface() = default;
    virtual ~CThreadInferface();
    CThreadInferface(const CThreadInferface&) = delete;
    CThreadInferface& operator=(const CThreadInferface&) = delete;

    // Starts the thread; 0, or -1 when it runs already or cannot be made.
    virtual int BeginThread();
    // Stop() and wait for the thread to end; 0.
    virtual int EndThread();
    // The thread body.
    virtual void Run() = 0;
    // Sets the stop flag; 0.
    virtual int Stop();
    virtual void OnThreadStart() {}
    virtual void OnThreadEnd() {}

    bool IsStopRequested() const { return stop_.load(); }
    // Set once BeginThread has started the thread.
    bool IsStarted() const { return started_.load(); }

  protected:
    std::atomic<bool> stop_{false};
    std::atomic<bool> started_{false};

  private:
    base::Thread thread_;
};

// A configuration node: the root holds sections, a section holds keys. Names compare without
// ASCII case. A value is a text or a list of texts.
class CConfig {
  public:
    virtual ~CConfig() = default;
    // The section as a nested configuration, or null.
    virtual CConfig* GetProperties(std::string_view section) = 0;
    // The section, made when missing.
    virtual CConfig* SetProperties(std::string_view section) = 0;
    // 0 when found; otherwise non-zero and `value` unchanged (or `def` when one is given).
    virtual int GetProperty(std::string_view key, std::string& value) const = 0;
    virtual int GetProperty(std::string_view key, std::string& value,
                            std::string_view def) const = 0;
    // A text value reads as a list of one.
    virtual int GetProperty(std::string_view key, std::vector<std::string>& values) const = 0;
    virtual void SetProperty(std::string_view key, std::string_view value) = 0;
    virtual void SetProperty(std::string_view key, const std::vector<std::string>& values) = 0;
    virtual std::vector<std::string> GetKeys() const = 0;
    virtual CConfig* GetCfgParent() = 0;
    virtual CConfig* GetCfgGlobal() = 0;
    virtual bool IsEmpty() const = 0;
};

class CConfigImpl : public CConfig {
  public:
    CConfigImpl() = default;
    ~CConfigImpl() override = default;
    CConfigImpl(const CConfigImpl&) = delete;
    CConfigImpl& operator=(const CConfigImpl&) = delete;

    // Replaces the contents by the sections and keys of an INI file (Windows-form path);
    // 0 loaded, -1 when the file is missing or unreadable.
    int Load(const std::string& path, bool flag = false);

    CConfig* GetProperties(std::string_view section) override;
    CConfig* SetProperties(std::string_view section) override;
    int GetProperty(std::string_view key, std::string& value) const override;
    int GetProperty(std::string_view key, std::string& value, std::string_view def) const override;
    int GetProperty(std::string_view key, std::vector<std::string>& values) const override;
    void SetProperty(std::string_view key, std::string_view value) override;
    void SetProperty(std::string_view key, const std::vector<std::string>& values) override;
    std::vector<std::string> GetKeys() const override;
    CConfig* GetCfgParent() override { return parent_; }
    CConfig* GetCfgGlobal() override;
    bool IsEmpty() const override { return values_.empty() && sections_.empty(); }

  private:
    struct Value {
        std::string key;
        std::vector<std::string> items;
        bool isList = false;
    };
    const Value* FindValue(std::string_view key) const;

    CConfigImpl* parent_ = nullptr;
    std::vector<Value> values_;
    std::vector<std::pair<std::string, std::unique_ptr<CConfigImpl>>> sections_;
};

// Levels of the framework logger; lower is more severe.
enum VORN_LOG_LEVEL : int {
    VORN_LOG_FATAL = 0,
    VORN_LOG_ERROR = 1,
    VORN_LOG_WARNING = 2,
    VORN_LOG_INFO = 3,
    VORN_LOG_NOTICE = 4,
    VORN_LOG_DEBUG = 5,
};

// The connection framework's logger. Section "logger" of Config.ini: "path" (folder, relative
// to the program folder unless absolute; default "log\framework\"), "level" (lines up to this
// level are written; default 3) and "keep_days" (default 30). One file a day, created readable by
// the user only; secrets masked. Lines before Initial are dropped.
class CLogger {
  public:
    CLogger();
    ~CLogger();
    // 0 configured, -1 without a section.
    int Initial(CConfig* section);
    // 0; starting again is harmless.
    int Start();
    // Writes out the queued lines and ends the writer thread; later lines are written at once.
    void Stop();
    void Log(const char* source, int line, int level, int flags, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    int Level() const { return level_.load(); }

  private:
    std::unique_ptr<CLogBaseEx> writer_;
    std::atomic<bool> configured_{false};
    std::atomic<int> level_{VORN_LOG_INFO};
    std::mutex mutex_;
};

// The framework logger of the process.
CLogger& FrameworkLog();

#define VORN_LOG(level, ...) \
    ::trading::FrameworkLog().Log(__FILE__, __LINE__, level, 0, __VA_ARGS__)

// Local date and time texts.
class CVornDate {
  public:
    // YYYY, MM and DD joined by the separator.
    static std::string NowToString(std::string_view separator);
};
class CVornTime {
  public:
    // HH, MM and SS joined by the separator.
    static std::string NowToString(std::string_view separator);
};

namespace strutils {
// The pieces between separators, in order ("host:port" gives two); empty pieces kept.
std::vector<std::string> explode(std::string_view separator, std::string_view text);
std::string stripNewLines(std::string_view text);
// Base64 (RFC 4648) to bytes; blanks and line breaks are skipped; invalid input gives "".
std::string base64Decode(std::string_view text);
}  // namespace strutils

class MD5 {
  public:
    // The digest as 32 lower-case hexadecimal digits.
    static std::string ToMD5(const void* bytes, size_t count);
    static std::string ToMD5(std::string_view text) { return ToMD5(text.data(), text.size()); }
};

}  // namespace trading
