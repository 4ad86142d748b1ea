// Renvale: the second stage of the program update. It replaces the first-stage updater by the new
// copy in the "update" folder, ending a running copy of it first, and then starts the main
// application unless it already runs. It opens no window; every step goes to "log.txt".
#pragma once

#include <string>
#include <string_view>

namespace renvale {

// Process-wide texts, set once at start and read-only afterwards.
// The program folder in Windows form, with its trailing backslash ("" when the module path holds
// no backslash).
const std::string& ProgramDirectory();
// First-stage updater file name; "Update.exe" when the settings name none.
const std::string& OstrelName();
// Main application's executable file name as the process list shows it; may be empty.
const std::string& AppName();

// Fills the program folder from the running executable's path.
void InitProgramDirectory();
// Same, from a given module path (Windows form); used by tests.
void InitProgramDirectory(std::string_view moduleFileName);
void ReadOstrelName();
void ReadAppName();

// Program folder + "update\".
std::string GetUpdateDirectory();
// Program folder + "update.ini" when it exists, else program folder + "update.txt".
std::string GetUpdateIniPath();
// The main application's command line relative to the program folder: `CallAppStr` of
// "Update.ini", or the main program name when that is empty.
std::string GetMainCommandLine();

bool FileExists(std::string_view path);
// Identifier of the first running process of this user whose program file is the file at
// `programPath` (Windows form; a name is matched without case where the folder holds no exact
// spelling), or -1. A program of the same name in another folder does not count.
int FindProcessByPath(std::string_view programPath);
// Starts `commandLine` (relative to the program folder: a plain file name, then optional blank
// separated arguments, double quotes grouping blanks) without a shell; when that fails, the file
// is handed to the desktop's opener. Always 1.
int StartMainProgram(std::string_view commandLine);

// A name from the settings may only name a file inside the program folder: no separators, no
// "." or "..", not empty.
bool IsPlainFileName(std::string_view name);

class CRenvaleApp {
  public:
    // Takes its copy of the program folder, which must be known by then.
    CRenvaleApp() : programDirectory_(ProgramDirectory()) {}

    // Steps 1-5 of the run: the replacement. Returns false so that the exit step follows at once.
    bool InitInstance();
    // Starts the main application when it is not running; returns the exit code.
    int ExitInstance();

    // Appends one line "yyyy-mm-dd hh:mm:ss\t<message>\r\n" to "log.txt" in the program folder;
    // a file past 10 MB is emptied first. Failures are silent.
    void WriteLog(std::string_view message);
    void ReplaceOstrel();

  private:
    std::string programDirectory_;
    std::string appName_;
};

}  // namespace renvale
