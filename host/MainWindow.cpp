/*
 * Registers, sizes and creates the program's window and turns its messages into engine calls.
 * ProgramInstance must be set and the class registered before CreateMainWindow; FitClientToScreen
 * also belongs before it, since it may shrink the ClientWidth and ClientHeight that the window is
 * built from. MainWindowProc then forwards keys and mouse, and passes a close request to Exit
 * instead of destroying the window.
 */
#include "MainWindow.h"

#include "HostReport.h"

#include "BrackwenDisplay.h"
#include "BrackwenInput.h"

const wchar_t MainWindowClassName[] = L"wrenhall";
const wchar_t MainWindowTitle[] = L"Morrowlit Ver1.02";

int ClientWidth = 1280;
int ClientHeight = 720;
HINSTANCE ProgramInstance = nullptr;
HWND MainWindow = nullptr;

namespace {
// A fixed-size window without maximise box or sizing border.
constexpr DWORD MainWindowStyle = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// 0x10000000 visible, 0x00C00000 caption, 0x00080000 system menu and 0x00020000 minimise box.
static_assert(MainWindowStyle == 0x10CA0000, "window style");

constexpr int ProgramIconId = 101;

// Under GDI buffering a full-screen window that loses the focus gets out of the way.
void OnDeactivate(HWND window) {
    if (GetWindowMode() == FullScreen && GetBufferingMode() == BufferingGDI)
        ShowWindow(window, SW_MINIMIZE);
}
} // namespace

ATOM RegisterMainWindowClass() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = ProgramInstance;
    windowClass.hIcon = LoadIconW(ProgramInstance, MAKEINTRESOURCEW(ProgramIconId));
    windowClass.hIconSm = LoadIconW(ProgramInstance, MAKEINTRESOURCEW(ProgramIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = MainWindowClassName;
    // Twelve fields of four bytes, which holds for a 32-bit build only.
    static_assert(sizeof(windowClass) == 48, "window class record");
    return RegisterClassExW(&windowClass);
}

void FitClientToScreen() {
    const wchar_t warning[] = L"ディスプレイサイズが、動作環境を満たしていません！\n"
                              L"縮小表示します。\n※動作保障は致しかねます。";
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    if (screenWidth < ClientWidth) {
        ReportToUser(warning, L"警告");
        ClientWidth = screenWidth;
        // Divides first, so the height is a multiple of 9: 1024 gives 64 * 9 = 576, and 1100 gives
        // 68 * 9 = 612.
        ClientHeight = screenWidth / 16 * 9;
    } else if (GetSystemMetrics(SM_CYSCREEN) < 720) {
        ReportToUser(warning, L"警告");
        ClientWidth = 1024;
        ClientHeight = 576;
    }
}

HWND CreateMainWindow() {
    RECT rect = {0, 0, ClientWidth, ClientHeight};
    // Grows the client area to the outer size and can make left and top negative, hence the
    // differences below. An outer width of 1286 on a 1920 screen puts x at 317.
    AdjustWindowRectEx(&rect, MainWindowStyle, FALSE, 0);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return CreateWindowExW(0, MainWindowClassName, MainWindowTitle, MainWindowStyle, x, y, width,
                           height, nullptr, nullptr, ProgramInstance, nullptr);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
        // The high word carries the minimised flag, so only the low word may be compared.
        if (LOWORD(wParam) == WA_INACTIVE)
            OnDeactivate(window);
        break;
    // Switching to another program can bring this as well as WM_ACTIVATE, so OnDeactivate may run
    // twice.
    case WM_ACTIVATEAPP:
        if (wParam == 0)
            OnDeactivate(window);
        break;
    // Must not reach DefWindowProcW, which would destroy the window.
    case WM_CLOSE:
        // The script decides when the game ends; the window stays until it does.
        Exit();
        return 0;
    // Leaves the client area as it is instead of filling it with the class's black brush.
    case WM_ERASEBKGND:
        return 0;
    case WM_KEYDOWN:
        KeyDown(static_cast<int>(wParam));
        return 0;
    case WM_KEYUP:
        KeyUp(static_cast<int>(wParam));
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN) {
            // Alt+Enter; every auto-repeat toggles again.
            ChangeWindowMode(GetWindowMode() == Windowed ? FullScreen : Windowed);
            return 0;
        }
        // Handled here, Alt+F4 takes the same way out as WM_CLOSE.
        if (wParam == VK_F4) {
            Exit();
            return 0;
        }
        break;
    case WM_SYSCHAR:
        // No beep for Alt+Enter.
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // wParam is the set of buttons and modifier keys held down, not just the button that
        // changed.
        MouseDown(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        MouseUp(static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        // The cast brings back the sign: 0xFF88 becomes -120, one notch towards the user.
        MouseWheel(static_cast<short>(HIWORD(wParam)));
        return 0;
    case WM_USER:
        NotifyFrameBuffer();
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
