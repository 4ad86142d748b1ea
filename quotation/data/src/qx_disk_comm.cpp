/*
 * Keeps the open local stores in one process-wide list and turns calls made with a handle into
 * calls on the CQXDisk behind it. Init creates a disk and appends it, FindListed resolves the
 * handle for later calls, and ReleaseHandle takes the disk out and destroys it. The list and the
 * last error text share one mutex that is held just for a lookup or change, so SendData works on
 * its disk without it. The error text is common to all handles and the next call may overwrite it,
 * so GetLastError has to follow the failed call directly.
 */
#include "qdata/qx_disk_comm.h"

#include <base/live_objects.h>
#include <ui/message_queue.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "qdata/qx_disk.h"

namespace {

constexpr const char* kNoMemory = "内存不足";
constexpr const char* kBadHandle = "非法的通讯句柄";
constexpr const char* kGeneralError = "一般性错误";
constexpr const char* kNotSupported = "本版本不支持此功能";

// The handles in order of creation and the last error of all of them. The calls come from the
// user-interface thread; the lock only keeps a data job's lookup from meeting a change.
struct DiskHandles {
    std::mutex mutex;
    std::vector<std::unique_ptr<CQXDisk>> list;
    std::string lastError;
};

DiskHandles& Handles() {
    static DiskHandles* handles = new DiskHandles;  // outlives every static destructor
    return *handles;
}

void SetLastError(const char* text) {
    std::lock_guard<std::mutex> lock(Handles().mutex);
    Handles().lastError = text;
}

CQXDisk* FindListed(TavHandle handle) {
    if (handle == 0) return nullptr;
    std::lock_guard<std::mutex> lock(Handles().mutex);
    for (const auto& disk : Handles().list) {
        // The raw pointer is used after the lock is gone; it stays valid until ReleaseHandle or
        // DeleteDiskCommunication destroys the disk.
        if (disk->handle() == handle) return disk.get();
    }
    return nullptr;
}

std::unique_ptr<CQXDiskCommunication> g_communication = std::make_unique<CQXDiskCommunication>();

}  // namespace

CQXDiskCommunication* GetDiskCommunication() { return g_communication.get(); }

void DeleteDiskCommunication() {
    std::vector<std::unique_ptr<CQXDisk>> released;
    {
        std::lock_guard<std::mutex> lock(Handles().mutex);
        // Swapping empties the list under the lock, and the disks are then destroyed without it,
        // since their destructors do file work.
        released.swap(Handles().list);
    }
    released.clear();
    g_communication.reset();
}

CQXDisk* CQXDiskCommunication::FindDisk(TavHandle handle) { return FindListed(handle); }

int CQXDiskCommunication::Init(tagConnectParam* param) {
    SetLastError("");
    uint32_t* slot = nullptr;
    if (param != nullptr && param->handleSlot != 0) {
        slot = static_cast<uint32_t*>(base::LookupLiveObject(param->handleSlot, kHandleSlotKind));
    }
    // Zeroed before the allocation, so a failed Init leaves 0 in the slot, a handle FindListed
    // refuses.
    if (slot != nullptr) *slot = 0;
    const ui::HWND window = param != nullptr ? param->notifyWindow : 0;
    std::unique_ptr<CQXDisk> disk(
        new (std::nothrow) CQXDisk(window, ui::RegisterWindowMessage(kTavCommDataMessage)));
    if (!disk) {
        SetLastError(kNoMemory);
        return 0;
    }
    const TavHandle handle = disk->handle();
    if (slot != nullptr) *slot = handle;
    std::lock_guard<std::mutex> lock(Handles().mutex);
    Handles().list.push_back(std::move(disk));
    return 1;
}

int CQXDiskCommunication::IsConnect(TavHandle handle) {
    SetLastError("");
    if (FindListed(handle) != nullptr) return 1;
    SetLastError(kBadHandle);
    return 0;
}

int CQXDiskCommunication::Disconnect(TavHandle handle) {
    if (FindListed(handle) == nullptr) {
        SetLastError(kBadHandle);
        return 0;
    }
    SetLastError("");
    ReleaseHandle(handle);
    return 1;
}

int CQXDiskCommunication::SendData(TavHandle handle, const DiskSendBlock* block,
                                   int /*blockSize*/) {
    SetLastError("");
    CQXDisk* disk = FindListed(handle);
    if (disk == nullptr) {
        SetLastError(kBadHandle);
        return 0;
    }
    int result = 0;
    if (block != nullptr) {
        switch (block->code) {
            case kDiskStoreAnswer:
                disk->OnSaveAnswer(block->code, block->packet, block->length, block->secondWord);
                break;
            case kDiskNoOperation:
                break;
            case kDiskAnswerRequest:
                result = disk->DispatchPacket(block->packet, block->length, block->secondWord);
                break;
            default:
                result = disk->DispatchPacket(block->packet, block->length, 1);
                break;
        }
    }
    // Storing and no-operation leave result at 0, so they too return 0 with the general error
    // text; a nonzero dispatch result goes back unchanged.
    if (result != 0) return result;
    SetLastError(kGeneralError);
    return 0;
}

int CQXDiskCommunication::SendFile(TavHandle /*handle*/, int /*file*/) {
    SetLastError(kNotSupported);
    return 0;
}

int CQXDiskCommunication::GetLastError(char* buffer, int size) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(Handles().mutex);
        text = Handles().lastError;
    }
    if (text.empty()) return 0;
    if (buffer != nullptr && size > 0) {
        // One byte is kept for the terminator: with size 8 and a text of 12 bytes, 7 are copied.
        // The cut counts bytes, not characters. The return value is 1 whenever an error text is
        // set, even if nothing could be copied.
        const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return 1;
}

void CQXDiskCommunication::ReleaseHandle(TavHandle handle) {
    std::unique_ptr<CQXDisk> released;
    {
        std::lock_guard<std::mutex> lock(Handles().mutex);
        auto& list = Handles().list;
        auto it = std::find_if(list.begin(), list.end(),
                               [handle](const auto& d) { return d->handle() == handle; });
        if (it == list.end()) return;
        released = std::move(*it);
        list.erase(it);
    }
    // Deleted outside the lock: its destructor closes its files.
}
