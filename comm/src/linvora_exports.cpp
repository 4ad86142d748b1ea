// The exported entries of libLinvora.so. Everything else in the library is hidden; each entry
// forwards to the library-wide communication object and lets no exception out.
#include <cstring>
#include <exception>

#include "comm/communication.h"
#include "comm/session.h"
#include "comm/ui/comm_settings.h"
#include "comm/ui/data_interface_window.h"
#include "comm/ui/server_test_window.h"
#include "comm/ui/vav_express_check.h"
#include "common/export_guard.h"

// C linkage keeps the plain names a host looks up, and default visibility keeps them exported.
#define LINVORA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The comma expression runs InstallCommWindows once, before the first caller gets the object. The
// static's initialisation is thread-safe, and if it throws, the next call tries again.
CQXCommunication& Comm() {
    static const bool windows = (InstallCommWindows(), true);
    (void)windows;
    return CQXCommunication::Instance();
}

}  // namespace

// --- the entries the quotation client binds ---

LINVORA_EXPORT int TavCommInit(const char* profilePath, tagConnectParam* param) {
    return GuardExport([&] { return Comm().CommInit(profilePath, param); }, 0);
}

LINVORA_EXPORT int TavConnect(tagConnectParam* param) {
    // No system proxy, no explicit proxy and no initial data. The caller gets Connect's own result
    // here, whereas ZIVConnect hands out the handle.
    return GuardExport([&] { return Comm().Connect(param, false, nullptr, nullptr, 0); }, 0);
}

LINVORA_EXPORT int TavIsConnect(TavHandle handle) {
    return GuardExport([&] { return Comm().IsConnect(handle); }, 0);
}

LINVORA_EXPORT int TavDisconnect(TavHandle handle) {
    return GuardExport([&] { return Comm().Disconnect(handle); }, 0);
}

LINVORA_EXPORT int TavSendData(TavHandle handle, const void* data, int length) {
    return GuardExport([&] { return Comm().SendData(handle, data, length); }, 0);
}

LINVORA_EXPORT int TavSendFile(TavHandle handle, int value) {
    return GuardExport([&] { return Comm().SendFile(handle, value); }, 0);
}

LINVORA_EXPORT int TavGetLastError(char* buffer, int size) {
    return GuardExport([&] { return Comm().GetLastError(buffer, size); }, 0);
}

LINVORA_EXPORT int TavSetCommOptions(uint32_t option, const char* title, uintptr_t windowOrSession,
                                     int flags, void* data) {
    return GuardExport(
        [&] { return Comm().SetCommOptions(option, title, windowOrSession, flags, data); }, 0);
}

LINVORA_EXPORT void SetControlColor(int which, const void* colours) {
    // There is no result to fall back on, so this entry catches exceptions itself instead of going
    // through GuardExport.
    try {
        Comm().SetControlColor(which, colours);
    } catch (...) {
    }
}

LINVORA_EXPORT int TavGetConnectStatus(TavHandle handle, int query) {
    // The fallback is -1 and not 0, matching CSession::GetConnectStatus, which also gives -1 when
    // there is no connecting end to ask.
    return GuardExport([&] { return Comm().GetConnectStatus(handle, query); }, -1);
}

// --- the entries of other hosts ---

LINVORA_EXPORT TavHandle ZIVConnect(const char* host, int port, int flags, uint32_t notifyWindow,
                                    int useSystemProxy, const char* proxyUser,
                                    const char* proxyPassword, const char* proxyHost, int proxyPort,
                                    int proxyType, const uint8_t* initialData, int initialLength) {
    return GuardExport(
        [&]() -> TavHandle {
            tagConnectParam record{};
            if (host != nullptr) {
                // The record starts zeroed and the copy stops one byte short, so a host name that
                // is too long is cut but still ends in a zero.
                std::strncpy(record.address, host, sizeof record.address - 1);
            }
            record.port = static_cast<uint16_t>(port);
            record.flags = static_cast<uint16_t>(flags);
            record.notifyWindow = notifyWindow;
            ProxyParam proxy;
            // A proxy counts only with both a host and a port. Otherwise Connect gets a null
            // pointer and the other proxy arguments are ignored.
            const bool withProxy = proxyHost != nullptr && proxyPort != 0;
            if (withProxy) {
                // A std::string must not be built from a null pointer, so missing texts become
                // empty ones.
                proxy.user = proxyUser != nullptr ? proxyUser : "";
                proxy.password = proxyPassword != nullptr ? proxyPassword : "";
                proxy.host = proxyHost;
                proxy.port = proxyPort;
                proxy.type = static_cast<comm::ProxyType>(proxyType);
            }
            // Stays 0 unless Connect fills it in, so a host sees 0 when no session came about.
            TavHandle handle = 0;
            Comm().Connect(&record, useSystemProxy != 0, withProxy ? &proxy : nullptr, initialData,
                           initialLength, &handle);
            return handle;
        },
        0);
}

LINVORA_EXPORT int ZIVSetCommOptions(uint32_t option, const char* title, uintptr_t windowOrSession,
                                     int flags, int, int) {
    return GuardExport(
        [&] {
            // Any non-zero result is folded to 1. The last two arguments of this entry are
            // ignored.
            return Comm().SetCommOptions(option, title, windowOrSession, flags, nullptr) != 0 ? 1
                                                                                              : 0;
        },
        0);
}

LINVORA_EXPORT int ZIVReadRecvData(TavHandle handle, void* buffer, int size) {
    return GuardExport([&] { return Comm().ReadRecvData(handle, buffer, size); }, 0);
}

// The values are pointer-sized: the first is the address of the request's data for three codes.
LINVORA_EXPORT int ZIVInterFace(uint32_t code, uintptr_t value1, uintptr_t value2,
                                uintptr_t value3) {
    return GuardExport(
        [&] {
            // Called for its effect alone: the windows must be installed before the call below can
            // use them.
            Comm();
            return DataInterfaceCall(code, value1, value2, value3);
        },
        0);
}

LINVORA_EXPORT int TavDelphiConnect(const TavDelphiRequest* request) {
    return GuardExport(
        [&] {
            // The code 0x100000 needs its own test: its low half is 0, so the switch below would
            // answer -1 instead of 0.
            if (request == nullptr || request->data == nullptr || request->code == 0x100000) {
                return 0;
            }
            // Only the low 16 bits choose the action, so 0x00050101 sends data just as 0x0101
            // does. Two codes are accepted without doing anything, and the rest give -1.
            switch (request->code & 0xFFFF) {
                case 0x0101:
                    return Comm().SendData(request->handle, request->data, request->length);
                case 0x0201:
                case 0x0A03:
                    return 0;
                default:
                    return -1;
            }
        },
        0);
}

LINVORA_EXPORT int TavSrvTest(const char* file, int flags, void* resultBox) {
    return GuardExport(
        [&] {
            // As in ZIVInterFace, this makes sure that the windows are installed first.
            Comm();
            return StartServerTest(nullptr, file, flags, static_cast<ui::HWND*>(resultBox));
        },
        0);
}

LINVORA_EXPORT int CheckVavExpress(const char* text, const char* caption, int value, int* output) {
    return GuardExport(
        [&] {
            // Tested before Comm(), so a call with missing texts does not start the library.
            if (text == nullptr || caption == nullptr) return 0;
            Comm();
            return RunVavExpressCheck(text, caption, value, output);
        },
        0);
}

// Takes its three arguments and does nothing with them; a host that binds the name still finds it.
LINVORA_EXPORT int Tav_ZIV(int, int, int) { return 0; }
