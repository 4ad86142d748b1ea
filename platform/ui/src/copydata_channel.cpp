// The cross-process channel: a listening Unix socket per process, one connection per call,
// length-framed records. The listener hands each call to a thread of its own, which sends the
// message to the window's thread like any cross-thread send and writes the answer back.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "copydata_internal.h"
#include "core.h"
#include "ui/copydata.h"
#include "ui/embedding.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace ui::copydata {
namespace {

constexpr std::uint32_t kMagic = 0x44434d50;  // "PMCD"
// A window handle carries its process slot in bits 22 to 30, nine bits in all: handle 0x00C00001
// shifted right by 22 and masked gives slot 3.
constexpr std::uint32_t kSlotShift = 22;
constexpr std::uint32_t kSlotMask = 0x1FF;
// One limit covers a whole incoming request, header and payload together, so a silent caller
// cannot hold its serving thread forever.
constexpr int kReadLimitMs = 5000;  // a peer that stalls in the middle of a record

enum Kind : std::uint32_t { kSend = 1, kPost = 2, kIsWindow = 3, kNativeId = 4 };

#pragma pack(push, 1)
// Sent as raw memory, so both ends must agree on the layout; packed, it is 48 bytes. cbData
// payload bytes follow it directly on the stream.
struct Request {
    std::uint32_t magic;
    std::uint32_t kind;
    std::uint32_t hwnd;
    std::uint32_t message;
    std::uint64_t wParam;
    std::uint64_t lParam;
    std::uint64_t dwData;
    std::uint32_t timeoutMs;
    std::uint32_t cbData;
};
// 16 bytes packed. ok tells whether the request was carried out; result means something only when
// ok is 1.
struct Answer {
    std::uint32_t magic;
    std::uint32_t ok;
    std::int64_t result;
};
#pragma pack(pop)

std::mutex g_uidMutex;
std::optional<uid_t> g_expectedUid;

uid_t ExpectedUid() {
    std::lock_guard<std::mutex> lock(g_uidMutex);
    return g_expectedUid ? *g_expectedUid : getuid();
}

// The kernel supplies these credentials, so the peer cannot choose them; a failed query counts as
// a mismatch.
bool PeerHasUid(int fd, uid_t uid) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == uid;
}

bool PrivateFolder(const std::string& path) {
    // A folder that already exists is accepted here and then has to pass the same checks as a new
    // one.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // lstat does not follow a symbolic link, so a link placed at this path fails the directory
    // test below.
    if (lstat(path.c_str(), &st) != 0) return false;
    // No group or other bit may be set: mode 0700 passes, 0755 leaves 0055 and is refused.
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0077) == 0;
}

// Sender and listener build socket paths from this separately, so they meet only if both see the
// same XDG_RUNTIME_DIR. An empty value counts as unset; user 1000 then gets /tmp/pmsuite-1000.
std::string RootFolder() {
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/pmsuite";
    return "/tmp/pmsuite-" + std::to_string(getuid());
}

using Deadline = core::Clock::time_point;

// Clock is steady, so setting the system time neither shortens nor extends a wait.
Deadline After(int ms) { return core::Clock::now() + std::chrono::milliseconds(ms); }

int MsLeft(Deadline d) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(d - core::Clock::now());
    // Clamped because poll takes a negative timeout as "wait without end". The cast drops
    // fractions, so 0.9 ms left already reads as 0.
    return left.count() < 0 ? 0 : int(left.count());
}

// Waits for `events` on fd until the deadline; `serve` runs the sends queued for this thread
// meanwhile, so that a receiver sending back to us while we wait is answered.
bool WaitFd(int fd, short events, Deadline deadline, bool serve) {
    for (;;) {
        // Measured before polling, so even an expired deadline gets one poll, and data already
        // there is still taken.
        int left = MsLeft(deadline);
        struct pollfd p = {fd, events, 0};
        // When serving, the wait is cut into slices of at most 5 ms, since a send queued for this
        // thread does not make the descriptor ready.
        int n = poll(&p, 1, serve ? std::min(left, 5) : left);
        // Also true on hang-up or error; the send or recv that follows finds out which.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
        if (serve) core::ServeSends(core::Queue());
        if (left == 0) return false;
    }
}

bool WriteAll(int fd, const void* data, std::size_t size, Deadline deadline) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process. MSG_DONTWAIT keeps the waiting in WaitFd, where the deadline applies.
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            // The kernel may take only part: of 48 bytes with 20 sent, the next turn sends the
            // remaining 28.
            p += n;
            size -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFd(fd, POLLOUT, deadline, false)) return false;
            continue;
        }
        return false;
    }
    return true;
}

// True only when all of size has arrived. With serve set, window procedures may run on this thread
// before it returns, so the caller must hold no lock they could need.
bool ReadAll(int fd, void* data, std::size_t size, Deadline deadline, bool serve) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        if (!WaitFd(fd, POLLIN, deadline, serve)) return false;
        ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
        if (n > 0) {
            p += n;
            size -= std::size_t(n);
            continue;
        }
        // Readiness can prove false or a signal can interrupt; both go back to waiting under the
        // same deadline.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return false;  // closed (the peer died) or failed
    }
    return true;
}

// Messages that may cross: their parameters are numbers (or WM_COPYDATA's record, which
// travels by value).
bool MayCross(UINT message) {
    // Both ends apply this test, so the receiver does not depend on the sender having done so.
    return message == WM_COPYDATA || message == WM_NULL || message == WM_CLOSE ||
           message == WM_COMMAND || message >= WM_USER;
}

// ---- the listening end

struct Call {
    // One accepted connection. The serving thread keeps a pointer to this object, so it must stay
    // in place until that thread is joined.
    std::thread thread;
    std::atomic<bool> done{false};
    int fd = -1;
};

struct Channel {
    std::mutex mu;
    bool running = false;
    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    std::string path;
    std::thread acceptor;
    // A list, because its elements keep their addresses while others are added or erased.
    std::list<Call> calls;  // guarded by mu
};

Channel& C() {
    static Channel* c = new Channel;  // threads may outlive static destruction
    return *c;
}

// Runs on the call's own thread and never takes the channel's mutex, which is why ReapLocked can
// join it while holding that mutex.
void Serve(Call* call) {
    const int fd = call->fd;
    Request rq;
    Answer an{kMagic, 0, 0};
    Deadline readBy = After(kReadLimitMs);
    // The order matters: the user is checked before a byte is read, and the size is bounded before
    // the buffer below is allocated.
    if (PeerHasUid(fd, ExpectedUid()) && ReadAll(fd, &rq, sizeof rq, readBy, false) &&
        rq.magic == kMagic && rq.cbData <= kMaxCopyDataBytes) {
        std::vector<char> data(rq.cbData);
        bool whole = rq.cbData == 0 || ReadAll(fd, data.data(), data.size(), readBy, false);
        HWND hwnd = rq.hwnd;
        // A handle of another process is refused here, so that a request is not passed on to a
        // third process.
        bool local = hwnd != 0 && !core::IsForeignHandle(hwnd);
        if (whole && local) {
            switch (rq.kind) {
                case kIsWindow:
                    an.ok = IsWindow(hwnd) ? 1 : 0;
                    break;
                case kNativeId:
                    an.result = std::int64_t(GetNativeWindowId(hwnd));
                    an.ok = an.result != 0 ? 1 : 0;
                    break;
                case kSend:
                    if (MayCross(rq.message)) {
                        LRESULT r = 0;
                        bool ok;
                        UINT timeout = rq.timeoutMs;
                        if (rq.message == WM_COPYDATA) {
                            COPYDATASTRUCT cds;
                            cds.dwData = std::uintptr_t(rq.dwData);
                            cds.cbData = rq.cbData;
                            // Points into this thread's own buffer; the sender's address would
                            // mean nothing in this process.
                            cds.lpData = rq.cbData ? data.data() : nullptr;
                            // A byte-payload record reaches the window as its own message
                            // (ui/embedding.h); a damaged one reaches nobody.
                            UINT inner = 0;
                            std::string_view bytes;
                            if (cds.dwData == kBytePayloadTag) {
                                // The window gets the byte count in wParam and the address of the
                                // bytes in lParam. They lie in `data`, so a receiver that wants to
                                // keep them must copy them.
                                ok = DecodeBytePayload(cds, &inner, &bytes) &&
                                     SendMessageTimeout(hwnd, inner, WPARAM(bytes.size()),
                                                        LPARAM(bytes.data()), SMTO_NORMAL, timeout,
                                                        &r);
                            } else {
                                ok = SendMessageTimeout(hwnd, WM_COPYDATA, WPARAM(rq.wParam),
                                                        PackPtr(&cds), SMTO_NORMAL, timeout, &r);
                            }
                        } else {
                            ok = SendMessageTimeout(hwnd, rq.message, WPARAM(rq.wParam),
                                                    LPARAM(rq.lParam), SMTO_NORMAL, timeout, &r);
                        }
                        an.ok = ok ? 1 : 0;
                        an.result = std::int64_t(r);
                    }
                    break;
                case kPost:
                    // WM_COPYDATA cannot be posted: its buffer dies with this function, before a
                    // queued message would be taken.
                    if (MayCross(rq.message) && rq.message != WM_COPYDATA)
                        an.ok = PostMessage(hwnd, rq.message, WPARAM(rq.wParam), LPARAM(rq.lParam))
                                    ? 1
                                    : 0;
                    break;
                default:
                    break;
            }
        }
        // A fresh limit, as the window may have used up more than the reading time. Refused
        // messages, unknown kinds and incomplete payloads are answered too, with ok still 0.
        WriteAll(fd, &an, sizeof an, After(kReadLimitMs));
    }
    // Anything else (a foreign user, a malformed record) is dropped without an answer.
    close(fd);
    // Must stay the last statement: once done is set, the reaper may join this thread and destroy
    // the Call.
    call->done = true;
}

// The caller holds c.mu. Only calls marked done are joined, so each join waits just for a thread
// that is already returning.
void ReapLocked(Channel& c) {
    for (auto it = c.calls.begin(); it != c.calls.end();) {
        if (it->done) {
            it->thread.join();
            it = c.calls.erase(it);
        } else {
            ++it;
        }
    }
}

void AcceptLoop(Channel* c, int listenFd, int wakeFd) {
    for (;;) {
        struct pollfd p[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // The one-second limit lets finished calls be reaped even when no new connection comes in.
        int n = poll(p, 2, 1000);
        if (n < 0 && errno != EINTR) break;
        // Checked before accepting, so a stop request wins over connections still waiting.
        if (p[1].revents) break;
        std::lock_guard<std::mutex> lock(c->mu);
        ReapLocked(*c);
        if (n <= 0 || !(p[0].revents & POLLIN)) continue;
        // The listening socket is non-blocking, so a caller that gave up after poll makes this
        // fail at once instead of blocking with the mutex held.
        int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        c->calls.emplace_back();
        Call* call = &c->calls.back();
        call->fd = fd;
        // Assigned with the mutex still held: a quick call may already be done, but it cannot be
        // reaped before its thread member is set.
        call->thread = std::thread(Serve, call);
    }
}

// ---- the sending end

int Connect(HWND hwnd) {
    unsigned slot = (hwnd >> kSlotShift) & kSlotMask;
    std::string path = SocketPath(slot);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    // Equality is refused too, because the terminating zero needs the last byte.
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        !PeerHasUid(fd, getuid())) {
        close(fd);
        return -1;
    }
    return fd;
}

// One call: false when the process could not be reached, refused or did not answer in time.
bool Call1(HWND hwnd, const Request& rq, const void* data, UINT timeoutMs, Answer* an) {
    if (rq.cbData > kMaxCopyDataBytes) return false;
    int fd = Connect(hwnd);
    if (fd < 0) return false;
    // 0xFFFFFFFF stands for the default limit; other values are capped so that they stay positive
    // as an int.
    int ms = timeoutMs == 0xFFFFFFFFu ? int(kForeignSendTimeoutMs)
                                      : int(std::min<UINT>(timeoutMs, 0x7FFFFFFF));
    Deadline deadline = After(ms);
    // Writing and waiting for the answer share one deadline. While waiting, this thread serves its
    // queued sends, so window procedures can be re-entered from any foreign call.
    bool ok = WriteAll(fd, &rq, sizeof rq, deadline) &&
              (rq.cbData == 0 || WriteAll(fd, data, rq.cbData, deadline)) &&
              ReadAll(fd, an, sizeof *an, deadline, true) && an->magic == kMagic;
    close(fd);
    return ok;
}

Request MakeRequest(Kind kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Zeroing leaves timeoutMs, dwData and cbData at 0, which tells the receiver that no payload
    // follows.
    Request rq = {};
    rq.magic = kMagic;
    rq.kind = kind;
    rq.hwnd = hwnd;
    rq.message = message;
    rq.wParam = std::uint64_t(wParam);
    rq.lParam = std::uint64_t(lParam);
    return rq;
}

bool ForeignSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                 LRESULT* result) {
    if (!MayCross(message)) return false;
    Request rq = MakeRequest(kSend, hwnd, message, wParam, lParam);
    const void* data = nullptr;
    if (message == WM_COPYDATA) {
        auto* cds = UnpackPtr<const COPYDATASTRUCT>(lParam);
        // A record that claims bytes but has no address for them is refused before anything is
        // sent.
        if (!cds || (cds->cbData && !cds->lpData)) return false;
        // The pointer is valid only in this process; the receiver builds a record of its own from
        // dwData and the payload.
        rq.lParam = 0;
        rq.dwData = cds->dwData;
        rq.cbData = cds->cbData;
        data = cds->lpData;
    }
    // The receiver gives up a little before us, so that its answer still reaches us.
    UINT ms = timeoutMs == 0xFFFFFFFFu ? kForeignSendTimeoutMs : timeoutMs;
    // 1000 ms becomes 980 for the receiver; 50 ms or less is passed unchanged.
    rq.timeoutMs = ms > 50 ? ms - 20 : ms;
    Answer an{};
    if (!Call1(hwnd, rq, data, ms, &an) || !an.ok) return false;
    if (result) *result = LRESULT(an.result);
    return true;
}

// True means the other process queued the message, not that a window has handled it.
bool ForeignPost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!MayCross(message) || message == WM_COPYDATA) return false;
    Answer an{};
    return Call1(hwnd, MakeRequest(kPost, hwnd, message, wParam, lParam), nullptr,
                 kForeignSendTimeoutMs, &an) &&
           an.ok;
}

// Also false when the owning process has ended or does not answer within a second.
bool ForeignIsWindow(HWND hwnd) {
    Answer an{};
    return Call1(hwnd, MakeRequest(kIsWindow, hwnd, 0, 0, 0), nullptr, 1000, &an) && an.ok;
}

}  // namespace

// *id is written only on success, and a null id just asks whether there is one.
bool ForeignNativeWindowId(std::uint32_t hwnd, unsigned timeoutMs, std::uint64_t* id) {
    Answer an{};
    if (!Call1(hwnd, MakeRequest(kNativeId, hwnd, 0, 0, 0), nullptr, timeoutMs, &an) || !an.ok)
        return false;
    if (id) *id = std::uint64_t(an.result);
    return true;
}

std::string SocketPath(unsigned slot) {
    return RootFolder() + "/channel/" + std::to_string(slot) + ".sock";
}

// An empty value brings back the process's own id. Calls whose user has already been checked are
// not affected.
void SetExpectedPeerUid(std::optional<uid_t> uid) {
    std::lock_guard<std::mutex> lock(g_uidMutex);
    g_expectedUid = uid;
}

}  // namespace ui::copydata

namespace ui {

using namespace copydata;

bool StartCopyDataChannel() {
    Channel& c = C();
    std::lock_guard<std::mutex> lock(c.mu);
    // Starting twice is harmless: the second call changes nothing and reports success.
    if (c.running) return true;
    std::string root = RootFolder();
    // The root comes first because mkdir creates only the last part of a path.
    if (!PrivateFolder(root) || !PrivateFolder(root + "/channel")) return false;
    c.path = SocketPath(GetHandleProcessSlot());
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    if (c.path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, c.path.c_str(), c.path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // bind fails if the file exists, even when nobody listens on it any more.
    unlink(c.path.c_str());  // the slot is ours: a socket left there is from an ended process
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        pipe2(c.wakePipe, O_CLOEXEC) != 0) {
        close(fd);
        return false;
    }
    c.listenFd = fd;
    c.running = true;
    c.acceptor = std::thread(AcceptLoop, &c, fd, c.wakePipe[0]);
    // Installed only after every step that can fail, so foreign handles are not routed here when
    // the start did not succeed.
    ForeignWindowHooks hooks;
    hooks.isWindow = &ForeignIsWindow;
    hooks.send = &ForeignSend;
    hooks.post = &ForeignPost;
    SetForeignWindowHooks(hooks);
    return true;
}

// The calling thread serves its own sends while it waits, so its window procedures can run before
// this returns.
void StopCopyDataChannel() {
    Channel& c = C();
    std::thread acceptor;
    {
        std::lock_guard<std::mutex> lock(c.mu);
        if (!c.running) return;
        c.running = false;
        char b = 1;
        (void)!write(c.wakePipe[1], &b, 1);
        acceptor = std::move(c.acceptor);
    }
    // Joined without the mutex, because the acceptor locks it on each pass and would never reach
    // its exit. After this no new call can be added.
    acceptor.join();
    // Calls in progress may be waiting for this thread's windows.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(c.mu);
            ReapLocked(c);
            if (c.calls.empty()) break;
        }
        // A call blocked in a send to a window of this thread ends only when that send is served
        // or times out; sleeping alone would hold both up.
        core::ServeSends(core::Queue());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::lock_guard<std::mutex> lock(c.mu);
    unlink(c.path.c_str());
    close(c.listenFd);
    close(c.wakePipe[0]);
    close(c.wakePipe[1]);
    c.listenFd = c.wakePipe[0] = c.wakePipe[1] = -1;
    SetForeignWindowHooks(ForeignWindowHooks{});
}

// False as soon as a stop has begun, even while earlier calls are still finishing.
bool CopyDataChannelRunning() {
    std::lock_guard<std::mutex> lock(C().mu);
    return C().running;
}

// ---- the main-window record

namespace {
// Publishing, finding and withdrawing share this one key, so there is a single record per user and
// a later publisher replaces an earlier one.
const base::RegistryKey& RecordKey() {
    static const base::RegistryKey key(base::RegistryRoot::kCurrentUser,
                                       "Software\\QxInfo\\ZazEdAdariz\\");
    return key;
}
}  // namespace

bool PublishMainWindow(HWND hwnd, const std::string& name, const std::string& title) {
    const auto& key = RecordKey();
    return key.SetDword("Handle", hwnd) && key.SetString("Name", name) &&
           key.SetString("Title", title);
}

std::optional<SuiteWindowRecord> FindSuiteMainWindow() {
    const auto& key = RecordKey();
    auto handle = key.GetDword("Handle");
    // A process that ended without withdrawing leaves its handle behind; IsWindow weeds that out.
    if (!handle || *handle == 0 || !IsWindow(HWND(*handle))) return std::nullopt;
    SuiteWindowRecord rec;
    rec.hwnd = HWND(*handle);
    // A missing name or title does not spoil the record; it reads as empty.
    rec.name = key.GetString("Name").value_or("");
    rec.title = key.GetString("Title").value_or("");
    return rec;
}

void WithdrawMainWindow(HWND hwnd) {
    const auto& key = RecordKey();
    auto handle = key.GetDword("Handle");
    // Another window may have been published since; its record must survive our withdrawal.
    if (handle && HWND(*handle) == hwnd) {
        key.DeleteValue("Handle");
        key.DeleteValue("Name");
        key.DeleteValue("Title");
    }
}

}  // namespace ui
