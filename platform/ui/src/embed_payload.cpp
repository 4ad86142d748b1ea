// Messages that carry bytes (an instrument code) to a window of this or another process.
//
// The cross-process record (WM_COPYDATA, dwData kBytePayloadTag), little-endian:
//   u8 form: 0 the message by number, 1 by registered name
//   form 0: u32 message number;  form 1: u8 name length, the name (ASCII)
//   u32 byte count, the bytes, one NUL
#include <cstring>
#include <string>

#include "base/text.h"
#include "core.h"
#include "ui/embedding.h"
#include "ui/message_queue.h"
#include "ui/window.h"

namespace ui {

namespace {

void PutU32(std::string* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(char((v >> (8 * i)) & 0xFF));
}

bool GetU32(const unsigned char*& p, const unsigned char* end, std::uint32_t* v) {
    if (end - p < 4) return false;
    *v = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
    p += 4;
    return true;
}

// The number of a registered name without registering it: ids are handed out in order of
// registration, and a name registered behind the programs' back would shift theirs.
UINT FindRegisteredMessage(std::string_view name) {
    for (UINT id = 0xC000; id <= 0xFFFF; ++id) {
        const std::string n = GetRegisteredMessageName(id);
        if (n.empty()) break;
        if (base::EqualsNoCase(n, name)) return id;
    }
    return 0;
}

// Our number of "WM_USER+6", 0 while nobody here registered it.
UINT CodeMessageId() { return FindRegisteredMessage(kCodeMessageName); }

}  // namespace

bool IsBytePayloadMessage(UINT message) {
    if (message == WM_CODE_MESSAGE) return true;
    return message >= 0xC000 && message == CodeMessageId();
}

bool EncodeBytePayload(UINT message, std::string_view bytes, std::string* record) {
    if (!record || !IsBytePayloadMessage(message) || bytes.size() > kMaxBytePayload) return false;
    record->clear();
    if (message == WM_CODE_MESSAGE) {
        record->push_back(0);
        PutU32(record, message);
    } else {
        // A registered number means nothing in another process: its name travels.
        const std::string name = kCodeMessageName;
        record->push_back(1);
        record->push_back(char(name.size()));
        record->append(name);
    }
    PutU32(record, std::uint32_t(bytes.size()));
    record->append(bytes);
    record->push_back('\0');
    return true;
}

bool DecodeBytePayload(const COPYDATASTRUCT& cds, UINT* message, std::string_view* bytes) {
    if (cds.dwData != kBytePayloadTag || !cds.lpData || cds.cbData < 6) return false;
    const auto* p = static_cast<const unsigned char*>(cds.lpData);
    const unsigned char* end = p + cds.cbData;
    const unsigned form = *p++;
    UINT msg = 0;
    if (form == 0) {
        std::uint32_t n = 0;
        if (!GetU32(p, end, &n) || n != WM_CODE_MESSAGE) return false;
        msg = n;
    } else if (form == 1) {
        if (p >= end) return false;
        const std::size_t len = *p++;
        if (std::size_t(end - p) < len) return false;
        const std::string name(reinterpret_cast<const char*>(p), len);
        p += len;
        if (!base::EqualsNoCase(name, kCodeMessageName)) return false;
        msg = CodeMessageId();
        if (msg == 0) return false;  // nobody here listens to it
    } else {
        return false;
    }
    std::uint32_t count = 0;
    if (!GetU32(p, end, &count) || count > kMaxBytePayload) return false;
    // Exactly the bytes and their NUL must remain.
    if (std::size_t(end - p) != std::size_t(count) + 1 || p[count] != 0) return false;
    if (message) *message = msg;
    if (bytes) *bytes = std::string_view(reinterpret_cast<const char*>(p), count);
    return true;
}

bool SendBytePayload(HWND target, UINT message, std::string_view bytes, LRESULT* result,
                     UINT timeoutMs) {
    if (!target || !IsBytePayloadMessage(message) || bytes.size() > kMaxBytePayload) return false;
    LRESULT r = 0;
    if (!core::IsForeignHandle(target)) {
        if (!IsWindow(target)) return false;
        const std::string copy(bytes);  // NUL-terminated for the receiver
        r = SendMessage(target, message, WPARAM(copy.size()), LPARAM(copy.c_str()));
    } else {
        std::string record;
        if (!EncodeBytePayload(message, bytes, &record)) return false;
        COPYDATASTRUCT cds;
        cds.dwData = kBytePayloadTag;
        cds.cbData = std::uint32_t(record.size());
        cds.lpData = record.data();
        if (!SendMessageTimeout(target, WM_COPYDATA, 0, PackPtr(&cds), SMTO_NORMAL, timeoutMs, &r))
            return false;
    }
    if (result) *result = r;
    return true;
}

bool SendCodeToMainFrame(HWND mainFrame, std::string_view code, bool byName, LRESULT* result) {
    const UINT message = byName ? RegisterWindowMessage(kCodeMessageName) : WM_CODE_MESSAGE;
    return SendBytePayload(mainFrame, message, code, result);
}

// ---- the trading client's window modes

void MainWindowModeStyle(int mode, std::uint32_t* remove, std::uint32_t* add) {
    // Stand-alone: the window draws its own caption and keeps a sizing border; embedded in the
    // host's frame it has neither.
    const bool standAlone = IsStandAloneMode(mode);
    if (remove) *remove = standAlone ? WS_CAPTION : (WS_CAPTION | WS_THICKFRAME);
    if (add) *add = standAlone ? WS_THICKFRAME : 0;
}

bool ApplyMainWindowMode(HWND hwnd, int mode) {
    std::uint32_t remove = 0, add = 0;
    MainWindowModeStyle(mode, &remove, &add);
    if (!IsWindow(hwnd)) return false;
    ModifyStyle(hwnd, remove, add, SWP_FRAMECHANGED);  // false when already in the mode
    return true;
}

}  // namespace ui
