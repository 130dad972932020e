#include "transition/TransitionState.h"

#include <windows.h>
#include <mmsystem.h>

namespace {
using Guard = std::lock_guard<std::mutex>;
}

// With a duration of 1000, 500 ms give 128 and 1000 ms give 256, yet the time is up only at 1001.
int32_t TransitionState::PhaseAt(uint32_t elapsed, uint32_t duration) {
    if (TimeIsUp(elapsed, duration))
        return 256;
    // 64 bits: elapsed × 256 would overflow 32 after 2^24 ms (4.6 hours).
    return static_cast<int32_t>(uint64_t{elapsed} * 256u / duration);
}

uint32_t TransitionState::Now() const {
    return clock_ ? clock_() : timeGetTime();
}

void TransitionState::SetClock(Clock clock) {
    Guard guard(mutex_);
    clock_ = clock;
}

void TransitionState::SetType(int32_t type) {
    Guard guard(mutex_);
    if (!started_)
        type_ = type;
}

int32_t TransitionState::Phase() const {
    Guard guard(mutex_);
    return started_ ? phase_ : -1;
}

void TransitionState::Begin(uint32_t milliseconds) {
    Guard guard(mutex_);
    // Once WaitTransition says a transition is over, a new one is taken even before the frame
    // loop has torn the old one down: it takes the place of the old, whose starting picture
    // goes when the new one's is taken.
    if (active_ && !finished_)
        return;
    active_ = true;
    phase_ = 0;
    finished_ = false;
    duration_ = milliseconds == 0 ? 1 : milliseconds;
    started_ = false;
}

void TransitionState::End() {
    Guard guard(mutex_);
    // Before Start an End is ignored, so Close cannot end a transition whose clock never ran.
    if (active_ && started_)
        finished_ = true;
}

bool TransitionState::Finished() const {
    Guard guard(mutex_);
    return finished_;
}

TransitionState::Frame TransitionState::Read() const {
    Guard guard(mutex_);
    return {active_, started_, finished_, phase_, type_};
}

TransitionState::Frame TransitionState::Advance() {
    Guard guard(mutex_);
    if (active_ && started_) {
        const uint32_t elapsed = Now() - startTime_;
        phase_ = PhaseAt(elapsed, duration_);
        if (TimeIsUp(elapsed, duration_))
            finished_ = true;
    }
    return {active_, started_, finished_, phase_, type_};
}

bool TransitionState::Start() {
    Guard guard(mutex_);
    if (!active_ || started_)
        return false;
    started_ = true;
    startTime_ = Now();
    return true;
}

bool TransitionState::Close() {
    Guard guard(mutex_);
    if (!active_ || !finished_)
        return false;
    // finished_ stays true, so Finished still answers yes until the next Begin.
    active_ = false;
    started_ = false;
    return true;
}

void TransitionState::Reset() {
    Guard guard(mutex_);
    active_ = started_ = false;
    finished_ = true;
    phase_ = 0;
    startTime_ = duration_ = 0;
    type_ = InitialType;
}
