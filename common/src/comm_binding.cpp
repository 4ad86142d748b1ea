/*
 * Binds the ten entry points of a communication library by name at run time and forwards each call
 * through the pointer found. The pointers, the module handle and a holder count sit in one static
 * structure shared by all CApiCommunication objects, so constructing another object rebinds the
 * entries for the existing ones too. Forwarding calls work only while at least one object lives.
 * An entry that could not be found turns its call into a fixed fallback result. No lock guards the
 * shared state.
 */
#include "common/comm_binding.h"

#include "base/library.h"

namespace {

// The slots every binding shares; each construction fills them again.
struct BindingSlots {
    base::Module* module = nullptr;
    int holders = 0;
    TavCommInitFn commInit = nullptr;
    TavConnectFn connect = nullptr;
    TavIsConnectFn isConnect = nullptr;
    TavDisconnectFn disconnect = nullptr;
    TavSendDataFn sendData = nullptr;
    TavSendFileFn sendFile = nullptr;
    TavGetLastErrorFn getLastError = nullptr;
    TavSetCommOptionsFn setCommOptions = nullptr;
    SetControlColorFn setControlColor = nullptr;
    TavGetConnectStatusFn getConnectStatus = nullptr;
};

// Created on first use, so the slots are ready even for a binding constructed during static
// initialisation.
BindingSlots& Slots() {
    static BindingSlots slots;
    return slots;
}

// Resets the function pointers but carries the module and the holder count over, since both must
// outlive a rebind.
void ClearEntries(BindingSlots& s) {
    base::Module* module = s.module;
    int holders = s.holders;
    s = BindingSlots();
    s.module = module;
    s.holders = holders;
}

}  // namespace

CApiCommunication::CApiCommunication() {
    BindingSlots& s = Slots();
    // Counted before the load is tried, because the destructor lowers the count whether or not the
    // library was found.
    ++s.holders;
    s.module = base::LoadModule("Linvora.dll");
    // Done before the null test, so that after a failed load the forwarding calls meet null
    // pointers and not entries from an earlier load.
    ClearEntries(s);
    if (s.module == nullptr) return;
    using base::ModuleFunction;
    s.commInit = ModuleFunction<TavCommInitFn>(s.module, "TavCommInit");
    s.connect = ModuleFunction<TavConnectFn>(s.module, "TavConnect");
    s.isConnect = ModuleFunction<TavIsConnectFn>(s.module, "TavIsConnect");
    s.disconnect = ModuleFunction<TavDisconnectFn>(s.module, "TavDisconnect");
    s.sendData = ModuleFunction<TavSendDataFn>(s.module, "TavSendData");
    s.sendFile = ModuleFunction<TavSendFileFn>(s.module, "TavSendFile");
    s.getLastError = ModuleFunction<TavGetLastErrorFn>(s.module, "TavGetLastError");
    s.setCommOptions = ModuleFunction<TavSetCommOptionsFn>(s.module, "TavSetCommOptions");
    s.setControlColor = ModuleFunction<SetControlColorFn>(s.module, "SetControlColor");
    s.getConnectStatus = ModuleFunction<TavGetConnectStatusFn>(s.module, "TavGetConnectStatus");
}

CApiCommunication::~CApiCommunication() {
    BindingSlots& s = Slots();
    // Each holder gives back one load; the shared slots are wiped only when the count reaches
    // zero.
    if (s.module != nullptr) base::FreeModule(s.module);
    if (--s.holders <= 0) {
        // The last holder went: nothing may call into a library that is no longer held.
        s = BindingSlots();
    }
}

// Copies the pointer and tests the copy, as the other forwarders do; 0 is the answer when the
// entry is not bound.
int CApiCommunication::CommInit(const char* profilePath, tagConnectParam* param) {
    auto f = Slots().commInit;
    return f ? f(profilePath, param) : 0;
}

int CApiCommunication::Connect(tagConnectParam* param) {
    auto f = Slots().connect;
    return f ? f(param) : 0;
}

int CApiCommunication::IsConnect(TavHandle handle) {
    auto f = Slots().isConnect;
    return f ? f(handle) : 0;
}

int CApiCommunication::Disconnect(TavHandle handle) {
    auto f = Slots().disconnect;
    return f ? f(handle) : 0;
}

int CApiCommunication::SendData(TavHandle handle, const void* data, int length) {
    auto f = Slots().sendData;
    return f ? f(handle, data, length) : 0;
}

int CApiCommunication::SendFile(TavHandle handle, int value) {
    auto f = Slots().sendFile;
    return f ? f(handle, value) : 0;
}

int CApiCommunication::GetLastError(char* buffer, int size) {
    auto f = Slots().getLastError;
    return f ? f(buffer, size) : 0;
}

int CApiCommunication::SetCommOptions(uint32_t option, const char* title, uintptr_t windowOrSession,
                                      int flags, void* data) {
    auto f = Slots().setCommOptions;
    return f ? f(option, title, windowOrSession, flags, data) : 0;
}

void CApiCommunication::SetControlColor(int which, const void* colours) {
    auto f = Slots().setControlColor;
    if (f) f(which, colours);
}

// Falls back to -1, unlike the other calls, which keeps an unbound entry distinct from a status of
// 0.
int CApiCommunication::GetConnectStatus(TavHandle handle, int query) {
    auto f = Slots().getConnectStatus;
    return f ? f(handle, query) : -1;
}

// Gives 0 when the library did not load and 10 when every entry was found; a value between means
// some names are absent from it.
int CApiCommunication::BoundEntries() {
    const BindingSlots& s = Slots();
    const void* entries[] = {
        reinterpret_cast<const void*>(s.commInit),
        reinterpret_cast<const void*>(s.connect),
        reinterpret_cast<const void*>(s.isConnect),
        reinterpret_cast<const void*>(s.disconnect),
        reinterpret_cast<const void*>(s.sendData),
        reinterpret_cast<const void*>(s.sendFile),
        reinterpret_cast<const void*>(s.getLastError),
        reinterpret_cast<const void*>(s.setCommOptions),
        reinterpret_cast<const void*>(s.setControlColor),
        reinterpret_cast<const void*>(s.getConnectStatus),
    };
    int n = 0;
    for (const void* e : entries) n += e != nullptr;
    return n;
}
