// The display exports as the program and the script call them.
#include "Brackwen.h"
#include "TestHost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// At namespace scope because the catcher is a plain function with no context argument to carry a
// list.
std::vector<std::wstring> messages;
int BRACKWEN_CALL Catch(const wchar_t* source, const wchar_t* message) {
    messages.push_back(std::wstring(source) + L":" + message);
    return 0;
}

class DisplayExportsTest : public ::testing::Test {
protected:
    // The catcher in force is saved before it is replaced, so TearDown can put it back. The frame
    // size set here is the one a test starts from unless it sets its own.
    void SetUp() override {
        messages.clear();
        previous = GetErrorCatcher();
        SetErrorCatcher(&Catch);
        SetFrameSize(1280, 720);
    }
    void TearDown() override {
        // The display ends while Catch is still installed, so an error raised on the way down
        // lands in messages and not in the previous catcher.
        TerminateDesplay();
        SetErrorCatcher(previous);
    }
    ErrorCatcher previous = nullptr;
    // Declared before host, so it is built before the window and destroyed after it.
    Watchdog watchdog{30000, "display exports test"};
    TestHostWindow host;
};

TEST_F(DisplayExportsTest, BeforeAFrameBufferNothingIsSet) {
    EXPECT_EQ(-1, GetWindowMode());
    EXPECT_EQ(-1, GetBufferingMode());
    EXPECT_EQ(-1, GetEnlargeMode());
    EXPECT_EQ(0, GetPosFrameBuffer(100, 100));
    // Filled with a value no getter would leave by zeroing: still reading 5 afterwards proves the
    // struct was not written at all.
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
    // The calls from here on have no result to compare. The check is that they return, with null
    // pointers and with no frame buffer to map through.
    GetFrameSize(nullptr);
    GetMappedFrameRect(nullptr);
    MoveMouseCursor(10, 10);
    ClipMouseCursor(0, 0, 10, 10);
}

class UnavailableBufferingTest : public DisplayExportsTest,
                                 public ::testing::WithParamInterface<int> {};

TEST_P(UnavailableBufferingTest, CreateFrameBufferFailsCleanly) {
    ASSERT_EQ(1, InitializeDesplay(host.Window(), GetParam()));
    // Read after InitializeDesplay and before the failing call, so the comparison below shows that
    // the failure itself changed nothing.
    const int current = GetBufferingMode();
    EXPECT_EQ(0, CreateFrameBuffer());
    // Exactly one message: the failure must be reported, and not a second time.
    EXPECT_EQ(1u, messages.size());
    EXPECT_EQ(0, ReleaseFrameBuffer()) << "no frame buffer is kept";
    EXPECT_EQ(current, GetBufferingMode()) << "no mode came into force";
    EXPECT_EQ(0, EndDrawFrameBuffer());
}

INSTANTIATE_TEST_SUITE_P(Modes, UnavailableBufferingTest, ::testing::Values(2));

TEST_F(DisplayExportsTest, CreateFrameBufferWithoutAWindowKeepsNone) {
    // A null window is accepted here with 1; the failure only shows when the frame buffer is
    // created.
    ASSERT_EQ(1, InitializeDesplay(nullptr, 1));
    EXPECT_EQ(0, CreateFrameBuffer());
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(0, ReleaseFrameBuffer());
    EXPECT_EQ(0, UpdateFrameBuffer());
}

TEST_F(DisplayExportsTest, ChangeWindowModeAsksTheWindowInEveryCase) {
    InitializeDesplay(host.Window(), 1);
    const int before = host.NotifyCount();
    // 5 is treated like 1 here: both return 1 and both raise the window's count by one. The count
    // is read without waiting, so a request that was merely posted could fail the test.
    EXPECT_EQ(1, ChangeWindowMode(5));
    EXPECT_EQ(before + 1, host.NotifyCount()) << "sent: answered before the return";
    EXPECT_EQ(1, ChangeWindowMode(1));
    EXPECT_EQ(before + 2, host.NotifyCount());
}

TEST_F(DisplayExportsTest, ChangeWindowModeUnderTheLockPostsInstead) {
    InitializeDesplay(host.Window(), 1);
    RecursiveLockRecord* lock = reinterpret_cast<RecursiveLockRecord*>(GetRootLayerLock());
    const int before = host.NotifyCount();
    // Held by the test's own thread across the call, which is the case where ChangeWindowMode has
    // to return without an answer.
    EnterCriticalSection(&lock->criticalSection);
    // Sending would wait for the window's thread, which needs the lock to answer.
    EXPECT_EQ(1, ChangeWindowMode(0));
    // Gives the window time to answer too early. Without the pause, an unchanged count might only
    // mean that its thread had not run yet.
    Sleep(20);
    EXPECT_EQ(before, host.NotifyCount()) << "the answer waits for the lock";
    LeaveCriticalSection(&lock->criticalSection);
    // The posted request is answered some time after the lock is free, so the count is polled for
    // up to 5 seconds. The unsigned difference stays right when the tick count wraps, and a
    // timeout ends in the failed check below and not in a hang.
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
    // Waits for both requests, since hiding and then showing must not cancel out into one or none.
    while (host.NotifyCount() < before + 2 && GetTickCount() - start < 5000)
        Sleep(1);
    EXPECT_EQ(before + 2, host.NotifyCount());
}

TEST_F(DisplayExportsTest, SetMouseCursorWithoutResourceKeepsTheClassCursor) {
    InitializeDesplay(host.Window(), 1);
    const LONG_PTR cursor = GetClassLongPtrW(host.Window(), GCLP_HCURSOR);
    // Both calls return 1 although neither changes the cursor: the first names an absent resource,
    // the second has no replacement to undo.
    EXPECT_EQ(1, SetMouseCursor(0x7FFF));
    EXPECT_EQ(1, SetMouseCursor(0));
    EXPECT_EQ(cursor, GetClassLongPtrW(host.Window(), GCLP_HCURSOR));
}

// The executable's cursor 102 replaces the class cursor; 0, or the end of the display, puts
// back the one before, also when that was none.
class ClassCursorTest : public DisplayExportsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        DisplayExportsTest::SetUp();
        InitializeDesplay(host.Window(), 1);
        // The original cursor is read before the class is altered, as TearDown needs it. With the
        // parameter true the class then starts with no cursor at all, so before is 0.
        arrow = GetClassLongPtrW(host.Window(), GCLP_HCURSOR);
        before = GetParam() ? 0 : arrow;
        SetClassLongPtrW(host.Window(), GCLP_HCURSOR, before);
        // A shared load hands back the same handle for the same resource, which is what lets the
        // tests compare this one with the cursor found in the class.
        resource = reinterpret_cast<LONG_PTR>(LoadImageW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(102), IMAGE_CURSOR, 0, 0, LR_SHARED));
        ASSERT_NE(0, resource);
    }
    void TearDown() override {
        // The cursor belongs to the window class and not to one window, so a value left behind
        // could reach later windows of that class.
        SetClassLongPtrW(host.Window(), GCLP_HCURSOR, arrow);
        DisplayExportsTest::TearDown();
    }
    LONG_PTR ClassCursor() { return GetClassLongPtrW(host.Window(), GCLP_HCURSOR); }
    LONG_PTR arrow = 0, before = 0, resource = 0;
};

TEST_P(ClassCursorTest, ZeroRestoresTheCursorBefore) {
    EXPECT_EQ(1, SetMouseCursor(102));
    EXPECT_EQ(resource, ClassCursor());
    // 102 | 0x10000 is 0x10066, whose low 16 bits are 0x66, or 102 again.
    EXPECT_EQ(1, SetMouseCursor(102 | 0x10000)) << "only the low 16 bits name the resource";
    EXPECT_EQ(resource, ClassCursor());
    // The cursor was set twice, yet 0 must bring back the one from before the first call. Had the
    // second call saved the cursor it found, this would give resource.
    EXPECT_EQ(1, SetMouseCursor(0));
    EXPECT_EQ(before, ClassCursor());
    EXPECT_EQ(1, SetMouseCursor(0));
    EXPECT_EQ(before, ClassCursor());
}

TEST_P(ClassCursorTest, TerminateDesplayRestoresTheCursorBefore) {
    EXPECT_EQ(1, SetMouseCursor(102));
    // TearDown calls TerminateDesplay once more, so a second call in a row has to be harmless.
    TerminateDesplay();
    EXPECT_EQ(before, ClassCursor());
}

INSTANTIATE_TEST_SUITE_P(ClassCursors, ClassCursorTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "None" : "Arrow";
                         });

// A mode request reaches the getters through the window's NotifyFrameBuffer; requests out of
// range change nothing.
struct ModeRequest {
    void(BRACKWEN_CALL* set)(int);
    int(BRACKWEN_CALL* get)(void);
    // The number passed to set, and what get must return once the window has been notified.
    int value, expected;
};

class ModeRequestTest : public DisplayExportsTest,
                        public ::testing::WithParamInterface<ModeRequest> {};

TEST_P(ModeRequestTest, ReachesTheGetterThroughNotify) {
    ASSERT_EQ(1, InitializeDesplay(host.Window(), 1));
    // An ASSERT inside the lambda leaves only the lambda: a failure is recorded, but the test body
    // carries on.
    host.Invoke([] { ASSERT_EQ(1, CreateFrameBuffer()); });
    GetParam().set(GetParam().value);
    // Starts at -1 so that a notification that never ran cannot pass for the expected 0.
    int notified = -1;
    host.Invoke([&] { notified = NotifyFrameBuffer(); });
    EXPECT_EQ(0, notified) << "the GDI frame buffer has nothing to notify";
    EXPECT_EQ(GetParam().expected, GetParam().get());
}

// Refused values leave what was there: 0 for the window and enlarge modes, and for buffering the 1
// given to InitializeDesplay. So buffering 0 and 4 both read back as 1, while 2 is taken.
INSTANTIATE_TEST_SUITE_P(Requests, ModeRequestTest,
                         ::testing::Values(ModeRequest{SetWindowMode, GetWindowMode, 2, 0},
                                           ModeRequest{SetWindowMode, GetWindowMode, -1, 0},
                                           ModeRequest{SetEnlargeMode, GetEnlargeMode, 4, 0},
                                           ModeRequest{SetEnlargeMode, GetEnlargeMode, 3, 3},
                                           ModeRequest{SetBufferingMode, GetBufferingMode, 2, 2},
                                           ModeRequest{SetBufferingMode, GetBufferingMode, 0, 1},
                                           ModeRequest{SetBufferingMode, GetBufferingMode, 4, 1}));

TEST_F(DisplayExportsTest, SecondInitializeDesplayKeepsTheFrameBufferButTakesTheWindow) {
    ASSERT_EQ(1, InitializeDesplay(host.Window(), 1));
    host.Invoke([] { ASSERT_EQ(1, CreateFrameBuffer()); });
    TestHostWindow other(320, 200);
    // The 0 says the display was already initialized: mode 3 is ignored and the getter still reads
    // 1, but the new window is taken over, as the count below shows.
    EXPECT_EQ(0, InitializeDesplay(other.Window(), 3));
    EXPECT_EQ(1, GetBufferingMode());
    const int before = other.NotifyCount();
    ChangeWindowMode(0);
    EXPECT_EQ(before + 1, other.NotifyCount());
    // Hands the display back to host before other is destroyed at the end of this scope; otherwise
    // TearDown would end a display whose window is gone.
    InitializeDesplay(host.Window(), 1);
}

// A client area of 1280 x 720 showing a frame of 640 x 360: client points are halved.
TEST_F(DisplayExportsTest, ClientPointsMapOntoTheFrame) {
    SetFrameSize(640, 360);
    ASSERT_EQ(1, InitializeDesplay(host.Window(), 1));
    host.Invoke([] { ASSERT_EQ(1, CreateFrameBuffer()); });
    // The virtual display's pointer neither follows every warp at once nor keeps every
    // clip, so only the way back is read: the cursor exports run through the same mapping,
    // whose arithmetic the layout tests check.
    MoveMouseCursor(100, 50);
    ClipMouseCursor(10, 20, 100, 50);
    UnclipMouseCursor();
    // The point comes back packed, x in the low 32 bits and y in the high 32. Here 200 * 640 /
    // 1280 is 100 and 100 * 360 / 720 is 50.
    const int64_t position = GetPosFrameBuffer(200, 100);
    EXPECT_EQ(100, static_cast<int32_t>(position));
    EXPECT_EQ(50, static_cast<int32_t>(position >> 32));
}

} // namespace
