// The run log "Setting\runlog.dat" that every module writes its failure reports into, and the
// fixed text of such a report.
#pragma once

#include <string>
#include <string_view>

namespace base {
struct FileError;
}

// Appends "yyyy-mm-dd hh:mm:ss\t<text>\r\n" (local time) to the run log. The text is written as
// it stands (never used as a format). A log that has grown past 10,485,760 bytes is emptied
// first. A log that cannot be opened loses the line silently. Safe from any thread.
void AppendRunLogLine(std::string_view text);

// The run log's path: the Setting folder followed by "runlog.dat" (creates the Setting folder).
std::string GetRunLogPath();

// "模块：<module>  文件：.\<file> 行：<line> \r\n\t\t\t描述：<description>". `sourceFile` may be a
// full path (__FILE__) or a bare name; only its file name is used, after ".\".
std::string FormatErrorReport(std::string_view module, std::string_view sourceFile, int line,
                              std::string_view description);

// FormatErrorReport followed by AppendRunLogLine. Reporting never stops the caller.
void AppendErrorReport(std::string_view module, std::string_view sourceFile, int line,
                       std::string_view description);

// The description of a caught file exception: "File:%s, cause:%d, Oserror:%d".
std::string FileErrorText(const base::FileError& error);

// The description of a caught out-of-memory exception.
inline constexpr const char* kMemoryExceptionText = "MemoryException";
