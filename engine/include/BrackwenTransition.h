/* Screen transitions: the picture of one frame blended into the frames that follow.

   Draw the old scene in UpdateFrame and call BeginTransition there: that frame becomes the
   starting picture, and from the next frame on the engine draws it over the new scene that
   UpdateFrame draws, until the time is up. The shaped effects (types 1 to 8) need Direct3D
   buffering with texture layers: under GDI buffering they keep the old scene whole for their
   time and then cut to the new one; the cross-fade works under both. These functions only set
   or read the transition's state, without a lock: any thread, from UpdateFrame and from input
   handlers alike. While a transition runs the debug overlay is not shown. */
#ifndef BRACKWEN_TRANSITION_H
#define BRACKWEN_TRANSITION_H

#include "BrackwenApi.h"

BRACKWEN_EXTERN_C_BEGIN

/* The effects of SetTransitionType. Any other value (the initial 256 among them) draws no
   effect: the new scene shows at once and the transition still runs its time. */
typedef enum TransitionType {
    TransitionTypeCrossFade = 0,
    TransitionTypeColumnsFromLeft = 1,
    TransitionTypeColumnsFromRight = 2,
    TransitionTypeRowsFromTop = 3,
    TransitionTypeRowsFromBottom = 4,
    TransitionTypeEdgeBandsLeftRight = 5,
    TransitionTypeEdgeBandsTopBottom = 6,
    TransitionTypeCentreBandLeftRight = 7,
    TransitionTypeCentreBandTopBottom = 8,
    TransitionTypeNone = 256
} TransitionType;

BRACKWEN_STATIC_ASSERT(sizeof(TransitionType) == 4, "types are 32-bit");

/* The phase runs from 0 to TRANSITION_PHASE_END over the transition's time. */
#define TRANSITION_PHASE_END 256

/* Chooses the effect of the next transition; ignored while one runs. */
void BRACKWEN_CALL SetTransitionType(int32_t type);
/* -1 until the running transition's starting picture was taken, then its phase. */
int32_t BRACKWEN_CALL GetTransitionPhase(void);
/* Begins a transition of the given milliseconds (0 counts as 1) unless one is pending: the
   frame being drawn becomes its starting picture. Whenever WaitTransition gives non-zero a
   begin is taken, also in the UpdateFrame that called EndTransition. Any thread may call it. */
void BRACKWEN_CALL BeginTransition(uint32_t milliseconds);
/* Ends the running transition in the next frame; ignored before its picture was taken. */
void BRACKWEN_CALL EndTransition(void);
/* Non-zero when no transition is pending. */
int32_t BRACKWEN_CALL WaitTransition(void);

BRACKWEN_EXTERN_C_END

#endif
