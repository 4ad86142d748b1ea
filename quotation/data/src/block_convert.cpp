/*
 * Turns a block definition and a packed data file into one .blk file per block, on a detached
 * thread. The definition is copied to the destination as block.def, the codes are cut out of the
 * data file, and each key's value then picks the range of codes for its file. A block that fails
 * is reported and skipped, while an unreadable input ends the whole conversion. The caller's
 * parameter is shared with the thread only until the started flag is set.
 */
#include "qdata/block_convert.h"

#include <ui/message_queue.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "base/file.h"
#include "common/app_directory.h"
#include "common/config_store.h"
#include "common/run_log.h"
#include "common/text_helpers.h"

namespace qdata {
namespace {

constexpr const char* kModule = "DAZODIV";
constexpr const char* kSourceName = "BlockConvert";
// Size in bytes of one record in the data file; its first 8 bytes are the code that is kept.
constexpr size_t kUnitSize = 12;
// Written as the first 4 bytes of a .blk file, ahead of the codes.
constexpr int32_t kBlockFileTag = 888;

void Report(int line, const std::string& text) {
    AppendErrorReport(kModule, kSourceName, line, text);
}

// Block names come from the server and become file names: no separators, wildcards or "..".
bool IsSafeBlockName(const std::string& name) {
    return !name.empty() && name.find_first_of("\\/:*?<>|") == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

// Returns 1 when all blocks have been gone through, even if some were reported as failed, and only
// then calls notify. The early returns of 0 leave the caller without a notification.
int BlockConvertThread(BlockConvertParam* param) {
    const std::string definition = param->definitionPath;
    const std::string dataPath = param->dataPath;
    const std::string dest = param->destFolder;
    const std::function<void()> notify = param->notify;
    param->started.store(1);  // the parameter may go now

    if (!base::File::Exists(definition) || !base::File::Exists(dataPath)) return 0;
    CreateDirectoryPath(dest, true);
    std::vector<std::string> sections;
    if (!ReadConfigKeys(nullptr, &sections, definition)) return 0;

    // The file name is appended directly, so destFolder must end with a path separator.
    const std::string target = dest + "block.def";
    base::FileError err;
    if (!base::AtomicCopyFile(definition, target, &err)) {
        Report(__LINE__, "Copy File : " + definition + " to " + target + " Fail...");
        return 0;
    }

    try {
        std::string bytes;
        if (!base::ReadWholeFile(dataPath, &bytes, &err)) {
            Report(__LINE__, "Open File : " + dataPath + " Fail ...");
            return 0;
        }
        // Only whole records are accepted: 36 bytes give 3 records and 24 bytes of codes, while 30
        // bytes end the conversion.
        if (bytes.size() % kUnitSize != 0) return 0;
        const size_t units = bytes.size() / kUnitSize;
        std::vector<char> codes(units * 8);
        for (size_t i = 0; i < units; ++i) std::memcpy(&codes[i * 8], &bytes[i * kUnitSize], 8);

        for (const std::string& section : sections) {
            std::vector<std::string> keys;
            ReadConfigKeys(section.c_str(), &keys, definition);
            for (const std::string& key : keys) {
                std::string value;
                if (!ReadConfigString(section, key, &value, definition) || value.empty()) {
                    Report(__LINE__, "Read blocks " + key + " fail...");
                    continue;
                }
                std::string name = key;
                // A double quote is not allowed in a Windows file name, so it becomes an
                // apostrophe.
                for (char& c : name) {
                    if (c == '"') c = '\'';
                }
                const std::string path = dest + name + ".blk";
                if (!IsSafeBlockName(name)) {
                    Report(__LINE__, "Open file : " + path + " fail...");
                    continue;
                }
                // The copied definition must name the block as its file is named, so the entry
                // moves to the new key there. The source definition stays unchanged.
                if (name != key) {
                    WriteConfigString(section.c_str(), key.c_str(), nullptr, target);
                    WriteConfigString(section.c_str(), name.c_str(), value.c_str(), target);
                }
                std::string out;
                std::vector<std::string> parts;
                // The value is "start,length", counted in records. If it doesn't split into two
                // parts, out stays empty and the block gets a file of zero bytes.
                if (SplitString(value, ",", &parts) == 2) {
                    // A range reaching outside the units keeps only the codes that exist.
                    // The numbers are the server's text: a sum past the 64-bit range is cut
                    // at the range's end.
                    int64_t start = std::strtoll(parts[0].c_str(), nullptr, 10);
                    const int64_t length = std::strtoll(parts[1].c_str(), nullptr, 10);
                    int64_t end = 0;
                    if (__builtin_add_overflow(start, length, &end)) {
                        // A sum can overflow only when both numbers have the same sign, so the
                        // sign of length tells which end was passed.
                        end = length > 0 ? INT64_MAX : INT64_MIN;
                    }
                    // start is raised only after end was computed, so the part before record 0 is
                    // dropped and the range isn't shifted: "-2,5" gives end 3 and keeps records 0
                    // to 2.
                    if (start < 0) start = 0;
                    // With 10 records, "8,5" ends at 10 and keeps two codes, 16 bytes.
                    if (end > static_cast<int64_t>(units)) end = static_cast<int64_t>(units);
                    out.append(reinterpret_cast<const char*>(&kBlockFileTag), 4);
                    // A range with nothing left in it gives a file with the tag alone.
                    if (end > start) {
                        out.append(&codes[static_cast<size_t>(start) * 8],
                                   static_cast<size_t>(end - start) * 8);
                    }
                }
                if (!base::AtomicReplaceFile(path, out, &err)) {
                    Report(__LINE__, "Open file : " + path + " fail...");
                }
            }
        }
    } catch (const std::exception&) {
        Report(__LINE__, "Block data file read fail...");
        return 0;
    }
    if (notify) notify();
    return 1;
}

// True means that the thread was started, not that the conversion succeeded; its end is told by
// the message to the window, if one was given.
bool StartBlockConvert(const std::string& definitionPath, const std::string& dataPath,
                       const std::string& destFolder, ui::HWND window, uint32_t message) {
    BlockConvertParam param;
    param.definitionPath = definitionPath;
    param.dataPath = dataPath;
    param.destFolder = destFolder;
    if (window != 0) {
        param.notify = [window, message] { ui::SendMessage(window, message, 2, 0); };
    }
    try {
        std::thread(BlockConvertThread, &param).detach();
    } catch (const std::system_error&) {
        return false;
    }
    // The thread copies the parameter first; it lives on this stack until then.
    while (param.started.load() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

}  // namespace qdata
