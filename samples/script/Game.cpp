/*
 * Runs the sample game one frame at a time. UpdateFrame first finishes the previous frame's
 * capture and any scene change, then applies the input requests, reveals text, lets autoplay act,
 * draws and hands the frame to the captures. Advance only records the next scene in nextScene_;
 * the switch happens at the start of the following frame, so the old scene is still drawn once as
 * the transition begins. The atomics are the hand-over point from the input handlers.
 */
#include "Game.h"

#include "Brackwen.h"

#include <cstdio>
#include <windows.h>

namespace {
struct Scene {
    const wchar_t* background;
    bool emblem;
    const wchar_t* music;
    const wchar_t* messages[2];
    // Autoplay's capture once the first message is shown.
    const wchar_t* capture;
};

const Scene Scenes[] = {
    {L"sample/dawn.png",
     true,
     L"bgm/dawn",
     {L"朝靄の向こうに、灯りがひとつ揺れていた。",
      L"「ようこそ、モロウリットへ。」\n旅はここから始まる。"},
     L"01-dawn.bmp"},
    {L"sample/night.png",
     false,
     L"bgm/night",
     {L"夜が明けるまで、物語を聞かせよう。", nullptr},
     L"03-night.bmp"},
};
constexpr int SceneCount = sizeof(Scenes) / sizeof(Scenes[0]);

constexpr uint32_t CrossFadeMilliseconds = 800;
// The 256-pixel emblem placed here has its middle, and so its rotation centre, at 772 + 128 = 900
// and 172 + 128 = 300.
constexpr int EmblemX = 772, EmblemY = 172;
constexpr uint32_t EmblemFadeFrames = 16;
// Characters per frame, and frames a shown message stays before autoplay goes on.
constexpr int RevealPerFrame = 1;
constexpr uint32_t AutoplayHold = 20;

void Log(const wchar_t* format, int value) {
    ThrowErrorMessage(L"Sample", format, value);
}
} // namespace

bool Game::Initialize(LayerRecord* root) {
    root_ = root;
    // An unset or empty variable leaves autoplay off, as does "0"; "loop" selects Loop, and other
    // short values play once.
    char value[8] = {};
    if (GetEnvironmentVariableA("MORROWLIT_AUTOPLAY", value, sizeof(value)) > 0)
        autoplay_ = lstrcmpA(value, "loop") == 0 ? Autoplay::Loop
                    : lstrcmpA(value, "0") == 0  ? Autoplay::Off
                                                 : Autoplay::Once;
    if (!root)
        ThrowErrorMessage(L"Sample", L"no root layer: the frame buffer could not be made");
    return true;
}

// Call it only with the previous scene's layers gone, since it overwrites the pointers to them.
// sceneFrame_ is the starting point of the emblem's fade.
void Game::EnterScene(int index) {
    const Scene& scene = Scenes[index];
    scene_ = index;
    sceneFrame_ = frame_;
    sceneCaptured_ = false;
    message_ = 0;
    background_ = sceneLayers_.Create(nullptr, 0, 0, 1280, 720);
    LoadImageLayer(background_, scene.background);
    emblem_ = nullptr;
    if (scene.emblem) {
        emblem_ = sceneLayers_.Create(nullptr, 0, 0, 256, 256);
        LoadImageLayer(emblem_, L"sample/emblem.png");
    }
    window_.Create(sceneLayers_);
    window_.Show(scene.messages[0]);
    music_ = CreateSound(reinterpret_cast<intptr_t>(scene.music), 1);
    Log(L"scene %d", index);
}

void Game::LeaveScene() {
    DestroySound(music_);
    music_ = 0;
    // The message window was built from the same layer set, so it is replaced below along with the
    // cleared pointers; otherwise they would refer to destroyed layers.
    sceneLayers_.DestroyAll();
    background_ = emblem_ = nullptr;
    window_ = MessageWindow();
    Log(L"layers live %d", LiveLayers());
}

// Takes one step per call: completes the text being revealed, else shows the next message, else
// moves to the next scene or ends. Calls are ignored once a scene change or the end is due.
void Game::Advance() {
    if (nextScene_ >= 0 || ending_)
        return;
    if (!window_.Revealed()) {
        window_.RevealAll();
        return;
    }
    const Scene& scene = Scenes[scene_];
    // The 2 is the size of Scene::messages; a null second message ends the scene after the first.
    if (message_ + 1 < 2 && scene.messages[message_ + 1]) {
        window_.Show(scene.messages[++message_]);
        return;
    }
    int next = scene_ + 1;
    if (next == SceneCount) {
        if (autoplay_ != Autoplay::Loop) {
            ending_ = true;
            return;
        }
        next = 0;
        // Stops autoplay's captures, so later rounds do not write the same files again.
        firstRound_ = false;
    }
    // This frame, still of the old scene, is the transition's first picture. The effects need
    // Direct3D buffering; under GDI buffering the scene changes with a cut.
    if (GetBufferingMode() == BufferingDirect3D) {
        SetTransitionType(TransitionTypeCrossFade);
        BeginTransition(CrossFadeMilliseconds);
    }
    transitionCaptured_ = false;
    nextScene_ = next;
}

void Game::Autoplaying() {
    if (autoplay_ == Autoplay::Off)
        return;
    if (firstRound_ && !transitionCaptured_ && GetTransitionPhase() >= 96) {
        captures_.Request(L"02-crossfade.bmp");
        transitionCaptured_ = true;
    }
    // A scene is captured, and left, only once the cross-fade into it has ended.
    if (!window_.Revealed() || !WaitTransition() || captures_.Pending()) {
        // Moves forward in each frame that is not ready, so the hold counts from the last such
        // frame: if that was frame 100, Advance runs in frame 120.
        revealedAt_ = frame_;
        return;
    }
    if (firstRound_ && !sceneCaptured_) {
        captures_.Request(Scenes[scene_].capture);
        sceneCaptured_ = true;
    }
    if (frame_ >= revealedAt_ + AutoplayHold)
        Advance();
}

void Game::Draw() {
    DrawLayer(root_, background_);
    if (emblem_) {
        // Fades in over the scene's first frames while it turns about its middle.
        const uint32_t shown = frame_ - sceneFrame_;
        // Over 16 frames the alpha goes from 0 through 127 at frame 8 to 255, where it stays.
        const uint32_t alpha = shown >= EmblemFadeFrames ? 255 : shown * 255 / EmblemFadeFrames;
        const float angle = static_cast<float>(frame_ % 360);
        DrawLayerXYWHAlphaRotationPivot(root_, emblem_, EmblemX, EmblemY, 256, 256, 0, 0, 256, 256,
                                        alpha, angle, 128, 128);
    }
    window_.Draw(root_);
}

bool Game::UpdateFrame() {
    ++frame_;
    if (frame_ == 2)
        Log(L"first frame presented (%d)", 1);
    // Runs before the exit test, so a capture asked for in the last frame is still written, and
    // before new requests, which a pending one would block.
    captures_.Collect();
    if (exitRequested_)
        return false;
    // The change comes before the input is applied, so waiting clicks act on the new scene.
    if (nextScene_ >= 0) {
        LeaveScene();
        EnterScene(nextScene_);
        nextScene_ = -1;
    } else if (scene_ < 0) {
        EnterScene(0);
    }
    // The exchange takes all waiting clicks at once; one arriving during the loop is kept for the
    // next frame.
    for (int n = advanceRequests_.exchange(0); n > 0; --n)
        Advance();
    window_.Reveal(RevealPerFrame);
    Autoplaying();
    // Several presses between two frames make one capture. The request has to precede AfterDraw
    // below to catch this frame.
    if (captureRequested_.exchange(false)) {
        wchar_t name[32];
        swprintf(name, 32, L"capture-%03d.bmp", ++captureCount_);
        captures_.Request(name);
    }
    if (overlayRequested_.exchange(false)) {
        // Frame rate and load, memory and the live layers of each kind.
        overlay_ = !overlay_;
        for (int flag : {0, 1, 3, 6})
            SetDebugInfoFlag(flag, overlay_ ? 1 : 0);
    }
    Draw();
    captures_.AfterDraw(root_);
    return !ending_;
}

// Leaves the scene before the last count, so that figure shows the layers that outlived it. scene_
// is still negative if no frame entered a scene.
void Game::Terminate() {
    if (!WaitTransition())
        ThrowErrorMessage(L"Sample", L"ended during a transition");
    if (scene_ >= 0)
        LeaveScene();
    Log(L"ended with %d layers live", LiveLayers());
}
