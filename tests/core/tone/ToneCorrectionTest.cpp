// Tone correction over a layer's rows: default layers and layers that lock.
#include "BrackwenImage.h"
#include "ScriptedLayer.h"
#include "layer/DefaultLayer.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// Packs alpha into the top byte, then red, green and blue. Nothing is masked, so each channel must
// lie in 0 to 255: a red of 256 would set the lowest alpha bit.
uint32_t Argb(int a, int r, int g, int b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}
uint32_t Rgb(int r, int g, int b) {
    return Argb(255, r, g, b);
}

// A built-in layer of one row holding the given pixels.
class DefaultRow {
public:
    // The layer is as wide as there are pixels and one row high; it exists before the body runs,
    // which Row() needs.
    explicit DefaultRow(const std::vector<uint32_t>& pixels)
        : layer_(InstantiationDefaultLayer(0, 0, static_cast<int32_t>(pixels.size()), 1)) {
        for (size_t x = 0; x < pixels.size(); ++x)
            Row()[x] = pixels[x];
    }
    ~DefaultRow() { layer_->Release(layer_); }
    LayerRecord* Record() const { return layer_; }
    // The command answers with a table of row pointers, of which entry 0 is this layer's one row.
    // It is asked again on each call, so no pointer is kept across a pass.
    uint32_t* Row() const {
        return reinterpret_cast<uint32_t**>(
            layer_->Invoke(layer_, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0))[0];
    }
    // Copies the row, so the result outlives the layer, as Shifted needs.
    std::vector<uint32_t> Pixels() const {
        const uint32_t* row = Row();
        return std::vector<uint32_t>(row, row + layer_->GetWidth(layer_));
    }

private:
    LayerRecord* layer_;
};

// One row before and after a pass. dh is in degrees; ds and dv are added to a saturation and value
// that run from 0 to 1.
struct ToneCase {
    const char* name;
    float dh, ds, dv;
    std::vector<uint32_t> before;
    std::vector<uint32_t> after;
};

class ToneTableTest : public ::testing::TestWithParam<ToneCase> {};

// The call gives 0 here just as it does for a null layer, so only the pixels show that the shift
// took place.
TEST_P(ToneTableTest, GivesTheTableColours) {
    const ToneCase& c = GetParam();
    DefaultRow row(c.before);
    EXPECT_EQ(0, ToneCorrectionLayer(row.Record(), c.dh, c.ds, c.dv));
    EXPECT_EQ(c.after, row.Pixels());
}

const std::vector<uint32_t> Sample = {Rgb(255, 0, 0),   Rgb(10, 200, 90), Argb(7, 18, 52, 86),
                                      Rgb(250, 250, 3), Rgb(128, 0, 255), Rgb(40, 40, 40)};

std::vector<uint32_t> Shifted(float dh) {
    DefaultRow row(Sample);
    ToneCorrectionLayer(row.Record(), dh, 0, 0);
    return row.Pixels();
}

// The alpha byte is kept throughout. Even a zero shift goes through HSV and back, so (18, 52, 86)
// loses a step in two channels. Hue120 takes (255, 128, 0) from about 30.1 to 150.1 degrees, where
// blue comes out just under 128 and is cut to 127. ValueDown takes 86/255 - 0.5 below zero, which
// is clamped to black. ValueFarUp clamps the value to 1, and the smallest channel becomes 255 *
// 18/86 = 53.4, cut to 53.
INSTANTIATE_TEST_SUITE_P(
    Shifts, ToneTableTest,
    ::testing::Values(ToneCase{"NoShift",
                               0,
                               0,
                               0,
                               {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 255),
                                Rgb(0, 0, 0), Rgb(77, 77, 77), Rgb(18, 52, 86)},
                               {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 255),
                                Rgb(0, 0, 0), Rgb(77, 77, 77), Rgb(17, 51, 86)}},
                      ToneCase{"Hue120",
                               120,
                               0,
                               0,
                               {Rgb(255, 0, 0), Rgb(0, 255, 0), Argb(128, 255, 128, 0)},
                               {Rgb(0, 255, 0), Rgb(0, 0, 255), Argb(128, 0, 255, 127)}},
                      ToneCase{"SaturationDown",
                               0,
                               -1,
                               0,
                               {Rgb(18, 52, 86), Argb(3, 200, 10, 10)},
                               {Rgb(86, 86, 86), Argb(3, 200, 200, 200)}},
                      ToneCase{"ValueDown",
                               0,
                               0,
                               -0.5f,
                               {Rgb(255, 255, 255), Rgb(18, 52, 86)},
                               {Rgb(127, 127, 127), Rgb(0, 0, 0)}},
                      ToneCase{"ValueFarUp",
                               0,
                               0,
                               1.0e30f,
                               {Argb(0, 18, 52, 86), Rgb(0, 0, 0)},
                               {Argb(0, 53, 154, 255), Rgb(255, 255, 255)}},
                      // Far-out and infinite shifts end, with a hue that has no value giving black.
                      ToneCase{"HueInfinite",
                               std::numeric_limits<float>::infinity(),
                               0,
                               0,
                               {Argb(9, 255, 0, 0), Rgb(50, 50, 50)},
                               {Argb(9, 0, 0, 0), Rgb(50, 50, 50)}}),
    [](const ::testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

// Each pair differs by exactly 360 degrees: -40 - 360 = -400 and 200 - 360 = -160.
TEST(ToneCorrection, HueShiftsWrapBySteps) {
    EXPECT_EQ(Shifted(-40), Shifted(-400));
    EXPECT_EQ(Shifted(200), Shifted(-160));
}

TEST(ToneCorrection, AHugeHueShiftEndsAndKeepsWhatItCan) {
    // 3.6e9 is a float and a multiple of 360; the sum keeps no fraction of the hue, so every
    // hue below 128 becomes red's.
    const std::vector<uint32_t> pixels = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(90, 90, 90)};
    // Floats of this size lie 256 apart, so adding green's hue of 120 rounds back to the shift
    // itself, which reduces to 0, red. The grey has no saturation and ignores the hue.
    for (float shift : {3.6e9f, -3.6e9f}) {
        DefaultRow row(pixels);
        ToneCorrectionLayer(row.Record(), shift, 0, 0);
        EXPECT_EQ((std::vector<uint32_t>{Rgb(255, 0, 0), Rgb(255, 0, 0), Rgb(90, 90, 90)}),
                  row.Pixels());
    }
}

TEST(ToneCorrection, NullLayerAndEmptyLayerGiveZero) {
    EXPECT_EQ(0, ToneCorrectionLayer(nullptr, 10, 0, 0));
    LayerRecord* empty = InstantiationDefaultLayer(0, 0, 0, 0);
    EXPECT_EQ(0, ToneCorrectionLayer(empty, 10, 0, 0));
    empty->Release(empty);
}

// The pixel in the last row and column shows that the pass reaches the end of both; the command
// list fixes the order and that each command is sent once.
TEST(ToneCorrection, LockedLayerIsUnlockedAfterThePass) {
    ScriptedLayer layer(2, 2);
    layer.At(1, 1) = Rgb(255, 0, 0);
    ToneCorrectionLayer(layer.Record(), 120, 0, 0);
    EXPECT_EQ(Rgb(0, 255, 0), layer.At(1, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"Lock", L"GetLineBuffer", L"Unlock"}), layer.commands);
}

// A refused lock does not stop the pass: the rows are still shifted, but there is no lock of its
// own to give back.
TEST(ToneCorrection, LayerThatDoesNotLockGetsNoUnlock) {
    ScriptedLayer layer(1, 1);
    layer.answersLock = false;
    layer.At(0, 0) = Rgb(255, 0, 0);
    ToneCorrectionLayer(layer.Record(), 120, 0, 0);
    EXPECT_EQ(Rgb(0, 255, 0), layer.At(0, 0));
    EXPECT_EQ(0, layer.Count(L"Unlock"));
}

// The lock is taken before the rows are asked for, so it must be given back even when none come.
TEST(ToneCorrection, LayerWithoutRowsIsLeftAndUnlocked) {
    ScriptedLayer layer(1, 1);
    layer.givesRows = false;
    layer.At(0, 0) = Rgb(255, 0, 0);
    EXPECT_EQ(0, ToneCorrectionLayer(layer.Record(), 120, 0, 0));
    EXPECT_EQ(Rgb(255, 0, 0), layer.At(0, 0));
    EXPECT_EQ(1, layer.Count(L"Unlock"));
}

// The layer throws when asked for its rows, with the lock already taken; the caller gets 0 instead
// of the exception.
TEST(ToneCorrection, ExceptionFromTheLayerStaysInsideAndTheLayerIsUnlocked) {
    ScriptedLayer layer(1, 1);
    layer.throwsOnRows = true;
    EXPECT_EQ(0, ToneCorrectionLayer(layer.Record(), 120, 0, 0));
    EXPECT_EQ(1, layer.Count(L"Unlock"));
}

// With a lock already open, the pass sends neither Lock nor Unlock; an Unlock here would end the
// script's lock under it.
TEST(ToneCorrection, ALockTheScriptHoldsIsUsedAndLeftOpen) {
    ScriptedLayer layer(2, 2);
    layer.openLockWidth = 2;
    layer.openLockHeight = 2;
    layer.At(1, 1) = Rgb(255, 0, 0);
    EXPECT_EQ(0, ToneCorrectionLayer(layer.Record(), 120, 0, 0));
    EXPECT_EQ(Rgb(0, 255, 0), layer.At(1, 1));
    EXPECT_EQ((std::vector<std::wstring>{L"GetLineBuffer"}), layer.commands);
}

// The open lock covers 1 by 1 of a 2 by 2 layer, so the pixels to the right and below must stay
// red: the lock's size bounds the pass, not the layer's.
TEST(ToneCorrection, OnlyTheRowsOfTheOpenLockAreShifted) {
    ScriptedLayer layer(2, 2);
    layer.openLockWidth = 1;
    layer.openLockHeight = 1;
    layer.At(0, 0) = layer.At(1, 0) = layer.At(0, 1) = Rgb(255, 0, 0);
    ToneCorrectionLayer(layer.Record(), 120, 0, 0);
    EXPECT_EQ(Rgb(0, 255, 0), layer.At(0, 0));
    EXPECT_EQ(Rgb(255, 0, 0), layer.At(1, 0));
    EXPECT_EQ(Rgb(255, 0, 0), layer.At(0, 1));
}

// D3DFMT_ values: rows in the 32-bit formats are shifted, rows in any other are left.
struct FormatCase {
    int32_t format;
    bool shifted;
};
class ToneFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The format is known only once the layer is locked, so an unsuitable one must still lead to an
// Unlock, with the pixel's bits unchanged.
TEST_P(ToneFormatTest, ShiftsOnly32BitRowsAndUnlocks) {
    ScriptedLayer layer(1, 1);
    layer.rowFormat = GetParam().format;
    layer.At(0, 0) = Rgb(255, 0, 0);
    EXPECT_EQ(0, ToneCorrectionLayer(layer.Record(), 120, 0, 0));
    EXPECT_EQ(GetParam().shifted ? Rgb(0, 255, 0) : Rgb(255, 0, 0), layer.At(0, 0));
    EXPECT_EQ(1, layer.Count(L"Unlock"));
}

INSTANTIATE_TEST_SUITE_P(Formats, ToneFormatTest,
                         ::testing::Values(FormatCase{21, true},  // A8R8G8B8
                                           FormatCase{22, true},  // X8R8G8B8
                                           FormatCase{26, false}, // A4R4G4B4
                                           FormatCase{23, false}, // R5G6B5
                                           FormatCase{24, false}, // X1R5G5B5
                                           FormatCase{50, false}, // L8
                                           FormatCase{113, false} // A16B16G16R16F
                                           ));

} // namespace
