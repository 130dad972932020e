// The baseline of the start-up benchmark: a plain Direct3D 9 program that opens a 1280 x 720
// window and presents frames of one colour until its window is closed.
#include <d3d9.h>
#include <windows.h>

namespace {
// Closing the window reaches DefWindowProcW, which destroys it; WM_DESTROY then posts the quit
// message that ends the loop in wWinMain.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}
} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    // StartupBench finds the window by this class name, so both must change together.
    windowClass.lpszClassName = L"PlainPresent";
    RegisterClassExW(&windowClass);
    const DWORD style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT rect = {0, 0, 1280, 720};
    // Grows the rectangle by caption and borders, moving left and top below zero, hence the
    // subtractions below. The client area stays 1280 x 720, the size of the back buffer.
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    HWND window =
        CreateWindowExW(0, L"PlainPresent", L"PlainPresent", style, 0, 0, rect.right - rect.left,
                        rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!window || !d3d)
        return 1;
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.Windowed = TRUE;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // In windowed mode this takes the current display format.
    parameters.BackBufferFormat = D3DFMT_UNKNOWN;
    parameters.BackBufferWidth = 1280;
    parameters.BackBufferHeight = 720;
    parameters.hDeviceWindow = window;
    IDirect3DDevice9* device = nullptr;
    if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                 &parameters, &device)))
        return 1;
    MSG message = {};
    for (;;) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // PeekMessageW returns WM_QUIT like any other message, so it has to be tested for
            // here; the device is released before the object that created it.
            if (message.message == WM_QUIT) {
                device->Release();
                d3d->Release();
                return 0;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // StartupBench waits for this colour on the screen, within 12 per channel, to count the
        // first frame.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(70, 75, 140), 1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Gives up the processor between frames, since the loop polls for messages and never
        // blocks on them.
        Sleep(5);
    }
}
