// Texture layers made by the engine's registry, loading and saving pictures through the
// engine's image exports: the game folder and an archive.
#include "Brackwen.h"
#include "ErrorLog.h"
#include "ImageFiles.h"
#include "MurWriter.h"
#include "PellumarModule.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace texturetest;
using imagetest::Picture;

// Loads, saves and fails to load pictures in a temporary game folder that is set up once for the
// whole run. The GameFolder environment encodes this reference picture as PNG and BMP, writes the
// files loose and into an archive, and makes the folder the current directory, so the tests can
// use bare names. EngineLayer owns a layer from the registry and reads its pixels under a lock.
// Successful loads are compared with the reference, and failed ones with the lines that ErrorLog
// collected.
const Picture stripes = imagetest::Stripes(40, 30);

// A game folder of the run's own, holding the pictures and the archive pictures.mur.
class GameFolder : public ::testing::Environment {
public:
    void SetUp() override {
        // The module first, from the runtime folder, with the test's manager.
        ASSERT_NE(nullptr, Pellumar().module);
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        // Keeps the executable's path up to its last backslash, so C:\run\tests.exe leads to
        // C:\run\plugin\. An absolute path stays valid when the current directory changes below.
        std::wstring plugins(exe);
        plugins.erase(plugins.find_last_of(L'\\') + 1);
        plugins += L"plugin\\";
        SetPluginPath(plugins.c_str());
        wchar_t previous[MAX_PATH + 1] = {};
        GetCurrentDirectoryW(MAX_PATH, previous);
        previous_ = previous;
        folder_.reset(new TempFolder(L"texturefiles"));
        // From here on relative names mean the new folder, so this has to come before the files
        // are written.
        ASSERT_TRUE(SetCurrentDirectoryW(folder_->Path().c_str()));
        const auto png = imagetest::Encode(stripes, L"image/png");
        const auto bmp = imagetest::Encode(stripes, L"image/bmp");
        // JPEG loses detail, so this picture is two large plain halves that can be checked by
        // their dominant channel.
        const auto jpg =
            imagetest::Encode(imagetest::Halves(40, 30, 0xFFFF0000u, 0xFF0000FFu), L"image/jpeg");
        ASSERT_TRUE(imagetest::WriteBytes(L"stripes.png", png));
        ASSERT_TRUE(imagetest::WriteBytes(L"stripes.bmp", bmp));
        ASSERT_TRUE(imagetest::WriteBytes(L"halves.jpg", jpg));
        // Two kinds of bad file: fifty bytes that form no picture, and a file with no bytes.
        ASSERT_TRUE(imagetest::WriteBytes(L"broken.png", std::vector<uint8_t>(50, 'x')));
        ASSERT_TRUE(imagetest::WriteBytes(L"empty.png", {}));
        // The archive repeats the names of the loose files, so the same pictures can be asked for
        // by either route.
        ASSERT_TRUE(imagetest::WriteBytes(
            L"pictures.mur",
            murtest::WriteArchive(
                2, {{L"stripes.png", png}, {L"stripes.bmp", bmp}, {L"halves.jpg", jpg}})));
        ASSERT_EQ(1, InitializeStream());
    }
    // The current directory is left before the folder is let go, because Windows does not remove a
    // directory that a process still has as its current one.
    void TearDown() override {
        TerminateStream();
        SetCurrentDirectoryW(previous_.c_str());
        folder_.reset();
    }

private:
    std::wstring previous_;
    std::unique_ptr<TempFolder> folder_;
};

// GoogleTest takes ownership of the environment and deletes it. The variable exists to make the
// registration run during static initialisation, before the tests start.
const ::testing::Environment* const gameFolder =
    ::testing::AddGlobalTestEnvironment(new GameFolder);

// A texture layer of the registry.
class EngineLayer {
public:
    EngineLayer(int w, int h) : layer_(CreateLayer(L"Pellumar", 0, 0, w, h)) {}
    ~EngineLayer() { DestroyLayer(layer_); }
    LayerRecord* Get() const { return layer_; }
    // Rows are available while a lock is open, so the pixel is read between Lock and Unlock.
    // Without rows the answer is 0; x and y must lie inside the layer.
    uint32_t Pixel(int x, int y) const {
        layer_->Invoke(layer_, LAYER_COMMAND_LOCK, 0, 0);
        auto rows = reinterpret_cast<uint32_t**>(
            layer_->Invoke(layer_, LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
        const uint32_t pixel = rows ? rows[y][x] : 0;
        layer_->Invoke(layer_, LAYER_COMMAND_UNLOCK, 0, 0);
        return pixel;
    }

private:
    LayerRecord* layer_;
};

// exact is false for JPEG, whose pixels do not come back bit for bit.
struct FileCase {
    const wchar_t* path;
    bool exact;
};

class TextureLayerFileTest : public PellumarTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(TextureLayerFileTest, LoadsThePictureItself) {
    // The layer starts at 4 by 4, so 40 by 30 afterwards can come from nowhere but the picture.
    // The pivot is expected at half the new width, 20.
    EngineLayer layer(4, 4);
    ASSERT_NE(nullptr, layer.Get());
    ASSERT_STREQ(LAYER_TYPE_TEXTURE, layer.Get()->GetLayerType());
    ASSERT_EQ(1, LoadImageLayer(layer.Get(), GetParam().path));
    EXPECT_EQ(40, layer.Get()->GetWidth(layer.Get()));
    EXPECT_EQ(30, layer.Get()->GetHeight(layer.Get()));
    EXPECT_EQ(20, layer.Get()->GetPivotX(layer.Get()));
    if (GetParam().exact) {
        for (int y = 0; y < 30; y += 5)
            for (int x = 0; x < 40; x += 3)
                ASSERT_EQ(stripes.At(x, y) & 0xFFFFFFu, layer.Pixel(x, y) & 0xFFFFFFu)
                    << x << "," << y;
    } else {
        // The halves meet at x 20. Columns 8 and 32 are well away from that seam, where
        // compression may mix the colours.
        EXPECT_GT((layer.Pixel(8, 15) >> 16) & 0xFF, 200u);
        EXPECT_GT(layer.Pixel(32, 15) & 0xFF, 200u);
    }
}

// The first part of an archive path is the archive's name without its extension, and the
// upper-case entry requires a lookup that ignores letter case.
INSTANTIATE_TEST_SUITE_P(Paths, TextureLayerFileTest,
                         ::testing::Values(FileCase{L"stripes.png", true},
                                           FileCase{L"stripes.bmp", true},
                                           FileCase{L"halves.jpg", false},
                                           FileCase{L"pictures/stripes.png", true},
                                           FileCase{L"pictures/STRIPES.BMP", true},
                                           FileCase{L"pictures/halves.jpg", false}));

TEST_F(PellumarTest, APictureThatCannotBeLoadedLeavesTheLayerAsItWas) {
    EngineLayer layer(8, 8);
    // A known colour and size make a partial change visible: after each failed load both are
    // checked again, before the next path is tried.
    layer.Get()->Invoke(layer.Get(), LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFF123456));
    for (const wchar_t* path : {L"missing.png", L"broken.png", L"pictures/missing.png"}) {
        EXPECT_EQ(0, layer.Get()->Invoke(layer.Get(), LAYER_COMMAND_SET_IMAGE,
                                         reinterpret_cast<intptr_t>(path), 0))
            << path;
        EXPECT_EQ(8, layer.Get()->GetWidth(layer.Get()));
        EXPECT_EQ(0xFF123456u, layer.Pixel(7, 7));
    }
}

TEST_F(PellumarTest, ASavedTextureLayerLoadsBackUnchanged) {
    EngineLayer source(40, 30);
    ASSERT_EQ(1, LoadImageLayer(source.Get(), L"stripes.png"));
    ASSERT_EQ(1, SaveImageLayer(source.Get(), L"saved.bmp"));
    const auto bytes = imagetest::ReadBytes(L"saved.bmp");
    // A BMP has 14 bytes of file header and 40 of info header. With 4 bytes a pixel and no row
    // padding, 40 by 30 adds 4800, which makes 4854.
    ASSERT_EQ(54u + 40 * 30 * 4, bytes.size());
    // The texture was unlocked again: it loads and locks afresh.
    EngineLayer copy(1, 1);
    ASSERT_EQ(1, LoadImageLayer(copy.Get(), L"saved.bmp"));
    EXPECT_EQ(40, copy.Get()->GetWidth(copy.Get()));
    EXPECT_EQ(stripes.At(39, 29) & 0xFFFFFFu, copy.Pixel(39, 29) & 0xFFFFFFu);
    // A texture layer gives no rows without an open lock, so 0 shows that saving left none behind.
    EXPECT_EQ(0, source.Get()->Invoke(source.Get(), LAYER_COMMAND_GET_LINE_BUFFER, 0, 0));
}

// The caller supplies the memory of a template record, so the buffer must hold the size that
// GetTemplateLayerSize reports. Create then makes the copied record a layer of its own, which is
// ended through Release.
TEST_F(PellumarTest, TheTemplateOfTheCurrentModuleIsATextureRecord) {
    EngineLayer loaded(1, 1);
    SetLayerModule(L"Pellumar");
    EXPECT_EQ(244, GetTemplateLayerSize());
    std::vector<uint8_t> buffer(244, 0);
    auto* record = reinterpret_cast<LayerRecord*>(buffer.data());
    GetTemplateLayer(record);
    EXPECT_STREQ(LAYER_TYPE_TEXTURE, record->GetLayerType());
    record->Create(record, 30, 20);
    EXPECT_EQ(30, record->GetWidth(record));
    EXPECT_EQ(1, record->Release(record));
    // The current module is state of the engine and outlives the fixture, so it is set again
    // before the test ends.
    SetLayerModule(L"");
}

// The platform's own text for a system error, without its line end.
std::wstring SystemText(DWORD error) {
    wchar_t text[512] = {};
    // Inserts are ignored because no arguments are passed for them. Taking the text from the
    // system keeps the expectation right in whatever language it runs. A failed call leaves the
    // zeroed buffer, and so an empty string.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                   text, 512, nullptr);
    std::wstring s = text;
    while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r' || s.back() == L' '))
        s.pop_back();
    return s;
}

struct FailedLoad {
    const char* name;
    const wchar_t* path;
    HRESULT code;
    std::wstring reason;
};

class FailedLoadTest : public PellumarTest, public ::testing::WithParamInterface<FailedLoad> {};

// After the path, a line that says the load failed, with the code and the platform's words.
TEST_P(FailedLoadTest, LogsWhyAfterThePath) {
    const FailedLoad& c = GetParam();
    EngineLayer layer(8, 8);
    ErrorLog log;
    EXPECT_EQ(0, layer.Get()->Invoke(layer.Get(), LAYER_COMMAND_SET_IMAGE,
                                     reinterpret_cast<intptr_t>(c.path), 0));
    std::vector<std::wstring> lines;
    // Other sources may log during the load too; the count of two concerns this one alone.
    for (const auto& entry : log.Entries())
        if (entry.first == L"Texture::CreateFromFile")
            lines.push_back(entry.second);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"(" + std::wstring(c.path) + L")\n", lines[0]);
    wchar_t code[16];
    // Eight lower-case hex digits: ERROR_FILE_NOT_FOUND is 2, its HRESULT 0x80070002, and the text
    // looked for is 80070002.
    swprintf(code, 16, L"%08x", static_cast<unsigned>(c.code));
    EXPECT_NE(std::wstring::npos, lines[1].find(code)) << lines[1];
    // An empty string is found in any text, so without this check a missing reason would let the
    // next one pass.
    ASSERT_FALSE(c.reason.empty());
    EXPECT_NE(std::wstring::npos, lines[1].find(c.reason)) << lines[1];
    EXPECT_EQ(L'\n', lines[1].back());
    for (const auto& entry : log.Entries())
        EXPECT_EQ(std::wstring::npos, entry.second.find(L"Success")) << entry.second;
}

// GoogleTest builds these values before it sets up the environments, so they must not need the
// files of GameFolder. A missing file is reported with a system code, unreadable contents with one
// of D3DX.
INSTANTIATE_TEST_SUITE_P(
    Causes, FailedLoadTest,
    ::testing::Values(FailedLoad{"Missing", L"missing.png",
                                 HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                                 SystemText(ERROR_FILE_NOT_FOUND)},
                      FailedLoad{"MissingFromAnArchive", L"pictures/missing.png",
                                 HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                                 SystemText(ERROR_FILE_NOT_FOUND)},
                      FailedLoad{"NotAPicture", L"broken.png", D3DXERR_INVALIDDATA,
                                 Manager().GetErrorText(D3DXERR_INVALIDDATA)},
                      FailedLoad{"Empty", L"empty.png", D3DXERR_INVALIDDATA,
                                 Manager().GetErrorText(D3DXERR_INVALIDDATA)}),
    [](const ::testing::TestParamInfo<FailedLoad>& info) { return info.param.name; });

TEST_F(PellumarTest, ALoadedPictureLogsNoFailure) {
    EngineLayer layer(8, 8);
    ErrorLog log;
    ASSERT_EQ(1, layer.Get()->Invoke(layer.Get(), LAYER_COMMAND_SET_IMAGE,
                                     reinterpret_cast<intptr_t>(L"stripes.png"), 0));
    // A failure line would be a third entry, so the exact count rules it out.
    ASSERT_EQ(2u, log.Entries().size());
    EXPECT_EQ(L"(stripes.png)\n", log.Entries()[0].second);
    EXPECT_EQ(L"Texture::CreateTextureFromImageInfo", log.Entries()[1].first);
}

} // namespace
