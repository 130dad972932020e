#pragma once

// What the transition benchmark, its scripter module and its plain Direct3D 9 loop share
// inside one process: the program hands the record to InitializeScripter, the module gets it
// in Initialize, and the plain loop fills one of its own.

#include "BenchClock.h"

#include <cstdint>

// A stretch of frames: without a transition (type -1) it lasts the run's milliseconds; with
// one it lasts that transition, begun with the run's milliseconds, from a few frames after
// its start to its end.
struct TransitionBenchSegment {
    int32_t transitionType = -1;
    int frames = 0;
    double start = 0, end = 0;
    // The segment's first frame, in which a transition's snapshot is taken.
    double firstFrameMs = 0;

    double FrameMs() const { return frames > 1 && end > start ? (end - start) / (frames - 1) : 0; }
    double Rate() const {
        const double ms = FrameMs();
        return ms > 0 ? 1000.0 / ms : 0;
    }
};

// The segments of a session, one after another, in pairs: a stretch without a transition,
// then a transition, measured against its neighbour.
struct TransitionBenchRun {
    static constexpr int MaxSegments = 128;
    TransitionBenchSegment segments[MaxSegments];
    int count = 0;
    uint32_t milliseconds = 0;
    // Called by the scripter module on the frame thread before pair `next` begins, and with
    // count / 2 after the last: the plain loop takes its turns there while the engine waits.
    void (*handover)(void* context, int next) = nullptr;
    void* context = nullptr;

    void HandOver(int next) {
        if (handover)
            handover(context, next);
    }
};

// The frames left out at the start of a segment: the snapshot's frame and the first frames of
// the effect, or the first frames of a stretch without one.
constexpr int TransitionBenchWarmFrames = 3;

// The scene: one full-frame picture of this colour drawn onto the root layer every frame.
constexpr int TransitionBenchWidth = 1280;
constexpr int TransitionBenchHeight = 720;
constexpr uint32_t TransitionBenchScenePixel = 0xFF406080;

// Counts the frames of a segment by the times at which they begin. Begin at the beginning of
// the segment's first frame; Frame at the beginning of every later one, told whether the
// segment is over (its transition ended in the frame before): true once it is.
class TransitionBenchCounter {
public:
    void Begin(TransitionBenchSegment& segment, double now) {
        segment_ = &segment;
        segment.frames = 0;
        segment.start = segment.end = now;
        warm_ = TransitionBenchWarmFrames;
    }
    bool Frame(double now, bool over) {
        if (warm_ == TransitionBenchWarmFrames)
            segment_->firstFrameMs = now - segment_->start;
        if (warm_ > 0 && !over) {
            if (--warm_ > 0)
                return false;
            segment_->start = now;
        }
        ++segment_->frames;
        segment_->end = now;
        return over;
    }
    // Milliseconds measured so far.
    double Measured() const { return segment_->frames > 0 ? segment_->end - segment_->start : 0; }

private:
    TransitionBenchSegment* segment_ = nullptr;
    int warm_ = 0;
};
