// The loss soak's scripter module: every frame it draws a changing set of texture layers,
// render targets, back-buffer copies and text layers onto the root, begins transitions, asks
// for frame captures and now and then re-creates the frame buffer from inside UpdateFrame,
// making a render target in the same frame. It finds the new root through a layer module
// that keeps the device manager. Its choices come from the plan's seed.
#include "Brackwen.h"
#include "BrackwenD3d9.h"
#include "LossSoakPlan.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

using ProbeManagerFunction = d3d9::ID3d9Manager*(BRACKWEN_CALL*)(void);

struct Layer {
    LayerRecord* record;
    int x, y, w, h;
    float turn;
};

struct Game {
    LossSoakPlan* plan = nullptr;
    std::mt19937 random;
    LayerRecord* root = nullptr;
    d3d9::ID3d9Manager* manager = nullptr;
    std::vector<Layer> pictures, targets, copies, texts;
    int recreateAt = -1;
    int recreations = 0;

    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool Chance(int inverse) { return inverse > 0 && Between(1, inverse) == 1; }
    uint32_t Colour() { return 0xFF000000u | (random() & 0xFFFFFFu); }
};

Game game;

void Count() {
    game.plan->layers = static_cast<int>(game.pictures.size() + game.targets.size() +
                                         game.copies.size() + game.texts.size());
}

// The root of the frame buffer there is now, through the manager every layer module gets.
LayerRecord* CurrentRoot() {
    if (!game.manager) {
        CreateLayer(L"ManagerProbe", 0, 0, 1, 1);
        const HMODULE probe = GetModuleHandleW(L"ManagerProbe.dll");
        const auto function =
            probe ? reinterpret_cast<ProbeManagerFunction>(
                        reinterpret_cast<void*>(GetProcAddress(probe, "ProbeManager")))
                  : nullptr;
        game.manager = function ? function() : nullptr;
    }
    return game.manager ? game.manager->GetRootLayer() : nullptr;
}

Layer Made(LayerRecord* record, int w, int h) {
    return {record,
            game.Between(-40, 1240),
            game.Between(-40, 680),
            w,
            h,
            static_cast<float>(game.Between(-30, 30))};
}

void Drop(std::vector<Layer>& layers) {
    if (layers.empty())
        return;
    const size_t i = static_cast<size_t>(game.Between(0, static_cast<int>(layers.size()) - 1));
    DestroyLayer(layers[i].record);
    layers.erase(layers.begin() + static_cast<ptrdiff_t>(i));
}

void DropAll(std::vector<Layer>& layers) {
    for (const Layer& layer : layers)
        DestroyLayer(layer.record);
    layers.clear();
}

// Every pixel of the layer through its own lock.
void Paint(LayerRecord* layer, uint32_t colour) {
    int32_t pitch = 0;
    if (!layer->Invoke(layer, LAYER_COMMAND_LOCK, reinterpret_cast<intptr_t>(&pitch), 0))
        return;
    int32_t w = 0, h = 0;
    layer->Invoke(layer, LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                  reinterpret_cast<intptr_t>(&h));
    auto rows =
        reinterpret_cast<uint32_t**>(layer->Invoke(layer, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
    for (int y = 0; rows && y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[y][x] = colour ^ static_cast<uint32_t>((x / 8 + y / 8) & 1 ? 0x00404040 : 0);
    layer->Invoke(layer, LAYER_COMMAND_UNLOCK, 0, 0);
}

void AddPicture() {
    const int w = game.Between(8, 320), h = game.Between(8, 240);
    if (LayerRecord* layer = CreateLayer(nullptr, 0, 0, w, h)) {
        if (game.Chance(2))
            FillRectLayer(layer, nullptr, game.Colour());
        else
            Paint(layer, game.Colour());
        game.pictures.push_back(Made(layer, w, h));
    }
}

// A render target (surface type 1) with a picture drawn into it, or a copy of the back buffer
// (surface type 4).
void AddSurface(intptr_t type) {
    const int w = game.Between(16, 300), h = game.Between(16, 200);
    LayerRecord* layer = CreateLayer(nullptr, 0, 0, w, h);
    if (!layer)
        return;
    layer->Invoke(layer, LAYER_COMMAND_SET_SURFACE_TYPE, type, 0);
    if (type == SurfaceRenderTarget) {
        FillRectLayer(layer, nullptr, game.Colour());
        if (!game.pictures.empty())
            DrawLayerXY(layer, game.pictures.front().record, game.Between(0, 40),
                        game.Between(0, 40));
        game.targets.push_back(Made(layer, w, h));
        ++game.plan->renderTargets;
    } else {
        game.copies.push_back(Made(layer, w, h));
        ++game.plan->backBufferCopies;
    }
}

void AddText() {
    LayerRecord* layer = CreateLayer(L"Glyphant", 0, 0, 420, 64);
    if (!layer)
        return;
    layer->Invoke(layer, LAYER_COMMAND_SET_TEXT_COLOR, static_cast<intptr_t>(game.Colour()), 0);
    layer->Invoke(layer, LAYER_COMMAND_SET_TEXT, reinterpret_cast<intptr_t>(L"夜明けの街"), 0);
    game.texts.push_back(Made(layer, 420, 64));
    ++game.plan->texts;
}

void ChangeText() {
    if (game.texts.empty())
        return;
    static const wchar_t* const pieces[] = {L"あ", L"漢字", L"Morrowlit", L"、", L"soak"};
    LayerRecord* layer =
        game.texts[static_cast<size_t>(game.Between(0, static_cast<int>(game.texts.size()) - 1))]
            .record;
    const wchar_t* piece = pieces[game.Between(0, 4)];
    if (game.Chance(6))
        layer->Invoke(layer, LAYER_COMMAND_SET_TEXT, reinterpret_cast<intptr_t>(piece), 0);
    else
        layer->Invoke(layer, LAYER_COMMAND_ADD_TEXT, reinterpret_cast<intptr_t>(piece), 0);
}

// The frame buffer released and made again from inside UpdateFrame, and a render target made
// in the same frame. The layers made on the old one are given back first, as a game gives them
// back: they would draw nothing on the new one, and their textures would keep the old device.
void Recreate() {
    DropAll(game.pictures);
    DropAll(game.targets);
    DropAll(game.copies);
    DropAll(game.texts);
    ReleaseFrameBuffer();
    if (CreateFrameBuffer() != 1)
        ++game.plan->failedRecreations;
    ++game.plan->recreations;
    game.root = CurrentRoot();
    AddSurface(SurfaceRenderTarget);
}

void DrawAll(const std::vector<Layer>& layers) {
    for (const Layer& layer : layers)
        DrawLayerXYWHAlphaRotation(game.root, layer.record, layer.x, layer.y, layer.w, layer.h, 0,
                                   0, layer.w, layer.h,
                                   static_cast<uint32_t>(game.Between(96, 255)), layer.turn);
}

} // namespace

extern "C" {

int BRACKWEN_CALL Initialize(intptr_t argument, LayerRecord* root) {
    game = Game();
    game.plan = reinterpret_cast<LossSoakPlan*>(argument);
    if (!game.plan)
        return 0;
    game.random.seed(game.plan->seed);
    game.root = root;
    CurrentRoot();
    return 1;
}

int BRACKWEN_CALL UpdateFrame(void) {
    LossSoakPlan& plan = *game.plan;
    if (plan.stop)
        return 0;
    ++plan.frames;
    // While the soak measures the memory the script holds nothing, so that what it finds is
    // the engine's alone.
    if (plan.quiet) {
        if (!WaitTransition())
            EndTransition();
        else
            ++plan.quietFrames;
        DropAll(game.pictures);
        DropAll(game.targets);
        DropAll(game.copies);
        DropAll(game.texts);
        Count();
        if (game.root)
            FillRectLayer(game.root, nullptr, 0xFF203040u);
        return 1;
    }
    // Once in every period, at a place in it the seed chooses.
    if (plan.recreateEvery > 0 && plan.frames % plan.recreateEvery == 1)
        game.recreateAt = plan.frames + game.Between(0, plan.recreateEvery - 1);
    // Every other re-creation comes while a transition runs: its snapshot was taken of the old
    // frame buffer.
    if (plan.frames == game.recreateAt && game.recreations % 2 == 0 && WaitTransition()) {
        SetTransitionType(game.Between(0, 8));
        BeginTransition(static_cast<uint32_t>(game.Between(300, 900)));
        ++plan.transitions;
        game.recreateAt += 3;
    }
    if (!game.root || plan.frames == game.recreateAt) {
        Recreate();
        ++game.recreations;
    }

    if (game.pictures.size() < 10 && game.Chance(4))
        AddPicture();
    if (game.Chance(9))
        Drop(game.pictures);
    if (game.targets.size() < 3 && game.Chance(40))
        AddSurface(SurfaceRenderTarget);
    if (game.Chance(50))
        Drop(game.targets);
    if (game.copies.size() < 2 && game.Chance(70))
        AddSurface(SurfaceBackBufferCopy);
    if (game.Chance(60))
        Drop(game.copies);
    if (game.texts.size() < 3 && game.Chance(30))
        AddText();
    if (game.Chance(3))
        ChangeText();
    if (game.Chance(90))
        Drop(game.texts);
    if (WaitTransition() && game.Chance(100)) {
        SetTransitionType(game.Between(0, 9));
        BeginTransition(static_cast<uint32_t>(game.Between(0, 600)));
        ++plan.transitions;
    }
    if (game.Chance(150)) {
        GetFrameImage();
        ++plan.captures;
    }
    // A mode change asked for from inside UpdateFrame, as a script must ask for one.
    if (game.Chance(400)) {
        SetWindowMode(GetWindowMode() == 0 ? 1 : 0);
        ++plan.windowModeRequests;
    }
    Count();

    if (!game.root)
        return 1;
    RECT band = {0, game.Between(0, 700), 1280, 0};
    band.bottom = band.top + 20;
    FillRectLayer(game.root, game.Chance(2) ? nullptr : &band, game.Colour());
    DrawAll(game.pictures);
    DrawAll(game.targets);
    DrawAll(game.copies);
    DrawAll(game.texts);
    return 1;
}

void BRACKWEN_CALL Terminate(void) {
    DropAll(game.pictures);
    DropAll(game.targets);
    DropAll(game.copies);
    DropAll(game.texts);
    Count();
    game.plan->terminated = true;
}

} // extern "C"
