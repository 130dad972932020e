#pragma once

// GDI+ for the engine. It may be neither started nor shut down in the library's entry point,
// so it starts at the first use and runs until ShutdownGdiplus (from TerminateScripter) or
// until the process ends.
//
// Every piece of code that calls GDI+ holds a GdiplusUse for as long as it does: the first
// use starts GDI+, and a shut-down waits for uses on other threads to end.
class GdiplusUse {
public:
    GdiplusUse();
    ~GdiplusUse();
    GdiplusUse(const GdiplusUse&) = delete;
    GdiplusUse& operator=(const GdiplusUse&) = delete;

    // Whether GDI+ runs; calls made without it fail through their own status.
    bool Ready() const { return ready_; }

private:
    bool ready_;
};

// Shuts GDI+ down when the engine started it; a later use starts it again. Refused (nothing
// happens) on a thread that holds a GdiplusUse.
void ShutdownGdiplus();

// Successful start-ups and shut-downs so far, for tests.
struct GdiplusCounts {
    int startups;
    int shutdowns;
};
GdiplusCounts GetGdiplusCounts();
