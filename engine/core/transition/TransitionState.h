#pragma once

#include <cstdint>
#include <mutex>

// The one screen transition of the process. The exports change it on whichever thread the
// script calls them, the frame loop on the frame thread: every change and every reading
// happens as a whole under one small lock, so neither side ever sees half of the other's.
class TransitionState {
public:
    using Clock = uint32_t (*)();

    // What the frame loop works with in one frame.
    struct Frame {
        bool active;
        bool started;
        bool finished;
        int32_t phase;
        int32_t type;
    };

    static constexpr int32_t InitialType = 256;

    // The exports.
    void SetType(int32_t type);
    int32_t Phase() const;
    void Begin(uint32_t milliseconds);
    void End();
    bool Finished() const;

    // The frame loop. Advance computes the phase of a started transition at the clock's
    // time and marks it finished once its time is up; Start starts the clock of a begun one;
    // Close returns the state to idle when the transition has finished and says so.
    Frame Advance();
    Frame Read() const;
    bool Start();
    bool Close();

    // The milliseconds clock (timeGetTime unless replaced); null restores it.
    void SetClock(Clock clock);

    // Idle, as when the library was loaded, with the type back at its initial value.
    void Reset();

    // The phase at 'elapsed' milliseconds of 'duration' (not 0): 0 to 256, 256 once the time
    // is over. Unsigned, so the wrap of the clock between start and now changes nothing.
    static int32_t PhaseAt(uint32_t elapsed, uint32_t duration);
    static bool TimeIsUp(uint32_t elapsed, uint32_t duration) { return elapsed > duration; }

private:
    uint32_t Now() const;

    mutable std::mutex mutex_;
    bool active_ = false;
    bool started_ = false;
    bool finished_ = true;
    int32_t phase_ = 0;
    uint32_t startTime_ = 0;
    uint32_t duration_ = 0;
    int32_t type_ = InitialType;
    Clock clock_ = nullptr;
};

extern TransitionState TheTransitionState;
