#pragma once

#include "Captures.h"
#include "LayerSet.h"
#include "MessageWindow.h"

#include <atomic>
#include <cstdint>

// The sample game: two scenes, each a background from the archive with a message window, the
// first with an emblem that fades in and turns; a click, Enter or Space advances the text, a
// cross-fade leads from one scene to the next, C captures the frame, D shows or hides the engine's
// debug overlay, Esc or closing the window ends the game.
//
// Input arrives on the program's thread while the frame thread draws, so the handlers only
// leave requests that the next frame takes up; every layer is touched in UpdateFrame.
//
// MORROWLIT_AUTOPLAY set to "1" plays the game by itself and captures each scene; set to
// "loop" it goes round the scenes until the window is closed.
class Game {
public:
    bool Initialize(LayerRecord* root);
    // false: the game has ended.
    bool UpdateFrame();
    void Terminate();

    void RequestAdvance() { ++advanceRequests_; }
    void RequestCapture() { captureRequested_ = true; }
    void RequestExit() { exitRequested_ = true; }
    void RequestOverlay() { overlayRequested_ = true; }

private:
    enum class Autoplay { Off, Once, Loop };

    void EnterScene(int index);
    void LeaveScene();
    void Advance();
    void Autoplaying();
    void Draw();

    LayerRecord* root_ = nullptr;
    Autoplay autoplay_ = Autoplay::Off;
    Captures captures_;

    LayerSet sceneLayers_;
    LayerRecord* background_ = nullptr;
    LayerRecord* emblem_ = nullptr;
    MessageWindow window_;
    intptr_t music_ = 0;

    int scene_ = -1;
    int message_ = 0;
    // The scene to enter in the next frame (after this frame became a transition's start).
    int nextScene_ = -1;
    bool ending_ = false;
    uint32_t frame_ = 0;
    uint32_t sceneFrame_ = 0;
    uint32_t revealedAt_ = 0;
    int captureCount_ = 0;
    bool firstRound_ = true;
    bool transitionCaptured_ = false;
    bool sceneCaptured_ = false;

    std::atomic<int> advanceRequests_{0};
    std::atomic<bool> captureRequested_{false};
    std::atomic<bool> exitRequested_{false};
    std::atomic<bool> overlayRequested_{false};
    bool overlay_ = false;
};
