// The built-in layer's fill without GDI+ gives the pixels of the fill through GDI+, for every
// destination alpha and channel value under a table of colours.
#include "BrackwenLayer.h"
#include "layer/DefaultLayer.h"
#include "state/BuiltInLayerFill.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int Side = 256;

// Every alpha down the rows, every value along each row in each channel, in three orders.
uint32_t Destination(int x, int y) {
    return static_cast<uint32_t>(y) << 24 | static_cast<uint32_t>(x) << 16 |
           static_cast<uint32_t>(255 - x) << 8 | static_cast<uint32_t>((x * 7 + y) & 0xFF);
}

class Layer {
public:
    Layer() : layer_(InstantiationDefaultLayer(0, 0, Side, Side)) {
        for (int y = 0; y < Side; ++y)
            for (int x = 0; x < Side; ++x)
                Rows()[y][x] = Destination(x, y);
    }
    ~Layer() { layer_->Release(layer_); }
    LayerRecord* Record() const { return layer_; }
    uint32_t** Rows() const {
        return reinterpret_cast<uint32_t**>(layer_->Invoke(layer_, L"GetLineBuffer", 0, 0));
    }

private:
    LayerRecord* layer_;
};

std::vector<uint32_t> Colours() {
    std::vector<uint32_t> colours = {0x80808080u, 0xFF123456u, 0x00FFFFFFu, 0x00000000u,
                                     0xFFFFFFFFu, 0x01FFFFFFu, 0xFE010203u, 0x7F80FF00u,
                                     0x81FF7F01u, 0x40FF8000u, 0xC0204060u, 0x02FDFEFFu};
    std::mt19937 random(7);
    for (int i = 0; i < 120; ++i)
        colours.push_back(static_cast<uint32_t>(random()));
    return colours;
}

// The pixels of each layer that differ, the first few described.
void ExpectSamePixels(const Layer& expected, const Layer& actual, const char* what) {
    int shown = 0;
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (actual.Rows()[y][x] != expected.Rows()[y][x] && shown++ < 3)
                ADD_FAILURE() << std::hex << what << " over 0x" << Destination(x, y) << ": 0x"
                              << actual.Rows()[y][x] << ", through GDI+ 0x"
                              << expected.Rows()[y][x];
}

TEST(BuiltInLayerFill, OneFillGivesThePixelsOfTheFillThroughGdiplus) {
    for (const uint32_t colour : Colours()) {
        Layer throughGdiplus, kept;
        ASSERT_EQ(0, FillRectLayer(throughGdiplus.Record(), nullptr, colour));
        DeferredFill fill;
        fill.Add(colour);
        ASSERT_TRUE(fill.ApplyTo(kept.Record()));
        ExpectSamePixels(throughGdiplus, kept, "one fill");
        ASSERT_FALSE(::testing::Test::HasFailure()) << std::hex << "colour 0x" << colour;
    }
}

// Fills kept over hidden frames, of one colour until it settles and of several.
TEST(BuiltInLayerFill, KeptFillsGiveThePixelsOfEachFillInTurn) {
    const std::vector<std::vector<uint32_t>> runs = {
        std::vector<uint32_t>(40, 0x80808080u),
        {0x40FF8000u, 0x40FF8000u},
        {0xC0204060u, 0x01FFFFFFu, 0x7F80FF00u, 0xFF123456u, 0x80808080u},
        {0x00FFFFFFu, 0x00000000u},
    };
    for (const auto& run : runs) {
        Layer throughGdiplus, kept;
        DeferredFill fill;
        for (const uint32_t colour : run) {
            FillRectLayer(throughGdiplus.Record(), nullptr, colour);
            fill.Add(colour);
        }
        ASSERT_TRUE(fill.ApplyTo(kept.Record()));
        ExpectSamePixels(throughGdiplus, kept, "kept fills");
        ASSERT_FALSE(::testing::Test::HasFailure()) << run.size() << " fills";
    }
}

// Nothing kept leaves the layer as it is, and what was applied is not applied again.
TEST(BuiltInLayerFill, FillsAreAppliedOnce) {
    Layer once, kept;
    FillRectLayer(once.Record(), nullptr, 0x80102030u);
    DeferredFill fill;
    EXPECT_TRUE(fill.ApplyTo(kept.Record()));
    fill.Add(0x80102030u);
    EXPECT_TRUE(fill.ApplyTo(kept.Record()));
    EXPECT_TRUE(fill.ApplyTo(kept.Record()));
    ExpectSamePixels(once, kept, "applied once");
    fill.Add(0xFF000000u);
    fill.Drop();
    EXPECT_TRUE(fill.ApplyTo(kept.Record()));
    ExpectSamePixels(once, kept, "dropped");
}

// Rows of any length: the lanes' leftovers take the same steps.
TEST(BuiltInLayerFill, RowsOfAnyLengthAgreeWithTheWholeLayer) {
    Layer whole;
    DeferredFill fill;
    fill.Add(0x9A3C5E70u);
    ASSERT_TRUE(fill.ApplyTo(whole.Record()));
    for (int count : {1, 2, 3, 5, 7}) {
        std::vector<uint32_t> row(count);
        for (int x = 0; x < count; ++x)
            row[x] = Destination(x * 37, 200 - x);
        FillPixelsOver(row.data(), count, 0x9A3C5E70u);
        for (int x = 0; x < count; ++x)
            EXPECT_EQ(whole.Rows()[200 - x][x * 37], row[x]) << count << " " << x;
    }
}

TEST(BuiltInLayerFill, OtherLayersAndNullAreNotBuiltInLayersWithPixels) {
    EXPECT_FALSE(IsBuiltInLayer(nullptr));
    LayerRecord* empty = InstantiationDefaultLayer(0, 0, 0, 0);
    EXPECT_FALSE(IsBuiltInLayer(empty));
    DeferredFill fill;
    fill.Add(0xFF000000u);
    EXPECT_FALSE(fill.ApplyTo(empty));
    empty->Release(empty);
    Layer layer;
    EXPECT_TRUE(IsBuiltInLayer(layer.Record()));
}

} // namespace
