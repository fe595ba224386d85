#include "zembrix/serial_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

namespace zembrix {
namespace {

// A job that throws, whatever it throws, ends neither the worker nor the process;
// the jobs behind it still run, in order.
TEST(SerialWorkerTest, AThrowingJobDoesNotStopTheJobsBehindIt) {
    SerialWorker worker;
    std::vector<int> ran;
    worker.post([&ran] {
        ran.push_back(1);
        throw std::runtime_error("broken");
    });
    worker.post([&ran] {
        ran.push_back(2);
        throw 42;
    });
    worker.post([&ran] { ran.push_back(3); });
    ASSERT_TRUE(worker.waitUntilIdle(std::chrono::seconds(10)));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

// Waiting for the queue is bounded: a job that hangs makes the wait give up.
TEST(SerialWorkerTest, WaitingUntilIdleGivesUpAtItsLimit) {
    SerialWorker worker;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> after{false};
    worker.post([released] { released.wait(); });
    worker.post([&after] { after = true; });
    EXPECT_FALSE(worker.waitUntilIdle(std::chrono::milliseconds(20)));
    EXPECT_FALSE(after);
    release.set_value();
    EXPECT_TRUE(worker.waitUntilIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(after);
}

}  // namespace
}  // namespace zembrix
