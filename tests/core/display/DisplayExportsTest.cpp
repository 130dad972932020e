// The display exports as the program and the script call them.
#include "Brackwen.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> messages;
int BRACKWEN_CALL Catch(const wchar_t* source, const wchar_t* message) {
    messages.push_back(std::wstring(source) + L":" + message);
    return 0;
}

class DisplayExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        messages.clear();
        previous = GetErrorCatcher();
        SetErrorCatcher(&Catch);
        SetFrameSize(1280, 720);
    }
    void TearDown() override {
        TerminateDesplay();
        SetErrorCatcher(previous);
    }
    ErrorCatcher previous = nullptr;
    Watchdog watchdog{30000, "display exports test"};
    TestHostWindow host;
};

TEST_F(DisplayExportsTest, BeforeAFrameBufferNothingIsSet) {
    EXPECT_EQ(-1, GetWindowMode());
    EXPECT_EQ(-1, GetBufferingMode());
    EXPECT_EQ(-1, GetEnlargeMode());
    EXPECT_EQ(0, GetPosFrameBuffer(100, 100));
    SIZE size = {5, 5};
    GetFrameSize(&size);
    EXPECT_EQ(5, size.cx);
    RECT mapped = {1, 1, 1, 1};
    GetMappedFrameRect(&mapped);
    EXPECT_EQ(1, mapped.right);
    EXPECT_EQ(0, BeginDrawFrameBuffer());
    EXPECT_EQ(0, RenewDrawFrameBuffer());
    EXPECT_EQ(0, EndDrawFrameBuffer());
    EXPECT_EQ(0, UpdateFrameBuffer());
    EXPECT_EQ(0, NotifyFrameBuffer());
    EXPECT_EQ(0, ReleaseFrameBuffer());
    GetFrameSize(nullptr);
    GetMappedFrameRect(nullptr);
    MoveMouseCursor(10, 10);
    ClipMouseCursor(0, 0, 10, 10);
}

class UnavailableBufferingTest : public DisplayExportsTest,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(UnavailableBufferingTest, CreateFrameBufferFailsCleanly) {
    ASSERT_EQ(1, InitializeDesplay(host.Window(), GetParam()));
    EXPECT_EQ(0, CreateFrameBuffer());
    EXPECT_EQ(1u, messages.size());
    EXPECT_EQ(0, ReleaseFrameBuffer()) << "no frame buffer is kept";
    EXPECT_EQ(-1, GetBufferingMode());
    EXPECT_EQ(0, EndDrawFrameBuffer());
}

INSTANTIATE_TEST_SUITE_P(Modes, UnavailableBufferingTest, ::testing::Values(2, 3));

TEST_F(DisplayExportsTest, CreateFrameBufferWithoutAWindowKeepsNone) {
    ASSERT_EQ(1, InitializeDesplay(nullptr, 1));
    EXPECT_EQ(0, CreateFrameBuffer());
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(0, ReleaseFrameBuffer());
    EXPECT_EQ(0, UpdateFrameBuffer());
}

TEST_F(DisplayExportsTest, ChangeWindowModeAsksTheWindowInEveryCase) {
    InitializeDesplay(host.Window(), 1);
    const int before = host.NotifyCount();
    EXPECT_EQ(1, ChangeWindowMode(5));
    EXPECT_EQ(before + 1, host.NotifyCount()) << "sent: answered before the return";
    EXPECT_EQ(1, ChangeWindowMode(1));
    EXPECT_EQ(before + 2, host.NotifyCount());
}

TEST_F(DisplayExportsTest, ChangeWindowModeUnderTheLockPostsInstead) {
    InitializeDesplay(host.Window(), 1);
    RecursiveLockRecord* lock = reinterpret_cast<RecursiveLockRecord*>(GetRootLayerLock());
    const int before = host.NotifyCount();
    EnterCriticalSection(&lock->criticalSection);
    // Sending would wait for the window's thread, which needs the lock to answer.
    EXPECT_EQ(1, ChangeWindowMode(0));
    EXPECT_EQ(before, host.NotifyCount());
    LeaveCriticalSection(&lock->criticalSection);
    const DWORD start = GetTickCount();
    while (host.NotifyCount() == before && GetTickCount() - start < 5000)
        Sleep(1);
    EXPECT_EQ(before + 1, host.NotifyCount());
}

TEST_F(DisplayExportsTest, CursorRequestsArePosted) {
    InitializeDesplay(host.Window(), 1);
    const int before = host.NotifyCount();
    HideMouseCursor();
    ShowMouseCursor();
    const DWORD start = GetTickCount();
    while (host.NotifyCount() < before + 2 && GetTickCount() - start < 5000)
        Sleep(1);
    EXPECT_EQ(before + 2, host.NotifyCount());
}

TEST_F(DisplayExportsTest, SetMouseCursorWithoutResourceKeepsTheClassCursor) {
    InitializeDesplay(host.Window(), 1);
    const LONG_PTR cursor = GetClassLongPtrW(host.Window(), GCLP_HCURSOR);
    EXPECT_EQ(1, SetMouseCursor(0x7FFF));
    EXPECT_EQ(1, SetMouseCursor(0));
    EXPECT_EQ(cursor, GetClassLongPtrW(host.Window(), GCLP_HCURSOR));
}

} // namespace
