// Files with the framework's open modes and its file error (cause and operating-system code).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace base {

// The framework's file-error causes; mapped from errno by a fixed table.
enum FileCause : int {
    kFileNone = 0,
    kFileGeneric = 1,
    kFileNotFound = 2,
    kFileBadPath = 3,
    kFileTooManyOpen = 4,
    kFileAccessDenied = 5,
    kFileInvalid = 6,
    kFileRemoveCurrentDir = 7,
    kFileDirectoryFull = 8,
    kFileBadSeek = 9,
    kFileHardIO = 10,
    kFileSharingViolation = 11,
    kFileLockViolation = 12,
    kFileDiskFull = 13,
    kFileEndOfFile = 14,
};

int FileCauseFromErrno(int err);

struct FileError {
    int cause = kFileNone;
    int osError = 0;
    std::string fileName;  // Windows form, as the caller named it
    // "File:%s, cause:%d, Oserror:%d"
    std::string Describe() const;
    // The system's own text for the OS error, in GBK.
    std::string OsText() const;
};

class FileException : public std::exception {
  public:
    explicit FileException(FileError e);
    const FileError& error() const { return error_; }
    const char* what() const noexcept override { return what_.c_str(); }

  private:
    FileError error_;
    std::string what_;
};

struct FileStatus {
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since the epoch
    int64_t created = 0;   // best effort (status change time)
    bool isFolder = false;
};

class File {
  public:
    enum : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekFrom { begin = 0, current = 1, end = 2 };

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;

    // False with *err filled on failure. Every handle takes a share lock (flock): shareExclusive
    // fails with kFileSharingViolation while any other handle holds the file, and any other
    // share mode fails so while an exclusive handle holds it. modeCreate truncates only once the
    // lock is held. A folder cannot be opened (kFileAccessDenied, EISDIR).
    bool Open(std::string_view path, unsigned flags, FileError* err = nullptr);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();  // throws FileException when the final flush fails
    void Abort();  // closes and ignores every error

    // Read returns the bytes read (less at end of file); errors throw FileException. Write
    // writes the bytes as they are, also in text mode.
    size_t Read(void* buf, size_t count);
    void Write(const void* buf, size_t count);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    // Text files: reads a line without its "\r\n" or "\n"; false at end of file.
    bool ReadString(std::string* line);
    // Text files write "\n" as "\r\n".
    void WriteString(std::string_view text);

    int64_t Seek(int64_t offset, SeekFrom from);
    int64_t SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    int64_t GetPosition() const;
    int64_t GetLength() const;
    void SetLength(int64_t length);
    void Flush();

    const std::string& GetFilePath() const { return path_; }
    std::string GetFileName() const;

    // Static file operations; false with *err filled on failure. Rename never replaces an
    // existing target (EEXIST), as on Windows. Copy keeps the source's permissions and
    // modification time, refuses to copy a file onto itself and leaves no half copy behind.
    static bool Rename(std::string_view from, std::string_view to, FileError* err = nullptr);
    static bool Remove(std::string_view path, FileError* err = nullptr);
    static bool Copy(std::string_view from, std::string_view to, bool failIfExists,
                     FileError* err = nullptr);
    static bool GetStatus(std::string_view path, FileStatus* status, FileError* err = nullptr);
    static bool Exists(std::string_view path);
    // Creates the file only when it does not exist yet (O_EXCL).
    static bool CreateNew(std::string_view path, FileError* err = nullptr);
    // An existing file or folder that may be written, or a new name in a writable folder.
    static bool IsWritable(std::string_view path);

  private:
    [[noreturn]] void Throw(int err) const;

    int fd_ = -1;
    unsigned flags_ = 0;
    std::string path_;
    std::string readBuffer_;  // text-line reader look-ahead
    size_t readPos_ = 0;
};

// Whole-file helpers.
bool ReadWholeFile(std::string_view path, std::string* bytes, FileError* err = nullptr);
// Writes `bytes` to a temporary file in the target's folder, flushes it to disk and renames it
// over the target, so that a crash leaves either the old or the new file, never half of one.
// The new file keeps the old one's permissions; a link named as the target stays a link and the
// file behind it is replaced.
bool AtomicReplaceFile(std::string_view path, std::string_view bytes, FileError* err = nullptr);
// Same for a file copy: the copy is complete before it replaces the target; it keeps the
// source's permissions and modification time.
bool AtomicCopyFile(std::string_view from, std::string_view to, FileError* err = nullptr);

}  // namespace base
