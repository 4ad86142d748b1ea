// The interface of the communication library as its hosts see it: the exported entries, the
// notification record that comes with "TAV Comm Data", the connection flags and session states,
// and the quotation client's binding, which loads the library by name at run time and stays off
// line (every call 0, the status -1) when the library or an entry is missing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/connect_param.h"

// The registered message of every session notification.
inline constexpr const char* kTavCommDataMessage = "TAV Comm Data";

// A session handle: a 32-bit key of a live session, never reused in a run; 0 is none.
using TavHandle = uint32_t;

// The two pointer words of tagConnectParam are 32-bit: the host puts live-object keys there
// (base/live_objects.h). The handle slot names a uint32_t of the host into which the library
// writes the new session's handle; the cookie pointer names the host's cookie bytes (the length is
// the record's cookieLength).
inline constexpr const char* kHandleSlotKind = "tagConnectParam.handleSlot";
inline constexpr const char* kCookieSourceKind = "tagConnectParam.cookiePointer";

// ConnectFlags bits that the library examines; all others travel unchanged.
enum ConnectFlags : uint16_t {
    kFlagShortLogin = 0x0001,       // log in with the 48-byte short record (not in the tunnel)
    kFlagNoSendResult = 0x0002,     // TavSendData queues but always answers 0
    kFlagStatusOnly = 0x0004,       // notifications go to the status window only
    kFlagDefault = 0x0008,          // what the quotation client sets; not read by the library
    kFlagExternalHost = 0x0010,     // raw messages instead of CommNotifyData
    kFlagExternalFile = 0x0020,     // external host: also append data and errors to a file
    kFlagSendInitialData = 0x0040,  // send the initial data as soon as the session is online
    kFlagQueryLogin = 0x0200,       // query-string login and raw receive
    kFlagProbe = 0x0400,            // reachability probe: close once connected
    kFlagOwnLogin = 0x0800,         // user and password from the record, not the site record
    kFlagLoginFlag8 = 0x1000,       // bit 0x0008 in the login record's flags word
    kFlagNoCompress = 0x2000,       // never compress outgoing packets
    kFlagExpand = 0x4000,           // expand received envelopes before delivering them
    kFlagRaw = 0x8000,              // no login, no framing: online once connected
};

enum SessionState : int {
    kSessionClosed = 0,
    kSessionNegotiating = 1,  // connected; proxy negotiation or login under way
    kSessionConnecting = 2,   // connect pending
    kSessionOnline = 3,
};

enum CommNotifyKind : uint32_t {
    kNotifyConnecting = 1,    // a connection attempt has started
    kNotifyError = 2,         // status 0: no connection; 1: refused; pointer = text or null
    kNotifyLoginAnswer = 4,   // pointer = the (expanded) answer, length its bytes
    kNotifyDisconnected = 8,  // status 1: by the peer or an error; 0: by the library or host
    kNotifyReceived = 32,     // receive progress and complete packets
    kNotifySent = 64,         // send progress
};

// Sub-codes of kinds 32 and 64 (the status field).
enum CommProgress : int32_t {
    kProgressHeader = 1,    // 32: a frame header was read; 64: queued
    kProgressPart = 2,      // part of a packet arrived / was written
    kProgressComplete = 4,  // a complete packet arrived / was written
    kProgressRestart = 16,  // 32: a new frame starts while a receive buffer exists
};

// The record of "TAV Comm Data" (first parameter 0, second the record's address). `size` tells
// which fields are meaningful, as in the wire-era record: 16 (handle, kind, server kind), 20
// (+ status), 24 (+ pointer and length), 36 (+ transport, total, done, data). It is valid only
// while the message is handled; the kind-8 record is posted and owned by the message.
struct CommNotifyData {
    uint32_t size = 16;
    TavHandle session = 0;
    uint32_t kind = 0;
    int32_t serverKind = 0;
    int32_t status = 0;             // status or sub-code
    const void* pointer = nullptr;  // size 24: the error text (kind 2) or the answer (kind 4)
    uint32_t length = 0;            // size 24: the bytes at `pointer` (text without its zero)
    int32_t transport = 0;          // size 36: proxy type for kind 64, 3 in tunnel progress
    uint32_t total = 0;
    uint32_t done = 0;
    const uint8_t* data = nullptr;
};

// The exported entries (C linkage; every argument a 32-bit value or a pointer).
extern "C" {
using TavCommInitFn = int (*)(const char* profilePath, tagConnectParam* param);
using TavConnectFn = int (*)(tagConnectParam* param);
using TavIsConnectFn = int (*)(TavHandle handle);
using TavDisconnectFn = int (*)(TavHandle handle);
using TavSendDataFn = int (*)(TavHandle handle, const void* data, int length);
using TavSendFileFn = int (*)(TavHandle handle, int value);
using TavGetLastErrorFn = int (*)(char* buffer, int size);
using TavSetCommOptionsFn = int (*)(uint32_t option, const char* title, uintptr_t windowOrSession,
                                    int flags, void* data);
using SetControlColorFn = void (*)(int which, const void* colours);
using TavGetConnectStatusFn = int (*)(TavHandle handle, int query);
}

// The binding of the quotation client. Every construction loads "Linvora" from the program folder
// and resolves the ten entries into process-wide slots (overwriting what an earlier construction
// stored); every destruction drops the load it made. A missing library leaves all slots empty, a
// missing entry its slot: the operation then answers 0 (GetConnectStatus -1, SetControlColor
// nothing). Constructed and called on the user-interface thread only.
class CApiCommunication {
  public:
    CApiCommunication();
    virtual ~CApiCommunication();
    CApiCommunication(const CApiCommunication&) = delete;
    CApiCommunication& operator=(const CApiCommunication&) = delete;

    virtual int CommInit(const char* profilePath, tagConnectParam* param);
    virtual int Connect(tagConnectParam* param);
    virtual int IsConnect(TavHandle handle);
    virtual int Disconnect(TavHandle handle);
    virtual int SendData(TavHandle handle, const void* data, int length);
    virtual int SendFile(TavHandle handle, int value);
    virtual int GetLastError(char* buffer, int size);
    virtual int SetCommOptions(uint32_t option, const char* title, uintptr_t windowOrSession,
                               int flags, void* data);
    virtual void SetControlColor(int which, const void* colours);
    virtual int GetConnectStatus(TavHandle handle, int query);

    // How many of the ten slots are filled (10: the library is fully bound).
    static int BoundEntries();
};
