// Saving layers as 32-bit BMP and loading pictures into layers, on records and streams made
// by the test.
#include "BrackwenError.h"
#include "BrackwenImage.h"
#include "GdiplusSession.h"
#include "ImageFiles.h"
#include "ScriptedLayer.h"
#include "ScriptedStream.h"
#include "layer/DefaultLayer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Global because the catcher is a plain function pointer with no argument through which a test
// could pass its own list.
std::vector<std::wstring> messages;
// Joins source and message with a bar, so that one string comparison checks both.
int BRACKWEN_CALL Catch(const wchar_t* source, const wchar_t* message) {
    messages.push_back(std::wstring(source) + L"|" + message);
    return 0;
}

// Catches the engine's messages for one test.
struct CaughtMessages {
    // The previous catcher is read in the initialiser, before the body installs the new one. The
    // list is emptied here and not at the end, so each test starts without the messages of another
    // and can read its own until it returns.
    CaughtMessages() : previous(GetErrorCatcher()) {
        messages.clear();
        SetErrorCatcher(&Catch);
    }
    ~CaughtMessages() { SetErrorCatcher(previous); }
    ErrorCatcher previous;
};

// gtest takes ownership of the session object and sets it up before the first test runs.
const ::testing::Environment* const gdiplus =
    ::testing::AddGlobalTestEnvironment(new GdiplusSession);

constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;

// A built-in layer released at the end of the test.
struct DefaultLayer {
    explicit DefaultLayer(int w, int h) : record(InstantiationDefaultLayer(0, 0, w, h)) {}
    // Released through the record's own function, as the layer was made directly and not through
    // the engine's CreateLayer.
    ~DefaultLayer() { record->Release(record); }
    // Fetched anew on each call, since a load that resizes the layer may replace the rows.
    uint32_t* const* Rows() const {
        return reinterpret_cast<uint32_t* const*>(
            record->Invoke(record, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
    }
    int Width() const { return record->GetWidth(record); }
    int Height() const { return record->GetHeight(record); }
    LayerRecord* record;
};

// The expected file, built by hand so as not to depend on the code under test: file size 70,
// pixels from offset 54, an information header of 40 bytes, 2 x 2 pixels, one plane, 32 bits. The
// remaining fields are 0, which for the compression field means uncompressed.
std::vector<uint8_t> TwoByTwoRedOverBlue() {
    std::vector<uint8_t> bmp = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header
                                40,  0,   0,  0, 2, 0, 0, 0, 2, 0, 0,  0, 1, 0, 32, 0, 0, 0, 0, 0,
                                0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0};
    // Bottom row first: blue, then red; bytes blue, green, red, alpha.
    for (int i = 0; i < 2; ++i)
        bmp.insert(bmp.end(), {255, 0, 0, 255});
    for (int i = 0; i < 2; ++i)
        bmp.insert(bmp.end(), {0, 0, 255, 255});
    return bmp;
}

TEST(SaveImageLayerToStream, WritesTheExactBytesOfASmallLayer) {
    DefaultLayer layer(2, 2);
    layer.Rows()[0][0] = layer.Rows()[0][1] = Red;
    layer.Rows()[1][0] = layer.Rows()[1][1] = Blue;
    ScriptedStream stream;
    ASSERT_EQ(1, SaveImageLayerToStream(layer.record, stream.Handle()));
    EXPECT_EQ(TwoByTwoRedOverBlue(), stream.bytes);
    // One write each for the file header, the information header and all pixels together. An
    // implementation that writes row by row would need this count changed.
    EXPECT_EQ(3, stream.writes);
}

TEST(SaveImageLayerToStream, WritesAtTheStreamsPositionAndCopiesAlphaUnchanged) {
    ScriptedLayer layer(3, 1);
    layer.At(0, 0) = 0x00123456u;
    layer.At(1, 0) = 0x80FFFFFFu;
    layer.At(2, 0) = 0x01000000u;
    // Five bytes that are already in the stream stand for content of the caller; saving has to
    // begin behind them and leave them alone.
    ScriptedStream stream(std::vector<uint8_t>(5, 0xEE));
    stream.position = 5;
    ASSERT_EQ(1, SaveImageLayerToStream(layer.Record(), stream.Handle()));
    ASSERT_EQ(5u + 54u + 12u, stream.bytes.size());
    EXPECT_EQ(0xEE, stream.bytes[4]);
    EXPECT_EQ('B', stream.bytes[5]);
    // The pixels start at 5 + 54 = 59.
    const std::vector<uint8_t> pixels(stream.bytes.begin() + 59, stream.bytes.end());
    // 0x00123456 becomes 56 34 12 00. Alpha 0 is neither raised to opaque nor used to scale the
    // colours, and 0x80FFFFFF keeps its full white.
    EXPECT_EQ((std::vector<uint8_t>{0x56, 0x34, 0x12, 0x00, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 1}),
              pixels);
}

TEST(SaveImageLayerToStream, LocksReadsAndUnlocksALayerThatLocks) {
    ScriptedLayer layer(1, 1);
    ScriptedStream stream;
    ASSERT_EQ(1, SaveImageLayerToStream(layer.Record(), stream.Handle()));
    // The rows are asked for only between Lock and Unlock, and each of the three commands is sent
    // once.
    EXPECT_EQ((std::vector<std::wstring>{L"Lock", L"GetLineBuffer", L"Unlock"}), layer.commands);
}

// A layer that gives no rows is still saved as a valid file of its size: the headers and 4 * 2 * 4
// = 32 zero bytes, 86 in all.
TEST(SaveImageLayerToStream, ALayerWithoutRowsSavesZeroPixelsOfTheRightSize) {
    ScriptedLayer layer(4, 2);
    layer.givesRows = false;
    layer.answersLock = false;
    ScriptedStream stream;
    ASSERT_EQ(1, SaveImageLayerToStream(layer.Record(), stream.Handle()));
    ASSERT_EQ(54u + 32u, stream.bytes.size());
    EXPECT_EQ(86, stream.bytes[2]);
    EXPECT_EQ(std::vector<uint8_t>(32, 0),
              std::vector<uint8_t>(stream.bytes.begin() + 54, stream.bytes.end()));
    // The lock was not granted, so there is nothing to unlock.
    EXPECT_EQ(0, layer.Count(L"Unlock"));
}

// When the record already shows an open lock, saving reads through it. A Lock or Unlock of its own
// would interfere with the script, which goes on using its lock after the save.
TEST(SaveImageLayerToStream, ALockTheScriptHoldsIsUsedAndLeftOpen) {
    ScriptedLayer layer(1, 1);
    layer.openLockWidth = 1;
    layer.openLockHeight = 1;
    layer.At(0, 0) = 0x80123456u;
    ScriptedStream stream;
    ASSERT_EQ(1, SaveImageLayerToStream(layer.Record(), stream.Handle()));
    EXPECT_EQ((std::vector<std::wstring>{L"GetLineBuffer"}), layer.commands);
    ASSERT_EQ(58u, stream.bytes.size());
    EXPECT_EQ((std::vector<uint8_t>{0x56, 0x34, 0x12, 0x80}),
              std::vector<uint8_t>(stream.bytes.begin() + 54, stream.bytes.end()));
}

// The layer is 2 x 2, but the open lock covers only its first pixel. The file keeps the layer's
// full size, and what lies outside the lock is written as zeros instead of being read.
TEST(SaveImageLayerToStream, ReadsNoMoreThanTheOpenLockAndZeroesTheRest) {
    ScriptedLayer layer(2, 2);
    layer.openLockWidth = 1;
    layer.openLockHeight = 1;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            layer.At(x, y) = 0xFF010203u;
    ScriptedStream stream;
    ASSERT_EQ(1, SaveImageLayerToStream(layer.Record(), stream.Handle()));
    ASSERT_EQ(54u + 16u, stream.bytes.size());
    // Bottom-up: the file's second row is the layer's first.
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 1, 0xFF, 0, 0, 0, 0}),
              std::vector<uint8_t>(stream.bytes.begin() + 54, stream.bytes.end()));
}

// Pixels of these formats take two bytes. Reading them as four would give wrong colours and run
// past the end of each row, so the save is refused.
TEST(SaveImageLayerToStream, RowsThatAreNot32BitAreNotSaved) {
    CaughtMessages caught;
    for (int32_t format : {26 /* A4R4G4B4 */, 23 /* R5G6B5 */, 24 /* X1R5G5B5 */}) {
        ScriptedLayer layer(4, 2);
        layer.rowFormat = format;
        ScriptedStream stream;
        EXPECT_EQ(0, SaveImageLayerToStream(layer.Record(), stream.Handle())) << format;
        EXPECT_EQ(0, stream.writes) << format;
        // The format is known only once the layer is locked, so the refusal must still unlock it.
        EXPECT_EQ(1, layer.Count(L"Unlock")) << format;
    }
    // One message for each format. The first is checked for the name of the export that failed.
    ASSERT_EQ(3u, messages.size());
    EXPECT_NE(std::wstring::npos, messages[0].find(L"SaveImageLayerToStream"));
}

TEST(SaveImageLayerToStream, RowsIn32BitFormatsAreSaved) {
    for (int32_t format : {21 /* A8R8G8B8 */, 22 /* X8R8G8B8 */}) {
        ScriptedLayer layer(1, 1);
        layer.rowFormat = format;
        layer.At(0, 0) = 0x01020304u;
        ScriptedStream stream;
        ASSERT_EQ(1, SaveImageLayerToStream(layer.Record(), stream.Handle())) << format;
        // The top byte is copied as it is in both formats, also in X8R8G8B8, where it carries no
        // alpha.
        EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1}),
                  std::vector<uint8_t>(stream.bytes.begin() + 54, stream.bytes.end()));
    }
}

struct BadSize {
    int width, height;
};
class SaveOfABadSizeTest : public ::testing::TestWithParam<BadSize> {};

TEST_P(SaveOfABadSizeTest, WritesNothingAndGivesZero) {
    // Made empty and given its size afterwards, so that the huge cases need no pixel memory.
    ScriptedLayer layer(0, 0);
    layer.width = GetParam().width;
    layer.height = GetParam().height;
    ScriptedStream stream;
    EXPECT_EQ(0, SaveImageLayerToStream(layer.Record(), stream.Handle()));
    EXPECT_EQ(0, stream.writes);
    // The size is judged before the layer gets any command, so there is no lock to undo. -2 x -2
    // shows that each side needs its own check, as the product is positive; 65536 * 16384 * 4 is
    // 4294967296, one more than 32 bits can hold even without the headers.
    EXPECT_TRUE(layer.commands.empty());
}

// The last two do not fit the 32-bit file size.
INSTANTIATE_TEST_SUITE_P(Sizes, SaveOfABadSizeTest,
                         ::testing::Values(BadSize{0, 5}, BadSize{5, 0}, BadSize{-3, 4},
                                           BadSize{4, -3}, BadSize{-2, -2}, BadSize{65536, 16384},
                                           BadSize{0x7FFFFFFF, 0x7FFFFFFF}));

class SaveThatFailsTest : public ::testing::TestWithParam<size_t> {};

// The whole file would be 70 bytes. A limit of 14 lets the file header through and nothing after
// it, 53 cuts the last byte of the information header and 69 the last byte of the pixels, so each
// of the three writes has to be checked.
TEST_P(SaveThatFailsTest, ReportsZeroWhenAWriteFallsShort) {
    DefaultLayer layer(2, 2);
    ScriptedStream stream;
    stream.writeLimit = GetParam();
    EXPECT_EQ(0, SaveImageLayerToStream(layer.record, stream.Handle()));
}

// Inside the file header, the information header and the pixels.
INSTANTIATE_TEST_SUITE_P(Limits, SaveThatFailsTest, ::testing::Values(0u, 10u, 14u, 53u, 69u));

// The exception must end inside the export, which answers 0 and passes the cause on to the error
// catcher.
TEST(SaveImageLayerToStream, AThrowingStreamGivesZeroAndNoException) {
    DefaultLayer layer(2, 2);
    ScriptedStream stream;
    stream.throwsOnWrite = true;
    CaughtMessages caught;
    EXPECT_EQ(0, SaveImageLayerToStream(layer.record, stream.Handle()));
    // Nothing more is written after the write that threw.
    EXPECT_EQ(1, stream.writes);
    EXPECT_EQ((std::vector<std::wstring>{
                  L"Brackwen.Brackwen.LayerImage|SaveImageLayerToStream: cause: disk full"}),
              messages);
}

TEST(SaveImageLayerToStream, AnExceptionFromTheLayerGivesZeroAndTheLayerIsUnlocked) {
    ScriptedLayer layer(2, 2);
    layer.throwsOnRows = true;
    ScriptedStream stream;
    EXPECT_EQ(0, SaveImageLayerToStream(layer.Record(), stream.Handle()));
    // The exception comes while the layer is locked, so the unlocking has to happen on the way out
    // as well.
    EXPECT_EQ(1, layer.Count(L"Unlock"));
    // The rows are read before the first header is written, so a failing layer leaves the stream
    // untouched.
    EXPECT_EQ(0, stream.writes);
}

// Each argument is null in turn while the other one is valid, so every check is reached on its
// own.
TEST(ImageExports, NullArgumentsGiveZero) {
    DefaultLayer layer(1, 1);
    ScriptedStream stream;
    EXPECT_EQ(0, SaveImageLayerToStream(nullptr, stream.Handle()));
    EXPECT_EQ(0, SaveImageLayerToStream(layer.record, nullptr));
    EXPECT_EQ(0, LoadImageLayerFromStream(nullptr, stream.Handle()));
    EXPECT_EQ(0, LoadImageLayerFromStream(layer.record, nullptr));
    EXPECT_EQ(0, SaveImageLayer(nullptr, L"x.bmp"));
    EXPECT_EQ(0, SaveImageLayer(layer.record, nullptr));
    EXPECT_EQ(0, LoadImageLayer(nullptr, L"x.png"));
    EXPECT_EQ(0, LoadImageLayer(layer.record, nullptr));
    EXPECT_EQ(0, stream.writes);
}

// Loading.

TEST(LoadImageLayerFromStream, SavedPixelsComeBackUnchanged) {
    const imagetest::Picture picture = imagetest::Stripes(7, 5);
    DefaultLayer source(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.Rows()[y][x] = picture.At(x, y);
    ScriptedStream stream;
    ASSERT_EQ(1, SaveImageLayerToStream(source.record, stream.Handle()));

    // Saving leaves the position at the end, and loading starts where the stream stands.
    stream.position = 0;
    DefaultLayer target(1, 1);
    ASSERT_EQ(1, LoadImageLayerFromStream(target.record, stream.Handle()));
    ASSERT_EQ(7, target.Width());
    ASSERT_EQ(5, target.Height());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(picture.At(x, y), target.Rows()[y][x]) << x << "," << y;
    // Loading has consumed the whole file and not only the bytes the decoder needed.
    EXPECT_EQ(stream.bytes.size(), stream.position);
}

// The name becomes part of the test's name, and the type selects the encoder that makes the input.
struct Encoding {
    const char* name;
    const wchar_t* mime;
};
class LoadEncodedTest : public ::testing::TestWithParam<Encoding> {};

TEST_P(LoadEncodedTest, DecodesIntoALayerOfThePicturesSize) {
    const imagetest::Picture picture = imagetest::Halves(32, 16, Red, Blue);
    ScriptedStream stream(imagetest::Encode(picture, GetParam().mime));
    // An encoder that failed would give an empty stream; stopping here keeps that apart from a
    // failure to decode.
    ASSERT_FALSE(stream.bytes.empty());
    DefaultLayer layer(3, 3);
    ASSERT_EQ(1, LoadImageLayerFromStream(layer.record, stream.Handle()));
    ASSERT_EQ(32, layer.Width());
    ASSERT_EQ(16, layer.Height());
    // Lossy encodings keep each half's colour near its centre.
    const uint32_t left = layer.Rows()[8][8], right = layer.Rows()[8][24];
    EXPECT_GT((left >> 16) & 0xFF, 200u);
    EXPECT_LT(left & 0xFF, 60u);
    EXPECT_GT(right & 0xFF, 200u);
    EXPECT_LT((right >> 16) & 0xFF, 60u);
    // Neither half has any transparency, so the layer must be opaque even when the format, like
    // JPEG, stores no alpha.
    EXPECT_EQ(0xFFu, left >> 24);
}

// gtest accepts only letters, digits and underscores in these names, which is why the plain name
// is used and not the type with its slash.
INSTANTIATE_TEST_SUITE_P(Formats, LoadEncodedTest,
                         ::testing::Values(Encoding{"png", L"image/png"},
                                           Encoding{"bmp", L"image/bmp"},
                                           Encoding{"jpeg", L"image/jpeg"}),
                         [](const ::testing::TestParamInfo<Encoding>& i) {
                             return std::string(i.param.name);
                         });

// Files hold straight alpha, the layer holds colours already multiplied by it: 0x80FF0000 has
// alpha 128, so red becomes 255 * 128 / 255 = 128, which gives 0x80800000.
TEST(LoadImageLayerFromStream, APicturesAlphaArrivesPremultipliedAsLayersDrawIt) {
    imagetest::Picture picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {0x80FF0000u, 0x00000000u};
    ScriptedStream stream(imagetest::Encode(picture, L"image/png"));
    DefaultLayer layer(1, 1);
    ASSERT_EQ(1, LoadImageLayerFromStream(layer.record, stream.Handle()));
    // The mask compares alpha exactly but drops the lowest bit of red, so 0x81 passes as well as
    // 0x80 if rounding differs. Green and blue are not compared.
    EXPECT_EQ(0x80800000u, layer.Rows()[0][0] & 0xFFFE0000u);
    EXPECT_EQ(0u, layer.Rows()[0][1]);
}

TEST(LoadImageLayerFromStream, ReadsFromTheStreamsPosition) {
    // Nine bytes that belong to no picture. A load that went back to the start of the stream would
    // meet them first and fail to decode.
    std::vector<uint8_t> bytes(9, 0x77);
    const std::vector<uint8_t> png =
        imagetest::Encode(imagetest::Halves(4, 2, Red, Red), L"image/png");
    bytes.insert(bytes.end(), png.begin(), png.end());
    ScriptedStream stream(bytes);
    stream.position = 9;
    DefaultLayer layer(1, 1);
    ASSERT_EQ(1, LoadImageLayerFromStream(layer.record, stream.Handle()));
    EXPECT_EQ(4, layer.Width());
    // The last pixel of the 4 x 2 picture; PNG is lossless, so it can be compared exactly.
    EXPECT_EQ(Red, layer.Rows()[1][3]);
}

// Inputs that are not a complete picture, with a name for the test's title.
struct Undecodable {
    const char* name;
    std::vector<uint8_t> bytes;
};
class UndecodableTest : public ::testing::TestWithParam<Undecodable> {};

TEST_P(UndecodableTest, LeavesTheLayerAsItWasAndGivesZero) {
    DefaultLayer layer(3, 2);
    // A mark in the last pixel. The layer may be resized only after decoding has succeeded, or
    // both the mark and the size would be lost.
    layer.Rows()[1][2] = 0xFF445566u;
    ScriptedStream stream(GetParam().bytes);
    EXPECT_EQ(0, LoadImageLayerFromStream(layer.record, stream.Handle()));
    EXPECT_EQ(3, layer.Width());
    EXPECT_EQ(2, layer.Height());
    EXPECT_EQ(0xFF445566u, layer.Rows()[1][2]);
}

// Copies the characters without the terminating zero.
std::vector<uint8_t> Text(const char* text) {
    return std::vector<uint8_t>(text, text + strlen(text));
}
std::vector<uint8_t> CutPng() {
    std::vector<uint8_t> png = imagetest::Encode(imagetest::Stripes(8, 8), L"image/png");
    // Twenty bytes hold the PNG signature, the length and type of the first chunk and the
    // picture's width, but not its height: the format is recognisable and the header is
    // incomplete.
    png.resize(20);
    return png;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, UndecodableTest,
    ::testing::Values(Undecodable{"Empty", {}}, Undecodable{"Text", Text("not a picture at all\n")},
                      Undecodable{"CutPng", CutPng()}, Undecodable{"BmpSignatureOnly", Text("BM")}),
    [](const ::testing::TestParamInfo<Undecodable>& i) { return std::string(i.param.name); });

TEST(LoadImageLayerFromStream, AThrowingStreamGivesZeroAndLeavesTheLayer) {
    DefaultLayer layer(3, 2);
    ScriptedStream stream(Text("whatever"));
    // The text would fail to decode in any case; the message compared below shows that the load
    // ended at the read.
    stream.throwsOnRead = true;
    CaughtMessages caught;
    EXPECT_EQ(0, LoadImageLayerFromStream(layer.record, stream.Handle()));
    EXPECT_EQ((std::vector<std::wstring>{
                  L"Brackwen.Brackwen.LayerImage|LoadImageLayerFromStream: cause: read failed"}),
              messages);
    EXPECT_EQ(3, layer.Width());
}

// This layer refuses GetDC, so the picture cannot be drawn into it. It is still created at the
// picture's size, 6 x 4, and then handed the encoded file itself through SetImage.
TEST(LoadImageLayerFromStream, ALayerWithoutDeviceContextIsOfferedTheBytes) {
    const std::vector<uint8_t> png =
        imagetest::Encode(imagetest::Halves(6, 4, Red, Blue), L"image/png");
    ScriptedStream stream(png);
    ScriptedLayer layer(1, 1);
    ASSERT_EQ(1, LoadImageLayerFromStream(layer.Record(), stream.Handle()));
    EXPECT_EQ(1, layer.creates);
    EXPECT_EQ(6, layer.width);
    EXPECT_EQ(4, layer.height);
    ASSERT_EQ((std::vector<std::wstring>{L"GetDC", L"SetImage"}), layer.commands);
    // SetImage is the second command, hence index 1, and its second argument is the number of
    // encoded bytes.
    EXPECT_EQ(static_cast<intptr_t>(png.size()), layer.secondArguments[1]);
}

// Paths: what the layer does itself, and the extensions that are decoded here. No stream
// exists in this executable, so an image extension ends at OpenStream.
struct PathCase {
    const wchar_t* path;
    // What LoadImageLayer is to return.
    int32_t result;
    // Commands after the plain "SetImage" with 0, or the movie one.
    bool movie;
    // Whether the layer answers SetImage with success and so loads the path itself.
    bool ownLoad;
};
class LoadImageLayerPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(LoadImageLayerPathTest, GivesTheLayersAnswerOrZero) {
    const PathCase& c = GetParam();
    ScriptedLayer layer(2, 2);
    // An arbitrary number that is recognised in the result: the answer to the movie command is
    // handed on unchanged.
    layer.movieResult = 42;
    // Any answer but 0 counts as loaded, and the export turns it into 1 instead of handing the 9
    // on.
    layer.setImageResult = c.ownLoad ? 9 : 0;
    EXPECT_EQ(c.result, LoadImageLayer(layer.Record(), c.path));
    // The layer is asked exactly once, whatever the path.
    ASSERT_EQ(1u, layer.commands.size());
    EXPECT_EQ(L"SetImage", layer.commands[0]);
    // The second argument tells the two forms of the command apart: 1 for a movie, 0 for a
    // picture.
    EXPECT_EQ(c.movie ? 1 : 0, layer.secondArguments[0]);
    // The layer is not created anew, since no picture was decoded here that could give it a size.
    EXPECT_EQ(0, layer.creates);
}

// A movie is recognised by its extension in any letter case. The extension is looked for in the
// last part of the path only: a.b/op.Mpg is a movie, bg.d/x and ./bg/x have none, and mpgx is not
// taken for mpg. With ownLoad even an unknown or absent extension succeeds, because the layer is
// asked before the extension is judged.
INSTANTIATE_TEST_SUITE_P(
    Paths, LoadImageLayerPathTest,
    ::testing::Values(
        PathCase{L"movie/op.mpg", 42, true, false}, PathCase{L"movie/OP.AVI", 42, true, false},
        PathCase{L"a.b/op.Mpg", 42, true, false}, PathCase{L"bg/x.png", 1, false, true},
        PathCase{L"bg/x.whatever", 1, false, true}, PathCase{L"bg/x", 1, false, true},
        PathCase{L"bg/x.jpeg", 0, false, false}, PathCase{L"bg/x.gif", 0, false, false},
        PathCase{L"bg/x", 0, false, false}, PathCase{L"./bg/x", 0, false, false},
        PathCase{L"bg.d/x", 0, false, false}, PathCase{L"bg/x.mpgx", 0, false, false},
        PathCase{L"bg/x.png", 0, false, false}, PathCase{L"bg/x.PNG", 0, false, false}));

} // namespace
