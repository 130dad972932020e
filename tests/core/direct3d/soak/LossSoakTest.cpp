// The loss soak as a test: a short run under ./test, any length by hand or from the soak
// benchmark.
//   loss_soak_tests [--seconds=N] [--seed=S] [--recreate-every=FRAMES] [gtest flags]
#include "LossSoak.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>

namespace {

LossSoakSettings settings;

// Growth of the private memory between the mark and the end that is still flat: which of the
// engine's large blocks (a 16 MiB render-target copy, 8 MiB back-buffer copies) the heap has
// at either moment varies by about that much. A frame buffer whose retired root kept its
// device cost more than twice this each time it was re-created.
constexpr double FlatMegabytes = 32.0;

TEST(LossSoak, EveryLossIsRecoveredAndNothingIsLeftBehind) {
    const LossSoakReport r = RunLossSoak(settings);
    PrintLossSoakReport(r, stdout);
    ASSERT_TRUE(r.initialized);
    EXPECT_EQ("", r.stoppedBecause) << "seed " << r.seed;
    EXPECT_TRUE(r.ended) << "the frame loop did not end";
    EXPECT_TRUE(r.terminated) << "the script's Terminate did not run";
    // It did what it is for.
    EXPECT_GT(r.faults.losses, 0);
    EXPECT_GT(r.faults.failedResets, 0);
    EXPECT_GT(r.recreations, 0);
    EXPECT_GT(r.modeSwitches, 0);
    // Every loss over within a few notifications of the window once the faults stopped.
    EXPECT_LE(r.longestRecoveryNotifications, 3) << "seed " << r.seed;
    // Nothing drawn on a device that waits for its reset, nothing of the default pool left
    // over a reset.
    EXPECT_EQ(0, r.faults.drawsWhileWaiting) << "seed " << r.seed;
    EXPECT_EQ(0, r.faults.realFailedResets) << "seed " << r.seed;
    // No error but the resets refused on purpose: nothing of a gone frame buffer is used on
    // the new one.
    EXPECT_EQ(0, r.messageCount) << "seed " << r.seed;
    EXPECT_EQ(r.liveAtStart, r.liveAtEnd);
    EXPECT_LE(r.mostEngineLayers, 6) << "the engine's own layers pile up";
    EXPECT_LE(r.memoryAtEnd - r.memoryAtMark, FlatMegabytes) << "seed " << r.seed;
    // Nothing keeps a gone frame buffer's device.
    EXPECT_EQ(1, r.devicesAtMark) << "seed " << r.seed;
    EXPECT_EQ(1, r.devicesAtEnd) << "seed " << r.seed;
}

unsigned long Option(int argc, char** argv, const char* name, unsigned long fallback) {
    const size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, length) == 0)
            return std::strtoul(argv[i] + length, nullptr, 10);
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    settings.seconds = static_cast<int>(Option(argc, argv, "--seconds=", settings.seconds));
    settings.seed = static_cast<uint32_t>(Option(argc, argv, "--seed=", 0));
    settings.recreateEvery =
        static_cast<int>(Option(argc, argv, "--recreate-every=", settings.recreateEvery));
    return RUN_ALL_TESTS();
}
