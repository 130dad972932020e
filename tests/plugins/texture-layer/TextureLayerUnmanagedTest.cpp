// Pellumar.dll loaded by the engine's registry while nobody handed it a manager: its layers
// exist, and every drawing or texture operation answers 0 without touching a device.
#include "Brackwen.h"

#include <gtest/gtest.h>

namespace {

TEST(TextureLayerWithoutManager, AnswersZeroEverywhere) {
    LayerRecord* layer = CreateLayer(L"Pellumar", 3, 4, 64, 64);
    LayerRecord* other = CreateLayer(L"Pellumar", 0, 0, 8, 8);
    LayerRecord* builtIn = CreateLayer(L"", 0, 0, 8, 8);
    ASSERT_NE(nullptr, layer);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(3, layer->GetPosX(layer));
    EXPECT_EQ(0, layer->GetWidth(layer));
    EXPECT_EQ(0, layer->Draw(layer, other, 0, 0, 8, 8, 0, 0, 8, 8));
    EXPECT_EQ(0, layer->Draw(layer, builtIn, 0, 0, 8, 8, 0, 0, 8, 8));
    for (const wchar_t* command :
         {LAYER_COMMAND_FILL_RECT, LAYER_COMMAND_GET_DC, LAYER_COMMAND_LOCK,
          LAYER_COMMAND_GET_LINE_BUFFER, LAYER_COMMAND_SET_RENDER_TARGET, LAYER_COMMAND_SET_IMAGE})
        EXPECT_EQ(0, layer->Invoke(layer, command, 0, 0)) << command;
    EXPECT_EQ(SurfaceTexture,
              layer->Invoke(layer, LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceBackBufferCopy, 0));
    DrawLayer(other, layer);
    EXPECT_EQ(0, FillRectLayer(layer, nullptr, 0xFFFFFFFFu));
    DestroyLayer(builtIn);
    DestroyLayer(other);
    DestroyLayer(layer);
}

} // namespace
