#include "common/tav_thread.h"

#include <gtest/gtest.h>

#include <atomic>

TEST(TavThread, StopClearsTheRunFlagWakesTheWorkerAndWaitsForIt) {
    TavThread worker;
    EXPECT_EQ(worker.Stop(), 0);  // nothing runs yet
    std::atomic<int> run{0};
    std::atomic<int> rounds{0};
    std::atomic<bool> finished{false};
    ASSERT_TRUE(worker.StartThread(
        [&] {
            // Waits for the wake-up between rounds, as the workers do.
            while (run.load() == 1) {
                ++rounds;
                worker.wakeEvent().Wait(10000);
            }
            finished = true;
        },
        &run));
    EXPECT_EQ(run.load(), 1);
    EXPECT_FALSE(worker.StartThread([] {}, nullptr));  // one thread at a time
    EXPECT_EQ(worker.Stop(), 1);  // well before the worker's 10 s wait runs out
    EXPECT_TRUE(finished);
    EXPECT_EQ(run.load(), 0);
    EXPECT_EQ(worker.state(), TavThread::kStateStopping);
    EXPECT_GE(rounds.load(), 1);
    EXPECT_EQ(worker.Stop(), 0);
}

TEST(TavThread, TheDestructorStopsARunningThread) {
    std::atomic<int> run{0};
    std::atomic<bool> finished{false};
    {
        TavThread worker;
        ASSERT_TRUE(worker.StartThread(
            [&] {
                while (run.load() == 1) worker.wakeEvent().Wait(10000);
                finished = true;
            },
            &run));
    }
    EXPECT_TRUE(finished);
}
