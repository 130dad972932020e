// Image files through the engine's exports: the game folder, an archive, and BMP files
// written there.
#include "Brackwen.h"
#include "ImageFiles.h"
#include "MurWriter.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

using imagetest::Picture;

constexpr uint32_t Red = 0xFFFF0000u;
constexpr uint32_t Blue = 0xFF0000FFu;

// The game folder is the working folder; every file of these tests starts with this.
const std::wstring Prefix = L"imagefiles_";
// Names both the archive file and the first part of the paths that lead into it:
// imagefiles/stripes.png is the entry stripes.png of imagefiles.mur.
const std::wstring ArchiveStem = L"imagefiles";

// The files that TearDown deletes. Names are relative to the game folder, so they mean something
// only while that is the working folder. Tests that let the engine create a file add its name
// themselves.
std::vector<std::wstring> written;

void Put(const std::wstring& name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(imagetest::WriteBytes(name, bytes));
    written.push_back(name);
}

// The pictures in the game folder and in the archive imagefiles.mur, mounted before any
// test runs. The game folder is a folder of this run's own, so that nothing else sees its
// files and archive.
class GameFolder : public ::testing::Environment {
public:
    // The order matters: the working folder is switched first because all names are relative, then
    // the files and the archive are written, and InitializeStream comes last so that it finds the
    // archive to mount.
    void SetUp() override {
        wchar_t previous[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = previous;
        folder_.reset(new TempFolder(L"imagefiles"));
        ASSERT_TRUE(SetCurrentDirectoryW(folder_->Path().c_str()));
        // Stripes are compared pixel by pixel after lossless encodings; the two plain halves are
        // for JPEG, where only the colour well inside each half can be relied on.
        const Picture stripes = imagetest::Stripes(5, 3);
        const Picture halves = imagetest::Halves(32, 16, Red, Blue);
        const std::vector<uint8_t> png = imagetest::Encode(stripes, L"image/png");
        const std::vector<uint8_t> bmp = imagetest::Encode(stripes, L"image/bmp");
        const std::vector<uint8_t> jpg = imagetest::Encode(halves, L"image/jpeg");
        ASSERT_FALSE(png.empty() || bmp.empty() || jpg.empty());
        Put(Prefix + L"stripes.png", png);
        Put(Prefix + L"stripes.bmp", bmp);
        Put(Prefix + L"halves.jpg", jpg);
        // The same bytes as the .jpg file, so that a refusal can come only from the extension. The
        // PNG without an extension below serves the same purpose.
        Put(Prefix + L"halves.jpeg", jpg);
        Put(Prefix + L"stripes", png);
        Put(Prefix + L"stripes.tga", png);
        // Passes the check of the extension and must then fail in decoding.
        Put(Prefix + L"text.png", std::vector<uint8_t>(40, 'x'));
        Put(ArchiveStem + L".mur",
            murtest::WriteArchive(2, {{L"stripes.png", png},
                                      {L"stripes.bmp", bmp},
                                      {L"halves.jpg", jpg},
                                      {L"Text.PNG", std::vector<uint8_t>(40, 'y')}}));
        ASSERT_EQ(1, InitializeStream());
    }
    // Undoes SetUp in reverse: the streams end before the archive is deleted, the files go while
    // their relative names still resolve, and the working folder is left before the temporary one
    // is removed, as Windows does not remove a process's current folder.
    void TearDown() override {
        TerminateStream();
        for (const std::wstring& name : written)
            DeleteFileW(name.c_str());
        // A read miss under the archive's name leaves that folder made in the game folder.
        RemoveDirectoryW(ArchiveStem.c_str());
        SetCurrentDirectoryW(previous_.c_str());
        folder_.reset();
    }

private:
    std::wstring previous_;
    std::unique_ptr<TempFolder> folder_;
};

// Registered while the globals are initialised, so gtest runs its SetUp before the first test.
// gtest takes ownership of the object, and nothing here deletes it.
const ::testing::Environment* const gameFolder =
    ::testing::AddGlobalTestEnvironment(new GameFolder);

// Owns one layer made through the engine's exports and destroys it when the test leaves its scope,
// also after a failed assertion.
class Layer {
public:
    Layer(int w, int h) : record_(CreateLayer(L"", 0, 0, w, h)) {}
    ~Layer() { DestroyLayer(record_); }
    LayerRecord* Record() const { return record_; }
    // Asked of the record each time, because loading a picture changes the layer's size.
    int Width() const { return record_->GetWidth(record_); }
    int Height() const { return record_->GetHeight(record_); }
    // The row table is fetched anew on each access. A pointer kept across LoadImageLayer could
    // refer to the buffer the layer had before it was resized.
    uint32_t* const* Rows() const {
        return reinterpret_cast<uint32_t* const*>(
            record_->Invoke(record_, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
    }
    uint32_t At(int x, int y) const { return Rows()[y][x]; }
    void Fill(uint32_t colour) const {
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x)
                Rows()[y][x] = colour;
    }

private:
    LayerRecord* record_;
};

// Exact means each pixel returns unchanged, Lossy that the halves keep their colours near the
// centre, and Refused that the result is 0 and the layer is untouched.
enum class Kind { Exact, Lossy, Refused };

struct FileCase {
    const wchar_t* path;
    Kind kind;
};

class LoadImageLayerTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(LoadImageLayerTest, LoadsPicturesAndRefusesTheRest) {
    const FileCase& c = GetParam();
    // The size differs from both pictures, 5 x 3 and 32 x 16, so both a load that forgets to
    // resize and a refusal that resizes show up.
    Layer layer(2, 2);
    layer.Fill(0xFF445566u);
    const int32_t result = LoadImageLayer(layer.Record(), c.path);
    if (c.kind == Kind::Refused) {
        EXPECT_EQ(0, result);
        EXPECT_EQ(2, layer.Width());
        EXPECT_EQ(2, layer.Height());
        // The last pixel still has its fill: a refused file must not clear the layer on the way.
        EXPECT_EQ(0xFF445566u, layer.At(1, 1));
        return;
    }
    ASSERT_EQ(1, result);
    if (c.kind == Kind::Exact) {
        const Picture stripes = imagetest::Stripes(5, 3);
        ASSERT_EQ(5, layer.Width());
        ASSERT_EQ(3, layer.Height());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(stripes.At(x, y), layer.At(x, y)) << x << "," << y;
    } else {
        ASSERT_EQ(32, layer.Width());
        ASSERT_EQ(16, layer.Height());
        // x = 8 and x = 24 are the middles of the halves 0 to 15 and 16 to 31, away from the edge
        // that JPEG blurs. Red is in bits 16 to 23, blue in bits 0 to 7.
        EXPECT_GT((layer.At(8, 8) >> 16) & 0xFF, 200u);
        EXPECT_GT(layer.At(24, 8) & 0xFF, 200u);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LoadImageLayerTest,
                         ::testing::Values(
                             // The game folder.
                             FileCase{L"imagefiles_stripes.png", Kind::Exact},
                             FileCase{L"imagefiles_stripes.bmp", Kind::Exact},
                             FileCase{L"imagefiles_halves.jpg", Kind::Lossy},
                             FileCase{L"/imagefiles_stripes.png", Kind::Exact},
                             // Extensions in any letter case.
                             FileCase{L"imagefiles_stripes.PNG", Kind::Exact},
                             FileCase{L"IMAGEFILES_STRIPES.Bmp", Kind::Exact},
                             FileCase{L"imagefiles_halves.JPG", Kind::Lossy},
                             // The archive imagefiles.mur, its names in any case.
                             FileCase{L"imagefiles/stripes.png", Kind::Exact},
                             FileCase{L"imagefiles/STRIPES.BMP", Kind::Exact},
                             FileCase{L"imagefiles/halves.jpg", Kind::Lossy},
                             // Not one of the four extensions, or none at all.
                             FileCase{L"imagefiles_halves.jpeg", Kind::Refused},
                             FileCase{L"imagefiles_stripes", Kind::Refused},
                             FileCase{L"./imagefiles_stripes", Kind::Refused},
                             // GDI+ goes by the content: a PNG named .tga loads.
                             FileCase{L"imagefiles_stripes.tga", Kind::Exact},
                             // Not a picture, though the extension is in the list.
                             FileCase{L"imagefiles_text.png", Kind::Refused},
                             FileCase{L"imagefiles/text.png", Kind::Refused},
                             // Missing, and a movie on a layer that plays none.
                             FileCase{L"imagefiles_missing.png", Kind::Refused},
                             FileCase{L"imagefiles/missing.png", Kind::Refused},
                             FileCase{L"imagefiles_stripes.mpg", Kind::Refused}));

std::vector<uint8_t> ReadFile(const std::wstring& name) {
    return imagetest::ReadBytes(name);
}

TEST(SaveImageLayer, WritesTheSmallLayerAsSeventyBytes) {
    Layer layer(2, 2);
    layer.Rows()[0][0] = layer.Rows()[0][1] = Red;
    layer.Rows()[1][0] = layer.Rows()[1][1] = Blue;
    const std::wstring name = Prefix + L"small.bmp";
    // Noted before saving, so that the file is removed even if an assertion below ends the test.
    written.push_back(name);
    ASSERT_EQ(1, SaveImageLayer(layer.Record(), name.c_str()));
    const std::vector<uint8_t> bytes = ReadFile(name);
    // 14 bytes of file header, 40 of information header and 2 * 2 * 4 of pixels.
    ASSERT_EQ(70u, bytes.size());
    // The low byte of the file size, which a BMP stores at offset 2.
    EXPECT_EQ(70, bytes[2]);
    // The low byte of the height at offset 22. A positive height means that the rows are stored
    // bottom-up.
    EXPECT_EQ(2, bytes[22]);
    // The first stored row, bytes 54 to 61, is therefore the layer's lower, blue one; the red row
    // follows in bytes 62 to 69. Each pixel is written as blue, green, red, alpha.
    for (int i = 54; i < 62; i += 4)
        EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}),
                  std::vector<uint8_t>(bytes.begin() + i, bytes.begin() + i + 4));
    for (int i = 62; i < 70; i += 4)
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}),
                  std::vector<uint8_t>(bytes.begin() + i, bytes.begin() + i + 4));
}

TEST(SaveImageLayer, SavedThenLoadedGivesTheSamePixels) {
    // Striped and of unequal, odd sides, so that swapped dimensions or rows in the wrong order do
    // not go unnoticed.
    const Picture stripes = imagetest::Stripes(13, 9);
    Layer source(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            source.Rows()[y][x] = stripes.At(x, y);
    const std::wstring name = Prefix + L"round.bmp";
    written.push_back(name);
    ASSERT_EQ(1, SaveImageLayer(source.Record(), name.c_str()));

    // Starts at another size, so the loaded dimensions must come from the file.
    Layer target(1, 1);
    ASSERT_EQ(1, LoadImageLayer(target.Record(), name.c_str()));
    ASSERT_EQ(13, target.Width());
    ASSERT_EQ(9, target.Height());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(stripes.At(x, y), target.At(x, y)) << x << "," << y;
}

TEST(SaveImageLayer, ReplacesALongerFile) {
    const std::wstring name = Prefix + L"replaced.bmp";
    written.push_back(name);
    Put(name, std::vector<uint8_t>(500, 1));
    Layer layer(1, 1);
    ASSERT_EQ(1, SaveImageLayer(layer.Record(), name.c_str()));
    // 54 bytes of headers and one pixel of 4. Had the old content only been overwritten from its
    // start, the file would still be 500 bytes long.
    EXPECT_EQ(58u, ReadFile(name).size());
}

// An empty layer has to be refused before the file is opened for replacing; opening first would
// already have cost the 30 bytes that are checked here.
TEST(SaveImageLayer, ALayerWithoutAPictureLeavesTheFileAlone) {
    const std::wstring name = Prefix + L"kept.bmp";
    Put(name, std::vector<uint8_t>(30, 7));
    Layer layer(0, 0);
    EXPECT_EQ(0, SaveImageLayer(layer.Record(), name.c_str()));
    EXPECT_EQ(std::vector<uint8_t>(30, 7), ReadFile(name));
}

TEST(SaveImageLayer, APathThatCannotBeOpenedGivesZero) {
    Layer layer(1, 1);
    // The name of a folder that exists: it cannot be opened as a file.
    const std::wstring folder = Prefix + L"folder";
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_EQ(0, SaveImageLayer(layer.Record(), folder.c_str()));
    RemoveDirectoryW(folder.c_str());
}

TEST(ImageStreams, SaveAndLoadThroughAnInMemoryFileLeaveTheStreamOpen) {
    Layer source(3, 2);
    source.Fill(Blue);
    // The path lies under the archive's name, but the temporary mode makes an in-memory file
    // there, so nothing has to be added to the list of written files.
    StreamHandle* stream = OpenStream(L"imagefiles/memory.bmp", OpenTemporary);
    ASSERT_NE(nullptr, stream);
    ASSERT_EQ(1, SaveImageLayerToStream(source.Record(), stream));
    // The headers and 3 * 2 * 4 bytes of pixels. Saving leaves the position at the end of what it
    // wrote.
    EXPECT_EQ(54 + 24, stream->Tell(stream));
    // Loading reads from the current position, so without the rewind it would find no bytes.
    ASSERT_EQ(1, stream->Seek(stream, 0, 0));
    Layer target(1, 1);
    ASSERT_EQ(1, LoadImageLayerFromStream(target.Record(), stream));
    EXPECT_EQ(Blue, target.At(2, 1));
    // Loading has read to the end, and the handle still answers: neither export closes a stream it
    // was given. That remains the caller's task.
    EXPECT_EQ(54 + 24, stream->Tell(stream));
    CloseStream(stream);
}

} // namespace
