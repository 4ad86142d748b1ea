// Configuration files of the display settings: INI access with a first and a second file, the
// application profile by string-resource names, the window styles of "windowstyle.ini", the help
// texts of "HelpID.cfg", the former names of "oldname.ini" and the library's log "error.dat".
//
// File arguments are Windows-form paths; an empty one means "none". With no file at all the
// application's private profile file (Setting\ZephyStar.ini) is the first file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Setting\ZephyStar.ini.
std::string GetPrivateProfilePath();

// Appends the key names of `section` (null: the section names) of the first file, then of the
// second. A section whose lines hold no "=" is read as text: its lines as they stand. 1 when the
// first file existed and was not empty.
int GetIniSectionKeys(const char* section, std::vector<std::string>* out, std::string_view first,
                      std::string_view second);
// The value (cut to 126 bytes); a non-empty value of the second file wins. 1 when the first file
// gave a value; otherwise the second file's answer. `out` keeps its text when nothing is found.
int ReadIniString(std::string_view section, std::string_view key, std::string* out,
                  std::string_view first, std::string_view second);
// Writes into the files that exist (never creating one). 1 when the first file was written.
int WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                   std::string_view first, std::string_view second);

// The application profile with section (and key) names from the string table; 0 or "" (nothing
// written) without an application profile or a string.
int GetProfileIntById(unsigned sectionId, unsigned keyId, int def);
int WriteProfileIntById(unsigned sectionId, unsigned keyId, int value);
int WriteProfileStringById(unsigned sectionId, std::string_view key, std::string_view value);
std::string GetProfileStringById(unsigned sectionId, std::string_view key, std::string_view def);
std::string GetProfileStringByIds(unsigned sectionId, unsigned keyId, std::string_view def);

// Setting\windowstyle.ini.
std::string GetWindowStyleIniPath();
// The style names of windowstyle.ini (every section but "页面风格"), read once.
const std::vector<std::string>& GetWindowStyleNames();

// The help text of `key` in Setting\HelpID.cfg.
std::string ReadHelpIdConfig(std::string_view key);

// Publishes the former names of Setting\oldname.ini as instruments of the market 0xF000; again
// only when forced or when the file changed. 1 when they stand, 0 when the file or the market is
// missing or nothing could be built.
int LoadFormerNames(bool force);

// Appends "***DDhhmmss***", the bytes and CR LF to error.dat in the program folder.
void AppendErrorDat(const char* text, int length);

// A module report of this library into the run log.
void ReportDisplaySettingsError(int line, std::string_view description);
