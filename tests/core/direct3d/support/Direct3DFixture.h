#pragma once

// A program window and a Direct3D frame buffer on it, with the stand-in texture layer module
// as the layer module; messages of the engine are collected.
#include "BrackwenError.h"
#include "FakeTextureLayerControl.h"
#include "ScriptedDirect3D.h"
#include "TestHost.h"
#include "framebuffer/FrameBufferDirect3D.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class Direct3DTest : public ::testing::Test {
public:
    // The stand-in module's state; loaded by the first frame buffer.
    static FakeTextureState& Fake();
    static std::vector<std::wstring>& Messages();

protected:
    void SetUp() override;
    void TearDown() override;

    // CreateFrameBuffer for Direct3D buffering with this frame size.
    int Create(int frameWidth = 1280, int frameHeight = 720);
    FrameBufferDirect3D* Frame() const;
    // The events of the stand-in module since the last call.
    static std::string TakeEvents();
    // Whether a message with this text (or part of it) reached the catcher.
    static bool Reported(const std::wstring& text);
    // Sends WM_USER and waits for the window's NotifyFrameBuffer to have answered.
    void Notify();
    // Waits for a NotifyFrameBuffer after the count 'before'; false after the time-out.
    bool WaitForNotify(int before);

    Watchdog watchdog{60000, "direct3d test"};
    TestHostWindow host{1280, 720};
    // Where the layer module comes from: the stand-in unless a fixture names the plug-in
    // folder in its constructor.
    const wchar_t* pluginFolder = L"./plugin-fake/";

private:
    ErrorCatcher kept_ = nullptr;
};
