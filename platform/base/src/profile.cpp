// Profile (INI) files: a line scanner over the file's bytes, reads that never cache, and writes
// that splice only the lines they change into the old bytes.
#include "base/profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "base/numbers.h"
#include "base/path.h"
#include "base/text.h"

namespace base {

namespace {

// Lines added by the writers end in this, whatever line ends the rest of the file uses; a replaced
// entry keeps the line end it had.
constexpr std::string_view kCrLf = "\r\n";

// A fixed ASCII set, so the result does not depend on the locale. None of these bytes can be the
// trail byte of a GBK character, so trimming from the back cannot cut a character in half.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Returns a view into the same storage. Text made up of blanks alone comes back empty.
std::string_view Trim(std::string_view s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Takes off one pair of quotes, so ""a"" becomes "a". The size test keeps a lone quote from being
// counted as both the opening and the closing one.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

// One line of the file. Content is [begin, end); its line end is [end, next).
struct Line {
    // kOther covers blank lines, comments, lines without '=' and lines with nothing before it.
    // They stay in the list so that the lines cover the data without a gap.
    enum Kind { kOther, kSection, kEntry };
    size_t begin = 0;
    size_t end = 0;
    size_t next = 0;
    Kind kind = kOther;
    // Both views point into the scanned data, so a Line must not outlive the bytes given to
    // ScanLines.
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // entry value, trimmed, quotes kept
};

// Cuts the data into lines where the next of one line is the begin of the following one; the
// writers rely on this when they splice by offset. Empty data gives no lines, and a line break at
// the very end does not add an empty last line.
std::vector<Line> ScanLines(std::string_view data) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < data.size()) {
        Line line;
        line.begin = pos;
        size_t e = pos;
        while (e < data.size() && data[e] != '\n' && data[e] != '\r') ++e;
        line.end = e;
        // CR LF counts as one line end, while a lone CR or LF is a line end too. In "a=1\r\nb=2"
        // the first line has begin 0, end 3 and next 5.
        if (e < data.size()) {
            line.next =
                (data[e] == '\r' && e + 1 < data.size() && data[e + 1] == '\n') ? e + 2 : e + 1;
        } else {
            // At the end of the data without a line break, next equals end. SetEntry tests for
            // exactly this before it adds a line behind such a line.
            line.next = e;
        }
        std::string_view text = Trim(data.substr(line.begin, line.end - line.begin));
        if (!text.empty() && text.front() == '[') {
            // A trail byte can be 0x5D, so the closing bracket is searched character-wise.
            std::string_view inner = text.substr(1);
            size_t close = FindChar(inner, ']');
            line.kind = Line::kSection;
            // A header without a closing bracket still opens a section, named by the rest of the
            // line. Text behind the bracket is ignored: "[ Main ] x" gives "Main".
            line.name = Trim(close == std::string_view::npos ? inner : inner.substr(0, close));
        } else if (!text.empty() && text.front() != ';') {
            size_t eq = text.find('=');  // '=' is never a trail byte
            // The first '=' splits the line, so "a=b=c" is key "a" with value "b=c". A ';' behind
            // the '=' is part of the value, since comments are recognised only at the start of a
            // line.
            if (eq != std::string_view::npos) {
                std::string_view key = Trim(text.substr(0, eq));
                if (!key.empty()) {
                    line.kind = Line::kEntry;
                    line.name = key;
                    line.value = Trim(text.substr(eq + 1));
                }
            }
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

constexpr size_t kNone = static_cast<size_t>(-1);

// Returns the first match at or after `from`. When a section name occurs twice, the reads and
// SetEntry therefore use the first one; RemoveSection passes `from` to reach the later ones.
size_t FindSection(const std::vector<Line>& lines, std::string_view section, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i].kind == Line::kSection && EqualsNoCase(lines[i].name, section)) return i;
    }
    return kNone;
}

// One past the last line of the section whose header is at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
    // The result is the index of the next header, or lines.size() for the last section, so it may
    // not be a valid index.
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::kSection) ++i;
    return i;
}

// The first of several equal keys wins. `header` must be a real header index, not kNone.
size_t FindKey(const std::vector<Line>& lines, size_t header, std::string_view key) {
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == Line::kEntry && EqualsNoCase(lines[i].name, key)) return i;
    }
    return kNone;
}

// Values are written up to their first line break, which would otherwise start new lines.
std::string_view OneLine(std::string_view s) {
    size_t cut = s.find_first_of("\r\n");
    return cut == std::string_view::npos ? s : s.substr(0, cut);
}

// Empty data counts as ended, so a new file starts directly with its section header and not with a
// blank line.
bool EndsWithLineBreak(std::string_view data) {
    return data.empty() || data.back() == '\n' || data.back() == '\r';
}

// Returns the whole new file text for one of three cases: the section is missing and is appended,
// the key exists and its line is replaced, or the key is added behind the section's last entry. It
// uses the same first matches as Find, so a later read looks at the line written here.
std::string SetEntry(std::string_view data, std::string_view section, std::string_view key,
                     std::string_view value) {
    // Trimming comes first so that a leading line break is dropped and does not leave an empty
    // name. The value is not trimmed here, but the scanner trims it on reading; outer blanks
    // survive only when the caller puts the value in quotes.
    section = OneLine(Trim(section));
    key = OneLine(Trim(key));
    value = OneLine(value);
    std::vector<Line> lines = ScanLines(data);
    std::string out;
    size_t header = FindSection(lines, section);
    if (header == kNone) {
        out.assign(data);
        // Without this the new header would be glued to an unfinished last line and be read as
        // part of it.
        if (!EndsWithLineBreak(out)) out += kCrLf;
        out += '[';
        out += section;
        out += ']';
        out += kCrLf;
        out += key;
        out += '=';
        out += value;
        out += kCrLf;
        return out;
    }
    size_t at = FindKey(lines, header, key);
    if (at != kNone) {
        const Line& line = lines[at];
        // The new line starts at the old line's begin, so indentation and blanks around '=' go
        // away. The copy resumes at line.end, not at next, which keeps the old line break.
        out.assign(data.substr(0, line.begin));
        out += line.name;  // keeps the key as the file spells it
        out += '=';
        out += value;
        out += data.substr(line.end);
        return out;
    }
    // Starting from the header puts the first key of an empty section right below it. Blank lines
    // and comments behind the last entry stay behind the new one: adding y to "[A]", "x=1", blank,
    // "[B]" places it between "x=1" and the blank line.
    size_t after = header;
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == Line::kEntry) after = i;
    }
    const Line& prev = lines[after];
    out.assign(data.substr(0, prev.next));
    if (prev.next == prev.end) out += kCrLf;  // last line of the file had no line end
    out += key;
    out += '=';
    out += value;
    out += kCrLf;
    out += data.substr(prev.next);
    return out;
}

// Removes the line ranges [first, second) of `data`, given in file order.
std::string Remove(std::string_view data, const std::vector<std::pair<size_t, size_t>>& cuts) {
    // The cuts must be ascending and must not overlap, otherwise b - pos wraps around. They may
    // touch, which copies an empty piece. With no cuts the result equals the input, and Update
    // then leaves the file alone.
    std::string out;
    size_t pos = 0;
    for (const auto& [b, e] : cuts) {
        out.append(data.substr(pos, b - pos));
        pos = e;
    }
    out.append(data.substr(pos));
    return out;
}

// Removes every entry of that key in the first matching section. If only the first were cut, the
// next duplicate would become the value that reads return.
std::string RemoveKey(std::string_view data, std::string_view section, std::string_view key) {
    std::vector<Line> lines = ScanLines(data);
    size_t header = FindSection(lines, Trim(section));
    if (header == kNone) return std::string(data);
    key = Trim(key);
    std::vector<std::pair<size_t, size_t>> cuts;
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == Line::kEntry && EqualsNoCase(lines[i].name, key)) {
            cuts.emplace_back(lines[i].begin, lines[i].next);
        }
    }
    return Remove(data, cuts);
}

// Removes all sections of that name, since a remaining one would otherwise become the first match
// for reads.
std::string RemoveSection(std::string_view data, std::string_view section) {
    std::vector<Line> lines = ScanLines(data);
    section = Trim(section);
    std::vector<std::pair<size_t, size_t>> cuts;
    for (size_t h = FindSection(lines, section); h != kNone;) {
        size_t end = SectionEnd(lines, h);
        // The cut runs up to the next header, so comments and blank lines standing just above that
        // header go as well.
        size_t stop = end < lines.size() ? lines[end].begin : data.size();
        cuts.emplace_back(lines[h].begin, stop);
        // `end` is either the next header or lines.size(). In the second case the search finds
        // nothing and the loop ends.
        h = FindSection(lines, section, end);
    }
    return Remove(data, cuts);
}

void FillError(FileError* err, int cause, int osError, std::string_view path) {
    // Callers may pass null when they do not want details.
    if (!err) return;
    err->cause = cause;
    err->osError = osError;
    err->fileName.assign(path);
}

void FillErrno(FileError* err, int e, std::string_view path) {
    FillError(err, FileCauseFromErrno(e), e, path);
}

// Reads with pread at the number of bytes gathered so far, so the descriptor's own position
// neither matters nor moves and a second call starts again at the beginning. On failure errno is
// left for the caller and `bytes` may hold a part of the file.
bool ReadAll(int fd, std::string* bytes) {
    bytes->clear();
    char buf[65536];
    for (;;) {
        ssize_t n = pread(fd, buf, sizeof buf, static_cast<off_t>(bytes->size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        bytes->append(buf, static_cast<size_t>(n));
    }
}

// The file's bytes now; false when it does not exist or cannot be read.
bool Load(std::string_view path, std::string* bytes) {
    // Takes no update lock, so reads do not wait for a writer.
    bytes->clear();
    std::string native;
    if (!NativePath(path, &native)) return false;
    int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadAll(fd, bytes);
    close(fd);
    // A half-read file must not pass for a shorter one.
    if (!ok) bytes->clear();
    return ok;
}

// Hands out one mutex per path text. Entries are never removed, so the reference stays valid for
// the life of the process. Two spellings of the same file get two mutexes; the flock on the file
// still keeps their writers apart.
std::mutex& ThreadMutexFor(const std::string& nativePath) {
    // Never destroyed: writes may still run from static destructors of other modules.
    static auto* guard = new std::mutex;
    static auto* table = new std::map<std::string, std::unique_ptr<std::mutex>>;
    // Covers just the table lookup and is released on return, so waiting for one file's mutex does
    // not hold up lookups for others.
    std::lock_guard<std::mutex> hold(*guard);
    std::unique_ptr<std::mutex>& m = (*table)[nativePath];
    if (!m) m = std::make_unique<std::mutex>();
    return *m;
}

// Copies a NUL-separated list into a caller's buffer with the cut of the list forms.
size_t CopyList(const std::vector<std::string>& items, char* buf, size_t size) {
    // Nothing is written for a null or zero-sized buffer.
    if (!buf || size == 0) return 0;
    std::string all;
    for (const std::string& item : items) {
        all += item;
        all += '\0';
    }
    // The list needs one NUL behind the last item's own. Items "a" and "bc" make 5 bytes and need
    // size 6; the call then returns 5.
    if (all.size() + 1 <= size) {
        std::memcpy(buf, all.data(), all.size());
        buf[all.size()] = '\0';
        // An empty list is also closed by two NULs when there is room, so a caller that looks for
        // the double NUL finds it.
        if (all.empty() && size > 1) buf[1] = '\0';
        return all.size();
    }
    if (size < 2) {
        buf[0] = '\0';
        return 0;
    }
    // The cut list still ends in two NULs. With "a", "bc" and size 5, three bytes are copied,
    // giving "a", "b", and the result is 3. Sizes below 2 were handled above, as size - 2 would
    // wrap around.
    std::memcpy(buf, all.data(), size - 2);
    buf[size - 2] = '\0';
    buf[size - 1] = '\0';
    return size - 2;
}

size_t CopyValue(std::string_view value, char* buf, size_t size) {
    if (!buf || size == 0) return 0;
    // One byte is kept for the NUL: "hello" into size 4 gives "hel" and returns 3.
    size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buf, value.data(), n);
    buf[n] = '\0';
    return n;
}

std::string_view TrimRightBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// FileUpdateLock

FileUpdateLock::FileUpdateLock(const std::string& nativePath, bool create)
    : threadLock_(ThreadMutexFor(nativePath)) {
    // Another process may rename a new file over the one we wait on; the lock only counts when
    // it is held on the file that the path names afterwards.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // Reset on each attempt, so created_ describes the file that is finally locked and not one
        // that was lost on the way.
        bool made = false;
        int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create) {
            // O_EXCL makes it certain that this call created the file. EEXIST means that someone
            // else did so since the first open, and the next attempt opens theirs.
            fd = open(nativePath.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST) continue;
            made = fd >= 0;
        }
        if (fd < 0) {
            error_ = errno;
            return;
        }
        int rc;
        // Blocks until the lock is free; a signal only restarts the wait.
        while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            error_ = errno;
            close(fd);
            return;
        }
        struct stat held {};
        struct stat named {};
        // Say a writer holds inode 10, renames inode 11 over the path and lets go. We then own a
        // lock on 10, which guards nothing any more, so the inode comparison fails and the loop
        // opens 11. A path that has been unlinked fails the stat and is retried too.
        if (fstat(fd, &held) == 0 && stat(nativePath.c_str(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
            fd_ = fd;
            created_ = made;
            return;
        }
        close(fd);
    }
    // Ends the attempts with an error instead of looping forever when the file keeps being
    // replaced.
    error_ = EAGAIN;
}

FileUpdateLock::~FileUpdateLock() {
    // Members are destroyed after this body, so the flock is given up before threadLock_.
    if (fd_ >= 0) close(fd_);  // releases the flock
}

bool FileUpdateLock::Read(std::string* bytes) {
    if (fd_ < 0) {
        bytes->clear();
        return false;
    }
    return ReadAll(fd_, bytes);
}

// ---------------------------------------------------------------------------------------------
// Letter pairs

std::string EncodeProfileBinary(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        // The low half of the byte comes first, each half as a letter from A to P: 0x1F becomes
        // "PB". None of these letters means anything to the line scanner.
        out += static_cast<char>('A' + (p[i] & 0x0F));
        out += static_cast<char>('A' + (p[i] >> 4));
    }
    return out;
}

// Reverses the encoding: "PB" gives 15 + 16 * 1 = 0x1F. An odd last letter is dropped. Letters
// outside A to P are not rejected; the mask just brings the sum down to one byte.
std::string DecodeProfileBinary(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int c0 = static_cast<unsigned char>(text[i]);
        int c1 = static_cast<unsigned char>(text[i + 1]);
        out += static_cast<char>(((c0 - 'A') + 16 * (c1 - 'A')) & 0xFF);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// ProfileFile reads

bool ProfileFile::Exists() const {
    std::string native;
    struct stat st {};
    return NativePath(path_, &native) && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A missing file, section or key all give nullopt, while a key with nothing behind '=' gives an
// empty string. GetString and GetInt therefore use their default only when the entry is absent.
std::optional<std::string> ProfileFile::Find(std::string_view section, std::string_view key) const {
    std::string data;
    if (!Load(path_, &data)) return std::nullopt;
    std::vector<Line> lines = ScanLines(data);
    size_t header = FindSection(lines, Trim(section));
    if (header == kNone) return std::nullopt;
    size_t at = FindKey(lines, header, Trim(key));
    if (at == kNone) return std::nullopt;
    // Copied into a string because the view points into `data`, which ends with this call.
    return std::string(Unquote(lines[at].value));
}

std::string ProfileFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view def) const {
    std::optional<std::string> v = Find(section, key);
    return v ? std::move(*v) : std::string(def);
}

int ProfileFile::GetInt(std::string_view section, std::string_view key, int def) const {
    std::optional<std::string> v = Find(section, key);
    return v ? AtoI(*v) : def;
}

bool ProfileFile::GetBinary(std::string_view section, std::string_view key,
                            std::string* bytes) const {
    std::optional<std::string> v = Find(section, key);
    if (!v) {
        bytes->clear();
        return false;
    }
    *bytes = DecodeProfileBinary(*v);
    return true;
}

std::vector<std::string> ProfileFile::SectionNames() const {
    std::vector<std::string> names;
    std::string data;
    if (!Load(path_, &data)) return names;
    std::vector<Line> lines = ScanLines(data);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Line::kSection || lines[i].name.empty()) continue;
        // True only for the first header of a name, so repeated sections are listed once, in file
        // order and in their first spelling.
        if (FindSection(lines, lines[i].name) == i) names.emplace_back(lines[i].name);
    }
    return names;
}

std::vector<std::pair<std::string, std::string>> ProfileFile::Entries(
    std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string data;
    if (!Load(path_, &data)) return entries;
    std::vector<Line> lines = ScanLines(data);
    size_t header = FindSection(lines, Trim(section));
    if (header == kNone) return entries;
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i) {
        // Keeps the first of equal keys, so the list agrees with what Find returns for each of
        // them.
        if (lines[i].kind == Line::kEntry && FindKey(lines, header, lines[i].name) == i) {
            entries.emplace_back(std::string(lines[i].name), std::string(Unquote(lines[i].value)));
        }
    }
    return entries;
}

std::vector<std::string> ProfileFile::KeyNames(std::string_view section) const {
    std::vector<std::string> keys;
    for (auto& [key, value] : Entries(section)) keys.push_back(std::move(key));
    return keys;
}

// ---------------------------------------------------------------------------------------------
// ProfileFile writes

namespace {

// Runs one read-modify-write of a profile under the update lock. `change` returns the new
// bytes; they replace the file only when they differ.
template <typename Change>
bool Update(const std::string& path, bool create, FileError* err, Change change) {
    // Reading, changing and replacing all happen while `lock` lives, so two writers that use it
    // cannot overwrite each other's changes.
    std::string native;
    if (!NativePath(path, &native)) {
        FillError(err, kFileBadPath, EINVAL, path);
        return false;
    }
    FileUpdateLock lock(native, create);
    if (!lock.locked()) {
        if (!create && lock.error() == ENOENT) return true;  // nothing there to delete
        FillErrno(err, lock.error(), path);
        return false;
    }
    std::string old;
    if (!lock.Read(&old)) {
        FillErrno(err, errno, path);
        return false;
    }
    std::string updated = change(std::string_view(old));
    // Equal bytes mean there is nothing to write.
    if (updated == old && !lock.created()) return true;
    if (AtomicReplaceFile(path, updated, err)) return true;
    // The constructor of the lock made an empty file; a failed write should not leave it behind.
    // It is removed while the lock is still held.
    if (lock.created()) unlink(native.c_str());
    return false;
}

}  // namespace

bool ProfileFile::WriteString(std::string_view section, std::string_view key,
                              std::string_view value, FileError* err) {
    return Update(path_, true, err,
                  [&](std::string_view data) { return SetEntry(data, section, key, value); });
}

bool ProfileFile::WriteStrings(std::string_view section,
                               const std::vector<std::pair<std::string, std::string>>& entries,
                               FileError* err) {
    // Returns before Update, so an empty list does not create the file.
    if (entries.empty()) return true;
    return Update(path_, true, err, [&](std::string_view data) {
        std::string text(data);
        // Every call scans the text again, because the previous one moved the offsets. The file is
        // replaced once for the whole list, and a key listed twice ends up with its last value.
        for (const auto& [key, value] : entries) text = SetEntry(text, section, key, value);
        return text;
    });
}

bool ProfileFile::WriteInt(std::string_view section, std::string_view key, int value,
                           FileError* err) {
    return WriteString(section, key, std::to_string(value), err);
}

bool ProfileFile::WriteBinary(std::string_view section, std::string_view key, const void* data,
                              size_t size, FileError* err) {
    return WriteString(section, key, EncodeProfileBinary(data, size), err);
}

bool ProfileFile::DeleteKey(std::string_view section, std::string_view key, FileError* err) {
    // With create false, deleting from a file that does not exist succeeds and does not make one.
    return Update(path_, false, err,
                  [&](std::string_view data) { return RemoveKey(data, section, key); });
}

bool ProfileFile::DeleteSection(std::string_view section, FileError* err) {
    return Update(path_, false, err,
                  [&](std::string_view data) { return RemoveSection(data, section); });
}

// ---------------------------------------------------------------------------------------------
// Windows-shaped calls

size_t ReadProfileString(const char* section, const char* key, const char* def, char* buf,
                         size_t size, std::string_view file) {
    ProfileFile profile{std::string(file)};
    if (!section) return CopyList(profile.SectionNames(), buf, size);
    if (!key) return CopyList(profile.KeyNames(section), buf, size);
    std::optional<std::string> v = profile.Find(section, key);
    if (v) return CopyValue(*v, buf, size);
    // Only the default's trailing blanks are cut, its leading ones stay. A stored value needs no
    // trimming here, as the scanner has done it.
    return CopyValue(TrimRightBlanks(def ? def : ""), buf, size);
}

std::string ReadProfileText(std::string_view section, std::string_view key, const char* def,
                            std::string_view file) {
    return ProfileFile{std::string(file)}.GetString(section, key, def ? def : "");
}

int ReadProfileInt(std::string_view section, std::string_view key, int def, std::string_view file) {
    return ProfileFile{std::string(file)}.GetInt(section, key, def);
}

size_t ReadProfileSection(std::string_view section, char* buf, size_t size, std::string_view file) {
    std::vector<std::string> lines;
    for (auto& [key, value] : ProfileFile{std::string(file)}.Entries(section)) {
        // The value comes from Entries and is already trimmed and unquoted, so the text may differ
        // from the line in the file.
        lines.push_back(key + "=" + value);
    }
    return CopyList(lines, buf, size);
}

size_t ReadProfileSectionNames(char* buf, size_t size, std::string_view file) {
    return CopyList(ProfileFile{std::string(file)}.SectionNames(), buf, size);
}

bool WriteProfileString(const char* section, const char* key, const char* value,
                        std::string_view file) {
    ProfileFile profile{std::string(file)};
    if (!section) return !key && !value;  // the "flush" call: nothing is cached
    // The order of these tests matters: a null key removes the whole section even when a value is
    // given, and a null value removes the key.
    if (!key) return profile.DeleteSection(section);
    if (!value) return profile.DeleteKey(section, key);
    return profile.WriteString(section, key, value);
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value,
                     std::string_view file) {
    return ProfileFile{std::string(file)}.WriteInt(section, key, value);
}

}  // namespace base
