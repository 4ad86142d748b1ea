#include "qdata/init_packet_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <system_error>
#include <thread>

#include "common/run_log.h"

namespace qdata {

namespace {

// Guarded by GetInitPacketMutex(); the count mirrors its size so that a worker can see an empty
// queue without waiting behind a decoding.
std::deque<std::unique_ptr<CNI_ReceiveData>>& Queue() {
    static std::deque<std::unique_ptr<CNI_ReceiveData>> queue;
    return queue;
}
std::atomic<size_t> g_queued{0};

// Workers are detached; shutdown waits for them through this count.
std::mutex g_workersMutex;
std::condition_variable g_workersDone;
int g_workers = 0;

void WorkerEnded() {
    std::lock_guard<std::mutex> lock(g_workersMutex);
    if (--g_workers == 0) g_workersDone.notify_all();
}

}  // namespace

CNI_ReceiveData::CNI_ReceiveData(const CommNotifyData& notify, InitPacketDecoder* receiver)
    : session(notify.session), serverKind(notify.serverKind), state(1), frame(receiver) {
    if (notify.data != nullptr && notify.total > 0) {
        data.assign(notify.data, notify.data + notify.total);
    }
    length = static_cast<uint32_t>(data.size());
}

std::mutex& GetInitPacketMutex() {
    static std::mutex mutex;
    return mutex;
}

size_t GetQueuedInitPacketCount() { return g_queued.load(); }

void QueueInitPacket(std::unique_ptr<CNI_ReceiveData> record) {
    if (!record) return;
    {
        std::lock_guard<std::mutex> lock(GetInitPacketMutex());
        Queue().push_back(std::move(record));
        g_queued.store(Queue().size());
    }
    if (!CDataInitThread::CreateThread()) {
        // Without a worker the answer would wait for the next one; decode it here instead.
        AppendRunLogLine("初始化数据:无法启动解码线程");
        CDataInitThread().InitInstance();
    }
}

bool CDataInitThread::CreateThread() {
    {
        std::lock_guard<std::mutex> lock(g_workersMutex);
        ++g_workers;
    }
    try {
        // Thread priorities are not ours to raise on this system; every worker runs at normal
        // priority.
        std::thread([] {
            CDataInitThread worker;
            worker.InitInstance();
            WorkerEnded();
        }).detach();
        return true;
    } catch (const std::system_error&) {
        WorkerEnded();
        return false;
    }
}

bool CDataInitThread::InitInstance() {
    if (g_queued.load() == 0) return false;
    std::lock_guard<std::mutex> lock(GetInitPacketMutex());
    if (Queue().empty()) return false;
    std::unique_ptr<CNI_ReceiveData> record = std::move(Queue().front());
    Queue().pop_front();
    g_queued.store(Queue().size());
    if (record->frame != nullptr) {
        try {
            record->frame->ProcessCodeTablePacket(*record, nullptr, 0);
        } catch (...) {
            // A worker never takes the process down; the tables keep what was built.
            AppendRunLogLine("初始化数据:解码失败");
        }
    }
    return false;  // the record and its copy of the answer go with `record`
}

bool WaitForInitThreads(uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(g_workersMutex);
    return g_workersDone.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [] { return g_workers == 0; });
}

}  // namespace qdata
