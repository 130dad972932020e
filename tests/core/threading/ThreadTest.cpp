#include "threading/Thread.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>

namespace {

// Loops until asked to stop, recording on which thread it ran.
class LoopingThread : public Thread {
public:
    void Run() override {
        runThread = GetCurrentThreadId();
        sawRunning = IsRunning();
        while (KeepRunning())
            Sleep(1);
        ++runs;
    }
    std::atomic<DWORD> runThread{0};
    std::atomic<bool> sawRunning{false};
    std::atomic<int> runs{0};
};

// Begins late, so that a stop can be requested before the thread has begun.
class SlowStarter : public LoopingThread {
public:
    void OnBegin() override {
        Sleep(100);
        Thread::OnBegin();
    }
};

TEST(Thread, RunsOnItsOwnThreadUntilStopped) {
    LoopingThread t;
    t.Start();
    ASSERT_NE(t.Handle(), nullptr);
    while (t.runThread == 0)
        Sleep(1);
    EXPECT_NE(t.runThread.load(), GetCurrentThreadId());
    EXPECT_TRUE(t.sawRunning.load());
    t.Stop();
    EXPECT_EQ(t.Handle(), nullptr);
    EXPECT_EQ(t.runs.load(), 1);
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, StopRequestedBeforeTheThreadBeginsIsKept) {
    SlowStarter t;
    t.Start();
    t.RequestStop();
    // The worker must see the request once it begins, so Stop returns.
    auto stopped = std::async(std::launch::async, [&] { t.Stop(); });
    const bool inTime = stopped.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!inTime)
        t.RequestStop(); // let the lost request go through, so the test ends
    ASSERT_TRUE(inTime);
    EXPECT_EQ(t.runs.load(), 1);
}

TEST(Thread, StopWithoutAThreadReturnsAtOnce) {
    LoopingThread t;
    t.Stop();
    EXPECT_EQ(t.Handle(), nullptr);
    EXPECT_FALSE(t.KeepRunning());
    EXPECT_FALSE(t.IsRunning());
}

TEST(Thread, StartAgainStopsTheFirstThread) {
    LoopingThread t;
    t.Start();
    t.Start();
    t.Stop();
    EXPECT_EQ(t.runs.load(), 2);
}

TEST(Thread, ExecuteRunsOnTheCallingThread) {
    class Once : public Thread {
    public:
        void Run() override {
            thread = GetCurrentThreadId();
            keep = KeepRunning();
            running = IsRunning();
        }
        DWORD thread = 0;
        bool keep = false;
        bool running = false;
    } t;
    t.Execute();
    EXPECT_EQ(t.thread, GetCurrentThreadId());
    EXPECT_TRUE(t.keep);
    EXPECT_TRUE(t.running);
    EXPECT_FALSE(t.IsRunning());
}

std::atomic<int> finishedRuns{0};
std::atomic<bool> countingBegun{false};

// The base's destructor joins a thread that is inside Run. It cannot do so for a thread that
// has not reached Run yet: by then the object is a Thread again, whose Run is abstract, so a
// subclass that may be destroyed that early stops the thread in its own destructor.
TEST(Thread, DestructionStopsAndJoins) {
    class Counting : public Thread {
    public:
        void Run() override {
            countingBegun = true;
            while (KeepRunning())
                Sleep(1);
            Sleep(20); // still working when the destructor begins to wait
            ++finishedRuns;
        }
    };
    {
        Counting t;
        t.Start();
        while (!countingBegun)
            Sleep(1);
    }
    EXPECT_EQ(finishedRuns.load(), 1);
}

} // namespace
