// The registry store. The file is text, one line per key or value, depth-first:
//
//   suite-registry 1
//   K CU 0 :                      root key (CU current user, LM local machine)
//   K CU 1 :Software              a key: root, depth below the root, name
//   V :Handle 4 :0a000000         a value of the key above: name, type, data in hex
//   CHECK 89ab...                 FNV-1a 64 of every byte before this line
//
// Names are written as ':' and the name with bytes up to blank, DEL, 0xFF and '%' as %XX, so that
// GBK names stay readable and no name can break a line. Writing the tree by depth keeps a
// backslash trail byte inside a name from ever being read as a separator.
#include "base/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

#include "base/profile.h"
#include "base/text.h"

namespace base {

namespace {

// The line break belongs to the constant, so a match proves that the first line is complete, and
// parsing can start right behind it.
constexpr std::string_view kHeader = "suite-registry 1\n";
constexpr std::string_view kCheck = "CHECK ";
constexpr size_t kMaxDepth = 4096;

// Children are held by pointer, so a Node* stays valid while its siblings are added; Parse and
// MakeKey rely on that. Values lie directly in their vector, and a pointer to one is good only
// until the vector changes. Both lists keep the order in which they were added.
struct Node {
    std::string name;
    std::vector<std::pair<std::string, RegistryValue>> values;
    std::vector<std::unique_ptr<Node>> keys;
};

struct Store {
    // Index 0 is the current user and 1 the local machine, which Serialize relies on. The roots
    // keep an empty name, and Parse demands that of depth 0 lines.
    Node roots[2];
    Node& root(RegistryRoot r) { return roots[r == RegistryRoot::kCurrentUser ? 0 : 1]; }
};

// One text per thread, so a failure in one thread does not replace the message another is about to
// read. Load and Mutate clear it when they start.
thread_local std::string t_lastError;

void SetError(std::string text) { t_lastError = std::move(text); }

// --- store location ---------------------------------------------------------------------------

struct Location {
    std::mutex mutex;
    // Guarded by mutex. Empty means that the default path is used.
    std::string overridePath;
};

Location& TheLocation() {
    static auto* location = new Location;  // never destroyed: usable from static destructors
    return *location;
}

// Tries XDG_CONFIG_HOME, then HOME, then the password database, then /tmp. Relative values are
// passed over, as they would make the store depend on the current folder. HOME=/home/u alone gives
// a base of /home/u/.config.
std::string DefaultStorePath() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        std::string homeDir;
        if (home && home[0] == '/') {
            homeDir = home;
        } else {
            struct passwd pw {};
            struct passwd* found = nullptr;
            char buf[4096];
            // getpwuid_r returns 0 with a null result when the user has no entry, so both are
            // tested. pw_dir points into buf and is copied before buf goes away.
            if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found) {
                homeDir = found->pw_dir;
            }
        }
        if (homeDir.empty()) homeDir = "/tmp";
        base = homeDir + "/.config";
    }
    return base + "/preciousmetals-suite/registry.dat";
}

// --- key paths --------------------------------------------------------------------------------

// Splits at single-byte backslashes only (a trail byte can be 0x5C); empty parts are dropped.
std::vector<std::string> SplitPath(std::string_view path) {
    // Walks by whole characters, so the second byte of a double-byte character is never looked at
    // by itself. "\Software\\App\" gives "Software" and "App"; an empty path gives no parts and
    // thereby means the root.
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < path.size();) {
        size_t n = CharLength(path, i);
        if (n == 1 && path[i] == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            // A moved-from string has no specified contents, so it is cleared before the next part
            // is gathered.
            part.clear();
        } else {
            part.append(path.substr(i, n));
        }
        i += n;
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

Node* FindChild(Node& node, std::string_view name) {
    for (auto& child : node.keys) {
        if (EqualsNoCase(child->name, name)) return child.get();
    }
    return nullptr;
}

// Follows the path without creating anything and stops with null at the first missing part. An
// empty path returns the root itself.
Node* FindKey(Store& store, RegistryRoot root, std::string_view path) {
    Node* node = &store.root(root);
    for (const std::string& part : SplitPath(path)) {
        node = FindChild(*node, part);
        if (!node) return nullptr;
    }
    return node;
}

// Sets *changed to true when it adds a key but never sets it to false, so the caller has to do
// that first. Existing keys keep their stored spelling, new ones take the caller's.
Node* MakeKey(Store& store, RegistryRoot root, std::string_view path, bool* changed) {
    Node* node = &store.root(root);
    for (const std::string& part : SplitPath(path)) {
        Node* child = FindChild(*node, part);
        if (!child) {
            node->keys.push_back(std::make_unique<Node>());
            child = node->keys.back().get();
            child->name = part;
            *changed = true;
        }
        node = child;
    }
    return node;
}

// The pointer allows editing in place, but must not be used after a value has been added to or
// erased from this node.
RegistryValue* FindValue(Node& node, std::string_view name) {
    for (auto& [valueName, value] : node.values) {
        if (EqualsNoCase(valueName, name)) return &value;
    }
    return nullptr;
}

// --- file format ------------------------------------------------------------------------------

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ULL;
    // The bytes are taken as unsigned; a signed char of 0x80 or above would be sign-extended and
    // flip the upper bits of the hash.
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    return h;
}

constexpr char kHex[] = "0123456789abcdef";

// "a b%" becomes ":a%20b%25". The blank is escaped because Tokens splits there, and '%' because
// ParseName takes it for the start of an escape. The leading ':' gives even an empty name a token
// that is not empty.
void AppendName(std::string& out, std::string_view name) {
    out += ':';
    for (unsigned char c : name) {
        if (c <= 0x20 || c == 0x7F || c == 0xFF || c == '%') {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
}

// Two digits per byte, high half first. Empty data is written as a bare ':'.
void AppendHex(std::string& out, std::string_view data) {
    out += ':';
    for (unsigned char c : data) {
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
}

// Returns -1 for anything but a hex digit. Both cases are accepted, though the writer uses lower
// case.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseName(std::string_view token, std::string* name) {
    if (token.empty() || token[0] != ':') return false;
    name->clear();
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] != '%') {
            *name += token[i];
            continue;
        }
        // Both digits must lie inside the token: ":%41" gives "A", while ":%4" is refused.
        if (i + 2 >= token.size()) return false;
        int hi = HexDigit(token[i + 1]);
        int lo = HexDigit(token[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *name += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool ParseHex(std::string_view token, std::string* data) {
    // The even count of digits is what makes token[i + 1] below valid for every i.
    if (token.empty() || token[0] != ':' || (token.size() - 1) % 2 != 0) return false;
    data->clear();
    data->reserve((token.size() - 1) / 2);
    for (size_t i = 1; i < token.size(); i += 2) {
        int hi = HexDigit(token[i]);
        int lo = HexDigit(token[i + 1]);
        if (hi < 0 || lo < 0) return false;
        *data += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

bool ParseNumber(std::string_view token, uint64_t limit, uint64_t* value) {
    // Ten digits are enough for 4294967295, the largest limit used, and the largest ten-digit
    // number cannot overflow 64 bits, so the range can be checked after the loop.
    if (token.empty() || token.size() > 10) return false;
    uint64_t v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > limit) return false;
    *value = v;
    return true;
}

// Empty tokens are kept: a doubled blank gives one, and so does a blank at the end of the line.
// Parse asks for exactly four tokens, so such blanks are not silently skipped.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (pos <= line.size()) {
        size_t sp = line.find(' ', pos);
        if (sp == std::string_view::npos) sp = line.size();
        tokens.push_back(line.substr(pos, sp - pos));
        pos = sp + 1;
    }
    return tokens;
}

void WriteNode(std::string& out, const char* root, size_t depth, const Node& node) {
    out += "K ";
    out += root;
    out += ' ';
    out += std::to_string(depth);
    out += ' ';
    AppendName(out, node.name);
    out += '\n';
    // The values must come before the children, because Parse gives a V line to the key line most
    // recently read. Written after a child, they would end up in that child.
    for (const auto& [name, value] : node.values) {
        out += "V ";
        AppendName(out, name);
        out += ' ';
        out += std::to_string(value.type);
        out += ' ';
        AppendHex(out, value.data);
        out += '\n';
    }
    for (const auto& child : node.keys) WriteNode(out, root, depth + 1, *child);
}

std::string Serialize(const Store& store) {
    std::string out(kHeader);
    WriteNode(out, "CU", 0, store.roots[0]);
    WriteNode(out, "LM", 0, store.roots[1]);
    // Taken before the CHECK line is added, since Parse computes it over the bytes in front of
    // that line.
    uint64_t sum = Fnv1a(out);
    out += kCheck;
    // Goes from the highest four bits to the lowest and keeps leading zeros, so there are always
    // sixteen digits, which Parse requires.
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(sum >> shift) & 0x0F];
    out += '\n';
    return out;
}

// False when the bytes are not a store file written by us; *why says what is wrong.
bool Parse(std::string_view bytes, Store* store, std::string* why) {
    *store = Store{};
    if (bytes.empty()) return true;  // a file just created by a writer's lock
    // A file shorter than the header simply compares unequal, as substr stops at the end. Past
    // this test there are at least kHeader.size() bytes, which the subtractions below depend on.
    if (bytes.substr(0, kHeader.size()) != kHeader) {
        *why = "unknown header";
        return false;
    }
    // The last line is the check sum over everything before it.
    if (bytes.back() != '\n') {
        *why = "file is cut short";
        return false;
    }
    // The search begins in front of the final line break, so it finds the one that ends the line
    // before the last.
    size_t lastStart = bytes.rfind('\n', bytes.size() - 2);
    lastStart = lastStart == std::string_view::npos ? 0 : lastStart + 1;
    std::string_view last = bytes.substr(lastStart, bytes.size() - 1 - lastStart);
    if (last.substr(0, kCheck.size()) != kCheck || last.size() != kCheck.size() + 16) {
        *why = "check sum line missing";
        return false;
    }
    uint64_t stored = 0;
    for (char c : last.substr(kCheck.size())) {
        int d = HexDigit(c);
        if (d < 0) {
            *why = "check sum line damaged";
            return false;
        }
        stored = stored * 16 + static_cast<uint64_t>(d);
    }
    std::string_view body = bytes.substr(0, lastStart);
    // Tested before a single body line is read, so a file with altered bytes is refused as a
    // whole.
    if (Fnv1a(body) != stored) {
        *why = "check sum mismatch";
        return false;
    }

    std::vector<Node*> stack;  // stack[d] = the key at depth d of the current root
    RegistryRoot currentRoot = RegistryRoot::kCurrentUser;
    size_t pos = kHeader.size();
    size_t lineNo = 1;
    while (pos < body.size()) {
        // Always finds a line break: the body ends just behind one, because the check line starts
        // there.
        size_t nl = body.find('\n', pos);
        std::string_view line = body.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        std::vector<std::string_view> t = Tokens(line);
        bool ok = false;
        if (t.size() == 4 && t[0] == "K" && (t[1] == "CU" || t[1] == "LM")) {
            RegistryRoot root =
                t[1] == "CU" ? RegistryRoot::kCurrentUser : RegistryRoot::kLocalMachine;
            uint64_t depth = 0;
            std::string name;
            if (ParseNumber(t[2], kMaxDepth, &depth) && ParseName(t[3], &name)) {
                // A root line starts a new tree and drops the old stack. Since the stack is empty
                // at first, no other key or value can come before it.
                if (depth == 0 && name.empty()) {
                    currentRoot = root;
                    stack.assign(1, &store->root(root));
                    ok = true;
                } else if (depth > 0 && root == currentRoot && stack.size() >= depth &&
                           !name.empty()) {
                    // Cuts the stack back to the parent. With root, Software and App on it, a line
                    // of depth 1 keeps just the root and then pushes the new key. The size test
                    // above lets the depth fall by several levels but grow by only one.
                    stack.resize(depth);
                    Node* parent = stack.back();
                    // A key that is listed twice, even in different case, is merged into one node.
                    Node* child = FindChild(*parent, name);
                    if (!child) {
                        parent->keys.push_back(std::make_unique<Node>());
                        child = parent->keys.back().get();
                        child->name = name;
                    }
                    stack.push_back(child);
                    ok = true;
                }
            }
        } else if (t.size() == 4 && t[0] == "V" && !stack.empty()) {
            std::string name;
            uint64_t type = 0;
            RegistryValue value;
            if (ParseName(t[1], &name) && ParseNumber(t[2], 0xFFFFFFFFu, &type) &&
                ParseHex(t[3], &value.data)) {
                value.type = static_cast<uint32_t>(type);
                // For a repeated value name the last line wins, under the first spelling.
                if (RegistryValue* old = FindValue(*stack.back(), name)) {
                    *old = std::move(value);
                } else {
                    stack.back()->values.emplace_back(std::move(name), std::move(value));
                }
                ok = true;
            }
        }
        if (!ok) {
            *store = Store{};
            *why = "line " + std::to_string(lineNo) + " damaged";
            return false;
        }
    }
    return true;
}

// --- file access ------------------------------------------------------------------------------

bool ReadFile(const std::string& path, std::string* bytes, int* err) {
    bytes->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // errno is saved first because close may overwrite it.
        if (n < 0) {
            *err = errno;
            close(fd);
            bytes->clear();
            return false;
        }
        if (n == 0) break;
        bytes->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    // A file directly below the root, such as "/x", has the folder "/", not an empty string.
    return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Goes up until it meets something that exists, then creates the folders on the way back down,
// open to the user alone. An existing path that is not a folder gives false.
bool MakeFolders(const std::string& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (folder.size() > 1) {
        std::string parent = Folder(folder);
        if (parent != folder && !MakeFolders(parent)) return false;
    }
    // EEXIST is accepted because another process may have made the folder since the stat above.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Temporary file beside the store, flushed, renamed over it, folder flushed.
bool ReplaceFile(const std::string& path, std::string_view bytes, int* err) {
    // Being in the same folder keeps the temporary file on the same file system, where rename
    // replaces the store in one step. mkstemp writes the name it chose back into tmpl.
    std::string tmpl = path + ".XXXXXX";
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        *err = errno;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename; otherwise a crash could leave the store's name on a
    // file whose contents never reached the disk.
    bool ok = done == bytes.size() && fsync(fd) == 0;
    if (!ok) *err = errno;
    // A close error is taken only when all went well so far, so the first error is the one
    // reported.
    if (close(fd) != 0 && ok) {
        *err = errno;
        ok = false;
    }
    if (ok && rename(tmpl.c_str(), path.c_str()) != 0) {
        *err = errno;
        ok = false;
    }
    if (!ok) {
        unlink(tmpl.c_str());
        return false;
    }
    // Flushing the folder makes the rename itself last through a crash. A failure here is ignored,
    // as the new store is already in place.
    int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void ReportDamage(const std::string& path, const std::string& why) {
    // Set on every call, even when the line on stderr is left out further down.
    SetError("registry store " + path + " is damaged (" + why + "); its keys read as empty");
    // Once per damaged file contents, so that a program that reads many values logs it once.
    static auto* guard = new std::mutex;
    static auto* reported = new std::string;
    struct stat st {};
    // Path, reason, size and modification time stand for the contents. Only the latest signature
    // is remembered, so a damaged file that changes is logged again.
    std::string sig = path + '|' + why;
    if (stat(path.c_str(), &st) == 0) {
        sig += '|' + std::to_string(st.st_size) + '|' + std::to_string(st.st_mtim.tv_sec) + '.' +
               std::to_string(st.st_mtim.tv_nsec);
    }
    // `reported` is shared by all threads, unlike t_lastError, which needs no lock.
    std::lock_guard<std::mutex> hold(*guard);
    if (*reported == sig) return;
    *reported = sig;
    std::fprintf(stderr, "%s\n", t_lastError.c_str());
}

// Reads the store as it is on disk now. A missing file is an empty store.
void Load(Store* store) {
    // Takes no lock: ReplaceFile swaps files by rename, so a reader has either the old or the new
    // one open. Unreadable and damaged files also give an empty store, and only the error text
    // tells them from one that is really empty.
    SetError({});
    std::string path = RegistryStorePath();
    std::string bytes;
    int err = 0;
    if (!ReadFile(path, &bytes, &err)) {
        *store = Store{};
        if (err != ENOENT) {
            SetError("registry store " + path + " cannot be read: " + std::strerror(err));
        }
        return;
    }
    std::string why;
    if (!Parse(bytes, store, &why)) ReportDamage(path, why);
}

// One read-modify-write under the update lock. `change` edits the store and returns whether
// anything changed; the file is written only then.
bool Mutate(const std::function<bool(Store&)>& change) {
    SetError({});
    std::string path = RegistryStorePath();
    // Must come before the lock, which creates the store file and needs its folder.
    if (!MakeFolders(Folder(path))) {
        SetError("cannot create the folder of the registry store " + path + ": " +
                 std::strerror(errno));
        return false;
    }
    FileUpdateLock lock(path, true);
    if (!lock.locked()) {
        SetError("cannot lock the registry store " + path + ": " + std::strerror(lock.error()));
        return false;
    }
    std::string bytes;
    if (!lock.Read(&bytes)) {
        SetError("registry store " + path + " cannot be read: " + std::strerror(errno));
        return false;
    }
    Store store;
    std::string why;
    // After damage `store` is empty, so `change` works on an empty tree. A deletion then finds
    // nothing and the damaged file stays where it is, while setting a value leads to a new store.
    bool damaged = !Parse(bytes, &store, &why);
    if (!change(store)) {
        // The lock may have created an empty file that is not needed after all. Having nothing to
        // change counts as success, even if the store is damaged; the error text then reports it.
        if (lock.created()) unlink(path.c_str());
        if (damaged) ReportDamage(path, why);
        return true;
    }
    if (damaged) {
        // Keep the damaged bytes for whoever wants to look at them; start a new store.
        char stamp[32];
        std::time_t now = std::time(nullptr);
        struct tm tmNow {};
        localtime_r(&now, &tmNow);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tmNow);
        // The time and the process id keep two damaged stores from ending up under the same name.
        std::string aside = path + ".damaged-" + stamp + "-" + std::to_string(getpid());
        if (rename(path.c_str(), aside.c_str()) != 0) {
            SetError("registry store " + path + " is damaged (" + why +
                     ") and cannot be moved aside: " + std::strerror(errno));
            // Gives up before writing, since the replacement would destroy the damaged bytes.
            return false;
        }
        std::fprintf(stderr, "registry store %s was damaged (%s); moved to %s\n", path.c_str(),
                     why.c_str(), aside.c_str());
    }
    int err = 0;
    if (!ReplaceFile(path, Serialize(store), &err)) {
        SetError("cannot write the registry store " + path + ": " + std::strerror(err));
        if (lock.created()) unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::string RegistryStorePath() {
    Location& location = TheLocation();
    {
        std::lock_guard<std::mutex> hold(location.mutex);
        // Returns a copy made under the mutex, so a later SetRegistryStorePath cannot change it in
        // the caller's hands.
        if (!location.overridePath.empty()) return location.overridePath;
    }
    return DefaultStorePath();
}

void SetRegistryStorePath(std::string nativePath) {
    Location& location = TheLocation();
    std::lock_guard<std::mutex> hold(location.mutex);
    // Takes effect with the next operation, because Load and Mutate ask for the path every time.
    // An empty string goes back to the default path.
    location.overridePath = std::move(nativePath);
}

std::string RegistryLastError() { return t_lastError; }

// Works on the path alone; the store is not read and the key need not exist.
RegistryKey RegistryKey::SubKey(std::string_view name) const {
    std::string path = path_;
    if (!path.empty() && path.back() != '\\') path += '\\';
    path.append(name);
    return RegistryKey(root_, std::move(path));
}

bool RegistryKey::Exists() const {
    Store store;
    Load(&store);
    // A store that cannot be read also gives false. An empty path names a root, which exists even
    // without a file.
    return FindKey(store, root_, path_) != nullptr;
}

bool RegistryKey::Create() const {
    return Mutate([&](Store& store) {
        bool changed = false;
        MakeKey(store, root_, path_, &changed);
        // False for a key that is already there, and Mutate then skips the write.
        return changed;
    });
}

bool RegistryKey::Delete() const {
    std::vector<std::string> parts = SplitPath(path_);
    if (parts.empty()) {
        SetError("a root key cannot be deleted");
        return false;
    }
    return Mutate([&](Store& store) {
        Node* parent = &store.root(root_);
        // Stops at the parent of the last part: for "A\B\C" it walks to B, and C is then erased
        // from B's list.
        for (size_t i = 0; i + 1 < parts.size() && parent; ++i) {
            parent = FindChild(*parent, parts[i]);
        }
        if (!parent) return false;
        for (auto it = parent->keys.begin(); it != parent->keys.end(); ++it) {
            if (EqualsNoCase((*it)->name, parts.back())) {
                // Erasing the pointer destroys the whole branch below the key. The iterator is
                // invalid afterwards, so the function returns at once.
                parent->keys.erase(it);
                return true;
            }
        }
        return false;
    });
}

std::vector<std::string> RegistryKey::SubKeyNames() const {
    Store store;
    Load(&store);
    std::vector<std::string> names;
    if (Node* node = FindKey(store, root_, path_)) {
        for (const auto& child : node->keys) names.push_back(child->name);
    }
    return names;
}

std::vector<std::string> RegistryKey::ValueNames() const {
    Store store;
    Load(&store);
    std::vector<std::string> names;
    if (Node* node = FindKey(store, root_, path_)) {
        for (const auto& [name, value] : node->values) names.push_back(name);
    }
    return names;
}

// Null covers a missing key, a missing value and an unreadable store alike. The value can be moved
// out because `store` is a private copy that ends here.
std::optional<RegistryValue> RegistryKey::GetValue(std::string_view name) const {
    Store store;
    Load(&store);
    Node* node = FindKey(store, root_, path_);
    if (!node) return std::nullopt;
    RegistryValue* value = FindValue(*node, name);
    if (!value) return std::nullopt;
    return std::move(*value);
}

std::optional<std::string> RegistryKey::GetString(std::string_view name) const {
    std::optional<RegistryValue> v = GetValue(name);
    // Expandable strings are returned as stored, without replacing anything in them. A value of
    // another type counts as absent.
    if (!v || (v->type != kRegString && v->type != kRegExpandString)) return std::nullopt;
    // Data may be stored with terminating NULs, which are not part of the text and are removed
    // next.
    std::string text = std::move(v->data);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

std::optional<uint32_t> RegistryKey::GetDword(std::string_view name) const {
    std::optional<RegistryValue> v = GetValue(name);
    if (!v || v->type != kRegDword || v->data.size() != 4) return std::nullopt;
    // Read as unsigned bytes so that 0x80 and above do not spread sign bits. The lowest byte comes
    // first, so 0a 00 00 00 is 10 on a machine of either byte order.
    const auto* p = reinterpret_cast<const unsigned char*>(v->data.data());
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

std::optional<std::string> RegistryKey::GetBinary(std::string_view name) const {
    std::optional<RegistryValue> v = GetValue(name);
    if (!v || v->type != kRegBinary) return std::nullopt;
    return std::move(v->data);
}

bool RegistryKey::SetValue(std::string_view name, const RegistryValue& value) const {
    return Mutate([&](Store& store) {
        bool changed = false;
        Node* node = MakeKey(store, root_, path_, &changed);
        if (RegistryValue* old = FindValue(*node, name)) {
            // Storing what is already there does not rewrite the file. An overwritten value keeps
            // the spelling its name had.
            if (old->type == value.type && old->data == value.data) return changed;
            *old = value;
        } else {
            node->values.emplace_back(std::string(name), value);
        }
        return true;
    });
}

bool RegistryKey::SetString(std::string_view name, std::string_view text) const {
    return SetValue(name, RegistryValue{kRegString, std::string(text)});
}

bool RegistryKey::SetDword(std::string_view name, uint32_t number) const {
    std::string data(4, '\0');
    // Mirrors GetDword: 10 is stored as 0a 00 00 00.
    for (int i = 0; i < 4; ++i) data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return SetValue(name, RegistryValue{kRegDword, std::move(data)});
}

bool RegistryKey::SetBinary(std::string_view name, const void* data, size_t size) const {
    return SetValue(name,
                    RegistryValue{kRegBinary, std::string(static_cast<const char*>(data), size)});
}

bool RegistryKey::DeleteValue(std::string_view name) const {
    return Mutate([&](Store& store) {
        // Uses FindKey and not MakeKey, so deleting a value cannot create its key. A missing key
        // or value changes nothing, and the call then succeeds without writing.
        Node* node = FindKey(store, root_, path_);
        if (!node) return false;
        for (auto it = node->values.begin(); it != node->values.end(); ++it) {
            if (EqualsNoCase(it->first, name)) {
                node->values.erase(it);
                return true;
            }
        }
        return false;
    });
}

}  // namespace base
