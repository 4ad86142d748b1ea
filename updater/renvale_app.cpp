#include "renvale_app.h"

#include <string>
#include <vector>

#include "base/clock.h"
#include "base/file.h"
#include "base/path.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/text.h"

namespace renvale {

namespace {

constexpr const char* kSection = "Update";
constexpr int64_t kLogLimit = 10485760;  // a larger log is emptied before the next line

struct ProcessTexts {
    std::string programDirectory;
    std::string ostrelName = "Update.exe";
    std::string appName;
};

ProcessTexts& Texts() {
    static ProcessTexts texts;
    return texts;
}

}  // namespace

const std::string& ProgramDirectory() { return Texts().programDirectory; }
const std::string& OstrelName() { return Texts().ostrelName; }
const std::string& AppName() { return Texts().appName; }

void InitProgramDirectory() { InitProgramDirectory(base::ModuleFileName()); }

void InitProgramDirectory(std::string_view moduleFileName) {
    size_t slash = base::ReverseFindChar(moduleFileName, '\\');
    Texts().programDirectory = slash == std::string_view::npos
                                   ? std::string()
                                   : std::string(moduleFileName.substr(0, slash + 1));
}

void ReadOstrelName() {
    std::string value = base::ReadProfileText(kSection, "Ostrel", "", GetUpdateIniPath());
    if (value.empty()) {
        Texts().ostrelName = "Update.exe";
        return;
    }
    // The first-stage updater may be configured with its arguments; only the file counts here.
    size_t blank = base::FindChar(value, ' ');
    Texts().ostrelName = value.substr(0, blank);
}

void ReadAppName() {
    Texts().appName = base::ReadProfileText(kSection, "AppName", "", GetUpdateIniPath());
}

std::string GetUpdateDirectory() { return ProgramDirectory() + "update\\"; }

std::string GetUpdateIniPath() {
    std::string ini = ProgramDirectory() + "update.ini";
    if (FileExists(ini)) return ini;
    return ProgramDirectory() + "update.txt";
}

std::string GetMainCommandLine() {
    // Only "Update.ini" holds the command line; "update.txt" is never asked for it.
    std::string call =
        base::ReadProfileText(kSection, "CallAppStr", "", ProgramDirectory() + "Update.ini");
    if (call.empty()) return AppName();
    return call;
}

bool FileExists(std::string_view path) { return base::PathExists(path); }

int FindProcessByPath(std::string_view programPath) {
    std::vector<base::ProcessId> found = base::FindProcessesByPath(programPath);
    return found.empty() ? -1 : found.front();
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return base::FindOneOf(name, "\\/") == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

int StartMainProgram(std::string_view commandLine) {
    std::vector<std::string> args = base::SplitCommandLine(commandLine);
    if (args.empty() || !IsPlainFileName(args[0])) return 1;
    args[0] = ProgramDirectory() + args[0];
    if (base::StartProgramArgs(args, true) > 0) return 1;
    // Not a program that can run: let the desktop open it. The opener takes exactly one file
    // (it refuses further arguments), so the arguments, meant for a program, stay behind.
    base::OpenWithDesktop(args[0]);
    return 1;
}

bool CRenvaleApp::InitInstance() {
    WriteLog("Renvale启动");
    ReadOstrelName();
    ReadAppName();
    appName_ = AppName();
    ReplaceOstrel();
    return false;
}

int CRenvaleApp::ExitInstance() {
    // Only the main program of this folder counts as running.
    if (IsPlainFileName(appName_) && FindProcessByPath(programDirectory_ + appName_) != -1)
        return 0;
    std::string commandLine = GetMainCommandLine();
    // Nothing names the main program: there is nothing to start.
    if (commandLine.empty()) return 0;
    std::vector<std::string> args = base::SplitCommandLine(commandLine);
    if (args.empty() || !IsPlainFileName(args[0])) {
        WriteLog(base::Format("主程序不是程序目录中的文件：%s", commandLine.c_str()));
        return 0;
    }
    WriteLog(base::Format("启动主程序：%s", (programDirectory_ + commandLine).c_str()));
    StartMainProgram(commandLine);
    return 0;
}

void CRenvaleApp::WriteLog(std::string_view message) {
    base::File file;
    if (!file.Open(programDirectory_ + "log.txt",
                   base::File::modeCreate | base::File::modeNoTruncate | base::File::modeReadWrite |
                       base::File::shareDenyNone | base::File::typeBinary)) {
        return;
    }
    try {
        if (file.GetLength() > kLogLimit) file.SetLength(0);
        base::LocalTime now = base::LocalTimeNow();
        std::string line =
            base::Format("%04d-%02d-%02d %02d:%02d:%02d\t%s\r\n", now.year, now.month, now.day,
                         now.hour, now.minute, now.second, std::string(message).c_str());
        file.SeekToEnd();
        file.Write(line);
        file.Close();
    } catch (const base::FileException&) {
        file.Abort();
    }
}

void CRenvaleApp::ReplaceOstrel() {
    const std::string& name = OstrelName();
    // The name becomes part of two paths; it must not lead out of the program folder.
    if (!IsPlainFileName(name)) {
        WriteLog(base::Format("Ostrel不是程序目录中的文件：%s", name.c_str()));
        return;
    }
    std::string newCopy = GetUpdateDirectory() + name;
    WriteLog("Renvale 查找文件");
    WriteLog(newCopy);
    bool exists = FileExists(newCopy);
    WriteLog(base::Format("FileExist=%d", exists ? 1 : 0));
    if (!exists) return;
    WriteLog("检测到Ostrel需要升级");

    std::string target = programDirectory_ + name;
    // Only the process running the file about to be replaced is ended.
    int pid = FindProcessByPath(target);
    if (pid != -1) {
        WriteLog("关闭Ostrel进程");
        base::Sleep(500);
        // Asked politely first, forced when it does not go; returns once the process is gone.
        // One that cannot be ended is left running and the copy is tried all the same.
        base::EndProcess(pid, 1000);
    }

    WriteLog(base::Format("复制%s到%s", newCopy.c_str(), target.c_str()));
    // The target is replaced whole or not at all; the new copy stays for the next run until
    // the replacement has succeeded.
    if (base::AtomicCopyFile(newCopy, target)) {
        WriteLog("复制文件成功");
        base::File::Remove(newCopy);
    } else {
        WriteLog("复制文件失败");
    }
}

}  // namespace renvale
