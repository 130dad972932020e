#include "LossSoak.h"

#include "Brackwen.h"
#include "LossSoakPlan.h"
#include "PrivateMemory.h"
#include "SoakHooks.h"
#include "TestHost.h"

#include <algorithm>
#include <tlhelp32.h>
#include <cwchar>
#include <mutex>
#include <random>

namespace {

constexpr int FrameWidth = 1280, FrameHeight = 720;
// How long a calm phase may take to bring the frames back before the soak calls it a hang.
constexpr DWORD RecoveryPatience = 20000;
// Frames that stop coming for this long are a hang of the frame loop.
constexpr DWORD FramePatience = 20000;
constexpr size_t KeptMessages = 12;
// Seconds between two measurements of the memory on the way from the mark to the end.
constexpr int PathSeconds = 60;
// Posted to the window when the faults stop: the notifications queued before it were asked
// for during the storm.
constexpr UINT CalmMarker = WM_APP + 40;

std::mutex messagesLock;
LossSoakReport* collecting = nullptr;

std::string Utf8(const wchar_t* text) {
    if (!text)
        return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], n, nullptr, nullptr);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Errors carry their source; the plain logs (the device's formats and capabilities at each
// creation) have none, and a texture's creation logs its success: both are passed over, and
// so are the resets refused on purpose. Each distinct error is kept once with its count.
int BRACKWEN_CALL Collect(const wchar_t* source, const wchar_t* message) {
    if (!source || !*source || (message && std::wcsstr(message, L"Success!")))
        return 0;
    if (message && std::wcsstr(message, L"デバイスリセット失敗 hr=8876086c"))
        return 0;
    const std::string text = Utf8(source) + ":" + Utf8(message);
    std::lock_guard<std::mutex> guard(messagesLock);
    if (!collecting)
        return 0;
    ++collecting->messageCount;
    for (auto& kept : collecting->messages)
        if (kept.first == text) {
            ++kept.second;
            return 0;
        }
    if (collecting->messages.size() < KeptMessages)
        collecting->messages.emplace_back(text, 1);
    return 0;
}

// The host window's procedure with the calm marker in front: the notification count when the
// marker comes out of the queue.
WNDPROC hostProcedure = nullptr;
std::atomic<int> notifiedAtMarker{-1};
const TestHostWindow* markedHost = nullptr;

LRESULT CALLBACK MarkingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == CalmMarker) {
        notifiedAtMarker = markedHost ? markedHost->NotifyCount() : 0;
        return 0;
    }
    return CallWindowProcW(hostProcedure, window, message, wParam, lParam);
}

// Direct3D devices alive in this process: each has a command-stream thread of its own, named
// so by the platform's Direct3D. -1 when thread names cannot be read.
int LiveDevices() {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto getDescription = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (!getDescription || snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int devices = 0;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        const HANDLE thread =
            OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        PWSTR name = nullptr;
        if (thread && SUCCEEDED(getDescription(thread, &name)) && name) {
            devices += std::wcscmp(name, L"wined3d_cs") == 0;
            LocalFree(name);
        }
        if (thread)
            CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return devices;
}

class Soak {
public:
    Soak(const LossSoakSettings& settings, LossSoakReport& report)
        : settings_(settings), report_(report), random_(report.seed) {}

    void Run();

private:
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    DWORD Elapsed() const { return GetTickCount() - start_; }
    bool TimeLeft() const { return Elapsed() < static_cast<DWORD>(settings_.seconds) * 1000; }

    void Storm();
    void Calm();
    // Waits until count more frames reached the screen; false after the time-out.
    bool WaitForPresents(int count, DWORD milliseconds);
    // Sleeps, watching that frames keep coming.
    void Watch(DWORD milliseconds);
    void SwitchWindowMode();
    // Windowed, no re-creation or mode request, no layer of the script: the floor of the memory
    // over two seconds, and the devices alive.
    double QuietMemory(int& devices);
    void CheckEngineLayers();
    void Stop(const std::string& why) {
        if (report_.stoppedBecause.empty())
            report_.stoppedBecause = why;
    }

    const LossSoakSettings& settings_;
    LossSoakReport& report_;
    std::mt19937 random_;
    LossSoakPlan plan_;
    TestHostWindow* host_ = nullptr;
    DWORD start_ = 0;
    int lastFrames_ = 0;
    DWORD lastFrameChange_ = 0;
};

void Soak::Watch(DWORD milliseconds) {
    const DWORD until = GetTickCount() + milliseconds;
    while (static_cast<LONG>(GetTickCount() - until) < 0 && report_.stoppedBecause.empty()) {
        Sleep(10);
        const int frames = plan_.frames;
        if (frames != lastFrames_) {
            lastFrames_ = frames;
            lastFrameChange_ = GetTickCount();
        } else if (GetTickCount() - lastFrameChange_ > FramePatience) {
            Stop("no frame for " + std::to_string(FramePatience) + " ms");
        }
    }
}

bool Soak::WaitForPresents(int count, DWORD milliseconds) {
    const int target = CountFaults().presents + count;
    const DWORD begin = GetTickCount();
    while (CountFaults().presents < target) {
        if (GetTickCount() - begin > milliseconds)
            return false;
        Sleep(1);
    }
    return true;
}

void Soak::SwitchWindowMode() {
    // The program's Alt+Enter: on its thread, which answers its own WM_USER inside the call.
    host_->Invoke([] { ChangeWindowMode(GetWindowMode() == 0 ? 1 : 0); });
    ++report_.modeSwitches;
}

void Soak::Storm() {
    ++report_.storms;
    SetFaults(true);
    const DWORD length = static_cast<DWORD>(Between(300, 2000));
    DWORD stormed = 0;
    while (stormed < length && report_.stoppedBecause.empty()) {
        const DWORD step = std::min<DWORD>(length - stormed, static_cast<DWORD>(Between(100, 900)));
        Watch(step);
        stormed += step;
        if (Between(0, 2) == 0)
            SwitchWindowMode();
    }
}

void Soak::Calm() {
    SetFaults(false);
    if (FaultLossInProgress())
        ++report_.lossesAtCalm;
    notifiedAtMarker = -1;
    PostMessageW(host_->Window(), CalmMarker, 0, 0);
    const DWORD begin = GetTickCount();
    if (!WaitForPresents(1, RecoveryPatience)) {
        Stop("no frame reached the screen " + std::to_string(RecoveryPatience) +
             " ms after the faults stopped");
        return;
    }
    const int notified = host_->NotifyCount();
    const int marked = notifiedAtMarker;
    // A marker still queued: the frames came back before any notification of the calm.
    report_.longestRecoveryNotifications =
        std::max(report_.longestRecoveryNotifications, marked < 0 ? 0 : notified - marked);
    report_.longestRecoveryMilliseconds =
        std::max(report_.longestRecoveryMilliseconds, GetTickCount() - begin);
    CheckEngineLayers();
    Watch(static_cast<DWORD>(Between(100, 700)));
}

void Soak::CheckEngineLayers() {
    // Under the lock the frame loop draws in, so that the script's count and the engine's
    // belong to the same moment.
    RecursiveLockRecord* lock = reinterpret_cast<RecursiveLockRecord*>(GetRootLayerLock());
    EnterCriticalSection(&lock->criticalSection);
    const int engine = SoakLiveLayers() - plan_.layers;
    LeaveCriticalSection(&lock->criticalSection);
    report_.mostEngineLayers = std::max(report_.mostEngineLayers, engine);
}

double Soak::QuietMemory(int& devices) {
    plan_.quietFrames = 0;
    plan_.quiet = true;
    if (GetWindowMode() != 0)
        SwitchWindowMode();
    for (DWORD waited = 0; plan_.quietFrames < 10 && waited < RecoveryPatience; waited += 10)
        Watch(10);
    WaitForPresents(10, RecoveryPatience);
    double floor = PrivateMegabytes();
    for (int i = 0; i < 20; ++i) {
        Watch(100);
        floor = std::min(floor, PrivateMegabytes());
    }
    // The engine's own layers and the script's are all on the frame buffer there is now.
    devices = LiveDevices();
    plan_.quiet = false;
    return floor;
}

void Soak::Run() {
    TestHostWindow host(FrameWidth, FrameHeight);
    host_ = &host;
    markedHost = &host;
    hostProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        host.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MarkingProcedure)));
    plan_.seed = report_.seed * 2654435761u + 1;
    plan_.recreateEvery = settings_.recreateEvery;
    SeedFaults(report_.seed ^ 0x9E3779B9u);
    SetFaults(false);
    report_.liveAtStart = SoakLiveLayers();

    // The program's start-up, on its thread.
    host.Invoke([&] {
        SetScripterModule(L"LossSoakScript.dll");
        SetSoundModule(L"NoSound.dll");
        InitializeDesplay(host.Window(), BufferingDirect3D);
        SetEnlargeMode(EnlargeFit);
        SetWindowMode(Windowed);
        SetFrameSize(FrameWidth, FrameHeight);
        report_.initialized = InitializeScripter(reinterpret_cast<intptr_t>(&plan_)) == 1;
        SetMaxFPS(60);
    });
    start_ = lastFrameChange_ = GetTickCount();
    report_.markSecond = std::max(1, std::min(60, settings_.seconds / 5));
    bool marked = false;
    int nextPoint = 0;
    while (report_.initialized && TimeLeft() && report_.stoppedBecause.empty()) {
        Storm();
        if (!report_.stoppedBecause.empty())
            break;
        Calm();
        if (!marked && report_.stoppedBecause.empty() &&
            Elapsed() >= static_cast<DWORD>(report_.markSecond) * 1000) {
            report_.memoryAtMark = QuietMemory(report_.devicesAtMark);
            marked = true;
            nextPoint = report_.markSecond + PathSeconds;
        } else if (marked && report_.stoppedBecause.empty() &&
                   Elapsed() >= static_cast<DWORD>(nextPoint) * 1000 &&
                   nextPoint + PathSeconds <= settings_.seconds) {
            // The way there, so that a step can be told from a steady climb.
            int devices = 0;
            report_.memoryPath.emplace_back(nextPoint, QuietMemory(devices));
            nextPoint += PathSeconds;
        }
    }
    if (report_.stoppedBecause.empty() && report_.initialized)
        report_.memoryAtEnd = QuietMemory(report_.devicesAtEnd);

    SetFaults(false);
    plan_.stop = true;
    report_.ended = host.WaitForDestroy(30000);
    // The program's shut-down after its message loop.
    host.Invoke([] {
        TerminateScripter();
        TerminateDesplay();
    });
    report_.liveAtEnd = SoakLiveLayers();
    report_.faults = CountFaults();
    report_.terminated = plan_.terminated;
    report_.frames = plan_.frames;
    report_.recreations = plan_.recreations;
    report_.failedRecreations = plan_.failedRecreations;
    report_.transitions = plan_.transitions;
    report_.renderTargets = plan_.renderTargets;
    report_.backBufferCopies = plan_.backBufferCopies;
    report_.texts = plan_.texts;
    report_.captures = plan_.captures;
    report_.windowModeRequests = plan_.windowModeRequests;
    SetWindowLongPtrW(host.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hostProcedure));
    markedHost = nullptr;
    host_ = nullptr;
}

} // namespace

LossSoakReport RunLossSoak(const LossSoakSettings& settings) {
    LossSoakReport report;
    report.seconds = settings.seconds;
    report.seed = settings.seed ? settings.seed
                                : (GetTickCount() * 2654435761u) ^ (GetCurrentProcessId() << 16);
    if (!report.seed)
        report.seed = 1;
    // Before anything can go wrong, so that a crash can be replayed.
    std::printf("loss soak of %d s with seed %u\n", settings.seconds, report.seed);
    std::fflush(stdout);
    Watchdog watchdog(static_cast<DWORD>(settings.seconds) * 1000 + 180000, "loss soak");
    {
        std::lock_guard<std::mutex> guard(messagesLock);
        collecting = &report;
    }
    const ErrorCatcher kept = SetErrorCatcher(Collect);
    SoakSetDirect3DCreate(CreateFaultyDirect3D);
    InitializeStream();
    Soak(settings, report).Run();
    TerminateStream();
    SoakSetDirect3DCreate(nullptr);
    SetErrorCatcher(kept);
    std::lock_guard<std::mutex> guard(messagesLock);
    collecting = nullptr;
    return report;
}

void PrintLossSoakReport(const LossSoakReport& r, FILE* out) {
    const FaultCounts& f = r.faults;
    std::fprintf(out, "loss soak of %d s, seed %u%s%s\n", r.seconds, r.seed,
                 r.stoppedBecause.empty() ? "" : ", stopped early: ", r.stoppedBecause.c_str());
    std::fprintf(out, "  losses injected: %d (%d storms, %d calm phases began in a loss)\n",
                 f.losses, r.storms, r.lossesAtCalm);
    std::fprintf(out, "  resets: %d succeeded, %d refused on purpose, %d refused by the device\n",
                 f.resets, f.failedResets, f.realFailedResets);
    std::fprintf(out,
                 "  longest recovery once the faults stopped: %d notifications (after those the "
                 "storm asked for), %lu ms\n",
                 r.longestRecoveryNotifications,
                 static_cast<unsigned long>(r.longestRecoveryMilliseconds));
    std::fprintf(out, "  draws asked of a device waiting for its reset: %d%s%s\n",
                 f.drawsWhileWaiting, f.drawsWhileWaiting ? ", the first " : "",
                 f.firstDrawWhileWaiting);
    std::fprintf(out,
                 "  %d frames, %d presented, %d devices; %d window-mode switches, %d asked from "
                 "the script\n",
                 r.frames, f.presents, f.devices, r.modeSwitches, r.windowModeRequests);
    std::fprintf(out,
                 "  %d frame buffers re-created in a frame (%d failed), %d transitions, %d "
                 "render targets, %d back-buffer copies, %d text layers, %d captures\n",
                 r.recreations, r.failedRecreations, r.transitions, r.renderTargets,
                 r.backBufferCopies, r.texts, r.captures);
    std::fprintf(out, "  live layers: %d at the start, %d at the end; at most %d of the engine's\n",
                 r.liveAtStart, r.liveAtEnd, r.mostEngineLayers);
    std::fprintf(out, "  devices alive: %d at %d s, %d at the end\n", r.devicesAtMark, r.markSecond,
                 r.devicesAtEnd);
    std::fprintf(out,
                 "  private memory (windowed, floor over 2 s): %.2f MiB at %d s (baseline), %.2f "
                 "MiB at the end; growth %.2f MiB, ratio %.4f\n",
                 r.memoryAtMark, r.markSecond, r.memoryAtEnd, r.memoryAtEnd - r.memoryAtMark,
                 r.memoryAtMark > 0 ? r.memoryAtEnd / r.memoryAtMark : 0.0);
    if (!r.memoryPath.empty()) {
        std::fprintf(out, "  on the way (MiB):");
        for (const auto& point : r.memoryPath)
            std::fprintf(out, " %d s: %.2f", point.first, point.second);
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "  %d errors to the error catcher%s\n", r.messageCount,
                 r.messages.empty() ? "" : ", the first kinds:");
    for (const auto& m : r.messages)
        std::fprintf(out, "    %d x %s\n", m.second, m.first.c_str());
    std::fflush(out);
}
