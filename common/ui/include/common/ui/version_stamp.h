// Readers of the module version stamps (module_stamp.h) in files on disk: the stamp of one file,
// and the stamps of every file that matches a pattern. The files are read as they are, never
// loaded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a reader fills. The marker must hold the stamp marker on entry (InitModuleStamp).
struct ModuleStamp {
    char marker[64];
    char description[64];
    char version[16];
};

struct ModuleVersionItem {
    std::string fileName;  // without folder
    char version[16] = {};
};

// The marker text of the stamps (51 characters).
std::string ModuleStampMarker();
// Zeroes the record and puts the marker into it.
void InitModuleStamp(ModuleStamp* stamp);

// True when the file holds the stamp's marker; the description and version that follow its
// first occurrence are copied (cut to 63 and 15 bytes; empty when absent). False for an empty or
// unreadable file and for a record without a marker.
bool ReadModuleStamp(std::string_view path, ModuleStamp& stamp);

// Mode of ListModuleStamps.
enum class StampListMode {
    kVersionOnly = 0,  // the version text alone
    kDescribed = 1,    // "description(file name)\tversion"
};

// For every file matching the pattern (wildcards in the file part, Windows or native form) that
// carries a stamp, in name order: appends one line. 0 when no file matches, else 1.
int ListModuleStamps(std::string_view pattern, std::vector<std::string>& lines, StampListMode mode);
// The same, appending the file name and version of each stamped file; the caller owns them.
int ListModuleVersions(std::string_view pattern,
                       std::vector<std::unique_ptr<ModuleVersionItem>>& items);
