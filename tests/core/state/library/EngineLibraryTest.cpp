// The engine library loaded and freed by a program at run time: the values every global
// holds at load, the order in which the globals let go of the modules at unload, an unload
// while the frame thread runs, and the end of a process that never shut the engine down.
#include "ExitProbeLog.h"
#include "LoadedEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Ends the process with a failure when a test hangs, instead of waiting for the runner.
class Watchdog {
public:
    explicit Watchdog(DWORD milliseconds) : milliseconds_(milliseconds) {
        cancel_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &Watch, this, 0, nullptr);
    }
    ~Watchdog() {
        SetEvent(cancel_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(cancel_);
    }

private:
    static DWORD WINAPI Watch(void* argument) {
        auto* self = static_cast<Watchdog*>(argument);
        if (WaitForSingleObject(self->cancel_, self->milliseconds_) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "engine library test hangs\n");
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }
    HANDLE cancel_;
    HANDLE thread_;
    DWORD milliseconds_;
};

// The events of the log after the marker the test wrote.
std::vector<std::wstring> EventsAfter(const std::wstring& marker) {
    const std::wstring log = ReadRecordingLayerLog();
    std::vector<std::wstring> events;
    size_t start = log.find(marker + L";");
    if (start == std::wstring::npos)
        return {L"(no marker)"};
    start += marker.size() + 1;
    while (start < log.size()) {
        const size_t end = log.find(L';', start);
        events.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    return events;
}

class EngineLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ClearRecordingLayerLog();
        ASSERT_FALSE(EngineMapped()) << "the engine is loaded before the test";
    }

    // Starts the script's frame loop through the engine's exports as the program does.
    void StartGame(LoadedEngine& engine, EngineHostWindow& host) {
        ENGINE(engine, SetScripterModule)(L"RecordingScript.dll");
        ENGINE(engine, SetSoundModule)(L"RecordingSound.dll");
        ENGINE(engine, SetDebugInfoFlag)(0, 1);
        ENGINE(engine, SetDebugInfoFlag)(1, 1);
        ENGINE(engine, SetMaxFPS)(200);
        ASSERT_EQ(1, ENGINE(engine, InitializeDesplay)(host.Window(), 1));
        ENGINE(engine, SetFrameSize)(320, 200);
        ASSERT_NE(nullptr, ENGINE(engine, CreateLayer)(L"RecordingLayer", 0, 0, 16, 16));
        int started = 0;
        host.Invoke([&] { started = ENGINE(engine, InitializeScripter)(0); });
        ASSERT_EQ(1, started);
    }

    Watchdog watchdog{60000};
};

TEST_F(EngineLibrary, EveryLoadStartsFromTheValuesAtLoad) {
    for (int load = 0; load < 2; ++load) {
        LoadedEngine engine;
        ASSERT_NE(nullptr, engine.Module());
        EXPECT_STREQ(L"./plugin/", ENGINE(engine, GetPluginPath)());
        EXPECT_STREQ(L"tovel.dll", ENGINE(engine, GetScripterModule)());
        EXPECT_STREQ(L"brenmar.dll", ENGINE(engine, GetSoundModule)());
        EXPECT_STREQ(L"", ENGINE(engine, GetLayerModule)());
        EXPECT_EQ(30u, ENGINE(engine, GetMaxFPS)());
        for (int flag = 0; flag < 7; ++flag)
            EXPECT_EQ(0, ENGINE(engine, GetDebugInfoFlag)(flag)) << flag;
        EXPECT_EQ(-1, ENGINE(engine, GetWindowMode)());
        EXPECT_EQ(-1, ENGINE(engine, GetBufferingMode)());
        EXPECT_EQ(-1, ENGINE(engine, GetEnlargeMode)());
        // No frame buffer yet: the frame size is not given.
        SIZE size = {7, 7};
        ENGINE(engine, GetFrameSize)(&size);
        EXPECT_EQ(7, size.cx);
        EXPECT_EQ(7, size.cy);
        const RecursiveLockRecord* lock =
            reinterpret_cast<const RecursiveLockRecord*>(ENGINE(engine, GetRootLayerLock)());
        ASSERT_NE(nullptr, lock);
        EXPECT_EQ(-1, lock->owner);
        EXPECT_EQ(0, lock->count);
        EXPECT_NE(nullptr, ENGINE(engine, GetErrorCatcher)());
        // No transition pending or started.
        EXPECT_NE(0, ENGINE(engine, WaitTransition)());
        EXPECT_EQ(-1, ENGINE(engine, GetTransitionPhase)());

        // Changed here, back to the values at load after the next load.
        ENGINE(engine, SetPluginPath)(L"./elsewhere/");
        ENGINE(engine, SetMaxFPS)(55);
        ENGINE(engine, SetDebugInfoFlag)(3, 1);
        ENGINE(engine, SetFrameSize)(640, 480);
        ENGINE(engine, BeginTransition)(1000);
        EXPECT_EQ(0, ENGINE(engine, WaitTransition)());
        engine.Free();
        EXPECT_FALSE(EngineMapped());
    }
}

// After the program's shut-down sequence the scripter and sound modules are gone; the
// unload terminates and unloads the layer modules still registered.
TEST_F(EngineLibrary, AfterTheShutDownSequenceTheUnloadEndsTheLayerModules) {
    {
        EngineHostWindow host;
        LoadedEngine engine;
        ASSERT_NE(nullptr, engine.Module());
        StartGame(engine, host);
        ASSERT_TRUE(WaitUntil([] {
            return ReadRecordingLayerLog().find(L"sound:Initialize") != std::wstring::npos;
        }));
        host.Invoke([&] { ENGINE(engine, TerminateScripter)(); });
        ENGINE(engine, TerminateDesplay)();
        ENGINE(engine, TerminateStream)();
        EXPECT_EQ(nullptr, GetModuleHandleW(L"RecordingScript.dll"));
        EXPECT_EQ(nullptr, GetModuleHandleW(L"RecordingSound.dll"));
        AppendRecordingLayerLog(L"FreeLibrary");
        engine.Free();
    }
    EXPECT_FALSE(EngineMapped());
    EXPECT_EQ((std::vector<std::wstring>{L"RecordingLayer:terminate", L"RecordingLayer:unload"}),
              EventsAfter(L"FreeLibrary"));
}

// FreeLibrary while the frame thread runs returns at once; the engine stays until the
// script ends its loop, and then goes from the frame thread itself, in the order of its
// globals: the layer modules are terminated, then the modules are freed. The loader detaches
// modules freed during a detach once that detach is done, in an order of its own.
TEST_F(EngineLibrary, AnUnloadWhileTheFrameThreadRunsWaitsForNothing) {
    EngineHostWindow host;
    FixtureBehaviour* behaviour;
    {
        LoadedEngine engine;
        ASSERT_NE(nullptr, engine.Module());
        StartGame(engine, host);
        ASSERT_TRUE(WaitUntil([] {
            return ReadRecordingLayerLog().find(L"sound:Initialize") != std::wstring::npos;
        }));
        behaviour = reinterpret_cast<FixtureBehaviourFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(nullptr), "FixtureGetBehaviour")))();
        AppendRecordingLayerLog(L"FreeLibrary");
        engine.Free();
        EXPECT_TRUE(EngineMapped());
    }
    behaviour->stopAfterFrames = 1;
    ASSERT_TRUE(WaitUntil([] { return !EngineMapped(); }));
    ASSERT_TRUE(host.WaitForDestroy());
    std::vector<std::wstring> events = EventsAfter(L"FreeLibrary");
    ASSERT_EQ(6u, events.size());
    std::sort(events.begin() + 4, events.end());
    EXPECT_EQ((std::vector<std::wstring>{L"script:Terminate", L"sound:Terminate", L"sound:Detach",
                                         L"RecordingLayer:terminate", L"RecordingLayer:unload",
                                         L"script:Detach"}),
              events);
    behaviour->stopAfterFrames = 0;
}

// A process that ends without TerminateScripter and with a layer module registered: the
// exit neither hangs nor calls into the module, which has detached before the engine.
TEST_F(EngineLibrary, AtProcessExitNothingWaitsAndNoModuleIsCalled) {
    // In the folder both processes run in.
    DeleteFileW(L"engine-exit-child.log");
    SetEnvironmentVariableW(ExitProbeLogName, L"engine-exit-child.log");
    wchar_t command[] = L"engine_exit_child.exe";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    SetEnvironmentVariableW(ExitProbeLogName, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 30000)) << "the exit hangs";
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(7u, code);

    std::ifstream file("engine-exit-child.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    const auto at = [&](const std::string& event) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == event)
                return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(at("probe:initialize"), 0);
    EXPECT_GE(at("script:Initialize"), 0);
    EXPECT_GT(at("probe:detach at exit"), at("child:exit"));
    EXPECT_EQ(-1, at("probe:terminate"));
    EXPECT_EQ(-1, at("script:Terminate"));
}

} // namespace
