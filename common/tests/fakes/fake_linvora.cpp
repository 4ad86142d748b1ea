// Built twice: complete, and (FAKE_LINVORA_PARTIAL) without TavSendData and TavGetConnectStatus.
#include "fake_linvora.h"

#include <cstring>

#include "base/live_objects.h"

// C linkage keeps the names unmangled, so they can be looked up by name once the library is
// loaded.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
FakeLinvoraState& S() {
    static FakeLinvoraState state;
    return state;
}
}  // namespace

// Hands out the live state, not a copy: a test reads the records and sets the answers through the
// same pointer. The library keeps ownership.
FAKE_EXPORT FakeLinvoraState* FakeLinvoraControl() { return &S(); }

FAKE_EXPORT int TavCommInit(const char* path, tagConnectParam*) {
    ++S().commInitCalls;
    S().profile = path != nullptr ? path : "";
    return 1;
}

// Cookie and handle slot arrive as keys for LookupLiveObject, and a null result is skipped. A
// refused connect uses up no handle; a successful one hands out 100, 101 and so on as connecting,
// so TavIsConnect answers 0 until the test sets the session online.
FAKE_EXPORT int TavConnect(tagConnectParam* param) {
    ++S().connectCalls;
    S().lastParam = *param;
    S().lastCookie.clear();
    if (param->cookieLength > 0) {
        if (auto* c = static_cast<const uint8_t*>(
                base::LookupLiveObject(param->cookiePointer, kCookieSourceKind))) {
            S().lastCookie.assign(c, c + param->cookieLength);
        }
    }
    auto* slot =
        static_cast<TavHandle*>(base::LookupLiveObject(param->handleSlot, kHandleSlotKind));
    if (S().connectResult == 0) {
        if (slot) *slot = 0;
        return 0;
    }
    TavHandle h = S().nextHandle++;
    S().state[h] = kSessionConnecting;
    if (slot) *slot = h;
    return 1;
}

FAKE_EXPORT int TavIsConnect(TavHandle h) {
    auto it = S().state.find(h);
    return it != S().state.end() && it->second == kSessionOnline ? 1 : 0;
}

FAKE_EXPORT int TavDisconnect(TavHandle h) {
    S().disconnects.push_back(h);
    S().state.erase(h);
    return 0;
}

#ifndef FAKE_LINVORA_PARTIAL
// Records the call before looking at the handle, so sends to a dead handle are listed too, though
// they answer 0.
FAKE_EXPORT int TavSendData(TavHandle h, const void*, int length) {
    S().sends.emplace_back(h, length);
    return S().state.count(h) ? S().sendResult : 0;
}
#endif

// Sends nothing: it lists the handle as released and forgets the session.
FAKE_EXPORT int TavSendFile(TavHandle h, int) {
    S().releases.push_back(h);
    S().state.erase(h);
    return 0;
}

FAKE_EXPORT int TavGetLastError(char* buffer, int size) {
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
}

FAKE_EXPORT int TavSetCommOptions(uint32_t, const char* title, uintptr_t, int flags, void*) {
    ++S().optionsCalls;
    S().lastOptionFlags = flags;
    S().lastOptionTitle = title != nullptr ? title : "";
    return 7;
}

FAKE_EXPORT void SetControlColor(int, const void*) { ++S().colorCalls; }

#ifndef FAKE_LINVORA_PARTIAL
FAKE_EXPORT int TavGetConnectStatus(TavHandle h, int) {
    auto it = S().state.find(h);
    return it != S().state.end() ? it->second : -1;
}
#endif
