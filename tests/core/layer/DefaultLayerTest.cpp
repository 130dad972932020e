// The built-in layer's record: initial values, pixel store, names, commands and release.
#include "layer/DefaultLayer.h"
#include "layer/DefaultLayerRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the built-in layer by calling the function pointers in its record, and casts to
// DefaultLayerRecord where a field such as stride or bounds has to be read directly. Most
// instances sit in a LayerPtr, whose deleter calls the record's own Release, so the memory goes
// back through the code that made it. Records set up by InitDefaultTemplate live in a local block
// instead and are released by hand. Pixels are reached through Invoke, as a row table or as a
// device context, and a context has to be given back before the next one is asked for.
struct LayerDeleter {
    void operator()(LayerRecord* layer) const {
        if (layer)
            layer->Release(layer);
    }
};
using LayerPtr = std::unique_ptr<LayerRecord, LayerDeleter>;

LayerPtr NewLayer(int x, int y, int w, int h) {
    return LayerPtr(InstantiationDefaultLayer(x, y, w, h));
}

// Invoke returns an integer, so the table's address is cast back here. A layer without a pixel
// store gives 0, which becomes a null table. Fetch the table again after Create, because that
// replaces the store.
uint32_t** Rows(LayerRecord* layer) {
    return reinterpret_cast<uint32_t**>(layer->Invoke(layer, L"GetLineBuffer", 0, 0));
}

TEST(DefaultLayer, NewLayerHasTheInitialValues) {
    LayerPtr layer = NewLayer(3, 4, 100, 50);
    LayerRecord* l = layer.get();
    EXPECT_EQ(l->GetPosX(l), 3);
    EXPECT_EQ(l->GetPosY(l), 4);
    EXPECT_EQ(l->GetWidth(l), 100);
    EXPECT_EQ(l->GetHeight(l), 50);
    EXPECT_EQ(l->GetVisible(l), 1);
    EXPECT_EQ(l->GetAlpha(l), 255);
    EXPECT_EQ(l->GetBlendMode(l), BlendAlpha);
    EXPECT_EQ(l->GetColor(l), 0x00FFFFFFu);
    EXPECT_EQ(l->GetPivotX(l), 0);
    EXPECT_EQ(l->GetPivotY(l), 0);
    EXPECT_EQ(l->GetRotation(l), 0.0f);
    EXPECT_EQ(l->GetName(l), nullptr);
    EXPECT_EQ(l->GetMaskLayer(l), nullptr);
    EXPECT_EQ(l->Reserved0(l), 0);
    EXPECT_EQ(l->Reserved5, nullptr);
    EXPECT_EQ(l->Reserved6, nullptr);
    EXPECT_STREQ(l->GetLayerType(), L"Brackwen.Oressilvan.DefaultLayer.1");

    const DefaultLayerRecord* d = reinterpret_cast<DefaultLayerRecord*>(l);
    EXPECT_EQ(d->referenceCount, 1);
    // The stride is in bytes: 100 pixels of 4 bytes make 400.
    EXPECT_EQ(d->stride, 400);
    // The bounds start at the layer's own corner, so the position (3, 4) is not added: right is
    // 100, not 103.
    EXPECT_EQ(d->bounds.right, 100);
    EXPECT_EQ(d->bounds.bottom, 50);
}

TEST(DefaultLayer, RowTableListsTopDownRowsOfTheLayersWidth) {
    LayerPtr layer = NewLayer(0, 0, 100, 50);
    uint32_t** rows = Rows(layer.get());
    ASSERT_NE(rows, nullptr);
    // Starts at 1 to compare each row with the one before it. The distance is taken in bytes, and
    // a positive 400 means that lower rows lie at higher addresses.
    for (int i = 1; i < 50; ++i)
        EXPECT_EQ(reinterpret_cast<char*>(rows[i]) - reinterpret_cast<char*>(rows[i - 1]), 400);

    // Row 0 is the top row: GDI's pixel (0, 0) is rows[0][0].
    rows[0][0] = 0x00123456;
    // The last pixel is row 49, column 99. The table takes the row first while GDI takes x first,
    // so the same pixel is (99, 49) below.
    rows[49][99] = 0x00654321;
    HDC dc = reinterpret_cast<HDC>(layer->Invoke(layer.get(), L"GetDC", 0, 0));
    ASSERT_NE(dc, nullptr);
    // A stored pixel has red in bits 16 to 23, while a COLORREF has red in the low byte. RGB()
    // does that reordering, so 0x123456 is compared as red 0x12, green 0x34, blue 0x56.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(GetPixel(dc, 99, 49), RGB(0x65, 0x43, 0x21));
    layer->Invoke(layer.get(), L"DeleteDC", reinterpret_cast<intptr_t>(dc), 0);
}

TEST(DefaultLayer, RotationAndPivotAreNotKept) {
    LayerPtr layer = NewLayer(0, 0, 8, 8);
    LayerRecord* l = layer.get();
    // Both setters can be called on this kind of layer, but the getters go on returning zero, so a
    // caller cannot read back what it passed.
    l->SetRotation(l, 45.0f);
    l->SetPivot(l, 3, 4);
    EXPECT_EQ(l->GetRotation(l), 0.0f);
    EXPECT_EQ(l->GetPivotX(l), 0);
    EXPECT_EQ(l->GetPivotY(l), 0);
}

TEST(DefaultLayer, SettersStoreWhatGettersReturn) {
    LayerPtr layer = NewLayer(0, 0, 8, 8);
    // Locals are destroyed in reverse order, so the mask is released before the layer that still
    // points to it. Releasing a layer must therefore not touch its mask.
    LayerPtr mask = NewLayer(0, 0, 8, 8);
    LayerRecord* l = layer.get();
    l->SetPos(l, -5, 7);
    l->SetVisible(l, 0);
    l->SetAlpha(l, 17);
    l->SetBlendMode(l, 7);
    // The top byte is set too, which shows that all 32 bits are kept and not just the colour part.
    l->SetColor(l, 0x80102030u);
    l->SetMaskLayer(l, mask.get());
    EXPECT_EQ(l->GetPosX(l), -5);
    EXPECT_EQ(l->GetPosY(l), 7);
    EXPECT_EQ(l->GetVisible(l), 0);
    EXPECT_EQ(l->GetAlpha(l), 17);
    EXPECT_EQ(l->GetBlendMode(l), 7);
    EXPECT_EQ(l->GetColor(l), 0x80102030u);
    EXPECT_EQ(l->GetMaskLayer(l), mask.get());
}

TEST(DefaultLayer, NameIsCopiedAndCutTo259Characters) {
    LayerPtr layer = NewLayer(0, 0, 1, 1);
    LayerRecord* l = layer.get();
    std::wstring name = L"title";
    l->SetName(l, name.c_str());
    // Changing the caller's string after the call tells a copy from a stored pointer.
    name[0] = L'X';
    EXPECT_STREQ(l->GetName(l), L"title");

    // Of 300 characters 259 are kept, which with the terminator fills 260.
    const std::wstring longName(300, L'n');
    l->SetName(l, longName.c_str());
    EXPECT_EQ(std::wstring(l->GetName(l)), std::wstring(259, L'n'));

    // Null leaves the present name in place, so it cannot be used to clear a name.
    l->SetName(l, nullptr);
    EXPECT_EQ(std::wstring(l->GetName(l)), std::wstring(259, L'n'));

    // Its own name handed back in.
    l->SetName(l, l->GetName(l));
    EXPECT_EQ(std::wstring(l->GetName(l)), std::wstring(259, L'n'));
}

TEST(DefaultLayer, CreateAgainReplacesThePixelStoreAndKeepsTheSettings) {
    LayerPtr layer = NewLayer(1, 2, 4, 4);
    LayerRecord* l = layer.get();
    l->SetName(l, L"kept");
    l->SetAlpha(l, 99);
    // Create on a layer that already has pixels swaps the store for one of 6 x 3. Name, alpha and
    // position are no part of the store and stay.
    l->Create(l, 6, 3);
    EXPECT_EQ(l->GetWidth(l), 6);
    EXPECT_EQ(l->GetHeight(l), 3);
    EXPECT_STREQ(l->GetName(l), L"kept");
    EXPECT_EQ(l->GetAlpha(l), 99);
    EXPECT_EQ(l->GetPosX(l), 1);
    uint32_t** rows = Rows(l);
    ASSERT_NE(rows, nullptr);
    // Two rows apart at 6 * 4 = 24 bytes each gives 48.
    EXPECT_EQ(reinterpret_cast<char*>(rows[2]) - reinterpret_cast<char*>(rows[0]), 48);
    EXPECT_EQ(reinterpret_cast<DefaultLayerRecord*>(l)->stride, 24);
}

// Sizes that give no pixel store; width and height still report what was asked.
struct NoStoreSize {
    int width;
    int height;
};
class DefaultLayerNoStore : public ::testing::TestWithParam<NoStoreSize> {};

TEST_P(DefaultLayerNoStore, HasNoPixelsAndDrawsNothing) {
    const NoStoreSize size = GetParam();
    LayerPtr layer = NewLayer(0, 0, size.width, size.height);
    // A size without pixels is not a failed creation. The caller gets a record and has to check
    // GetLineBuffer or GetDC for 0.
    ASSERT_NE(layer, nullptr);
    LayerRecord* l = layer.get();
    EXPECT_EQ(l->GetWidth(l), size.width);
    EXPECT_EQ(l->GetHeight(l), size.height);
    EXPECT_EQ(l->Invoke(l, L"GetLineBuffer", 0, 0), 0);
    EXPECT_EQ(l->Invoke(l, L"GetDC", 0, 0), 0);

    // This layer does have pixels, so a 0 from Draw comes from the missing store, first as the
    // destination and then as the source.
    LayerPtr other = NewLayer(0, 0, 4, 4);
    EXPECT_EQ(l->Draw(l, other.get(), 0, 0, 4, 4, 0, 0, 4, 4), 0);
    EXPECT_EQ(other->Draw(other.get(), l, 0, 0, 4, 4, 0, 0, 4, 4), 0);
}

// Two negative sides have a positive product (-1 * -1 = 1), so the sides need checking one by one.
// 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, and a width of 0x7FFFFFFF overflows once it
// is multiplied by 4 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, DefaultLayerNoStore,
                         ::testing::Values(NoStoreSize{0, 0}, NoStoreSize{10, 0},
                                           NoStoreSize{0, 10}, NoStoreSize{10, -5},
                                           NoStoreSize{-5, 10}, NoStoreSize{-1, -1},
                                           NoStoreSize{65536, 65536}, NoStoreSize{0x7FFFFFFF, 2}));

TEST(DefaultLayer, ReplacingAStoreWithAnImpossibleSizeLeavesNoStaleRows) {
    LayerPtr layer = NewLayer(0, 0, 4, 4);
    LayerRecord* l = layer.get();
    l->Create(l, 10, -5);
    EXPECT_EQ(l->Invoke(l, L"GetLineBuffer", 0, 0), 0);
    // The bounds follow the pixel store and become empty with it, unlike the width and height,
    // which report the size asked for.
    EXPECT_EQ(reinterpret_cast<DefaultLayerRecord*>(l)->bounds.right, 0);
}

TEST(DefaultLayer, TemplateReleaseFreesContentsOnceAndKeepsTheMemory) {
    alignas(8) unsigned char block[DEFAULT_LAYER_RECORD_SIZE];
    // A non-zero fill tells bytes that were left alone from bytes that were set to zero.
    std::memset(block, 0xCD, sizeof(block));
    LayerRecord* t = InitDefaultTemplate(reinterpret_cast<LayerRecord*>(block));
    ASSERT_EQ(t, reinterpret_cast<LayerRecord*>(block));
    // Slots 5 and 6 and the trailing reserved bytes are not written.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->Reserved5), 0xCDCDCDCDu);
    // Four 0xCD bytes make this value, so the comparison fits pointers of four bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->Reserved6), 0xCDCDCDCDu);
    EXPECT_EQ(block[256], 0xCD);
    EXPECT_EQ(block[295], 0xCD);
    EXPECT_EQ(t->GetWidth(t), 0);
    EXPECT_EQ(t->Invoke(t, L"GetLineBuffer", 0, 0), 0);

    t->SetName(t, L"name");
    t->Create(t, 8, 8);
    ASSERT_NE(t->Invoke(t, L"GetLineBuffer", 0, 0), 0);
    // The count goes from 1 to 0, which frees the name and the pixels and returns 1. The record
    // itself stays readable because the block belongs to the test, hence the width of 8 below.
    EXPECT_EQ(t->Release(t), 1);
    EXPECT_EQ(t->GetName(t), nullptr);
    EXPECT_EQ(t->Invoke(t, L"GetLineBuffer", 0, 0), 0);
    EXPECT_EQ(t->GetWidth(t), 8);
    // The count goes on to -1 and the result is 0: contents are freed just when the count reaches
    // zero.
    EXPECT_EQ(t->Release(t), 0);
    EXPECT_EQ(reinterpret_cast<DefaultLayerRecord*>(t)->referenceCount, -1);
}

TEST(DefaultLayer, InstanceReleaseIsNotTheTemplateRelease) {
    alignas(8) unsigned char block[DEFAULT_LAYER_RECORD_SIZE] = {};
    LayerRecord* t = InitDefaultTemplate(reinterpret_cast<LayerRecord*>(block));
    LayerRecord* instance = InstantiationDefaultLayer(0, 0, 2, 2);
    ASSERT_NE(instance, nullptr);
    // The two must differ because an instance's Release also gives up the record's memory, while a
    // template's memory belongs to the caller.
    EXPECT_NE(instance->Release, t->Release);
    EXPECT_EQ(instance->Release(instance), 1);
    EXPECT_EQ(InitDefaultTemplate(nullptr), nullptr);
}

TEST(DefaultLayer, CommandsDifferingOnlyInCaseReturnZero) {
    LayerPtr layer = NewLayer(0, 0, 4, 4);
    LayerRecord* l = layer.get();
    for (const wchar_t* command :
         {L"getdc", L"GETDC", L"GetDc", L"getlinebuffer", L"GetLineBuffer ", L"GetLinebuffer", L"",
          L"Lock", L"FillRect", L"Reset"})
        EXPECT_EQ(l->Invoke(l, command, 0, 0), 0) << command;
    EXPECT_EQ(l->Invoke(l, nullptr, 0, 0), 0);
    // The exact spelling works on this same layer, so the zeros above come from the command text.
    // A trailing space is enough to miss.
    EXPECT_NE(l->Invoke(l, L"GetLineBuffer", 0, 0), 0);
}

TEST(DefaultLayer, OneDeviceContextAtATime) {
    LayerPtr layer = NewLayer(0, 0, 4, 4);
    LayerRecord* l = layer.get();
    HDC first = reinterpret_cast<HDC>(l->Invoke(l, L"GetDC", 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(l->Invoke(l, L"GetDC", 0, 0), 0);
    // The layer's pixels are reachable through the context that is open.
    Rows(l)[1][2] = 0x00ABCDEF;
    EXPECT_EQ(GetPixel(first, 2, 1), RGB(0xAB, 0xCD, 0xEF));
    // Returning a null context and returning the real one both give 0, so the result says nothing.
    // The GetDC that succeeds afterwards shows that the context was given back.
    EXPECT_EQ(l->Invoke(l, L"DeleteDC", 0, 0), 0);
    EXPECT_EQ(l->Invoke(l, L"DeleteDC", reinterpret_cast<intptr_t>(first), 0), 0);
    HDC second = reinterpret_cast<HDC>(l->Invoke(l, L"GetDC", 0, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetPixel(second, 2, 1), RGB(0xAB, 0xCD, 0xEF));
    l->Invoke(l, L"DeleteDC", reinterpret_cast<intptr_t>(second), 0);
}

TEST(DefaultLayer, ReleasingWithAContextOpenFreesTheBitmap) {
    // Held as a plain pointer because the test releases it itself; a LayerPtr would release it a
    // second time.
    LayerRecord* l = InstantiationDefaultLayer(0, 0, 4, 4);
    HDC dc = reinterpret_cast<HDC>(l->Invoke(l, L"GetDC", 0, 0));
    ASSERT_NE(dc, nullptr);
    // Read before Release, since the record cannot be read afterwards.
    HBITMAP bitmap = reinterpret_cast<DefaultLayerRecord*>(l)->bitmap;
    EXPECT_EQ(l->Release(l), 1);
    // The bitmap was taken out of the context and deleted; the context is the caller's.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_NE(GetCurrentObject(dc, OBJ_BITMAP), bitmap);
    DeleteDC(dc);
}

TEST(DefaultLayer, EveryOperationOnANullRecordReturnsZero) {
    LayerPtr layer = NewLayer(0, 0, 4, 4);
    // A null record has no function pointers, so they are borrowed from a live layer and called
    // with null as the record.
    const LayerRecord& t = *layer;
    EXPECT_EQ(t.Reserved0(nullptr), 0);
    EXPECT_EQ(t.Release(nullptr), 0);
    // The setters return nothing; for them the check is that the call comes back.
    t.SetName(nullptr, L"x");
    EXPECT_EQ(t.GetName(nullptr), nullptr);
    t.SetMaskLayer(nullptr, layer.get());
    EXPECT_EQ(t.GetMaskLayer(nullptr), nullptr);
    t.SetPos(nullptr, 1, 2);
    EXPECT_EQ(t.GetPosX(nullptr), 0);
    EXPECT_EQ(t.GetPosY(nullptr), 0);
    t.SetPivot(nullptr, 1, 2);
    EXPECT_EQ(t.GetPivotX(nullptr), 0);
    EXPECT_EQ(t.GetPivotY(nullptr), 0);
    t.SetRotation(nullptr, 1.0f);
    EXPECT_EQ(t.GetRotation(nullptr), 0.0f);
    t.Create(nullptr, 4, 4);
    EXPECT_EQ(t.GetWidth(nullptr), 0);
    EXPECT_EQ(t.GetHeight(nullptr), 0);
    t.SetVisible(nullptr, 1);
    EXPECT_EQ(t.GetVisible(nullptr), 0);
    t.SetAlpha(nullptr, 9);
    EXPECT_EQ(t.GetAlpha(nullptr), 0);
    t.SetBlendMode(nullptr, 1);
    EXPECT_EQ(t.GetBlendMode(nullptr), 0);
    t.SetColor(nullptr, 1);
    EXPECT_EQ(t.GetColor(nullptr), 0u);
    EXPECT_EQ(t.Draw(nullptr, layer.get(), 0, 0, 4, 4, 0, 0, 4, 4), 0);
    EXPECT_EQ(t.Draw(layer.get(), nullptr, 0, 0, 4, 4, 0, 0, 4, 4), 0);
    EXPECT_EQ(t.Invoke(nullptr, L"GetLineBuffer", 0, 0), 0);
    EXPECT_EQ(t.Invoke(nullptr, L"GetDC", 0, 0), 0);
}

} // namespace
