// Tone correction and saving on the real texture layer module: a lock the script holds stays
// open with its row table, and rows that are not 32-bit pixels are left alone.
#include "Brackwen.h"
#include "BrackwenError.h"
#include "BrackwenImage.h"
#include "PellumarModule.h"
#include "ScriptedStream.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace texturetest;

// Each caught error as "source|message", so a test can count the reports and search them for the
// function that raised them.
std::vector<std::wstring> messages;
int BRACKWEN_CALL Catch(const wchar_t* source, const wchar_t* message) {
    messages.push_back(std::wstring(source) + L"|" + message);
    return 0;
}

class TextureLayerRowsTest : public PellumarTest {
protected:
    void SetUp() override {
        PellumarTest::SetUp();
        messages.clear();
        // The catcher is global to the engine, so the one in place before the test is kept here
        // and put back by TearDown.
        previous_ = GetErrorCatcher();
        SetErrorCatcher(&Catch);
    }
    void TearDown() override {
        SetErrorCatcher(previous_);
        PellumarTest::TearDown();
    }
    ErrorCatcher previous_ = nullptr;
};

// The script's lock, as a script takes it.
struct ScriptLock {
    // Held by reference, so the layer must outlive the lock. The tests declare the lock after the
    // layer, and reverse destruction then unlocks first.
    const TextureLayer& layer;
    uint8_t* bits = nullptr;
    explicit ScriptLock(const TextureLayer& l) : layer(l) {
        int32_t pitch = 0;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        bits = reinterpret_cast<uint8_t*>(layer.Invoke(LAYER_COMMAND_LOCK,
                                                       reinterpret_cast<intptr_t>(&pitch),
                                                       reinterpret_cast<intptr_t>(&format)));
    }
    // Asks the layer anew on every call, so comparing the result with an earlier one shows whether
    // the row table was replaced.
    uint32_t** Rows() const {
        return reinterpret_cast<uint32_t**>(layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER));
    }
    bool Open() const {
        // Both start at zero, so a layer that writes no size counts as not locked.
        int32_t w = 0, h = 0;
        layer.Invoke(LAYER_COMMAND_GET_LOCK_SIZE, reinterpret_cast<intptr_t>(&w),
                     reinterpret_cast<intptr_t>(&h));
        return w > 0 && h > 0;
    }
    // Runs also when a failed ASSERT returns early from the test, so the layer isn't left locked.
    ~ScriptLock() { layer.Invoke(LAYER_COMMAND_UNLOCK); }
};

TEST_F(TextureLayerRowsTest, ToneCorrectionKeepsTheScriptsLockOpen) {
    TextureLayer layer(0, 0, 16, 8);
    ASSERT_NE(0, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFFFF0000u)));
    ScriptLock lock(layer);
    ASSERT_NE(nullptr, lock.bits);
    uint32_t** rows = lock.Rows();
    ASSERT_NE(nullptr, rows);
    EXPECT_EQ(0, ToneCorrectionLayer(layer.Get(), 120, 0, 0));
    EXPECT_TRUE(lock.Open());
    EXPECT_EQ(rows, lock.Rows());
    // A hue shift of 120 degrees turns pure red 0xFFFF0000 into pure green 0xFF00FF00. Row 7,
    // column 15 is the last pixel of the 16 by 8 layer, so a correction that stopped short would
    // show here.
    EXPECT_EQ(0xFF00FF00u, lock.Rows()[7][15]);
}

TEST_F(TextureLayerRowsTest, SavingKeepsTheScriptsLockOpen) {
    TextureLayer layer(0, 0, 4, 2);
    ASSERT_NE(0, layer.Invoke(LAYER_COMMAND_FILL_RECT, 0, static_cast<intptr_t>(0xFF102030u)));
    ScriptLock lock(layer);
    ASSERT_NE(nullptr, lock.Rows());
    ScriptedStream stream;
    ASSERT_EQ(1, SaveImageLayerToStream(layer.Get(), stream.Handle()));
    EXPECT_TRUE(lock.Open());
    EXPECT_NE(nullptr, lock.Rows());
    // A BMP header takes 14 + 40 = 54 bytes, and 4 by 2 pixels of 4 bytes take 32.
    ASSERT_EQ(54u + 32u, stream.bytes.size());
    // The first pixel follows the header with its lowest byte first, so 0xFF102030 is stored as 30
    // 20 10 FF.
    EXPECT_EQ((std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF}),
              std::vector<uint8_t>(stream.bytes.begin() + 54, stream.bytes.begin() + 58));
}

TEST_F(TextureLayerRowsTest, RowsOfA16BitDisplayFormatAreLeftAlone) {
    Manager().forcedFormats[FormatClassBackBuffer] = D3DFMT_R5G6B5;
    TextureLayer layer(0, 0, 16, 8);
    ASSERT_NE(0, layer.Invoke(LAYER_COMMAND_SET_SURFACE_TYPE, SurfaceDisplayFormat));
    {
        // The inner scope ends this lock before the correction and the save, which here meet a
        // layer the script does not hold, unlike in the tests above.
        ScriptLock lock(layer);
        int32_t pitch = 0;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER, reinterpret_cast<intptr_t>(&pitch),
                     reinterpret_cast<intptr_t>(&format));
        // The forced format is only a request. Unless the layer reports R5G6B5, the 16-bit writes
        // below would not match its pixels, so the test is skipped.
        if (!lock.bits || format != D3DFMT_R5G6B5)
            GTEST_SKIP() << "the device makes no R5G6B5 texture";
        // Red in R5G6B5.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                reinterpret_cast<uint16_t*>(lock.bits + y * pitch)[x] = 0xF800u;
    }
    EXPECT_EQ(0, ToneCorrectionLayer(layer.Get(), 120, 0, 0));
    ScriptedStream stream;
    // Drops whatever came before, so the single message expected below belongs to the save alone.
    messages.clear();
    EXPECT_EQ(0, SaveImageLayerToStream(layer.Get(), stream.Handle()));
    // The refusal has to come before any output: not even a header may reach the stream.
    EXPECT_EQ(0, stream.writes);
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::wstring::npos, messages[0].find(L"SaveImageLayerToStream"));

    // Nor is a file of that name emptied.
    wchar_t folder[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, folder));
    const std::wstring path = std::wstring(folder) + L"texture_layer_rows_kept.bmp";
    // Puts four known bytes under the target name. If the refused save had opened the file for
    // writing from scratch, the size checked below would be 0 instead of 4.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    WriteFile(file, "kept", 4, &written, nullptr);
    CloseHandle(file);
    messages.clear();
    EXPECT_EQ(0, SaveImageLayer(layer.Get(), path.c_str()));
    EXPECT_EQ(1u, messages.size());
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(4u, data.nFileSizeLow);
    DeleteFileW(path.c_str());

    // A fresh lock, with the pitch asked for again, because neither the address nor the pitch of
    // the earlier lock is valid once it is released.
    ScriptLock lock(layer);
    int32_t pitch = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    layer.Invoke(LAYER_COMMAND_GET_LINE_BUFFER, reinterpret_cast<intptr_t>(&pitch),
                 reinterpret_cast<intptr_t>(&format));
    ASSERT_NE(nullptr, lock.bits);
    // Rows are stepped by the pitch in bytes, which may exceed the 16 * 2 = 32 bytes of pixels.
    // Red must still be 0xF800 everywhere, since a hue shift of 120 would have changed it.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(0xF800u, reinterpret_cast<uint16_t*>(lock.bits + y * pitch)[x])
                << x << "," << y;
}

} // namespace
