// The sound host: forwarding the script's calls unchanged, loading and unloading, and the
// module's lifetime around calls from other threads.
#include "Brackwen.h"
#include "TestHost.h"

#include <gtest/gtest.h>

namespace {

using ThreeArguments = intptr_t(__cdecl*)(intptr_t, intptr_t, intptr_t);
using SixArguments = intptr_t(__cdecl*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

class SoundHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        recording::Reset();
        SetPluginPath(L"./plugin/");
        SetSoundModule(L"RecordingSound.dll");
    }
    // Runs after a failed assertion too, so no module stays loaded for the next test.
    void TearDown() override { TerminateSound(); }
    Watchdog watchdog{30000, "sound host test"};
};

TEST_F(SoundHostTest, ForwardsTheCallersArgumentsAndResult) {
    // The handle is no real window; the test only checks that the same value reaches the module.
    ASSERT_EQ(1, InitializeSound(reinterpret_cast<HWND>(0x1234)));
    EXPECT_EQ(0x1234, recording::Calls("sound", "Initialize")[0].a);
    const auto create = reinterpret_cast<ThreeArguments>(&CreateSound);
    // The fixture's result spells out its arguments as decimal digits: 1, 2, 3 gives 123, so a
    // lost or swapped argument changes the number.
    EXPECT_EQ(123, create(1, 2, 3));
    const auto calls = recording::Calls("sound", "CreateSoundInstance");
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(1, calls[0].a);
    EXPECT_EQ(2, calls[0].b);
    EXPECT_EQ(3, calls[0].c);
    EXPECT_EQ(GetCurrentThreadId(), calls[0].thread);
    // The fixture answers 7 with 8, which tells a forwarded result from an argument handed back.
    EXPECT_EQ(8, DestroySound(7));
    EXPECT_EQ(7, recording::Calls("sound", "DestroySoundInstance")[0].a);
}

// Passes six arguments where the fixture's result shows the first three: 4, 5, 6 gives 456. Under
// __cdecl the caller removes the arguments, so the host must leave the stack as it found it; a
// hundred calls let a small shift add up.
TEST_F(SoundHostTest, ForwardsAnyNumberOfArgumentsAndKeepsTheStack) {
    ASSERT_EQ(1, InitializeSound(nullptr));
    const auto create = reinterpret_cast<SixArguments>(&CreateSound);
    volatile intptr_t before = 0x11111111;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(456, create(4, 5, 6, 7, 8, 9));
    EXPECT_EQ(0x11111111, before);
    EXPECT_EQ(12, CreateSound(0, 1, 2));
}

intptr_t nestedResult = 0;
void CreateNested() {
    // Cleared first, or the nested CreateSound would run this hook again without end.
    recording::Behaviour().onCreateSound = nullptr;
    nestedResult = CreateSound(9, 9, 9);
}

TEST_F(SoundHostTest, NestedCallsReturnToTheirOwnCallers) {
    ASSERT_EQ(1, InitializeSound(nullptr));
    recording::Behaviour().onCreateSound = CreateNested;
    // The outer call must still give 123 after the nested one gave 999, so neither call's result
    // or return path may overwrite the other's.
    EXPECT_EQ(123, CreateSound(1, 2, 3));
    EXPECT_EQ(999, nestedResult);
}

TEST_F(SoundHostTest, WithoutModuleNothingIsCalled) {
    SetSoundModule(L"Missing.dll");
    EXPECT_EQ(0, InitializeSound(nullptr));
    EXPECT_EQ(0, CreateSound(1, 2, 3));
    EXPECT_EQ(0, DestroySound(1));
    TerminateSound();
}

TEST_F(SoundHostTest, TerminateUnloadsAndLaterCallsReachNothing) {
    ASSERT_EQ(1, InitializeSound(nullptr));
    TerminateSound();
    EXPECT_EQ(1u, recording::Calls("sound", "Terminate").size());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"RecordingSound.dll"));
    EXPECT_EQ(0, CreateSound(1, 2, 3));
    EXPECT_EQ(0, DestroySound(1));
    EXPECT_TRUE(recording::Calls("sound", "CreateSoundInstance").empty());
    // A second call with nothing loaded: the count below must still be 1.
    TerminateSound();
    EXPECT_EQ(1u, recording::Calls("sound", "Terminate").size());
}

TEST_F(SoundHostTest, SecondInitializeCallsInitializeAgainWithoutReloading) {
    ASSERT_EQ(1, InitializeSound(nullptr));
    ASSERT_EQ(1, InitializeSound(nullptr));
    EXPECT_EQ(1u, recording::Calls("sound", "Attach").size());
    EXPECT_EQ(2u, recording::Calls("sound", "Initialize").size());
    // A new load after an unload looks the exports up again.
    TerminateSound();
    ASSERT_EQ(1, InitializeSound(nullptr));
    EXPECT_EQ(123, CreateSound(1, 2, 3));
}

TEST_F(SoundHostTest, FailedInitializeKeepsTheModuleReachable) {
    recording::Behaviour().soundInitializeResult = 0;
    EXPECT_EQ(0, InitializeSound(nullptr));
    // A result of 0 from the module's Initialize is passed on but does not unload it, so 123 still
    // comes from the module.
    EXPECT_EQ(123, CreateSound(1, 2, 3));
}

TEST_F(SoundHostTest, ModuleWithoutTerminateIsStillUnloaded) {
    SetSoundModule(L"NoTerminateSound.dll");
    ASSERT_EQ(1, InitializeSound(nullptr));
    TerminateSound();
    // Detach is the module's own notice of being unloaded, recorded here without any Terminate.
    EXPECT_EQ(1u, recording::Calls("sound", "Detach").size());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"NoTerminateSound.dll"));
}

HANDLE insideCreate;
HANDLE releaseCreate;
// Tells the test that the call is inside the module, then holds it there until the test lets go.
void BlockInsideCreate() {
    SetEvent(insideCreate);
    WaitForSingleObject(releaseCreate, INFINITE);
}

DWORD WINAPI CallCreate(void* out) {
    *static_cast<intptr_t*>(out) = CreateSound(1, 2, 3);
    return 0;
}
DWORD WINAPI CallTerminate(void*) {
    TerminateSound();
    return 0;
}

// One thread is held inside CreateSound while a second calls TerminateSound. The unload must wait
// for the first and refuse new calls in the meantime.
TEST_F(SoundHostTest, UnloadWaitsForACallInsideTheModule) {
    insideCreate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    releaseCreate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_EQ(1, InitializeSound(nullptr));
    recording::Behaviour().onCreateSound = BlockInsideCreate;

    intptr_t result = 0;
    HANDLE caller = CreateThread(nullptr, 0, &CallCreate, &result, 0, nullptr);
    // Starting the terminator before this point could unload the module before the call had
    // entered it.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(insideCreate, 5000));
    HANDLE terminator = CreateThread(nullptr, 0, &CallTerminate, nullptr, 0, nullptr);

    // The time-out is the expected result: after 200 ms the terminator must still be waiting.
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(terminator, 200))
        << "unloaded under a running call";
    EXPECT_NE(nullptr, GetModuleHandleW(L"RecordingSound.dll"));
    // Without the hook, a call wrongly let through would return 456 and fail the check instead of
    // blocking the test.
    recording::Behaviour().onCreateSound = nullptr;
    EXPECT_EQ(0, CreateSound(4, 5, 6)) << "no new call while the module goes";

    SetEvent(releaseCreate);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(caller, 5000));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(terminator, 5000));
    // The call that was under way finished normally, with its own result.
    EXPECT_EQ(123, result);
    EXPECT_EQ(nullptr, GetModuleHandleW(L"RecordingSound.dll"));
    // Only the first call reached the module; the refused one left no entry.
    EXPECT_EQ(1u, recording::Calls("sound", "CreateSoundInstance").size());
    for (HANDLE h : {caller, terminator, insideCreate, releaseCreate})
        CloseHandle(h);
}

} // namespace
