// The game's program started as a player would start it, on the virtual display, with the
// sample game in the game folder; each test drives it through its window.
#include "BmpPicture.h"
#include "GameProcess.h"
#include "ProgramRun.h"
#include "SamplePixels.h"
#include "SampleArt.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// The message box's colour 0xC0101830 over a background pixel.
sample_art::Rgba UnderBox(sample_art::Rgba background) {
    auto mix = [](int box, int under) {
        return static_cast<uint8_t>((box * 192 + under * 63) / 255);
    };
    return {mix(0x10, background.r), mix(0x18, background.g), mix(0x30, background.b), 255};
}

int BrightPixels(const BmpPicture& picture, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t p = picture.At(x, y);
            n += Channel(p, 16) > 200 && Channel(p, 8) > 200 && Channel(p, 0) > 200;
        }
    return n;
}

TEST(HostProgram, PlaysTheSampleGameToItsEndAndCapturesItsScenes) {
    for (const wchar_t* name : {L"01-dawn.bmp", L"02-crossfade.bmp", L"03-night.bmp"})
        DeleteFileW((std::wstring(L"captures\\") + name).c_str());
    GameProcess game;
    ASSERT_TRUE(game.Start(Program, Autoplay));
    ASSERT_TRUE(game.Run(Patience)) << game.Output();
    ExpectCleanEnd(game);
    EXPECT_TRUE(game.Saw("Sample:scene 1")) << game.Output();
    if (NoFrameBuffer(game))
        GTEST_SKIP() << "the engine made no frame buffer, so there is nothing to capture";

    using namespace sample_art;
    BmpPicture dawn;
    ASSERT_TRUE(ReadBmp(L"captures\\01-dawn.bmp", dawn)) << game.Output();
    ASSERT_EQ(1280, dawn.width);
    ASSERT_EQ(720, dawn.height);
    EXPECT_TRUE(Near(dawn.At(100, 100), Dawn(100, 100), 8));
    EXPECT_TRUE(Near(dawn.At(1200, 400), Dawn(1200, 400), 8));
    // The emblem's opaque middle, and its transparent corner showing the background.
    EXPECT_TRUE(Near(dawn.At(900, 300), EmblemGold, 8));
    EXPECT_TRUE(Near(dawn.At(776, 176), Dawn(776, 176), 8));
    // The translucent message box, and white text inside it.
    EXPECT_TRUE(Near(dawn.At(60, 530), UnderBox(Dawn(60, 530)), 10));
    EXPECT_TRUE(Near(dawn.At(1220, 680), UnderBox(Dawn(1220, 680)), 10));
    EXPECT_GT(BrightPixels(dawn, 80, 548, 1200, 600), 50);

    BmpPicture night;
    ASSERT_TRUE(ReadBmp(L"captures\\03-night.bmp", night)) << game.Output();
    EXPECT_TRUE(Near(night.At(100, 100), Night(100, 100), 8));
    EXPECT_TRUE(Near(night.At(900, 300), Night(900, 300), 8));
    EXPECT_TRUE(Near(night.At(60, 530), UnderBox(Night(60, 530)), 10));
    EXPECT_GT(BrightPixels(night, 80, 548, 1200, 600), 50);

    // Half way through the cross-fade the emblem is neither gone nor whole.
    BmpPicture fade;
    ASSERT_TRUE(ReadBmp(L"captures\\02-crossfade.bmp", fade)) << game.Output();
    const int red = Channel(fade.At(900, 300), 16);
    EXPECT_GT(red, Night(900, 300).r + 30);
    EXPECT_LT(red, EmblemGold.r - 15);
}

TEST(HostProgram, ASecondCopyBringsTheFirstForwardAndEnds) {
    GameProcess first;
    ASSERT_TRUE(first.Start(Program, Unattended));
    HWND window = first.RunUntilWindow(Patience);
    ASSERT_NE(nullptr, window) << first.Output();

    // Some other window has the focus when the second copy starts.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50,
                                 nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    first.Run(200);

    GameProcess second;
    ASSERT_TRUE(second.Start(Program, Unattended));
    ASSERT_TRUE(second.Run(Patience));
    EXPECT_EQ(0u, second.ExitCode());
    EXPECT_EQ(0u, second.Crash());
    EXPECT_EQ(window, GetForegroundWindow());
    EXPECT_EQ(window, first.Window());
    DestroyWindow(other);

    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(first.Run(Patience)) << first.Output();
    ExpectCleanEnd(first);
}

TEST(HostProgram, AltEnterSwitchesToFullScreenAndBack) {
    GameProcess game;
    ASSERT_TRUE(game.Start(Program, Unattended));
    ASSERT_TRUE(game.RunUntilOutput("Sample:scene 0", Patience)) << game.Output();
    HWND window = game.Window();
    ASSERT_NE(nullptr, window);
    if (NoFrameBuffer(game)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        game.Run(Patience);
        GTEST_SKIP() << "the engine made no frame buffer, so there is no window mode to switch";
    }
    const SIZE windowed = ClientSize(window);
    EXPECT_EQ(1280, windowed.cx);
    EXPECT_EQ(720, windowed.cy);

    Press(window, WM_SYSKEYDOWN, VK_RETURN);
    game.Run(1500);
    const SIZE full = ClientSize(window);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), full.cx);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), full.cy);

    Press(window, WM_SYSKEYDOWN, VK_RETURN);
    game.Run(1500);
    const SIZE back = ClientSize(window);
    EXPECT_EQ(windowed.cx, back.cx);
    EXPECT_EQ(windowed.cy, back.cy);

    EXPECT_FALSE(game.Ended());
    Press(window, WM_KEYDOWN, VK_ESCAPE);
    ASSERT_TRUE(game.Run(Patience)) << game.Output();
    ExpectCleanEnd(game);
}

TEST(HostProgram, KeysAndClicksPlayTheGameThroughAndCaptureAFrame) {
    DeleteFileW(L"captures\\capture-001.bmp");
    GameProcess game;
    ASSERT_TRUE(game.Start(Program, Unattended));
    ASSERT_TRUE(game.RunUntilOutput("Sample:scene 0", Patience)) << game.Output();
    HWND window = game.Window();
    ASSERT_NE(nullptr, window);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(640, 360));
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    Press(window, WM_KEYDOWN, 'C');
    game.Run(500);
    // Each press shows the whole message, or the next one; the last one ends the game.
    for (int i = 0; i < 30 && !game.Ended(); ++i) {
        if (i % 2)
            Press(window, WM_KEYDOWN, i % 4 == 1 ? VK_RETURN : VK_SPACE);
        else
            PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(640, 360));
        game.Run(250);
    }
    ASSERT_TRUE(game.Run(Patience)) << game.Output();
    ExpectCleanEnd(game);
    EXPECT_TRUE(game.Saw("Sample:scene 1")) << game.Output();
    if (!NoFrameBuffer(game)) {
        BmpPicture shot;
        ASSERT_TRUE(ReadBmp(L"captures\\capture-001.bmp", shot)) << game.Output();
        EXPECT_TRUE(Near(shot.At(100, 100), sample_art::Dawn(100, 100), 8));
    }
}

struct EndingCase {
    const char* what;
    // Whether the game plays by itself, so that the request comes during its cross-fade.
    bool autoplay;
    UINT message;
    WPARAM key;
};

class HostProgramEnding : public ::testing::TestWithParam<EndingCase> {};

// Closing the window only asks the game, which then ends by itself.
TEST_P(HostProgramEnding, AsksTheGameWhichEnds) {
    const EndingCase& c = GetParam();
    GameProcess game;
    ASSERT_TRUE(game.Start(Program, c.autoplay ? Autoplay : Unattended));
    // With autoplay, the second scene has just begun: its cross-fade runs.
    ASSERT_TRUE(game.RunUntilOutput(c.autoplay ? "Sample:scene 1" : "Sample:scene 0", Patience))
        << game.Output();
    HWND window = game.Window();
    ASSERT_NE(nullptr, window);
    if (c.message == WM_CLOSE)
        PostMessageW(window, WM_CLOSE, 0, 0);
    else
        Press(window, c.message, c.key);
    ASSERT_TRUE(game.Run(Patience)) << game.Output();
    ExpectCleanEnd(game);
    if (c.autoplay && !NoFrameBuffer(game)) {
        EXPECT_TRUE(game.Saw("Sample:ended during a transition")) << game.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, HostProgramEnding,
                         ::testing::Values(EndingCase{"CloseDuringCrossFade", true, WM_CLOSE, 0},
                                           EndingCase{"AltF4", false, WM_SYSKEYDOWN, VK_F4},
                                           EndingCase{"Escape", false, WM_KEYDOWN, VK_ESCAPE}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) {
                             return std::string(info.param.what);
                         });

// A game folder of its own under the runtime folder, holding the program and what setup puts
// into its plug-in folder.
std::wstring GameFolder(const std::wstring& name) {
    wchar_t here[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, here);
    const std::wstring folder = std::wstring(here) + L"\\host-cases\\" + name;
    CreateDirectoryW((std::wstring(here) + L"\\host-cases").c_str(), nullptr);
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\plugin").c_str(), nullptr);
    for (const wchar_t* file : {L"Brackwen.dll", L"Script.dll", L"Sound.dll"})
        DeleteFileW((folder + L"\\plugin\\" + file).c_str());
    CopyFileW(Program, (folder + L"\\" + Program).c_str(), FALSE);
    return folder;
}

// The platform's words for an error code, up to their line end.
std::wstring SystemText(DWORD code) {
    wchar_t text[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, 512, nullptr);
    return std::wstring(text, std::wcscspn(text, L"\r\n"));
}

const std::wstring EngineNotLoaded = L"エンジンを読み込めませんでした。\n";

struct FailureCase {
    const char* what;
    const wchar_t* folder;
    // Files copied from the runtime folder into the case's plug-in folder.
    std::vector<const wchar_t*> plugins;
    // A library the platform does not load for the program, or null.
    const wchar_t* withoutLibrary;
    // The end of the program's line on the debugger output, which carries its Japanese text
    // in the system's narrow code page.
    const char* debugLine;
    // The whole message as the player reads it.
    std::wstring message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

class HostProgramFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    // Starts the program in the case's game folder, attended or not.
    bool Start(bool attended, GameProcess& game) {
        std::wstring folder, program;
        return Prepare(folder, program) &&
               game.Start(program, attended ? Attended : Unattended, folder);
    }

    // The case's game folder and the program in it.
    bool Prepare(std::wstring& folder, std::wstring& program) {
        const FailureCase& c = GetParam();
        folder = GameFolder(c.folder);
        for (const wchar_t* file : c.plugins) {
            const std::wstring name(file);
            const std::wstring copy = folder + L"\\plugin\\" + name.substr(name.rfind(L'\\') + 1);
            if (!CopyFileW(file, copy.c_str(), FALSE))
                return false;
        }
        program = Program;
        if (c.withoutLibrary) {
            // The platform's own per-program setting: a program of this name gets no such
            // library, as on a machine that lacks it.
            program = std::wstring(L"Morrowlit-without-") + c.withoutLibrary + L".exe";
            if (!CopyFileW(Program, (folder + L"\\" + program).c_str(), FALSE) ||
                !DisableLibrary(program, c.withoutLibrary))
                return false;
        }
        return true;
    }

    static bool DisableLibrary(const std::wstring& program, const wchar_t* library) {
        const std::wstring key = L"Software\\Wine\\AppDefaults\\" + program + L"\\DllOverrides";
        HKEY overrides = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &overrides, nullptr) != ERROR_SUCCESS)
            return false;
        const wchar_t disabled[] = L"";
        const LONG result =
            RegSetValueExW(overrides, library, 0, REG_SZ, reinterpret_cast<const BYTE*>(disabled),
                           sizeof(disabled));
        RegCloseKey(overrides);
        return result == ERROR_SUCCESS;
    }
};

TEST_P(HostProgramFailure, IsReportedAndEndsTheProgramWithAnError) {
    const FailureCase& c = GetParam();
    GameProcess game;
    ASSERT_TRUE(Start(false, game));
    ASSERT_TRUE(game.Run(Patience)) << game.Output();
    EXPECT_EQ(0u, game.Crash()) << std::hex << game.Crash();
    EXPECT_EQ(static_cast<DWORD>(-1), game.ExitCode());
    EXPECT_TRUE(game.Saw("Morrowlit:")) << game.Output();
    EXPECT_TRUE(game.Saw(c.debugLine)) << game.Output();
    // Readable where nobody is at the screen: the whole text, UTF-8, on standard error.
    EXPECT_NE(std::string::npos, game.ErrorOutput().find(Utf8(L"Morrowlit:" + c.message + L"\n")))
        << game.ErrorOutput();
}

// A player at the screen reads the message in a box and answers it; the program then ends,
// whatever the window and the mouse did while the box was up.
TEST_P(HostProgramFailure, IsShownToAPlayerWhoAnswersIt) {
    const FailureCase& c = GetParam();
    GameProcess game;
    ASSERT_TRUE(Start(true, game));
    HWND box = game.RunUntilMessageBox(Patience);
    ASSERT_NE(nullptr, box) << std::hex << game.Crash() << game.Output();
    wchar_t text[1024] = {};
    GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 1024);
    EXPECT_EQ(c.message, text);
    if (HWND window = game.Window()) {
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
        PostMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    }
    game.Run(300);
    EXPECT_FALSE(game.Ended()) << "the box must wait for its answer";
    GameProcess::PressButton(box);
    ASSERT_TRUE(game.Run(Patience)) << game.Output();
    EXPECT_EQ(0u, game.Crash()) << std::hex << game.Crash();
    EXPECT_EQ(static_cast<DWORD>(-1), game.ExitCode());
    EXPECT_EQ("", game.ErrorOutput());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostProgramFailure,
    ::testing::Values(
        FailureCase{"no engine",
                    L"no-engine",
                    {},
                    nullptr,
                    "\nBrackwen.dll\n",
                    EngineNotLoaded + L"Brackwen.dll\n" + SystemText(ERROR_MOD_NOT_FOUND)},
        // The engine is there, the Direct3D runtime it needs is not.
        FailureCase{"an engine without its d3dx9 43",
                    L"no-d3dx",
                    {L"plugin\\Brackwen.dll"},
                    L"d3dx9_43",
                    "\nBrackwen.dll\n",
                    EngineNotLoaded + L"Brackwen.dll\n" + SystemText(ERROR_MOD_NOT_FOUND)},
        FailureCase{"an engine without the input functions",
                    L"partial-engine",
                    {L"host-fixtures\\Brackwen.dll"},
                    nullptr,
                    "\nMouseDown\n",
                    EngineNotLoaded + L"MouseDown"},
        FailureCase{"no scripter module",
                    L"no-script",
                    {L"plugin\\Brackwen.dll", L"plugin\\Sound.dll"},
                    nullptr,
                    "",
                    L"ゲームを開始できませんでした。"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
