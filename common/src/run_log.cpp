#include "common/run_log.h"

#include <base/clock.h>
#include <base/file.h>
#include <base/path.h>
#include <base/text.h>

#include <cstdint>
#include <mutex>

#include "common/app_directory.h"

namespace {

// The log is emptied once it has grown past this size; exactly this size is kept.
constexpr int64_t kRunLogLimit = 10485760;

// One lock for the whole append, so that lines of different threads never mix.
std::mutex& RunLogMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::string GetRunLogPath() { return GetAppSubDirectory(kSubDirSetting) + "runlog.dat"; }

void AppendRunLogLine(std::string_view text) {
    std::lock_guard<std::mutex> lock(RunLogMutex());
    // The path follows the program folder (GetAppSubDirectory also makes the Setting folder).
    const std::string path = GetRunLogPath();
    base::File file;
    if (!file.Open(path, base::File::modeReadWrite | base::File::modeCreate |
                             base::File::modeNoTruncate | base::File::typeBinary |
                             base::File::shareDenyNone)) {
        return;
    }
    try {
        if (file.GetLength() > kRunLogLimit) file.SetLength(0);
        file.SeekToEnd();
        const base::LocalTime now = base::LocalTimeNow();
        std::string line = base::Format("%04d-%02d-%02d %02d:%02d:%02d\t", now.year, now.month,
                                        now.day, now.hour, now.minute, now.second);
        line.append(text);
        line.append("\r\n");
        file.Write(line);
        file.Close();
    } catch (const base::FileException&) {
        // A log that cannot be written loses the line; reporting never fails its caller.
        file.Abort();
    }
}

std::string FormatErrorReport(std::string_view module, std::string_view sourceFile, int line,
                              std::string_view description) {
    std::string report = "模块：";
    report.append(module);
    report.append("  文件：.\\");
    report.append(base::PathFileName(sourceFile));
    report.append(base::Format(" 行：%d \r\n\t\t\t描述：", line));
    report.append(description);
    return report;
}

void AppendErrorReport(std::string_view module, std::string_view sourceFile, int line,
                       std::string_view description) {
    AppendRunLogLine(FormatErrorReport(module, sourceFile, line, description));
}

std::string FileErrorText(const base::FileError& error) { return error.Describe(); }
