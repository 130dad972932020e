/*
 * Runs a program as its debugger and gathers its debugger output, standard error, crash code and
 * exit code. After each debug event the child stands still until the event is continued, so it
 * gets on only while a test is inside one of the Run functions, which all go through ServeOne.
 * Windows hands debug events to the thread that created the process, so starting and running
 * belong on one thread. That thread gets the events of all its children together, and the shared
 * list routes each one to its object.
 */
#include "GameProcess.h"

#include <cstdio>
#include <cstring>

namespace {
// Every child of this process: a debug event may belong to any of them.
std::vector<GameProcess*> children;
} // namespace

// The first call only measures, the second converts. The length is passed explicitly, so no
// terminator is counted: one unit L"あ" gives three bytes, and an empty text gives an empty string.
std::string Utf8(const std::wstring& text) {
    const int units = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string utf8(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, &utf8[0], n, nullptr, nullptr);
    return utf8;
}

// Kill comes first, while this object is still in the list and can receive its own exit event.
// Leaving the list then keeps another child's ServeOne from reaching a destroyed object.
GameProcess::~GameProcess() {
    Kill();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i] == this)
            children.erase(children.begin() + i);
    if (process_)
        CloseHandle(process_);
    if (errorPipe_)
        CloseHandle(errorPipe_);
}

bool GameProcess::Start(const std::wstring& program, const Environment& environment,
                        const std::wstring& folder) {
    // The child gets a copy of this process's environment, so the variables are set here just for
    // the launch and put back afterwards. One that was unset or empty before is removed again.
    std::vector<std::pair<std::wstring, std::wstring>> saved;
    for (const auto& variable : environment) {
        wchar_t old[512] = {};
        const DWORD length = GetEnvironmentVariableW(variable.first.c_str(), old, 512);
        saved.push_back({variable.first, length ? old : L""});
        SetEnvironmentVariableW(variable.first.c_str(), variable.second.c_str());
    }
    const std::wstring path = folder.empty() ? program : folder + L"\\" + program;
    // CreateProcessW may write into its command line, so it needs a modifiable string. The quotes
    // keep a path with spaces together as one argument.
    std::wstring commandLine = L"\"" + path + L"\"";
    // Only the pipe's writing end is inheritable, and only until the child has it.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE errorWriter = nullptr;
    if (!CreatePipe(&errorPipe_, &errorWriter, &inheritable, 0))
        return false;
    SetHandleInformation(errorPipe_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = errorWriter;
    PROCESS_INFORMATION info = {};
    const BOOL created = CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE,
                                        DEBUG_ONLY_THIS_PROCESS, nullptr,
                                        folder.empty() ? nullptr : folder.c_str(), &startup, &info);
    CloseHandle(errorWriter);
    for (const auto& variable : saved)
        SetEnvironmentVariableW(variable.first.c_str(),
                                variable.second.empty() ? nullptr : variable.second.c_str());
    if (!created)
        return false;
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
    CloseHandle(info.hThread);
    children.push_back(this);
    return true;
}

void GameProcess::ReadErrorOutput() {
    DWORD available = 0;
    // ReadFile on an empty pipe would block, and with it the serving of events the child waits
    // for. So only bytes already there are read.
    while (errorPipe_ && PeekNamedPipe(errorPipe_, nullptr, 0, nullptr, &available, nullptr) &&
           available > 0) {
        std::vector<char> bytes(available);
        DWORD read = 0;
        if (!ReadFile(errorPipe_, bytes.data(), available, &read, nullptr) || read == 0)
            return;
        errorOutput_.append(bytes.data(), read);
    }
}

bool GameProcess::ServeOne(DWORD milliseconds) {
    ReadErrorOutput();
    DEBUG_EVENT event = {};
    if (!WaitForDebugEvent(&event, milliseconds))
        return false;
    DWORD status = DBG_CONTINUE;
    // An event whose process is no longer in the list falls to this object, and is continued like
    // any other.
    GameProcess* owner = this;
    for (GameProcess* child : children)
        if (child->processId_ == event.dwProcessId)
            owner = child;
    owner->Handle(event, status);
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    return true;
}

void GameProcess::Handle(const DEBUG_EVENT& event, DWORD& status) {
    switch (event.dwDebugEventCode) {
    // The file handles that come with process and library events belong to the debugger, which
    // must close them.
    case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile)
            CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
    case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile)
            CloseHandle(event.u.LoadDll.hFile);
        break;
    case OUTPUT_DEBUG_STRING_EVENT: {
        const OUTPUT_DEBUG_STRING_INFO& info = event.u.DebugString;
        const size_t unit = info.fUnicode ? 2 : 1;
        std::vector<char> bytes(static_cast<size_t>(info.nDebugStringLength) * unit);
        SIZE_T read = 0;
        if (!bytes.empty() && ReadProcessMemory(process_, info.lpDebugStringData, bytes.data(),
                                                bytes.size(), &read)) {
            if (info.fUnicode) {
                const wchar_t* text = reinterpret_cast<const wchar_t*>(bytes.data());
                // Going through c_str() drops the terminator: "ab" arrives as three units, and two
                // characters are appended.
                output_ += Utf8(std::wstring(text, read / 2)).c_str();
            } else {
                output_.append(bytes.data(), strnlen(bytes.data(), read));
            }
        }
        break;
    }
    case EXCEPTION_DEBUG_EVENT: {
        const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
        // Only the first breakpoint is swallowed; a later one is treated like any other exception.
        if (!sawBreakpoint_ && record.ExceptionCode == EXCEPTION_BREAKPOINT) {
            // The loader's breakpoint when a debugger is attached.
            sawBreakpoint_ = true;
        } else if (event.u.Exception.dwFirstChance) {
            // At the first chance the program's own handlers still have their turn.
            status = DBG_EXCEPTION_NOT_HANDLED;
        } else {
            // The second chance means that no handler took the exception, so this is a real crash.
            crash_ = record.ExceptionCode;
            TerminateProcess(process_, record.ExceptionCode);
            status = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
    }
    case EXIT_PROCESS_DEBUG_EVENT:
        ended_ = true;
        exitCode_ = event.u.ExitProcess.dwExitCode;
        // ServeOne reads the pipe before it waits, and the Run loops stop once ended_ is set, so
        // the child's last words are fetched here.
        ReadErrorOutput();
        break;
    default:
        break;
    }
}

// Also serves as a pause that keeps the child going. The unsigned difference survives the tick
// counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool GameProcess::Run(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (process_ && !ended_ && GetTickCount() - start < milliseconds)
        ServeOne(10);
    return ended_;
}

bool GameProcess::RunUntilOutput(const std::string& text, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (process_ && !ended_ && !Saw(text) && GetTickCount() - start < milliseconds)
        ServeOne(10);
    // Asked once more, so that text arriving with the last event served still counts.
    return Saw(text);
}

HWND GameProcess::RunUntilWindow(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    HWND window = nullptr;
    while (process_ && !ended_ && !(window = Window()) && GetTickCount() - start < milliseconds)
        ServeOne(10);
    return window;
}

HWND GameProcess::RunUntilMessageBox(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND box = nullptr;
        // Dialog boxes of every process share this class, so each is checked for its owner.
        while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr))) {
            DWORD owner = 0;
            GetWindowThreadProcessId(box, &owner);
            if (owner == processId_ && IsWindowVisible(box))
                return box;
        }
        if (!process_ || ended_ || GetTickCount() - start >= milliseconds)
            return nullptr;
        ServeOne(10);
    }
}

void GameProcess::PressButton(HWND box) {
    // Posted, not sent: a sent message would wait for a child that may itself be waiting for its
    // debug event to be continued.
    if (HWND button = FindWindowExW(box, nullptr, L"Button", nullptr))
        PostMessageW(button, BM_CLICK, 0, 0);
}

HWND GameProcess::Window() const {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, L"wrenhall", nullptr))) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId_)
            return window;
    }
    return nullptr;
}

void GameProcess::Kill() {
    if (!process_ || ended_)
        return;
    TerminateProcess(process_, 0xDEAD);
    // The exit is itself a debug event, so it has to be served before the child is gone and ended_
    // is set.
    Run(5000);
}
