// The layer exports of the engine library, called as a scripter module calls them.
#include "Brackwen.h"
#include "RecordingLayerLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Calls the layer exports and checks what they do to pixels, to a source layer's settings and to
// the log that the recording modules write. Built-in layers show the painted result, while
// recording layers show which calls arrived and with which numbers. The log and the current layer
// module outlast a single test, so the fixture resets both before each one and the module name
// again afterwards. DrawExports runs one test body over a table with a row for each drawing
// export. Layers made by CreateLayer go back through DestroyLayer.
class LayerExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRecordingLayerLog();
        SetLayerModule(L"");
    }
    void TearDown() override { SetLayerModule(L""); }
};

// GDI may hold drawing calls back in a batch. GdiFlush carries them out first, so that reading the
// pixels straight from memory sees them.
uint32_t** Rows(LayerRecord* layer) {
    GdiFlush();
    return reinterpret_cast<uint32_t**>(layer->Invoke(layer, L"GetLineBuffer", 0, 0));
}

TEST_F(LayerExportsTest, CreateAndDestroyABuiltInLayer) {
    LayerRecord* layer = CreateLayer(L"", 5, 6, 16, 8);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetLayerType(), LAYER_TYPE_DEFAULT);
    EXPECT_EQ(layer->GetPosX(layer), 5);
    EXPECT_EQ(layer->GetHeight(layer), 8);
    DestroyLayer(layer);
    DestroyLayer(nullptr);
    // A module that cannot be loaded gives null, with no built-in layer in its place.
    EXPECT_EQ(CreateLayer(L"NoSuchLayerModule", 0, 0, 1, 1), nullptr);
}

TEST_F(LayerExportsTest, DestroyingTwiceReleasesOnce) {
    LayerRecord* layer = CreateLayer(L"RecordingLayer", 0, 0, 4, 4);
    ASSERT_NE(layer, nullptr);
    DestroyLayer(layer);
    // The record is already gone here, so the pointer has to be recognised as no longer live
    // without reading what it points to.
    DestroyLayer(layer);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:release"), 1);
    EXPECT_EQ(CountRecordingLayerEvents(L"RecordingLayer:free"), 1);
}

TEST_F(LayerExportsTest, TemplateOfTheBuiltInLayer) {
    EXPECT_EQ(GetTemplateLayerSize(), DEFAULT_LAYER_RECORD_SIZE);
    // A null buffer is accepted and nothing is written.
    GetTemplateLayer(nullptr);
    alignas(8) unsigned char block[DEFAULT_LAYER_RECORD_SIZE] = {};
    LayerRecord* record = reinterpret_cast<LayerRecord*>(block);
    GetTemplateLayer(record);
    EXPECT_STREQ(record->GetLayerType(), LAYER_TYPE_DEFAULT);
    record->Create(record, 4, 4);
    EXPECT_NE(record->Invoke(record, L"GetLineBuffer", 0, 0), 0);
    EXPECT_EQ(record->Release(record), 1);
    EXPECT_EQ(record->Release(record), 0);
    // A template is not a live layer: destroying it leaves it alone.
    GetTemplateLayer(record);
    DestroyLayer(record);
    // Gives 1 because the template was set up afresh and DestroyLayer did not use up its count.
    // Had it done so, this would give 0.
    EXPECT_EQ(record->Release(record), 1);
}

// Each drawing export with a recording source at (3, 4), 20 x 10: the rectangles handed to
// its Draw and the values its setters left on it.
struct DrawExportCase {
    const char* label;
    // Takes the destination first and the source second, as the exports do.
    std::function<void(LayerRecord*, LayerRecord*)> call;
    // The log entry without its module prefix. After the first number come the destination x, y,
    // width and height, the same four for the source, and the alpha the source had while Draw ran.
    const wchar_t* draw;
    // Read from the source after the call. A value given to an export stays on the layer and is
    // not put back.
    int alpha;
    float rotation;
    int pivotX, pivotY;
};
// GoogleTest prints the parameter when a case fails, and the label is more use there than the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DrawExportCase& c) {
    return out << c.label;
}

class DrawExports : public LayerExportsTest,
                    public ::testing::WithParamInterface<DrawExportCase> {};

TEST_P(DrawExports, SetTheSourceAndHandItsDrawTheRectangles) {
    const DrawExportCase& c = GetParam();
    LayerRecord* dst = CreateLayer(L"", 0, 0, 8, 8);
    LayerRecord* src = CreateLayer(L"RecordingLayer", 3, 4, 20, 10);
    ASSERT_NE(src, nullptr);
    // Exports without an alpha argument must leave this 50 as it is; the others must overwrite it.
    src->SetAlpha(src, 50);
    // Drops the entries written while the module was loaded and the layer was made.
    ClearRecordingLayerLog();
    c.call(dst, src);
    // Compares the whole log, so a second Draw or an extra command would fail as well.
    EXPECT_EQ(ReadRecordingLayerLog(), std::wstring(L"RecordingLayer:") + c.draw + L";");
    EXPECT_EQ(src->GetAlpha(src), c.alpha);
    EXPECT_EQ(src->GetRotation(src), c.rotation);
    EXPECT_EQ(src->GetPivotX(src), c.pivotX);
    EXPECT_EQ(src->GetPivotY(src), c.pivotY);

    // Nothing at all for an invisible source or a missing layer.
    src->SetVisible(src, 0);
    // No row of the table uses 9. An export that set the alpha before looking at the visibility
    // would leave its own value here.
    src->SetAlpha(src, 9);
    ClearRecordingLayerLog();
    c.call(dst, src);
    c.call(nullptr, src);
    src->SetVisible(src, 1);
    c.call(dst, nullptr);
    EXPECT_EQ(ReadRecordingLayerLog(), L"");
    EXPECT_EQ(src->GetAlpha(src), 9);
    DestroyLayer(src);
    DestroyLayer(dst);
}

// The plain form takes the rectangle from the source: position (3, 4), size 20 x 10, starting at
// (0, 0) in the source. The XY forms replace just the position, so -7 and 8 stand before the same
// 20 and 10. In the XYWH forms the numbers 1 to 4 are the destination and 5 to 8 the source.
INSTANTIATE_TEST_SUITE_P(
    Exports, DrawExports,
    ::testing::Values(
        DrawExportCase{"DrawLayer", [](LayerRecord* d, LayerRecord* s) { DrawLayer(d, s); },
                       L"draw(1,3,4,20,10,0,0,20,10,50)", 50, 0.0f, 0, 0},
        DrawExportCase{"DrawLayerAlpha",
                       [](LayerRecord* d, LayerRecord* s) { DrawLayerAlpha(d, s, 0x1FF); },
                       L"draw(1,3,4,20,10,0,0,20,10,255)", 255, 0.0f, 0, 0},
        DrawExportCase{"DrawLayerXY",
                       [](LayerRecord* d, LayerRecord* s) { DrawLayerXY(d, s, -7, 8); },
                       L"draw(1,-7,8,20,10,0,0,20,10,50)", 50, 0.0f, 0, 0},
        DrawExportCase{"DrawLayerXYAlpha",
                       [](LayerRecord* d, LayerRecord* s) { DrawLayerXYAlpha(d, s, -7, 8, 7); },
                       L"draw(1,-7,8,20,10,0,0,20,10,7)", 7, 0.0f, 0, 0},
        DrawExportCase{
            "DrawLayerXYWH",
            [](LayerRecord* d, LayerRecord* s) { DrawLayerXYWH(d, s, 1, 2, 3, 4, 5, 6, 7, 8); },
            L"draw(1,1,2,3,4,5,6,7,8,50)", 50, 0.0f, 0, 0},
        DrawExportCase{"DrawLayerXYWHAlpha",
                       [](LayerRecord* d, LayerRecord* s) {
                           // Only the low byte of the alpha is kept: 0x180 becomes 0x80, which is
                           // 128. Clamping would give 255, a difference that the 0x1FF case cannot
                           // show because both ways end at 255.
                           DrawLayerXYWHAlpha(d, s, 1, 2, 3, 4, 5, 6, 7, 8, 0x180);
                       },
                       L"draw(1,1,2,3,4,5,6,7,8,128)", 128, 0.0f, 0, 0},
        DrawExportCase{"DrawLayerXYWHRotation",
                       [](LayerRecord* d, LayerRecord* s) {
                           DrawLayerXYWHRotation(d, s, 1, 2, 3, 4, 5, 6, 7, 8, 30.5f);
                       },
                       L"draw(1,1,2,3,4,5,6,7,8,50)", 50, 30.5f, 0, 0},
        DrawExportCase{"DrawLayerXYWHAlphaRotation",
                       [](LayerRecord* d, LayerRecord* s) {
                           // Alpha comes before rotation in the arguments. The logged 99 shows
                           // that it was on the source by the time Draw ran.
                           DrawLayerXYWHAlphaRotation(d, s, 1, 2, 3, 4, 5, 6, 7, 8, 99, -90.0f);
                       },
                       L"draw(1,1,2,3,4,5,6,7,8,99)", 99, -90.0f, 0, 0},
        DrawExportCase{"DrawLayerXYWHRotationPivot",
                       [](LayerRecord* d, LayerRecord* s) {
                           // 11 and -12 differ in size and sign, so swapped pivot arguments would
                           // show.
                           DrawLayerXYWHRotationPivot(d, s, 1, 2, 3, 4, 5, 6, 7, 8, 45.0f, 11, -12);
                       },
                       L"draw(1,1,2,3,4,5,6,7,8,50)", 50, 45.0f, 11, -12},
        DrawExportCase{"DrawLayerXYWHAlphaRotationPivot",
                       [](LayerRecord* d, LayerRecord* s) {
                           DrawLayerXYWHAlphaRotationPivot(d, s, 1, 2, 3, 4, 5, 6, 7, 8, 1, 1.5f,
                                                           -3, 4);
                       },
                       L"draw(1,1,2,3,4,5,6,7,8,1)", 1, 1.5f, -3, 4}),
    [](const ::testing::TestParamInfo<DrawExportCase>& info) {
        // GoogleTest accepts just letters, digits and underscores in a case name, and the names
        // must be unique. The function names meet both rules.
        return std::string(info.param.label);
    });

TEST_F(LayerExportsTest, DrawLayerPutsTheWholePictureAtTheSourcePosition) {
    LayerRecord* dst = CreateLayer(L"", 0, 0, 100, 60);
    LayerRecord* src = CreateLayer(L"", 10, 20, 64, 32);
    // Copy mode puts source pixels down unchanged, which the exact comparison below needs.
    src->SetBlendMode(src, BlendCopy);
    uint32_t** s = Rows(src);
    // Each pixel holds its own place: column 5 of row 3 becomes 0xFF000305. With x up to 63 and y
    // up to 31, each fits its own byte.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            s[y][x] = 0xFF000000u | static_cast<uint32_t>(y << 8 | x);
    DrawLayer(dst, src);
    uint32_t** d = Rows(dst);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            // The far edges are excluded: 10 + 64 = 74 and 20 + 32 = 52.
            const bool inside = x >= 10 && x < 74 && y >= 20 && y < 52;
            const uint32_t expected =
                inside ? 0xFF000000u | static_cast<uint32_t>((y - 20) << 8 | (x - 10)) : 0u;
            // Stops at the first wrong pixel, where a misplaced picture could otherwise report
            // thousands out of 6000.
            ASSERT_EQ(d[y][x], expected) << x << "," << y;
        }
    DestroyLayer(src);
    DestroyLayer(dst);
}

TEST_F(LayerExportsTest, DrawLayerXYWHScalesTheSourceRectangle) {
    LayerRecord* dst = CreateLayer(L"", 0, 0, 4, 4);
    LayerRecord* src = CreateLayer(L"", 0, 0, 2, 2);
    src->SetBlendMode(src, BlendCopy);
    uint32_t** s = Rows(src);
    s[0][0] = 1;
    s[0][1] = 2;
    s[1][0] = 3;
    s[1][1] = 4;
    DrawLayerXYWH(dst, src, 0, 0, 4, 4, 0, 0, 2, 2);
    uint32_t** d = Rows(dst);
    // Each source pixel becomes a 2 x 2 block and neighbours are not mixed. The 3 at row 1, column
    // 0 fills rows 2 and 3 of columns 0 and 1.
    const uint32_t expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(d[y][x], expected[y][x]) << x << "," << y;
    DestroyLayer(src);
    DestroyLayer(dst);
}

TEST_F(LayerExportsTest, RecordsWithEmptySlotsAreNotCalled) {
    // Every function pointer in this record is null, so an export has to test a slot before
    // calling through it.
    LayerRecord empty = {};
    LayerRecord* dst = CreateLayer(L"", 0, 0, 4, 4);
    DrawLayer(dst, &empty);
    DrawLayerAlpha(dst, &empty, 5);
    DrawLayerXYWHAlphaRotationPivot(dst, &empty, 0, 0, 1, 1, 0, 0, 1, 1, 5, 1.0f, 1, 1);
    EXPECT_EQ(FillRectLayer(&empty, nullptr, 0xFF00FF00u), 0);
    // The record is a local that CreateLayer did not make, so destroying it must do nothing.
    DestroyLayer(&empty);
    DestroyLayer(dst);
}

TEST_F(LayerExportsTest, FillRectPaintsTheRectangleOfABuiltInLayer) {
    LayerRecord* layer = CreateLayer(L"", 0, 0, 40, 40);
    // Right and bottom are excluded: 10 columns by 20 rows, the 200 pixels counted below.
    const RECT rect = {10, 10, 20, 30};
    // The result is 0 even though the fill succeeds, so the pixels have to tell.
    EXPECT_EQ(FillRectLayer(layer, &rect, 0xFF00FF00u), 0);
    uint32_t** rows = Rows(layer);
    int painted = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 30;
            ASSERT_EQ(rows[y][x], inside ? 0xFF00FF00u : 0u) << x << "," << y;
            painted += inside;
        }
    EXPECT_EQ(painted, 200);

    // A null rectangle stands for the whole layer, which the two opposite corners confirm.
    EXPECT_EQ(FillRectLayer(layer, nullptr, 0xFF123456u), 0);
    // Fetching the table again also flushes the second fill.
    rows = Rows(layer);
    EXPECT_EQ(rows[0][0], 0xFF123456u);
    EXPECT_EQ(rows[39][39], 0xFF123456u);
    // The layer's context was given back.
    HDC dc = reinterpret_cast<HDC>(layer->Invoke(layer, L"GetDC", 0, 0));
    // A layer hands out one context at a time, so getting one here proves that the fill returned
    // its own.
    EXPECT_NE(dc, nullptr);
    layer->Invoke(layer, L"DeleteDC", reinterpret_cast<intptr_t>(dc), 0);
    DestroyLayer(layer);
}

TEST_F(LayerExportsTest, FillRectAsksTheLayerFirstAndFailsWithoutAContext) {
    EXPECT_EQ(FillRectLayer(nullptr, nullptr, 0), 0);
    LayerRecord* layer = CreateLayer(L"RecordingLayer", 0, 0, 4, 4);
    ClearRecordingLayerLog();
    EXPECT_EQ(FillRectLayer(layer, nullptr, 0xFF00FF00u), 0);
    // The layer is first offered the fill as a command. Its 0 leads to a request for a context,
    // and without one nothing is painted.
    EXPECT_EQ(ReadRecordingLayerLog(),
              L"RecordingLayer:invoke:FillRect;RecordingLayer:invoke:GetDC;");
    DestroyLayer(layer);
    LayerRecord* noPixels = CreateLayer(L"", 0, 0, 0, 0);
    EXPECT_EQ(FillRectLayer(noPixels, nullptr, 0xFF00FF00u), 0);
    DestroyLayer(noPixels);
}

TEST_F(LayerExportsTest, TemplateOfALoadedCurrentModule) {
    // A module no other test of this process loads.
    SetLayerModule(L"SecondLayer");
    // The module is named as current but not loaded yet, and asking for the size does not load it,
    // so the built-in size comes back.
    EXPECT_EQ(GetTemplateLayerSize(), DEFAULT_LAYER_RECORD_SIZE);
    // A null name stands for the current module, and creating the layer is what loads it. From
    // then on the size and the template come from that module.
    LayerRecord* layer = CreateLayer(nullptr, 0, 0, 1, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(GetTemplateLayerSize(), RecordingLayerSize);
    alignas(8) unsigned char block[RecordingLayerSize] = {};
    GetTemplateLayer(reinterpret_cast<LayerRecord*>(block));
    EXPECT_STREQ(reinterpret_cast<LayerRecord*>(block)->GetLayerType(),
                 L"Brackwen.Test.SecondLayer");
    DestroyLayer(layer);
}

TEST_F(LayerExportsTest, ALayerBuiltOnTheBuiltInTemplate) {
    LayerRecord* layer = CreateLayer(L"ExtensionLayer", 2, 3, 4, 4);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetLayerType(), L"Brackwen.Test.ExtensionLayer");
    // The module's own command is answered alongside the built-in ones, such as the row table used
    // below.
    EXPECT_EQ(layer->Invoke(layer, L"GetMarker", 0, 0), 4242);
    EXPECT_EQ(layer->GetPosX(layer), 2);
    uint32_t** rows = Rows(layer);
    ASSERT_NE(rows, nullptr);
    rows[1][2] = 0xFF00FF00u;

    // Both ways: onto a built-in layer, and onto it through its own commands.
    LayerRecord* plain = CreateLayer(L"", 0, 0, 4, 4);
    // The mode is read from the layer being drawn, so each of the two gets it before its turn as
    // the source.
    layer->SetBlendMode(layer, BlendCopy);
    DrawLayerXY(plain, layer, 0, 0);
    EXPECT_EQ(Rows(plain)[1][2], 0xFF00FF00u);
    Rows(plain)[0][0] = 0xFF0000FFu;
    plain->SetBlendMode(plain, BlendCopy);
    DrawLayerXY(layer, plain, 0, 0);
    EXPECT_EQ(Rows(layer)[0][0], 0xFF0000FFu);
    // Enlarges the top left 2 x 2 pixels to 4 x 4. The pixel at (0, 0) now covers a 2 x 2 block
    // and so reaches [1][1], which the unscaled draw before had left without its colour.
    DrawLayerXYWH(layer, plain, 0, 0, 4, 4, 0, 0, 2, 2);
    EXPECT_EQ(Rows(layer)[1][1], 0xFF0000FFu);

    DestroyLayer(layer);
    DestroyLayer(layer);
    EXPECT_EQ(CountRecordingLayerEvents(L"ExtensionLayer:free"), 1);
    DestroyLayer(plain);
}

} // namespace
