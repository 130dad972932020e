/*
 * Brings the engine up on a host window for each test and takes it down again, gathering its
 * messages in one static list and reading the layer module's events through a function that module
 * exports. SetUp installs the catcher before initializing the engine, so start-up messages are
 * caught too, and TearDown puts the kept catcher back last.
 */
#include "Direct3DFixture.h"

#include "BrackwenDisplay.h"
#include "BrackwenSettings.h"
#include "display/DisplayState.h"

#include <mutex>

namespace {

// Messages come from the window's thread too.
std::mutex& MessagesLock() {
    static std::mutex lock;
    return lock;
}

int BRACKWEN_CALL Collect(const wchar_t* source, const wchar_t* message) {
    std::lock_guard<std::mutex> guard(MessagesLock());
    Direct3DTest::Messages().push_back(std::wstring(source ? source : L"") + L":" +
                                       (message ? message : L""));
    return 0;
}

} // namespace

std::vector<std::wstring>& Direct3DTest::Messages() {
    static std::vector<std::wstring> messages;
    return messages;
}

void Direct3DTest::SetUp() {
    {
        std::lock_guard<std::mutex> guard(MessagesLock());
        Messages().clear();
    }
    kept_ = SetErrorCatcher(Collect);
    // If SetErrorCatcher hands back Collect itself, null is kept, so TearDown does not install
    // Collect again.
    kept_ = kept_ == Collect ? nullptr : kept_;
    SetPluginPath(pluginFolder);
    ASSERT_EQ(1, InitializeDesplay(host.Window(), 3));
    SetWindowMode(0);
    SetEnlargeMode(1);
    TakeEvents();
}

void Direct3DTest::TearDown() {
    TerminateDesplay();
    ResetScript();
    Fake().keepTargetsOnReset = 0;
    SetLayerModule(L"");
    SetPluginPath(L"./plugin/");
    SetErrorCatcher(kept_);
}

int Direct3DTest::Create(int frameWidth, int frameHeight) {
    SetFrameSize(frameWidth, frameHeight);
    return CreateFrameBuffer();
}

FrameBufferDirect3D* Direct3DTest::Frame() const {
    // Null when there is no frame buffer or it is of another kind.
    return dynamic_cast<FrameBufferDirect3D*>(TheDisplayState.frameBuffer.load());
}

FakeTextureState& Direct3DTest::Fake() {
    // Stands in while the module is not loaded; static, so the returned reference stays valid.
    static FakeTextureState none = {};
    const HMODULE module = GetModuleHandleW(L"Pellumar.dll");
    const auto control =
        module ? reinterpret_cast<FakeTextureControlFunction>(
                     reinterpret_cast<void*>(GetProcAddress(module, "FakeTextureControl")))
               : nullptr;
    return control ? *control() : none;
}

std::string Direct3DTest::TakeEvents() {
    FakeTextureState& fake = Fake();
    std::string events(fake.events, fake.eventCount);
    fake.eventCount = 0;
    return events;
}

bool Direct3DTest::Reported(const std::wstring& text) {
    std::lock_guard<std::mutex> guard(MessagesLock());
    for (const std::wstring& message : Messages())
        if (message.find(text) != std::wstring::npos)
            return true;
    return false;
}

void Direct3DTest::Notify() {
    // Read before the send, so an answer given during SendMessageW is not missed.
    const int before = host.NotifyCount();
    SendMessageW(host.Window(), WM_USER, 0, 0);
    WaitForNotify(before);
}

bool Direct3DTest::WaitForNotify(int before) {
    // Unsigned subtraction keeps the ten-second limit right when the tick counter wraps.
    const DWORD start = GetTickCount();
    while (host.NotifyCount() == before && GetTickCount() - start < 10000)
        Sleep(1);
    return host.NotifyCount() != before;
}
