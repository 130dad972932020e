// The game's program on a screen lower than 720 pixels (1280 x 700): it warns, gives its
// window a client area of 1024 x 576 and shows the 1280 x 720 frame scaled into it. The
// screen's size belongs to the Wine prefix, so small-screen.sh runs this program on a display
// and in a prefix of its own.
#include "BmpPicture.h"
#include "GameProcess.h"
#include "ProgramRun.h"
#include "SamplePixels.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::wstring Warning = L"ディスプレイサイズが、動作環境を満たしていません！\n"
                             L"縮小表示します。\n※動作保障は致しかねます。";

class SmallScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1280, GetSystemMetrics(SM_CXSCREEN));
        ASSERT_EQ(700, GetSystemMetrics(SM_CYSCREEN));
    }

    // The game shows its first scene in the smaller window, its whole 1280 x 720 frame scaled
    // to fit, and ends as it should when asked.
    static void ExpectSmallerWindowAndWholeFrame(GameProcess& game) {
        ASSERT_TRUE(game.RunUntilOutput("Sample:scene 0", Patience)) << game.Output();
        HWND window = game.Window();
        ASSERT_NE(nullptr, window);
        const SIZE client = ClientSize(window);
        EXPECT_EQ(1024, client.cx);
        EXPECT_EQ(576, client.cy);
        if (!NoFrameBuffer(game)) {
            DeleteFileW(L"captures\\capture-001.bmp");
            Press(window, WM_KEYDOWN, 'C');
            game.Run(1000);
            // The capture is what the window shows: the frame scaled by 0.8.
            BmpPicture shot;
            ASSERT_TRUE(ReadBmp(L"captures\\capture-001.bmp", shot)) << game.Output();
            ASSERT_EQ(1024, shot.width);
            ASSERT_EQ(576, shot.height);
            EXPECT_TRUE(Near(shot.At(80, 320), sample_art::Dawn(100, 400), 8));
            EXPECT_TRUE(Near(shot.At(960, 80), sample_art::Dawn(1200, 100), 8));
        }
        Press(window, WM_KEYDOWN, VK_ESCAPE);
        ASSERT_TRUE(game.Run(Patience)) << game.Output();
        ExpectCleanEnd(game);
    }
};

// Nobody at the screen: the warning goes to standard error, and the game goes on.
TEST_F(SmallScreen, UnattendedTheWarningGoesToStandardErrorAndTheGamePlays) {
    GameProcess game;
    ASSERT_TRUE(game.Start(Program, Unattended));
    ExpectSmallerWindowAndWholeFrame(game);
    EXPECT_NE(std::string::npos, game.ErrorOutput().find(Utf8(L"Morrowlit:" + Warning + L"\n")))
        << game.ErrorOutput();
}

// A player reads the warning in its box, answers it, and then plays.
TEST_F(SmallScreen, APlayerAnswersTheWarningAndPlays) {
    GameProcess game;
    ASSERT_TRUE(game.Start(Program, Attended));
    HWND box = game.RunUntilMessageBox(Patience);
    ASSERT_NE(nullptr, box) << game.Output();
    wchar_t caption[64] = {}, text[512] = {};
    GetWindowTextW(box, caption, 64);
    GetWindowTextW(GetDlgItem(box, 0xFFFF), text, 512);
    EXPECT_STREQ(L"警告", caption);
    EXPECT_EQ(Warning, text);
    game.Run(300);
    EXPECT_EQ(nullptr, game.Window()) << "the window waits for the answer";
    GameProcess::PressButton(box);
    ExpectSmallerWindowAndWholeFrame(game);
    EXPECT_EQ("", game.ErrorOutput());
}

} // namespace
