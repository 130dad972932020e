// Settings through the engine library's exports.
#include "Brackwen.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Runs first in its own process: the values the library starts with.
TEST(Settings, DefaultsBeforeAnySetter) {
    EXPECT_EQ(GetMaxFPS(), 30u);
    EXPECT_STREQ(GetPluginPath(), L"./plugin/");
    EXPECT_STREQ(GetLayerModule(), L"");
    EXPECT_STREQ(GetScripterModule(), L"tovel.dll");
    EXPECT_STREQ(GetSoundModule(), L"brenmar.dll");
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetDebugInfoFlag(i), 0) << i;
}

using Getter = const wchar_t* (__cdecl*)();
using Setter = void(__cdecl*)(const wchar_t*);
// One text setting with its getter and setter; the name becomes the last part of the test's name.
struct TextCase {
    const char* name;
    Getter get;
    Setter set;
};

class TextSettings : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextSettings, StoreAtMost259Characters) {
    // Of the 300 characters the first 259 are kept and the last 41 dropped.
    const std::wstring text(300, L'p');
    GetParam().set(text.c_str());
    EXPECT_EQ(std::wstring(GetParam().get()), text.substr(0, 259));
    // A short text after a long one: nothing of the old text may remain behind it.
    GetParam().set(L"Script.dll");
    EXPECT_STREQ(GetParam().get(), L"Script.dll");
    // The longest text that is kept whole, to catch a limit that is one too low.
    const std::wstring exact(259, L'e');
    GetParam().set(exact.c_str());
    EXPECT_EQ(std::wstring(GetParam().get()), exact);
    // The getter hands out the engine's own buffer, the same each time.
    EXPECT_EQ(GetParam().get(), GetParam().get());
}

INSTANTIATE_TEST_SUITE_P(
    All, TextSettings,
    ::testing::Values(TextCase{"PluginPath", &GetPluginPath, &SetPluginPath},
                      TextCase{"LayerModule", &GetLayerModule, &SetLayerModule},
                      TextCase{"ScripterModule", &GetScripterModule, &SetScripterModule},
                      TextCase{"SoundModule", &GetSoundModule, &SetSoundModule}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

struct FlagCase {
    int index;
    int on;
    int expected; // GetDebugInfoFlag(index) afterwards
};

class DebugFlags : public ::testing::TestWithParam<FlagCase> {};

// Writes one flag, reads it back, and then checks that the other flags kept their 0, so a write
// outside the range cannot land on a neighbour unnoticed.
TEST_P(DebugFlags, OnlyIndicesZeroToSixAreStored) {
    // The flags belong to the process and keep what the case before has set.
    for (int i = 0; i < 7; ++i)
        SetDebugInfoFlag(i, 0);
    SetDebugInfoFlag(GetParam().index, GetParam().on);
    EXPECT_EQ(GetDebugInfoFlag(GetParam().index), GetParam().expected);
    for (int i = 0; i < 7; ++i) {
        if (i != GetParam().index) {
            EXPECT_EQ(GetDebugInfoFlag(i), 0) << i;
        }
    }
}

// The values 2 and -1 read back as 1, so the flag holds on or off and not the number given. Index
// 6 is the last one stored; 7, -1 and 0x7FFFFFFF are ignored and read as 0.
INSTANTIATE_TEST_SUITE_P(Indices, DebugFlags,
                         ::testing::Values(FlagCase{0, 1, 1}, FlagCase{3, 2, 1},
                                           FlagCase{6, -1, 1}, FlagCase{6, 0, 0},
                                           FlagCase{7, 1, 0}, FlagCase{-1, 1, 0},
                                           FlagCase{0x7FFFFFFF, 1, 0}));

TEST(Settings, MaxFpsIsStoredAsGiven) {
    // Neither 0 nor a very large value is changed or refused by the setter. The list ends with 30,
    // which leaves the library's starting value in place.
    for (unsigned fps : {55u, 1000u, 0u, 65536001u, 30u}) {
        SetMaxFPS(fps);
        EXPECT_EQ(GetMaxFPS(), fps);
    }
}

} // namespace
