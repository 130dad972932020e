// GDI+ started by its first use, once, and shut down once; a shut-down waits for uses on
// other threads and is refused under a use of its own thread.
#include "state/GdiplusRuntime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <windows.h>

namespace {

TEST(GdiplusRuntime, TheFirstUseStartsItAndOneShutDownEndsIt) {
    ShutdownGdiplus();
    const GdiplusCounts before = GetGdiplusCounts();
    {
        GdiplusUse outer;
        EXPECT_TRUE(outer.Ready());
        GdiplusUse inner;
        EXPECT_TRUE(inner.Ready());
        // Refused: this thread is using it.
        ShutdownGdiplus();
    }
    {
        GdiplusUse again;
        EXPECT_TRUE(again.Ready());
    }
    GdiplusCounts now = GetGdiplusCounts();
    EXPECT_EQ(before.startups + 1, now.startups);
    EXPECT_EQ(before.shutdowns, now.shutdowns);

    ShutdownGdiplus();
    ShutdownGdiplus();
    now = GetGdiplusCounts();
    EXPECT_EQ(before.startups + 1, now.startups);
    EXPECT_EQ(before.shutdowns + 1, now.shutdowns);

    // A later use starts it again.
    GdiplusUse later;
    EXPECT_TRUE(later.Ready());
    EXPECT_EQ(before.startups + 2, GetGdiplusCounts().startups);
}

TEST(GdiplusRuntime, AShutDownWaitsForTheUsesOfOtherThreads) {
    const HANDLE inUse = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> released{false};
    std::thread user([&] {
        GdiplusUse use;
        SetEvent(inUse);
        Sleep(100);
        released = true;
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(inUse, 10000));
    ShutdownGdiplus();
    EXPECT_TRUE(released.load());
    user.join();
    CloseHandle(inUse);
}

} // namespace
