// Profile (INI) files read and written the way the Windows profile functions do, so that the
// settings files of every module keep working unchanged.
//
// Rules:
// - Section and key names compare without ASCII case (trail bytes are never folded); blanks
//   around names and values are trimmed; the first matching section, and in it the first
//   matching key, wins. A value in one pair of double quotes is read without them.
// - Lines whose first non-blank character is ';' are comments. Lines before the first section,
//   lines without '=' and lines with an empty key are kept but never read.
// - A section header is '[' name ']'; a header without ']' names the rest of its line.
// - Nothing is cached: every call reads the file as it is on disk now, so other modules and
//   programs that share a file always see each other's writes.
// - Writing changes only the lines it must: an existing key is replaced in place (keeping its
//   line end), a new key goes after the last entry of its section, a new section goes to the end
//   of the file. New lines end with CRLF. Every other byte of the file is kept as it was. GBK
//   bytes are never converted.
// - A write runs under a per-file mutex of this process and an advisory lock (flock) of the file
//   itself, and replaces the file atomically (temporary file, rename), so that neither another
//   thread nor another process loses an update and a crash never leaves half a file.
// - A value is written up to its first line break: the rest could not be read back and would
//   turn into lines of its own.
//
// Paths are Windows-form (backslashes, relative to the program folder, GBK names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/file.h"

namespace base {

class ProfileFile {
  public:
    explicit ProfileFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool Exists() const;

    // The value, or nothing when the section or key is missing.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // The whole value, or `def` when missing.
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    // Missing key: `def`; otherwise the leading sign and decimal digits, 0 when there are none.
    int GetInt(std::string_view section, std::string_view key, int def) const;
    // A letter-pair value decoded (see DecodeProfileBinary); false when the key is missing.
    bool GetBinary(std::string_view section, std::string_view key, std::string* bytes) const;

    // In file order; a name that occurs twice is listed once, spelled as it first appears.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // Creates the file (its folder must exist) and the section when needed.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                     FileError* err = nullptr);
    // Several keys of one section in one replacement of the file, each as WriteString writes it.
    bool WriteStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& entries,
                      FileError* err = nullptr);
    // As "%d".
    bool WriteInt(std::string_view section, std::string_view key, int value,
                  FileError* err = nullptr);
    // As letter pairs (see EncodeProfileBinary).
    bool WriteBinary(std::string_view section, std::string_view key, const void* data, size_t size,
                     FileError* err = nullptr);
    // Removes every line of the key in the first matching section. True when the key is gone
    // afterwards (also when it never existed); the file is never created for this.
    bool DeleteKey(std::string_view section, std::string_view key, FileError* err = nullptr);
    // Removes every section of that name with all its lines.
    bool DeleteSection(std::string_view section, FileError* err = nullptr);

  private:
    std::string path_;
};

// Letter pairs: each byte becomes 'A' + its low four bits, then 'A' + its high four bits.
std::string EncodeProfileBinary(const void* data, size_t size);
// Each pair (c0, c1) gives the byte (c0 - 'A') + 16 * (c1 - 'A') modulo 256, which also reads
// pairs written from signed bytes; an unpaired last character is ignored.
std::string DecodeProfileBinary(std::string_view text);

// Calls in the shape of the Windows profile functions, for code that reads into fixed buffers.
//
// Buffer forms copy at most size - 1 bytes and a NUL and return the bytes copied without it;
// size 0 copies nothing. A cut value is cut at exactly size - 1 bytes, even inside a double-byte
// character: a result of size - 1 is how callers (such as a reader that doubles its buffer until
// the value fits) learn that the value was cut, and cutting one byte earlier would make a cut
// value look complete. Read the whole value with the string forms where a half character at the
// end would matter.
//
// List forms (section names, key names, a section's "key=value" lines) write each item with its
// NUL and one more NUL at the end and return the bytes without that last NUL. When the list does
// not fit, the last item is cut, two NULs end the buffer and the result is size - 2.

// `section` null: the section names; `key` null: the key names of the section; otherwise the
// value, or `def` (null reads as "") when missing. A default loses its trailing blanks.
size_t ReadProfileString(const char* section, const char* key, const char* def, char* buf,
                         size_t size, std::string_view file);
// The whole value, or `def` (null reads as "") when missing.
std::string ReadProfileText(std::string_view section, std::string_view key, const char* def,
                            std::string_view file);
int ReadProfileInt(std::string_view section, std::string_view key, int def, std::string_view file);
size_t ReadProfileSection(std::string_view section, char* buf, size_t size, std::string_view file);
size_t ReadProfileSectionNames(char* buf, size_t size, std::string_view file);
// `value` null deletes the key; `key` null deletes the section.
bool WriteProfileString(const char* section, const char* key, const char* value,
                        std::string_view file);
bool WriteProfileInt(std::string_view section, std::string_view key, int value,
                     std::string_view file);

// Serialises a read-modify-write of one file among the threads of this process (a mutex per
// native path) and among processes (flock of the file itself; after a rename has replaced the
// file, the lock is taken again on the new one). The profile files and the registry store use it.
class FileUpdateLock {
  public:
    // `create`: create an empty file when there is none, so that it can be locked.
    FileUpdateLock(const std::string& nativePath, bool create);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    // False when the file could not be opened (errno in error(); ENOENT for a missing file
    // without `create`).
    bool locked() const { return fd_ >= 0; }
    // This lock created the file, so a failed write should remove it again.
    bool created() const { return created_; }
    int error() const { return error_; }
    // Reads the locked file whole.
    bool Read(std::string* bytes);

  private:
    std::unique_lock<std::mutex> threadLock_;
    int fd_ = -1;
    bool created_ = false;
    int error_ = 0;
};

}  // namespace base
