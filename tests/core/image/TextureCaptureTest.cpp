// The frame capture end to end under Direct3D: the texture layer copies the back buffer
// ("SetSurfaceType" 4), the capture writes it as a BMP and loads it into the root, and the
// root then holds the pixels the window showed.
#include "ChannelDistance.h"
#include "Direct3DFrames.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

using namespace texturetest;

constexpr int FrameWidth = 320;
constexpr int FrameHeight = 200;
// Presents before the window shows Direct3D's pixels reliably, then the capture frame.
constexpr int CaptureFrame = 12;

const std::vector<std::pair<int, int>> Points = {{5, 5},     {40, 40},   {100, 60}, {160, 100},
                                                 {230, 150}, {300, 190}, {95, 125}, {250, 40}};

struct Seen {
    Readback backBuffer;               // the capture frame, drawn, before the capture
    int rootWidth = 0, rootHeight = 0; // the root after the capture
    std::vector<uint32_t> root;        // at Points
    std::vector<uint32_t> window;      // at Points, as presented
} seen;

LayerRecord* Filled(int w, int h, uint32_t colour) {
    LayerRecord* layer = CreateLayer(L"Pellumar", 0, 0, w, h);
    if (layer)
        layer->Invoke(layer, LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(colour));
    return layer;
}

HWND window = nullptr;

void __cdecl Frame(int frame) {
    LayerRecord* root = ScriptRoot();
    if (!root)
        return;
    if (frame <= CaptureFrame) {
        LayerRecord* red = Filled(160, 200, 0xFFE02010u);
        LayerRecord* blue = Filled(160, 100, 0xFF1030C0u);
        LayerRecord* green = Filled(60, 12, 0x8020FF40u);
        DrawLayerXY(root, red, 0, 0);
        DrawLayerXY(root, blue, 160, 100);
        DrawLayerXYWHRotationPivot(root, green, 100, 100, 60, 12, 0, 0, 60, 12, 90.0f, 0, 0);
        for (LayerRecord* layer : {red, blue, green})
            DestroyLayer(layer);
        if (frame == CaptureFrame) {
            seen.backBuffer = ReadRenderTarget(DeviceOf(root));
            GetFrameImage();
        }
        return;
    }
    // The frame after: the root holds the capture, the window the presented capture frame.
    seen.rootWidth = root->GetWidth(root);
    seen.rootHeight = root->GetHeight(root);
    root->Invoke(root, LAYER_COMMAND_LOCK, 0, 0);
    auto rows =
        reinterpret_cast<uint32_t**>(root->Invoke(root, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
    for (const auto& p : Points) {
        seen.root.push_back(rows ? rows[p.second][p.first] : 0);
        seen.window.push_back(WindowPixel(window, p.first, p.second));
    }
    root->Invoke(root, LAYER_COMMAND_UNLOCK, 0, 0);
}

TEST(TextureFrameCapture, TheRootReceivesThePresentedFrame) {
    Watchdog watchdog(60000, "texture frame capture test");
    InitializeStream();
    TestHostWindow host(FrameWidth, FrameHeight);
    window = host.Window();
    seen = Seen();
    ASSERT_TRUE(RunDirect3DFrames(host, FrameWidth, FrameHeight, CaptureFrame + 1, &Frame));
    TerminateStream();
    EXPECT_EQ(FrameWidth, seen.rootWidth);
    EXPECT_EQ(FrameHeight, seen.rootHeight);
    ASSERT_EQ(Points.size(), seen.root.size());
    ASSERT_EQ(FrameWidth, seen.backBuffer.width);
    for (size_t i = 0; i < Points.size(); ++i) {
        const int x = Points[i].first, y = Points[i].second;
        // Opaque, as a back-buffer copy is made, and what the window showed.
        EXPECT_EQ(0xFF000000u, seen.root[i] & 0xFF000000u) << x << "," << y;
        EXPECT_LE(Distance(seen.window[i], seen.root[i]), 2)
            << x << "," << y << ": window " << std::hex << seen.window[i] << ", root "
            << seen.root[i];
        EXPECT_LE(Distance(seen.backBuffer.At(x, y), seen.root[i]), 2) << x << "," << y;
    }
    // And the scene itself: red left, blue lower right, black upper right, the green bar
    // half over red.
    EXPECT_LE(Distance(0xE02010u, seen.root[1]), 2);
    EXPECT_LE(Distance(0x1030C0u, seen.root[4]), 2);
    EXPECT_LE(Distance(0x000000u, seen.root[7]), 2);
    EXPECT_LE(Distance(0x808F28u, seen.root[6]), 3) << std::hex << seen.root[6];
}

} // namespace
