/*
 * Wraps POSIX descriptors in a File object and in path functions that copy, rename or replace
 * files. Failures travel in two ways: Open and the path functions return false and fill an
 * optional FileError through Fail, while reads, writes and seeks on an open File throw
 * FileException through Throw. ReadString reads ahead into a buffer, so the descriptor may stand
 * past the logical position; Read drains that buffer, GetPosition subtracts it, and Write, Seek
 * and SetLength drop it first. The two atomic functions share ReplaceWith, which fills a temporary
 * sibling and renames it over the target.
 */
#include "base/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "base/path.h"
#include "base/text.h"

namespace base {

namespace {

constexpr size_t kChunk = 64 * 1024;

// The mode counts only when flags contain O_CREAT, so callers that open existing files leave it
// out.
int OpenRetry(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The result is false in every case, so callers can write return Fail(...). A negative cause means
// that it is derived from osError; callers pass one when errno alone would say too little. The
// error number arrives by value, so later library calls here cannot change it.
bool Fail(FileError* err, std::string_view path, int osError, int cause = -1) {
    if (err != nullptr) {
        err->osError = osError;
        err->cause = cause >= 0 ? cause : FileCauseFromErrno(osError);
        err->fileName = std::string(path);
    }
    return false;
}

// A Windows-form name that has no native form is a bad path.
bool Resolve(std::string_view path, std::string* native, FileError* err) {
    if (NativePath(path, native)) return true;
    return Fail(err, path, EILSEQ, kFileBadPath);
}

// Writes everything, over partial writes and interruptions; errno set on failure.
bool WriteAll(int fd, const char* data, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, data, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write of zero bytes sets no errno and makes no progress. Without this branch the loop
        // could spin, or the caller would report a stale error.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// May return fewer bytes than asked; 0 means end of file and -1 leaves the reason in errno.
// Callers that need more must loop.
ssize_t ReadSome(int fd, char* buf, size_t count) {
    ssize_t n;
    do {
        n = read(fd, buf, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

// Copies from the current offset of one descriptor to that of the other until end of file. On
// false, errno still belongs to the read or write that failed, and part of the data may already be
// written.
bool CopyFd(int from, int to) {
    std::string buf(kChunk, '\0');
    for (;;) {
        ssize_t n = ReadSome(from, buf.data(), buf.size());
        if (n < 0) return false;
        if (n == 0) return true;
        if (!WriteAll(to, buf.data(), static_cast<size_t>(n))) return false;
    }
}

// Closes and reports a failure of the close itself (delayed write errors of some file systems).
bool CloseChecked(int fd) { return close(fd) == 0 || errno == EINTR; }

std::string FolderOf(const std::string& native) {
    size_t slash = native.rfind('/');
    // For "/a.txt" the slash is at 0 and substr would give an empty name, so the root is returned
    // by hand; "/data/a.txt" takes the line below and gives "/data".
    if (slash == 0 || slash == std::string::npos) return "/";
    return native.substr(0, slash);
}

// A new file beside `target` for a write that replaces it; O_EXCL with a random name rather
// than mkstemp so that the mode (and the umask) apply as for any new file.
int CreateSibling(const std::string& target, mode_t mode, std::string* tempPath) {
    // One generator per thread, so drawing a name needs no lock.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        // The mask keeps 48 bits, which is exactly 12 hex digits. A draw of 42 turns "/d/a.cfg"
        // into "/d/a.cfg.00000000002a.tmp". The suffix takes 17 characters and the terminator,
        // well within the array.
        snprintf(suffix, sizeof(suffix), ".%012llx.tmp",
                 static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFFFull));
        *tempPath = target + suffix;
        int fd = OpenRetry(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a name that is already taken is worth another draw; any other error would come back
        // for each name.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// A link named as the target is kept: the file it points to is replaced.
std::string ReplaceTarget(const std::string& native) {
    struct stat st;
    if (lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // rename would replace the link itself, hence the resolved path. If it cannot be resolved,
        // as with a link to a missing file, the link's own name is used and the link gets
        // replaced. realpath allocates the result when given a null buffer, so it must be freed
        // here.
        if (char* real = realpath(native.c_str(), nullptr)) {
            std::string resolved = real;
            free(real);
            return resolved;
        }
    }
    return native;
}

// A rename changes the folder, not the file, so the folder needs its own fsync to survive a power
// loss. Failures are ignored because the replacement has already taken place by then.
void SyncFolder(const std::string& native) {
    int dir = OpenRetry(FolderOf(native).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

// Writes a temporary sibling of `target` through `fill`, makes it durable and renames it over
// the target; the temporary file never survives a failure.
template <typename Fill>
bool ReplaceWith(std::string_view path, const std::string& target, Fill fill, FileError* err) {
    std::string temp;
    // The temporary file lies in the target's folder because rename works only within one file
    // system.
    int fd = CreateSibling(target, 0666, &temp);
    if (fd < 0) return Fail(err, path, errno);
    int e = 0;
    // fill must leave errno set when it returns false, since e == 0 is what lets the later steps
    // run.
    if (!fill(fd)) e = errno;
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing contents.
    if (e == 0 && fsync(fd) != 0) e = errno;
    // The close comes first in the condition so that it runs even after an earlier failure, whose
    // error is then kept.
    if (!CloseChecked(fd) && e == 0) e = errno;
    if (e == 0 && rename(temp.c_str(), target.c_str()) != 0) e = errno;
    if (e != 0) {
        unlink(temp.c_str());
        return Fail(err, path, e);
    }
    SyncFolder(target);
    return true;
}

// Gives back the look-ahead of the line reader, so that the descriptor's offset is the
// logical position again before anything else touches it.
void DropReadAhead(int fd, std::string* buffer, size_t* pos) {
    // If a 100-byte file was read ahead whole and the first line took 10 bytes, 90 are unread;
    // seeking back by 90 puts the descriptor at 10.
    size_t unread = buffer->size() - *pos;
    if (unread > 0 && fd >= 0) lseek(fd, -static_cast<off_t>(unread), SEEK_CUR);
    buffer->clear();
    *pos = 0;
}

}  // namespace

// Codes not listed, such as EEXIST, EINVAL and EWOULDBLOCK, become kFileGeneric. Callers that know
// better pass their own cause to Fail or build the FileError themselves.
int FileCauseFromErrno(int err) {
    switch (err) {
        case 0:
            return kFileNone;
        case ENOENT:
            return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kFileBadPath;
        case EMFILE:
        case ENFILE:
            return kFileTooManyOpen;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return kFileAccessDenied;
        case EBADF:
            return kFileInvalid;
        case ESPIPE:
        case EOVERFLOW:
            return kFileBadSeek;
        case EIO:
            return kFileHardIO;
        case ENOSPC:
        case EDQUOT:
            return kFileDiskFull;
        default:
            return kFileGeneric;
    }
}

std::string FileError::Describe() const {
    return Format("File:%s, cause:%d, Oserror:%d", fileName.c_str(), cause, osError);
}

std::string FileError::OsText() const {
    char buf[256];
    // This form of strerror_r returns the text and may leave buf untouched, so only the returned
    // pointer is used.
    const char* text = strerror_r(osError, buf, sizeof(buf));
    return GbkFromUtf8(text);
}

// what_ is built from error_, so error_ must stay declared before what_ in the class: members are
// initialised in declaration order.
FileException::FileException(FileError e) : error_(std::move(e)), what_(error_.Describe()) {}

File::~File() { Abort(); }

File::File(File&& other) noexcept
    : fd_(other.fd_),
      flags_(other.flags_),
      path_(std::move(other.path_)),
      readBuffer_(std::move(other.readBuffer_)),
      readPos_(other.readPos_) {
    // The source must give up the descriptor, or its destructor would close the one now owned
    // here. A moved-from string has no specified contents, so the buffer is cleared explicitly to
    // match the position of 0.
    other.fd_ = -1;
    other.readBuffer_.clear();
    other.readPos_ = 0;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // Closes the file held so far, which would otherwise leak. A close error is lost here, so
        // call Close first where it matters.
        Abort();
        fd_ = other.fd_;
        flags_ = other.flags_;
        path_ = std::move(other.path_);
        readBuffer_ = std::move(other.readBuffer_);
        readPos_ = other.readPos_;
        other.fd_ = -1;
        other.readBuffer_.clear();
        other.readPos_ = 0;
    }
    return *this;
}

bool File::Open(std::string_view path, unsigned flags, FileError* err) {
    // The previous file is closed before anything can fail, so after a failed Open the object is
    // closed, not still on the old file.
    Abort();
    std::string native;
    if (!Resolve(path, &native, err)) return false;

    int oflags = O_CLOEXEC;
    // The low two bits hold the access mode; a value that matches none of the three is refused
    // with EINVAL.
    switch (flags & 3) {
        case modeRead:
            oflags |= O_RDONLY;
            break;
        case modeWrite:
            oflags |= O_WRONLY;
            break;
        case modeReadWrite:
            oflags |= O_RDWR;
            break;
        default:
            return Fail(err, path, EINVAL);
    }
    bool truncate = (flags & modeCreate) && !(flags & modeNoTruncate);
    if (flags & modeCreate) oflags |= O_CREAT;
    // Truncation waits for the share lock, so that a file held exclusively is never emptied;
    // only a read-only handle (which cannot ftruncate) truncates on open.
    if (truncate && (flags & 3) == modeRead) oflags |= O_TRUNC;

    int fd = OpenRetry(native.c_str(), oflags, 0666);
    if (fd < 0) return Fail(err, path, errno);
    struct stat st;
    // A folder can be opened read-only without error, so it has to be recognised here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return Fail(err, path, EISDIR);
    }
    // Every handle takes a share lock: an exclusive one fails while any other handle holds the
    // file, and any handle fails while an exclusive one holds it, as with Windows share modes.
    int lock = ((flags & 0x70) == shareExclusive) ? LOCK_EX : LOCK_SH;
    int rc;
    do {
        // LOCK_NB makes a conflict fail at once instead of waiting for the other holder.
        rc = flock(fd, lock | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return Fail(err, path, EWOULDBLOCK, kFileSharingViolation);
    }
    // Other lock failures (a file system without locks) leave the file unshared-checked.
    if (truncate && !(oflags & O_TRUNC) && ftruncate(fd, 0) != 0) {
        // Saved before close, which may overwrite errno.
        int e = errno;
        close(fd);
        return Fail(err, path, e);
    }
    // The members are set only after each step has succeeded. path_ keeps the caller's form of the
    // name, the one that errors and GetFileName report.
    fd_ = fd;
    flags_ = flags;
    path_ = std::string(path);
    readBuffer_.clear();
    readPos_ = 0;
    return true;
}

void File::Close() {
    if (fd_ < 0) return;
    int fd = fd_;
    // The object counts as closed before the close is tried, so when this throws, the destructor
    // does not close the same number again. Closing a closed File does nothing.
    fd_ = -1;
    readBuffer_.clear();
    readPos_ = 0;
    if (!CloseChecked(fd)) Throw(errno);
}

// Used by the destructor and the noexcept move assignment, which must not throw, so the result of
// close is ignored.
void File::Abort() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    readBuffer_.clear();
    readPos_ = 0;
}

// path_ outlives Close, so a call on a closed File still names the file it had.
void File::Throw(int err) const {
    FileError e;
    e.cause = FileCauseFromErrno(err);
    e.osError = err;
    e.fileName = path_;
    throw FileException(std::move(e));
}

size_t File::Read(void* buf, size_t count) {
    if (fd_ < 0) Throw(EBADF);
    char* out = static_cast<char*>(buf);
    size_t done = 0;
    // Bytes that ReadString has read ahead come first, as the descriptor is already past them.
    // With 90 left and a count of 100, 90 are copied here and the loop below asks the descriptor
    // for 10.
    if (readPos_ < readBuffer_.size()) {
        done = std::min(count, readBuffer_.size() - readPos_);
        memcpy(out, readBuffer_.data() + readPos_, done);
        readPos_ += done;
        if (readPos_ == readBuffer_.size()) {
            readBuffer_.clear();
            readPos_ = 0;
        }
    }
    // Loops over short reads, so a result below count means end of file. An error throws even if
    // some bytes have already been copied.
    while (done < count) {
        ssize_t n = ReadSome(fd_, out + done, count - done);
        if (n < 0) Throw(errno);
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}

void File::Write(const void* buf, size_t count) {
    if (fd_ < 0) Throw(EBADF);
    // Without this the bytes would land after the look-ahead instead of at the logical position.
    DropReadAhead(fd_, &readBuffer_, &readPos_);
    if (!WriteAll(fd_, static_cast<const char*>(buf), count)) Throw(errno);
}

// Returns the next line without its line end, or false when nothing is left. An empty line returns
// true with an empty string, and a last line without '\n' is still returned, so callers must test
// the result and not the string.
bool File::ReadString(std::string* line) {
    if (fd_ < 0) Throw(EBADF);
    line->clear();
    bool any = false;
    for (;;) {
        if (readPos_ >= readBuffer_.size()) {
            // Grown to full size as the target of the read, then cut to the bytes that arrived. At
            // end of file that leaves it empty, with readPos_ at 0.
            readBuffer_.resize(4096);
            readPos_ = 0;
            ssize_t n = ReadSome(fd_, readBuffer_.data(), readBuffer_.size());
            if (n < 0) {
                int e = errno;
                readBuffer_.clear();
                Throw(e);
            }
            readBuffer_.resize(static_cast<size_t>(n));
            if (n == 0) return any;
        }
        any = true;
        // '\n' is never a trail byte, so a byte search finds line ends.
        size_t nl = readBuffer_.find('\n', readPos_);
        // The line goes on past this block: keep what there is and let the next round refill the
        // buffer.
        if (nl == std::string::npos) {
            line->append(readBuffer_, readPos_, std::string::npos);
            readPos_ = readBuffer_.size();
            continue;
        }
        line->append(readBuffer_, readPos_, nl - readPos_);
        readPos_ = nl + 1;
        // Tested on the assembled line, not on the buffer, because '\r' may have been the last
        // byte of one block and '\n' the first of the next.
        if (!line->empty() && line->back() == '\r') line->pop_back();
        return true;
    }
}

void File::WriteString(std::string_view text) {
    // Without typeText the bytes are written as they are. With it each '\n' gets a '\r' in front,
    // so "a\nb" is written as 4 bytes.
    if (!(flags_ & typeText)) {
        Write(text);
        return;
    }
    std::string out;
    // Leaves room for one line end in 16 bytes, 1700 for a text of 1600; more line ends only cost
    // a reallocation.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    Write(out);
}

int64_t File::Seek(int64_t offset, SeekFrom from) {
    if (fd_ < 0) Throw(EBADF);
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    // Must precede lseek, or a relative seek would start from the end of the look-ahead. With 100
    // bytes read ahead and 10 consumed, a seek of 5 from the current position gives 15, not 105.
    DropReadAhead(fd_, &readBuffer_, &readPos_);
    off_t pos = lseek(fd_, static_cast<off_t>(offset), whence);
    if (pos < 0) {
        // A position before the start of the file is the framework's bad seek.
        if (errno == EINVAL) {
            // Built by hand because FileCauseFromErrno would turn EINVAL into kFileGeneric.
            FileError e{kFileBadSeek, EINVAL, path_};
            throw FileException(std::move(e));
        }
        Throw(errno);
    }
    return pos;
}

int64_t File::GetPosition() const {
    if (fd_ < 0) Throw(EBADF);
    off_t pos = lseek(fd_, 0, SEEK_CUR);
    if (pos < 0) Throw(errno);
    // The descriptor stands after the look-ahead: at 100 with 90 bytes unread, the caller's
    // position is 10.
    return pos - static_cast<int64_t>(readBuffer_.size() - readPos_);
}

int64_t File::GetLength() const {
    struct stat st;
    // A closed File needs no check of its own: fstat on -1 fails with EBADF, which is thrown as
    // kFileInvalid.
    if (fstat(fd_, &st) != 0) Throw(errno);
    return st.st_size;
}

void File::SetLength(int64_t length) {
    if (fd_ < 0) Throw(EBADF);
    // Buffered bytes may lie beyond the new end and must not be served later. ftruncate does not
    // move the offset, so after a cut the position can be past the end.
    DropReadAhead(fd_, &readBuffer_, &readPos_);
    if (length < 0) Throw(EINVAL);
    int rc;
    do {
        rc = ftruncate(fd_, static_cast<off_t>(length));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) Throw(errno);
}

// Writes go straight to the descriptor, so there is nothing of ours to flush; durability is the
// business of AtomicReplaceFile.
void File::Flush() {
    if (fd_ < 0) Throw(EBADF);
}

std::string File::GetFileName() const { return PathFileName(path_); }

bool File::Rename(std::string_view from, std::string_view to, FileError* err) {
    std::string a, b;
    if (!Resolve(from, &a, err) || !Resolve(to, &b, err)) return false;
    struct stat st;
    // Renaming a file to its own name would fail below because the target exists, so it succeeds
    // here if the name is present. lstat accepts a link whose target is missing.
    if (a == b) return lstat(a.c_str(), &st) == 0 || Fail(err, from, errno);
    // As on Windows, an existing target makes the rename fail instead of being replaced.
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two codes can mean that the flag is not supported, so they lead to the fallback below;
    // an existing target ends here with EEXIST.
    if (errno != EINVAL && errno != ENOSYS) return Fail(err, from, errno);
    // File systems without RENAME_NOREPLACE.
    if (lstat(b.c_str(), &st) == 0) return Fail(err, from, EEXIST);
    if (rename(a.c_str(), b.c_str()) == 0) return true;
    return Fail(err, from, errno);
}

bool File::Remove(std::string_view path, FileError* err) {
    std::string native;
    if (!Resolve(path, &native, err)) return false;
    // Removes a link itself, not the file it points to.
    if (unlink(native.c_str()) == 0) return true;
    return Fail(err, path, errno);
}

bool File::Copy(std::string_view from, std::string_view to, bool failIfExists, FileError* err) {
    std::string src, dst;
    if (!Resolve(from, &src, err) || !Resolve(to, &dst, err)) return false;
    int in = OpenRetry(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(err, from, errno);
    struct stat st;
    if (int e = fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0; e != 0) {
        close(in);
        return Fail(err, from, e);
    }
    // O_TRUNC is left out on purpose: the target may be the source under another name, which can
    // only be told once both are open.
    int oflags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int out = OpenRetry(dst.c_str(), oflags, st.st_mode & 07777);
    if (out < 0) {
        int e = errno;
        close(in);
        return Fail(err, to, e);
    }
    struct stat outSt;
    // Equal device and inode numbers mean one file, even when the names differ through links.
    if (fstat(out, &outSt) == 0 && outSt.st_dev == st.st_dev && outSt.st_ino == st.st_ino) {
        // Truncating the target would destroy the source.
        close(in);
        close(out);
        return Fail(err, to, EBUSY, kFileSharingViolation);
    }
    int e = 0;
    if (ftruncate(out, 0) != 0 || !CopyFd(in, out)) e = errno;
    // The copy keeps the source's permissions and modification time, as the Windows copy does.
    if (e == 0) {
        // The mode given to open was reduced by the umask, and had no effect on an existing file,
        // so it is set again here. Failures to set mode or times do not fail the copy.
        fchmod(out, st.st_mode & 07777);
        timespec times[2] = {st.st_atim, st.st_mtim};
        // Must follow the last write, which would otherwise set the modification time to now.
        futimens(out, times);
    }
    close(in);
    if (!CloseChecked(out) && e == 0) e = errno;
    if (e != 0) {
        unlink(dst.c_str());  // no half copy is left behind
        return Fail(err, to, e);
    }
    return true;
}

bool File::GetStatus(std::string_view path, FileStatus* status, FileError* err) {
    std::string native;
    if (!Resolve(path, &native, err)) return false;
    struct stat st;
    if (stat(native.c_str(), &st) != 0) return Fail(err, path, errno);
    // A folder's st_size describes its own storage in the file system, not its contents, so it is
    // reported as 0.
    status->size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    status->modified = st.st_mtim.tv_sec;
    status->created = st.st_ctim.tv_sec;
    status->isFolder = S_ISDIR(st.st_mode);
    return true;
}

bool File::Exists(std::string_view path) { return PathExists(path); }

bool File::CreateNew(std::string_view path, FileError* err) {
    std::string native;
    if (!Resolve(path, &native, err)) return false;
    // O_EXCL makes the test and the creation one step: of two callers racing for a name, only one
    // succeeds, the other gets EEXIST.
    int fd = OpenRetry(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(err, path, errno);
    close(fd);
    return true;
}

bool File::IsWritable(std::string_view path) {
    std::string native;
    if (!NativePath(path, &native)) return false;
    // AT_EACCESS checks with the effective user and group, the ones open uses. For a missing file
    // the folder needs both write and search permission.
    if (faccessat(AT_FDCWD, native.c_str(), W_OK, AT_EACCESS) == 0) return true;
    // A file that does not exist yet is writable when its folder takes new names.
    return errno == ENOENT &&
           faccessat(AT_FDCWD, FolderOf(native).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool ReadWholeFile(std::string_view path, std::string* bytes, FileError* err) {
    bytes->clear();
    std::string native;
    if (!Resolve(path, &native, err)) return false;
    int fd = OpenRetry(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(err, path, errno);
    struct stat st;
    if (int e = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0; e != 0) {
        close(fd);
        return Fail(err, path, e);
    }
    // The size is only a hint for the allocation. The loop reads to end of file, so a file that
    // grows meanwhile, or reports size 0 as those under /proc do, is still read whole.
    if (st.st_size > 0) bytes->reserve(static_cast<size_t>(st.st_size));
    std::string buf(kChunk, '\0');
    for (;;) {
        ssize_t n = ReadSome(fd, buf.data(), buf.size());
        if (n < 0) {
            int e = errno;
            close(fd);
            // A failed read leaves the result empty, not partly filled.
            bytes->clear();
            return Fail(err, path, e);
        }
        if (n == 0) break;
        bytes->append(buf.data(), static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

bool AtomicReplaceFile(std::string_view path, std::string_view bytes, FileError* err) {
    std::string native;
    if (!Resolve(path, &native, err)) return false;
    std::string target = ReplaceTarget(native);
    struct stat old;
    // With no old file to take permissions from, the new one keeps 0666 less the umask.
    bool keepMode = stat(target.c_str(), &old) == 0;
    return ReplaceWith(
        path, target,
        [&](int fd) {
            // The new file keeps the permissions of the one it replaces.
            if (keepMode && fchmod(fd, old.st_mode & 07777) != 0) return false;
            return WriteAll(fd, bytes.data(), bytes.size());
        },
        err);
}

// Needs no same-file check as Copy does: the data goes to a new file, and the open source
// descriptor stays readable even if the rename replaces its name.
bool AtomicCopyFile(std::string_view from, std::string_view to, FileError* err) {
    std::string src, dst;
    if (!Resolve(from, &src, err) || !Resolve(to, &dst, err)) return false;
    int in = OpenRetry(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(err, from, errno);
    struct stat st;
    if (int e = fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0; e != 0) {
        close(in);
        return Fail(err, from, e);
    }
    std::string target = ReplaceTarget(dst);
    bool ok = ReplaceWith(
        to, target,
        [&](int fd) {
            if (!CopyFd(in, fd)) return false;
            // The source's permissions (a program stays executable) and modification time.
            if (fchmod(fd, st.st_mode & 07777) != 0) return false;
            // Set after the copy, since later writes would change the modification time. Unlike
            // the permissions, a failure here is ignored.
            timespec times[2] = {st.st_atim, st.st_mtim};
            futimens(fd, times);
            return true;
        },
        err);
    close(in);
    return ok;
}

}  // namespace base
