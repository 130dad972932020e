/*
 * Draws a still picture in a timed loop and lays a copy of an earlier frame over it, either faded
 * or masked by stencil rectangles. Open makes the window, device and picture. Run resets the
 * device, makes the snapshot target and hands over to RunSegments, which times the frames and
 * advances the transitions. The snapshot lives for one Run, and the shape and vertex buffers are
 * kept between frames to reuse their storage. Open must succeed before Run, and Close may be
 * called repeatedly.
 */
#include "PlainTransitionLoop.h"

#include "BenchWindow.h"
#include "PlainDevice.h"
#include "transition/TransitionShape.h"

#include <mmsystem.h>

#include <algorithm>

namespace {

constexpr float Width = TransitionBenchWidth;
constexpr float Height = TransitionBenchHeight;
// The engine's texture layers keep pictures in power-of-two textures.
constexpr UINT PictureWidth = 2048;
constexpr UINT PictureHeight = 1024;

// Nulling the pointer lets Close and ReleaseSnapshot run again, as when the destructor follows an
// explicit Close.
template <typename T> void Release(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

void ClearStencil(IDirect3DDevice9* device, DWORD value) {
    device->Clear(0, nullptr, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0, 1.0f, value);
}

} // namespace

PlainTransitionLoop::~PlainTransitionLoop() {
    Close();
}

// A failure leaves whatever was already made in the members, for Close to release.
bool PlainTransitionLoop::Open() {
    window_ = MakeBenchWindow(L"TransitionBenchPlain", TransitionBenchWidth, TransitionBenchHeight,
                              &DefWindowProcW);
    ShowWindow(window_, SW_HIDE);
    direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
    device_ = CreatePlainDevice(direct3D_, window_, true);
    if (!device_)
        return false;
    picture_ =
        CreateFilledPlainTexture(device_, PictureWidth, PictureHeight, TransitionBenchScenePixel);
    return picture_ != nullptr;
}

void PlainTransitionLoop::Close() {
    // Goes first because it still needs the device to unbind the texture.
    ReleaseSnapshot();
    Release(picture_);
    Release(device_);
    Release(direct3D_);
    if (window_)
        DestroyWindow(window_);
    window_ = nullptr;
}

// u and v are the texture coordinates of the far corner. The picture fills part of its texture, so
// it is drawn with 1280 / 2048 = 0.625 and 720 / 1024 = 0.703; the snapshot has the frame's size
// and uses 1, 1.
void PlainTransitionLoop::DrawQuad(IDirect3DTexture9* texture, float u, float v, D3DCOLOR colour) {
    PlainVertex quad[4];
    PlainQuadVertices(quad, 0, 0, Width, Height, u, v, colour);
    device_->SetTexture(0, texture);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(PlainVertex));
}

void PlainTransitionLoop::DrawOldScene(uint8_t alpha) {
    DrawQuad(snapshot_, 1, 1, D3DCOLOR_ARGB(alpha, 255, 255, 255));
}

// The shape's rectangles into the stencil, all in one draw.
void PlainTransitionLoop::MarkShape() {
    // With no rectangles the stencil keeps its cleared value, and no draw of zero primitives is
    // issued.
    if (shape_.empty())
        return;
    vertices_.clear();
    for (const RECT& s : shape_) {
        PlainVertex quad[4];
        PlainQuadVertices(quad, static_cast<float>(s.left), static_cast<float>(s.top),
                          static_cast<float>(s.right), static_cast<float>(s.bottom), 0, 0, 0);
        // The four corners are in strip order. The second triangle is 2, 1, 3 rather than 1, 2, 3
        // so that both wind the same way. Three rectangles give 18 vertices and 6 triangles.
        for (int corner : {0, 1, 2, 2, 1, 3})
            vertices_.push_back(quad[corner]);
    }
    device_->SetTexture(0, nullptr);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(shape_.size() * 2),
                             vertices_.data(), sizeof(PlainVertex));
}

// The old scene outside the opened strips or inside the bands: the stencil cleared, the shape
// marked with the depth test failing everywhere (stencil only, no colour), the old scene drawn
// where the stencil is not the clip value, the stencil cleared again.
void PlainTransitionLoop::DrawStencilEffect(int32_t type, int32_t phase) {
    // The old scene is gone by now; this also covers the final phase of 256.
    if (phase >= 255)
        return;
    TransitionShapeRects(type, TransitionBenchWidth, TransitionBenchHeight, phase, 0, 0, shape_);
    const bool inside = TransitionKeepsInsideShape(type);
    // The later draw passes where the stencil is not 1. For an inside type the ground is 1 and the
    // shape writes 0, so the old scene shows within the shape; otherwise the ground is 0 and the
    // shape writes 1, which cuts it out.
    ClearStencil(device_, inside ? 1 : 0);
    device_->SetRenderState(D3DRS_ZENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
    device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    // This operation does the marking: the stencil test passes, then the depth test fails for
    // every pixel.
    device_->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
    device_->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    device_->SetRenderState(D3DRS_STENCILREF, inside ? 0 : 1);
    MarkShape();
    // Must come before the old scene is drawn, or the NEVER depth test would reject it too.
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_NOTEQUAL);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device_->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    device_->SetRenderState(D3DRS_STENCILREF, 1);
    DrawOldScene(255);
    device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    ClearStencil(device_, 0);
}

void PlainTransitionLoop::TakeSnapshot() {
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        device_->StretchRect(backBuffer, nullptr, snapshotSurface_, nullptr, D3DTEXF_NONE);
        backBuffer->Release();
    }
}

// A render target in the display format: no default-pool resource may live across a reset.
bool PlainTransitionLoop::MakeSnapshot() {
    D3DDISPLAYMODE mode = {};
    // The chain stops at the first failure; Run calls ReleaseSnapshot either way, which copes with
    // a half-made snapshot.
    return SUCCEEDED(device_->GetDisplayMode(0, &mode)) &&
           SUCCEEDED(device_->CreateTexture(TransitionBenchWidth, TransitionBenchHeight, 1,
                                            D3DUSAGE_RENDERTARGET, mode.Format, D3DPOOL_DEFAULT,
                                            &snapshot_, nullptr)) &&
           SUCCEEDED(snapshot_->GetSurfaceLevel(0, &snapshotSurface_));
}

void PlainTransitionLoop::ReleaseSnapshot() {
    // A device holds a reference to a bound texture, so without this the snapshot could outlive
    // its release and make the next Run's reset fail.
    if (device_)
        device_->SetTexture(0, nullptr);
    Release(snapshotSurface_);
    Release(snapshot_);
}

bool PlainTransitionLoop::Run(TransitionBenchRun& run, int first, int count) {
    // A count of zero or less would never meet the end test in RunSegments, and the index would
    // run past the segments.
    if (!device_ || count <= 0)
        return false;
    // A device on a window shown a moment ago presents through a slow path until its reset.
    ShowWindow(window_, SW_SHOWNA);
    PumpBenchMessages();
    // The reset comes first, since the snapshot lies in the default pool and must not exist during
    // it.
    const bool ready = ResetPlainDevice(device_, true) && MakeSnapshot();
    if (ready)
        RunSegments(run, first, count);
    ReleaseSnapshot();
    ShowWindow(window_, SW_HIDE);
    PumpBenchMessages();
    return ready;
}

void PlainTransitionLoop::RunSegments(TransitionBenchRun& run, int first, int count) {
    TransitionBenchCounter counter;
    Transition transition;
    int current = first;
    auto enter = [&](double now) {
        TransitionBenchSegment& segment = run.segments[current];
        // A segment of negative type leaves the transition alone; it is inactive by then, because
        // a transition's segment ends after its last frame.
        if (segment.transitionType >= 0)
            transition = {true, false, segment.transitionType, 0};
        counter.Begin(segment, now);
    };
    enter(BenchNowMs());
    // The first pass skips the counting, as no frame has been drawn yet.
    for (bool entered = true;; entered = false) {
        if (!entered) {
            const double now = BenchNowMs();
            const bool over = run.segments[current].transitionType >= 0
                                  ? !transition.active
                                  : counter.Measured() >= run.milliseconds;
            if (counter.Frame(now, over)) {
                if (++current == first + count)
                    break;
                // Reuses the time that closed the last segment, so no gap falls between the two.
                enter(now);
            }
        }
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device_->BeginScene();
        SetPlainFrameStates(device_);
        SetPlainQuadStates(device_);
        DrawQuad(picture_, Width / PictureWidth, Height / PictureHeight, 0xFFFFFFFF);
        if (transition.active && transition.started) {
            // The phase as the engine computes it: 256 once the time is over.
            const DWORD elapsed = timeGetTime() - transition.startTime;
            const bool finished = elapsed > run.milliseconds;
            // At 150 of 300 ms the phase is 128, and at exactly 300 it is already 256, though the
            // transition finishes on a later frame. The 64-bit product keeps a long elapsed time
            // from overflowing.
            const int32_t phase =
                finished ? 256 : static_cast<int32_t>(uint64_t{elapsed} * 256 / run.milliseconds);
            // Phase 0 would give an alpha of 256, which the clamp holds at 255 before the
            // narrowing cast could wrap it to 0.
            if (transition.type == 0)
                DrawOldScene(static_cast<uint8_t>(std::clamp(256 - phase, 0, 255)));
            else
                DrawStencilEffect(transition.type, phase);
            if (finished)
                transition.active = false;
        }
        device_->EndScene();
        // A transition's first frame shows the scene alone and is copied before Present, while the
        // back buffer still holds it. The clock starts after the copy, so the snapshot's cost
        // takes nothing from the transition's time.
        if (transition.active && !transition.started) {
            TakeSnapshot();
            transition.started = true;
            transition.startTime = timeGetTime();
        }
        device_->Present(nullptr, nullptr, nullptr, nullptr);
        PumpBenchMessages();
    }
}
