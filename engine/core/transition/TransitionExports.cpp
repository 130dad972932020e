/*
 * C entry points that hand each call to TheTransitionState, which does the locking.
 */
#include "BrackwenTransition.h"
#include "transition/TransitionState.h"

extern "C" {

void BRACKWEN_CALL SetTransitionType(int32_t type) {
    TheTransitionState.SetType(type);
}

int32_t BRACKWEN_CALL GetTransitionPhase(void) {
    return TheTransitionState.Phase();
}

void BRACKWEN_CALL BeginTransition(uint32_t milliseconds) {
    TheTransitionState.Begin(milliseconds);
}

void BRACKWEN_CALL EndTransition(void) {
    TheTransitionState.End();
}

// Does not block: it returns 1 once finished, else 0, so callers poll.
int32_t BRACKWEN_CALL WaitTransition(void) {
    return TheTransitionState.Finished() ? 1 : 0;
}
}
