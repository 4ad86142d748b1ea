/*
 * Writes log lines to files from a thread of its own. Push queues a line and wakes Run, which
 * takes lines out one by one and passes them to WriteLine; that adds the time, masks secret values
 * and appends to the current file. After Run's last sweep of the queue, callers write their lines
 * themselves. lock_ guards the queue, settings and flags, while the events signal work to Run and
 * an empty queue to WaitUntilWritten.
 */
#include "trading/log_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <optional>

#include "base/clock.h"
#include "base/file.h"
#include "base/path.h"
#include "base/text.h"
#include "trading/packet.h"

namespace trading {
namespace {

constexpr size_t kMaxFolder = 248;
constexpr size_t kMaxLogText = 4094;

bool IsKeyChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool EndsValue(char c) {
    return c == '#' || c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t' || c == '&';
}

// Logs hold secrets of nobody else: folders 0700, files 0600.
bool MakeUserFolder(const std::string& winPath) {
    std::string native;
    if (!base::NativePath(winPath, &native)) return false;
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    // mkdir also fails when the folder already exists. The stat check below tells that case, which
    // counts as success, from a real failure.
    if (::mkdir(native.c_str(), 0700) == 0) return true;
    struct stat st;
    return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder path cut before its second-to-last backslash: "a\b\c\" gives "a\b\".
std::string ParentFolder(const std::string& folder) {
    if (folder.size() < 2) return {};
    size_t last = folder.find_last_of("\\/", folder.size() - 2);
    return last == std::string::npos ? std::string() : folder.substr(0, last + 1);
}

bool ParseDateName(const std::string& base, int64_t* midnight) {
    if (base.size() != 8) return false;
    for (char c : base) {
        if (c < '0' || c > '9') return false;
    }
    int year = std::atoi(base.substr(0, 4).c_str());
    int month = std::atoi(base.substr(4, 2).c_str());
    int day = std::atoi(base.substr(6, 2).c_str());
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return false;
    std::optional<int64_t> t = base::MakeLocalTime(year, month, day);
    if (!t) return false;
    base::LocalTime check;
    // A day the month lacks, such as 20230231, passes the range check above. If the conversion
    // rolls it into March, this comparison rejects it.
    if (!base::LocalTimeOf(*t, &check) || check.day != day || check.month != month) return false;
    *midnight = *t;
    return true;
}

}  // namespace

// Replaces the value after '=' when the key before it is secret: if k is such a key, "a=1,k=2"
// becomes "a=1,k=" plus kMaskedValue. Other text is copied unchanged, and an empty value is not
// masked.
std::string MaskSecretsInLine(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    size_t i = 0;
    while (i < line.size()) {
        size_t eq = line.find('=', i);  // never a GBK byte
        if (eq == std::string_view::npos) break;
        // The key is read backwards from '=' but not past i, so it cannot reach into the previous
        // value.
        size_t keyStart = eq;
        while (keyStart > i && IsKeyChar(line[keyStart - 1])) --keyStart;
        out.append(line.substr(i, eq + 1 - i));
        size_t valueEnd = eq + 1;
        while (valueEnd < line.size() && !EndsValue(line[valueEnd])) ++valueEnd;
        std::string_view key = line.substr(keyStart, eq - keyStart);
        if (!key.empty() && IsSecretKey(key) && valueEnd > eq + 1) {
            out.append(kMaskedValue);
        } else {
            out.append(line.substr(eq + 1, valueEnd - eq - 1));
        }
        i = valueEnd;
    }
    out.append(line.substr(i));
    return out;
}

CLogBaseEx::CLogBaseEx() = default;

CLogBaseEx::~CLogBaseEx() { EndThread(); }

// The folder should end in a separator, since file names are appended to it directly. Just the
// folder and its parent are created, so higher levels must already exist.
void CLogBaseEx::Configure(std::string_view folder, int mode, std::string_view name, int keepDays) {
    std::string f = base::TruncateText(folder, kMaxFolder);
    {
        std::lock_guard<std::mutex> lock(lock_);
        folder_ = f;
        dailyFiles_ = mode;
        name_ = std::string(name);
        keepDays_ = keepDays;
    }
    std::string parent = ParentFolder(f);
    if (!parent.empty() && !base::IsFolder(parent)) MakeUserFolder(parent);
    if (!base::IsFolder(f)) MakeUserFolder(f);
}

void CLogBaseEx::Push(std::string_view line) {
    bool queued;
    {
        std::lock_guard<std::mutex> lock(lock_);
        queued = !ended_;
        // Checked under the lock that Run holds when it sets ended_, so a line is either queued in
        // time for the last sweep or written by the caller. Resetting idleEvent_ here keeps
        // WaitUntilWritten from reporting idle while this line waits.
        if (queued) {
            queue_.emplace_back(line);
            idleEvent_.Reset();
        }
    }
    if (queued) {
        wakeEvent_.Set();
    } else {
        WriteLine(std::string(line));
    }
}

void CLogBaseEx::WriteTitled(std::string_view title, std::string_view text) {
    std::string line(title);
    line += ' ';
    line += text;
    Push(line);
}

int CLogBaseEx::LogV(const char* format, va_list args) {
    std::string text = base::FormatV(format, args);
    // Cut at a character boundary so that the limit does not split a multibyte character.
    text.resize(base::CharBoundary(text, kMaxLogText));
    Push(text);
    return 1;
}

int CLogBaseEx::Log(const char*, int, int, int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int r = LogV(format, args);
    va_end(args);
    return r;
}

std::string CLogBaseEx::CurrentFilePath() const {
    std::lock_guard<std::mutex> lock(lock_);
    if (dailyFiles_ == 2) return folder_ + name_ + extension_;
    base::LocalTime t = base::LocalTimeNow();
    return folder_ + base::Format("%04d%02d%02d", t.year, t.month, t.day) + extension_;
}

void CLogBaseEx::WriteLine(const std::string& line) {
    // This is the time of writing, not of queueing. The file is opened anew for each line, so a
    // new day's file name takes effect with the next line.
    base::LocalTime t = base::LocalTimeNow();
    std::string path = CurrentFilePath();
    std::string native;
    if (!base::NativePath(path, &native)) return;
    int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;  // the line is lost, the caller never hears of it
    std::string out = base::Format("%04d-%02d-%02d %02d:%02d:%02d ", t.year, t.month, t.day, t.hour,
                                   t.minute, t.second);
    out += MaskSecretsInLine(line);
    out += "\r\n";
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

void CLogBaseEx::Run() {
    int keep;
    {
        std::lock_guard<std::mutex> lock(lock_);
        keep = keepDays_;
        ended_ = false;
    }
    if (keep != 0) PurgeOldFiles();
    while (!IsStopRequested()) {
        wakeEvent_.Wait();
        while (true) {
            std::string line;
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (queue_.empty()) {
                    // Reset under the lock: a line queued after this sets the event again.
                    wakeEvent_.Reset();
                    writing_ = false;
                    idleEvent_.Set();
                    break;
                }
                line = std::move(queue_.front());
                queue_.pop_front();
                writing_ = true;
            }
            // Written without holding the lock, so callers of Push do not wait for the disk.
            WriteLine(line);
        }
    }
    // Lines that came while the thread was asked to end are written too; later ones are
    // written by their callers.
    std::deque<std::string> rest;
    {
        std::lock_guard<std::mutex> lock(lock_);
        rest.swap(queue_);
        ended_ = true;
        writing_ = false;
        idleEvent_.Set();
    }
    for (const std::string& line : rest) WriteLine(line);
}

int CLogBaseEx::Stop() {
    // The stop request must come before the wake-up; otherwise Run could wake, see no request and
    // go back to waiting.
    CThreadInferface::Stop();
    wakeEvent_.Set();
    return 0;
}

bool CLogBaseEx::WaitUntilWritten(uint32_t timeoutMs) {
    if (!IsStarted()) return false;
    return idleEvent_.Wait(timeoutMs) == base::kWaitObject0;
}

void CLogBaseEx::PurgeOldFiles() {
    std::string folder;
    int keep;
    {
        std::lock_guard<std::mutex> lock(lock_);
        folder = folder_;
        keep = keepDays_;
    }
    if (keep == 0 || folder.empty()) return;
    int64_t now = base::UnixTime();
    for (const base::DirEntry& e : base::ListFolder(folder + "*", true)) {
        if (e.isFolder) continue;
        std::string baseName = e.name.substr(0, e.name.find('.'));
        int64_t midnight = 0;
        if (!ParseDateName(baseName, &midnight)) continue;
        // Whole days since midnight of the date in the file name. With keepDays_ 7, a file aged 7
        // days stays and one aged 8 is removed; a keepDays_ of 0 turns removal off.
        int64_t age = (now - midnight) / 86400;
        if (age > keep) base::File::Remove(e.path);
    }
}

void CMyLogEx::SetOldLogFile(std::string_view path) {
    std::lock_guard<std::mutex> lock(legacyLock_);
    legacyFile_ = std::string(path);
}

// Removes the configured legacy file before the dated ones. Run skips the purge when keepDays_ is
// 0, so the legacy file then stays too.
void CMyLogEx::PurgeOldFiles() {
    std::string legacy;
    {
        std::lock_guard<std::mutex> lock(legacyLock_);
        legacy = legacyFile_;
    }
    if (!legacy.empty() && base::File::Exists(legacy)) base::File::Remove(legacy);
    CLogBaseEx::PurgeOldFiles();
}

}  // namespace trading
