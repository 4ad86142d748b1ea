// A session's receive path over a sequence of reads from a peer in one process: the library
// opens a real session to a listening socket of the target, which takes the login request and
// then writes the input's steps one by one, each as one write, while the session reads, cuts
// frames, judges the login answer (plain, cookie or query-string login by the first byte),
// expands packets and tells its host window, which reads every byte it is shown.
#include <arpa/inet.h>
#include <fuzz_base/program_folder.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "base/path.h"
#include "comm/communication.h"
#include "common/comm_binding.h"
#include "common/config_store.h"
#include "fuzz/fuzz_input.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace {

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The host window: reads every byte a notification points at, so that a read outside what the
// session holds is caught.
class Host : public ui::Window {
  public:
    ui::UINT message = ui::RegisterWindowMessage(kTavCommDataMessage);
    volatile uint8_t sink = 0;
    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != message) return ui::Window::WindowProc(m, w, l);
        if (w != 0) return 0;
        const auto& r = *ui::UnpackPtr<const CommNotifyData>(l);
        if (r.size == 24 && r.pointer != nullptr) {
            const auto* p = static_cast<const uint8_t*>(r.pointer);
            for (uint32_t i = 0; i < r.length; ++i) sink = sink + p[i];
        }
        if (r.size == 36 && r.kind == kNotifyReceived && r.status == kProgressComplete && r.data)
            for (uint32_t i = 0; i < r.total; ++i) sink = sink + r.data[i];
        return 0;
    }
};

struct Ground {
    Ground() {
        ui::test::InitHeadless();
        const std::string folder = fuzz_base::ProgramFolder();
        base::MakeFolder(folder + "Setting");
        SitePublicInfo site{};
        Put(site.commonUser, "user");
        Put(site.commonPassword, "abc123");
        site.commonLogin = 1;
        site.proxyMigrated = 1;
        CQXConfigBase(folder + "Setting\\Communication.ini").WriteSiteInfo(site);
        host.CreateMessageOnly();
        comm = std::make_unique<CQXCommunication>();
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener, 4) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            abort();
        port = ntohs(a.sin_port);
    }
    Host host;
    std::unique_ptr<CQXCommunication> comm;
    int listener = -1;
    uint16_t port = 0;
};

Ground& TheGround() {
    static Ground ground;
    return ground;
}

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Takes what the session wrote so far (its login request).
void Drain(int fd) {
    char buffer[4096];
    while (Readable(fd) && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheGround();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ground& g = TheGround();
    fuzz::FuzzInput input(data, size);
    static const uint16_t kFlags[] = {kFlagDefault, kFlagDefault | kFlagShortLogin,
                                      kFlagDefault | kFlagQueryLogin, kFlagDefault | kFlagOwnLogin};
    tagConnectParam record{};
    Put(record.serverName, "fuzz");
    Put(record.address, "127.0.0.1");
    Put(record.user, "user");
    Put(record.password, "abc123");
    record.port = g.port;
    record.flags = kFlags[input.Take<uint8_t>() % 4];
    record.notifyWindow = g.host.m_hWnd;
    record.serverKind = 0x0102;
    TavHandle handle = 0;
    if (g.comm->Connect(&record, false, nullptr, nullptr, 0, &handle) != 1) return 0;
    int peer = -1;
    if (ui::test::PumpUntil([&] { return Readable(g.listener); }, 2000))
        peer = ::accept(g.listener, nullptr, nullptr);
    if (peer >= 0) {
        ui::test::PumpUntil([&] { return Readable(peer); }, 500);
        Drain(peer);
        fuzz::FuzzInput::Step step;
        while (input.TakeStep(&step)) {
            if (!step.bytes.empty() &&
                ::send(peer, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0)
                break;
            // The session reads what arrived before the next write.
            ui::test::PumpUntilIdle(5);
            Drain(peer);
        }
        ::close(peer);
    }
    g.comm->Disconnect(handle);
    ui::test::PumpUntilIdle(5);
    return 0;
}
