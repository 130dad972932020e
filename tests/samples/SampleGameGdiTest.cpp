// The sample game on GDI buffering, where only the built-in layer draws: it still shows its
// pictures, plays through with cuts instead of cross-fades, saves its captures from the root
// layer and gives back every layer. The engine runs in this process, in a game folder of the
// test's own.
#include "Brackwen.h"
#include "BmpPicture.h"
#include "SamplePixels.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

std::mutex linesMutex;
std::string lines;

int __cdecl Collect(const wchar_t* source, const wchar_t* message) {
    const std::wstring line = std::wstring(source) + L":" + message + L"\n";
    const int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, &utf8[0], n, nullptr, nullptr);
    std::lock_guard<std::mutex> lock(linesMutex);
    lines += utf8.c_str();
    return 0;
}

bool Saw(const std::string& text) {
    std::lock_guard<std::mutex> lock(linesMutex);
    return lines.find(text) != std::string::npos;
}

TEST(SampleGameOnGdi, PlaysThroughWithTheBuiltInLayer) {
    Watchdog watchdog(90000, "the sample game on GDI buffering");
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    const std::wstring runtime = here;
    const std::wstring folder = runtime + L"\\sample-gdi";
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\captures").c_str(), nullptr);
    for (const wchar_t* name : {L"01-dawn.bmp", L"02-crossfade.bmp", L"03-night.bmp"})
        DeleteFileW((folder + L"\\captures\\" + name).c_str());
    ASSERT_TRUE(CopyFileW(L"sample.mur", (folder + L"\\sample.mur").c_str(), FALSE));
    ASSERT_TRUE(SetCurrentDirectoryW(folder.c_str()));
    SetEnvironmentVariableW(L"MORROWLIT_AUTOPLAY", L"1");
    SetErrorCatcher(&Collect);

    TestHostWindow host;
    SetPluginPath((runtime + L"\\plugin\\").c_str());
    SetScripterModule(L"Script.dll");
    SetSoundModule(L"Sound.dll");
    InitializeStream();
    int started = 0;
    host.Invoke([&] {
        InitializeDesplay(host.Window(), BufferingGDI);
        SetEnlargeMode(EnlargeFit);
        SetWindowMode(Windowed);
        SetFrameSize(1280, 720);
        started = InitializeScripter(0);
        SetMaxFPS(55);
    });
    ASSERT_EQ(1, started);
    EXPECT_TRUE(host.WaitForDestroy(60000));
    host.Invoke([] {
        TerminateScripter();
        TerminateDesplay();
    });
    TerminateStream();
    SetCurrentDirectoryW(runtime.c_str());

    EXPECT_TRUE(Saw("Sample:scene 1")) << lines;
    EXPECT_TRUE(Saw("Sample:ended with 0 layers live")) << lines;
    EXPECT_FALSE(Saw("Sample:ended during a transition")) << lines;

    using namespace sample_art;
    BmpPicture dawn, night;
    ASSERT_TRUE(ReadBmp(folder + L"\\captures\\01-dawn.bmp", dawn)) << lines;
    ASSERT_EQ(1280, dawn.width);
    EXPECT_TRUE(Near(dawn.At(100, 100), Dawn(100, 100), 8));
    EXPECT_TRUE(Near(dawn.At(900, 300), EmblemGold, 8));
    EXPECT_TRUE(Near(dawn.At(776, 176), Dawn(776, 176), 8));
    ASSERT_TRUE(ReadBmp(folder + L"\\captures\\03-night.bmp", night)) << lines;
    EXPECT_TRUE(Near(night.At(900, 300), Night(900, 300), 8));
    // A cut, not a cross-fade, led from one scene to the other.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES,
              GetFileAttributesW((folder + L"\\captures\\02-crossfade.bmp").c_str()));
}

} // namespace
