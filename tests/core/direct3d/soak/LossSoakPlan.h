#pragma once

// What the loss soak and its scripter module share: InitializeScripter hands the script this
// record's address as its argument. Both sides are built by the same compiler.
#include <atomic>
#include <cstdint>

struct LossSoakPlan {
    uint32_t seed = 1;
    // The frame buffer is re-created inside UpdateFrame once in every period of this many
    // frames; 0 never.
    int recreateEvery = 120;
    // The soak asks the script to end the game.
    std::atomic<bool> stop{false};
    // While the soak measures: the script holds no layer, re-creates nothing and asks for no
    // window mode.
    std::atomic<bool> quiet{false};
    // Frames drawn quiet with no transition running.
    std::atomic<int> quietFrames{0};

    // What the script did.
    std::atomic<int> frames{0};
    std::atomic<int> recreations{0};
    std::atomic<int> failedRecreations{0};
    std::atomic<int> transitions{0};
    std::atomic<int> renderTargets{0};
    std::atomic<int> backBufferCopies{0};
    std::atomic<int> texts{0};
    std::atomic<int> captures{0};
    std::atomic<int> windowModeRequests{0};
    // Layers the script holds now.
    std::atomic<int> layers{0};
    std::atomic<bool> terminated{false};
};
