// Pieces shared by the session, export and keeper tests: a temporary program folder with the
// communication settings, a notify window that records every "TAV Comm Data" it gets, and
// helpers that write the site record.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/path.h"
#include "comm/wire_bytes.h"
#include "common/comm_binding.h"
#include "common/config_store.h"
#include "ui/message_queue.h"
#include "ui/test_driver.h"
#include "ui/window.h"

namespace session_test {

using comm::Bytes;

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// One notification as the host saw it, with copies of what its pointers showed.
struct Event {
    bool raw = false;  // an external-host message (first parameter not 0)
    ui::WPARAM first = 0;
    ui::LPARAM second = 0;
    TavHandle session = 0;
    uint32_t kind = 0;
    int32_t status = 0;
    uint32_t total = 0;
    uint32_t done = 0;
    int32_t transport = 0;
    bool hasText = false;
    std::string text;  // kind 2
    Bytes bytes;       // kind 4; kind 32 sub-code 4
};

class Recorder : public ui::Window {
  public:
    ui::UINT message = ui::RegisterWindowMessage(kTavCommDataMessage);
    std::vector<Event> events;
    // Runs inside the notification; its result is the answer.
    std::function<ui::LRESULT(const CommNotifyData&)> onRecord;

    ui::LRESULT WindowProc(ui::UINT m, ui::WPARAM w, ui::LPARAM l) override {
        if (m != message) return ui::Window::WindowProc(m, w, l);
        Event e;
        e.first = w;
        e.second = l;
        if (w != 0) {
            e.raw = true;
            events.push_back(e);
            return 0;
        }
        const auto& r = *ui::UnpackPtr<const CommNotifyData>(l);
        e.session = r.session;
        e.kind = r.kind;
        e.status = r.size >= 20 ? r.status : 0;
        if (r.size == 24 && r.kind == kNotifyError && r.pointer != nullptr) {
            e.hasText = true;
            e.text.assign(static_cast<const char*>(r.pointer), r.length);
        }
        if (r.size == 24 && r.kind == kNotifyLoginAnswer && r.pointer != nullptr) {
            auto* p = static_cast<const uint8_t*>(r.pointer);
            e.bytes.assign(p, p + r.length);
        }
        if (r.size == 36) {
            e.total = r.total;
            e.done = r.done;
            e.transport = r.transport;
            if (r.kind == kNotifyReceived && r.status == kProgressComplete && r.data != nullptr) {
                e.bytes.assign(r.data, r.data + r.total);
            }
        }
        events.push_back(e);
        return onRecord ? onRecord(r) : 0;
    }

    std::vector<Event> Of(uint32_t kind) const {
        std::vector<Event> out;
        for (const Event& e : events) {
            if (!e.raw && e.kind == kind) out.push_back(e);
        }
        return out;
    }
    bool Has(uint32_t kind) const { return !Of(kind).empty(); }
    // The kinds in order (raw messages left out).
    std::vector<uint32_t> Kinds() const {
        std::vector<uint32_t> out;
        for (const Event& e : events) {
            if (!e.raw) out.push_back(e.kind);
        }
        return out;
    }
    // Complete packets delivered (kind 32 sub-code 4).
    std::vector<Bytes> Packets() const {
        std::vector<Bytes> out;
        for (const Event& e : Of(kNotifyReceived)) {
            if (e.status == kProgressComplete) out.push_back(e.bytes);
        }
        return out;
    }
};

inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    return ui::test::PumpUntil(done, timeoutMs);
}

// A fresh program folder with Setting\Communication.ini holding a site record whose common login
// is the test server's user.
class ProgramFolder {
  public:
    ProgramFolder() {
        saved_ = base::ProgramFolderNative();
        char pattern[] = "/tmp/comm_test_XXXXXX";
        if (mkdtemp(pattern) != nullptr) native = pattern;
        base::SetProgramFolder(native);
        win = base::ProgramFolder();
        base::MakeFolder(win + "Setting");
        profile = win + "Setting\\Communication.ini";
        Put(site.commonUser, "user");
        Put(site.commonPassword, "abc123");
        site.commonLogin = 1;
        site.proxyMigrated = 1;  // the proxy block is the current one
        WriteSite();
    }
    ~ProgramFolder() {
        base::SetProgramFolder(saved_);
        base::DeleteTree(base::WinPath(native));
    }
    void WriteSite() { CQXConfigBase(profile).WriteSiteInfo(site); }
    void UseProxy(comm::ProxyType type, uint16_t port, const std::string& user = "",
                  const std::string& password = "") {
        site.useProxy = 1;
        Put(site.proxy.address, "127.0.0.1");
        site.proxy.port = port;
        site.proxy.type = static_cast<int32_t>(type);
        Put(site.proxy.user, user);
        Put(site.proxy.password, password);
        WriteSite();
    }
    void NoProxy() {
        site.useProxy = 0;
        WriteSite();
    }

    std::string native;
    std::string win;
    std::string profile;
    SitePublicInfo site{};

  private:
    std::string saved_;
};

}  // namespace session_test
