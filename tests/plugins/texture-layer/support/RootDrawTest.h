// Tests that draw texture layers onto a root layer of their own and read the frame back.
#pragma once

#include "PellumarModule.h"

#include <memory>
#include <vector>

namespace texturetest {

class RootDrawTest : public PellumarTest {
protected:
    void SetUp() override {
        PellumarTest::SetUp();
        root_.reset(new TextureLayer(0, 0, BackBufferWidth, BackBufferHeight));
        Manager().root = root_->Get();
    }
    void TearDown() override {
        root_.reset();
        PellumarTest::TearDown();
    }
    // Draws layer with its own size at (x, y) onto the root and reads the frame back.
    std::vector<uint32_t> DrawAt(TextureLayer& layer, int x, int y) {
        LayerRecord* r = layer.Get();
        const int w = r->GetWidth(r), h = r->GetHeight(r);
        int32_t result = -1;
        auto frame =
            Render(0xFF000000u, [&] { result = r->Draw(r, root_->Get(), x, y, w, h, 0, 0, w, h); });
        EXPECT_EQ(1, result);
        return frame;
    }
    std::unique_ptr<TextureLayer> root_;
};

} // namespace texturetest
