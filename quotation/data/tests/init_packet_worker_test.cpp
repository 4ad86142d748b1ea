/*
 * Checks the queue that hands received packets to worker threads for decoding. A test builds a
 * CNI_ReceiveData from a notification, gives it up to QueueInitPacket and lets a worker call the
 * decoder named in the record. The queue and its mutex are shared by the tests, so those that
 * queue a record call WaitForInitThreads before they look at the results.
 */
#include "qdata/init_packet_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using qdata::CNI_ReceiveData;

// The page frame's decoder: records the order of the answers, the threads they ran on and
// whether two decodings ever overlapped.
class RecordingDecoder : public qdata::InitPacketDecoder {
  public:
    int ProcessCodeTablePacket(const CNI_ReceiveData& record, void* window, int flag) override {
        // fetch_add returns the count before the call, so anything but 0 means that another
        // decoding is still inside.
        if (active_.fetch_add(1) != 0) overlapped_ = true;
        // Long enough for the other workers to be waiting on the mutex meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        {
            // The vectors have a lock of their own, so recording stays orderly even when two
            // decodings overlap, which is the failure to be detected.
            std::lock_guard<std::mutex> lock(mutex_);
            order_.emplace_back(record.data.begin(), record.data.end());
            threads_.push_back(std::this_thread::get_id());
            windows_.push_back(window);
            flags_.push_back(flag);
        }
        active_.fetch_sub(1);
        return 1;
    }

    std::mutex mutex_;
    std::vector<std::string> order_;
    std::vector<std::thread::id> threads_;
    std::vector<void*> windows_;
    std::vector<int> flags_;
    std::atomic<int> active_{0};
    std::atomic<bool> overlapped_{false};
};

// Imitates a finished transfer, with done equal to total. notify.data merely borrows the string,
// which has to live until the CNI_ReceiveData constructor has made its copy.
std::unique_ptr<CNI_ReceiveData> MakeRecord(const std::string& bytes,
                                            qdata::InitPacketDecoder* frame) {
    CommNotifyData notify;
    notify.size = 36;
    notify.session = 7;
    notify.kind = kNotifyReceived;
    notify.status = kProgressComplete;
    notify.total = static_cast<uint32_t>(bytes.size());
    notify.done = notify.total;
    notify.data = reinterpret_cast<const uint8_t*>(bytes.data());
    return std::make_unique<CNI_ReceiveData>(notify, frame);
}

TEST(InitPacketWorker, RecordOwnsACopyOfTheAnswer) {
    std::string bytes = "abcdef";
    auto record = MakeRecord(bytes, nullptr);
    bytes.assign("zzzzzz");  // the receiver's buffer is gone once the message is handled
    EXPECT_EQ(std::string(record->data.begin(), record->data.end()), "abcdef");
    EXPECT_EQ(record->length, 6u);
    EXPECT_EQ(record->session, 7u);
    EXPECT_EQ(record->state, 1);
}

TEST(InitPacketWorker, ThreePacketsAreDecodedInOrderOneAtATime) {
    RecordingDecoder decoder;
    for (const char* text : {"first", "second", "third"}) {
        // The temporary string ends with this statement, so the worker depends on the copy in the
        // record.
        qdata::QueueInitPacket(MakeRecord(text, &decoder));
    }
    // The decoder lives on this stack: the workers must be through before its vectors are read
    // without the lock and before it is destroyed.
    ASSERT_TRUE(qdata::WaitForInitThreads(10000));
    EXPECT_EQ(decoder.order_, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(decoder.overlapped_.load());
    for (size_t i = 0; i < decoder.threads_.size(); ++i) {
        EXPECT_NE(decoder.threads_[i], std::this_thread::get_id());
        EXPECT_EQ(decoder.windows_[i], nullptr);
        EXPECT_EQ(decoder.flags_[i], 0);
    }
    EXPECT_EQ(qdata::GetQueuedInitPacketCount(), 0u);
}

TEST(InitPacketWorker, QueueingWaitsWhileAnAnswerIsDecoded) {
    RecordingDecoder decoder;
    // Holding the mutex stands for a decoding under way: the queueing call must wait for it.
    std::unique_lock<std::mutex> hold(qdata::GetInitPacketMutex());
    std::atomic<bool> queued{false};
    // The call needs a thread of its own; made here, it would wait for a mutex that this very
    // thread holds.
    std::thread sender([&] {
        qdata::QueueInitPacket(MakeRecord("late", &decoder));
        queued = true;
    });
    // Gives a call that does not wait the time to set the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(queued.load());
    // Unlocking has to precede the join, since the sender cannot finish while the mutex is held.
    hold.unlock();
    sender.join();
    ASSERT_TRUE(qdata::WaitForInitThreads(10000));
    EXPECT_EQ(decoder.order_, std::vector<std::string>{"late"});
}

TEST(InitPacketWorker, WorkerFindingTheQueueEmptyEndsAtOnce) {
    // A worker left from an earlier test could still hold the mutex or have a record queued, so it
    // is waited out first.
    ASSERT_TRUE(qdata::WaitForInitThreads(10000));
    ASSERT_EQ(qdata::GetQueuedInitPacketCount(), 0u);
    // Even while the mutex is held elsewhere the worker does not wait for it.
    std::unique_lock<std::mutex> hold(qdata::GetInitPacketMutex());
    auto result =
        std::async(std::launch::async, [] { return qdata::CDataInitThread().InitInstance(); });
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // With no record to take, InitInstance answers false.
    EXPECT_FALSE(result.get());
}

TEST(InitPacketWorker, NullRecordIsIgnored) {
    qdata::QueueInitPacket(nullptr);
    EXPECT_EQ(qdata::GetQueuedInitPacketCount(), 0u);
}

}  // namespace
