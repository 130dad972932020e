// The error catcher through the engine library's exports.
#include "Brackwen.h"
#include "DebugOutputCapture.h"

#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Recording adds to this without a lock, so it may only be installed while the test's own thread
// is the one that reports; the test with a second thread uses an atomic counter instead.
std::vector<std::pair<std::wstring, std::wstring>> received;
// The result 7 differs from the 0 that the other tests expect without this catcher, so a 7 from
// ThrowErrorMessage can only have come from here.
int __cdecl Recording(const wchar_t* source, const wchar_t* message) {
    received.emplace_back(source, message);
    return 7;
}

// The catcher is set through the library's exports and outlives a test. Each test therefore puts
// back the one it found, or the default-catcher tests would run with whatever an earlier test had
// left.
class ErrorReporting : public ::testing::Test {
protected:
    void SetUp() override {
        defaultCatcher_ = GetErrorCatcher();
        received.clear();
    }
    void TearDown() override { SetErrorCatcher(defaultCatcher_); }
    ErrorCatcher defaultCatcher_ = nullptr;
};

struct LineCase {
    const wchar_t* source;
    const wchar_t* message;
    // Source, colon and message, plus a \n unless the text already ends in \n or \r. A lone ":"
    // from two empty strings gets no line end, while a source with an empty message does.
    std::string line;
};

class DefaultCatcherLines : public ErrorReporting, public ::testing::WithParamInterface<LineCase> {};

TEST_P(DefaultCatcherLines, WriteOneLineToTheDebugger) {
    ASSERT_NE(GetErrorCatcher(), nullptr);
    DebugOutputCapture capture;
    EXPECT_EQ(ThrowErrorMessage(GetParam().source, L"%s", GetParam().message), 0);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DefaultCatcherLines,
    ::testing::Values(LineCase{L"Texture::Create", L"X", "Texture::Create:X\n"},
                      LineCase{L"a", L"ends\n", "a:ends\n"},
                      LineCase{L"a", L"ends\r", "a:ends\r"},
                      LineCase{L"", L"", ":"},
                      LineCase{L"", L"x", ":x\n"},
                      LineCase{L"Brackwen.Brackwen.FrameBufferDirect3D", L"",
                               "Brackwen.Brackwen.FrameBufferDirect3D:\n"}));

TEST_F(ErrorReporting, DefaultCatcherCutsAnOverlongLineAt1023) {
    const std::wstring source(600, L's');
    const std::wstring message(1000, L'm');
    DebugOutputCapture capture;
    ThrowErrorMessage(source.c_str(), L"%s", message.c_str());
    const auto texts = capture.Texts();
    // The whole line comes out in one piece: 600 characters of source, the colon and the first 422
    // of the message make 1023.
    ASSERT_EQ(texts.size(), 1u);
    // 1023 characters fill the line: no room for a line end.
    EXPECT_EQ(texts[0], std::string(600, 's') + ":" + std::string(422, 'm'));
}

TEST_F(ErrorReporting, CatcherReceivesTheFormattedMessageAndItsResultIsReturned) {
    // SetErrorCatcher returns the catcher now in place, not the one it replaced; setting null
    // likewise returns null.
    EXPECT_EQ(SetErrorCatcher(&Recording), &Recording);
    EXPECT_EQ(GetErrorCatcher(), &Recording);
    EXPECT_EQ(ThrowErrorMessage(L"Src", L"%s=%d (%08X)", L"wide", 12, 0xBEEFu), 7);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, L"Src");
    EXPECT_EQ(received[0].second, L"wide=12 (0000BEEF)");
}

// Here the cut is made before the catcher is called, so it holds for any catcher and not just for
// the line the default one builds: 3000 characters arrive as 1023.
TEST_F(ErrorReporting, MessagesAreCutAt1023Characters) {
    SetErrorCatcher(&Recording);
    const std::wstring longText(3000, L'x');
    ThrowErrorMessage(L"", L"%s", longText.c_str());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].second, std::wstring(1023, L'x'));
}

TEST_F(ErrorReporting, WithoutACatcherNothingIsFormattedOrWritten) {
    EXPECT_EQ(SetErrorCatcher(nullptr), nullptr);
    EXPECT_EQ(GetErrorCatcher(), nullptr);
    DebugOutputCapture capture;
    // A %s without its argument would be read from the stack if anything were formatted.
    EXPECT_EQ(ThrowErrorMessage(L"x", L"%s %s %s"), 0);
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(ErrorReporting, RemovingTheCatcherWhileAnotherThreadReportsIsSafe) {
    std::atomic<bool> stop{false};
    // Counts every finished report, whether or not a catcher was set at that moment, so it shows
    // the reporter's progress.
    std::atomic<int> calls{0};
    std::thread reporter([&] {
        while (!stop) {
            ThrowErrorMessage(L"race", L"%d", 1);
            ++calls;
        }
    });
    // Static, so that the lambda can use it without a capture; only a lambda without captures
    // converts to the plain function pointer that SetErrorCatcher takes.
    static std::atomic<int> counted{0};
    auto counting = [](const wchar_t*, const wchar_t*) -> int { return ++counted; };
    // Toggle until the reporter has made a few thousand calls meanwhile (bounded).
    for (int i = 0; i < 5000000 && calls < 5000; ++i) {
        SetErrorCatcher(+counting);
        SetErrorCatcher(nullptr);
    }
    stop = true;
    reporter.join();
    // Only shows that the two threads really ran together; the test's main result is that no call
    // went through a catcher just removed and crashed.
    EXPECT_GT(calls.load(), 0);
}

TEST_F(ErrorReporting, LastErrorMessageIsTheSystemText) {
    wchar_t expected[2048] = {};
    // The expected text is fetched before SetLastError, because FormatMessageW may itself change
    // the thread's last error.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_FILE_NOT_FOUND, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), expected,
                   2048, nullptr);
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(GetLastErrorMessage(), expected);
    EXPECT_NE(expected[0], 0);

    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 0,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), expected, 2048, nullptr);
    SetLastError(0);
    EXPECT_STREQ(GetLastErrorMessage(), expected);
}

TEST_F(ErrorReporting, CodeWithoutSystemTextGivesAnEmptyText) {
    // Bit 29 is set, which Windows keeps for codes defined by applications, so the system has no
    // message for this one.
    SetLastError(0x2FFFFFFF);
    EXPECT_STREQ(GetLastErrorMessage(), L"");
}

} // namespace
