// The initialisation answers (the code tables of all markets) are decoded away from the
// user-interface thread: each answer is queued and one short-lived worker thread per answer
// decodes it. One mutex serialises the decoding, so the answers are decoded strictly one at a
// time, oldest first, even when their workers start in another order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "common/comm_binding.h"

namespace qdata {

class InitPacketDecoder;

// A queued initialisation answer: the fields of the notification record it came with and a
// private copy of its bytes. The queue owns the record once it is queued.
struct CNI_ReceiveData {
    CNI_ReceiveData() = default;
    // Copies the record's fields and its `total` bytes from `data` (none when it has no data).
    CNI_ReceiveData(const CommNotifyData& notify, InitPacketDecoder* receiver);

    TavHandle session = 0;
    int32_t serverKind = 0;
    int32_t state = 1;
    uint32_t length = 0;                 // bytes in `data`
    InitPacketDecoder* frame = nullptr;  // the page frame that received it; not owned
    std::vector<uint8_t> data;           // the answer's bytes
};

// What the page frame offers the workers: the decoder of one initialisation answer into the
// code tables. It runs on a worker thread, under the queue's mutex.
class InitPacketDecoder {
  public:
    virtual ~InitPacketDecoder() = default;
    // `window` is none and `flag` 0 when a worker calls it.
    virtual int ProcessCodeTablePacket(const CNI_ReceiveData& record, void* window, int flag) = 0;
};

// Appends the record to the queue (waiting while an answer is being decoded) and starts one
// worker for it. Returns without waiting for the decoding. A null record is ignored.
void QueueInitPacket(std::unique_ptr<CNI_ReceiveData> record);

// One worker: takes the oldest queued answer, decodes it and ends.
class CDataInitThread {
  public:
    // Starts a worker thread (asked for at the highest priority) that runs InitInstance once.
    // False when the system gives no thread.
    static bool CreateThread();
    // False always, so that the thread ends without a message loop. A queue found empty ends it
    // at once, without waiting for the mutex.
    bool InitInstance();
};

// The queue's mutex. Readers of the code tables on the user-interface thread take it, so that
// they never see a table half rebuilt.
std::mutex& GetInitPacketMutex();
// Answers queued and not yet taken by a worker.
size_t GetQueuedInitPacketCount();
// Waits until every started worker has ended (for shutdown); false when `timeoutMs` ran out.
bool WaitForInitThreads(uint32_t timeoutMs);

}  // namespace qdata
