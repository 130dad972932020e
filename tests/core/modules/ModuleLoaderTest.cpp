/*
 * Drives ModuleLoader against real DLLs and compares what it reports with the Windows last error
 * and with what is really mapped in the process. Each test has its own loader, but mapping is
 * process-wide, so a module left loaded by one test would break another's check that it is gone.
 */
#include "modules/ModuleLoader.h"

#include <gtest/gtest.h>

namespace {

using AnswerFn = int __cdecl();
const wchar_t* const Sample = L"./plugin/SampleModule.dll";
const wchar_t* const Other = L"./plugin/OtherModule.dll";

// GetModuleHandleW adds no reference, so asking does not keep the module loaded. It also sees
// modules held by anyone else in the process.
bool IsInProcess(const wchar_t* name) { return GetModuleHandleW(name) != nullptr; }

TEST(ModuleLoader, LoadsAndFindsExportsByWideName) {
    ModuleLoader loader;
    ASSERT_TRUE(loader.Load(Sample));
    EXPECT_STREQ(loader.Path(), Sample);
    auto* answer = reinterpret_cast<AnswerFn*>(loader.GetProc(L"Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    SetLastError(0);
    EXPECT_EQ(loader.GetProc(L"Missing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
}

TEST(ModuleLoader, MissingFileLeavesTheLoaderEmpty) {
    ModuleLoader loader;
    EXPECT_FALSE(loader.Load(L"./plugin/NoSuchModule.dll"));
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(loader.Path(), nullptr);
    EXPECT_FALSE(loader.Load(nullptr));
}

TEST(ModuleLoader, GetProcOnAnEmptyLoaderKeepsTheLastError) {
    ModuleLoader loader;
    // An arbitrary marker: with no module loaded, GetProc returns null and leaves the last error
    // alone, unlike a failed lookup in a loaded module.
    SetLastError(1234);
    EXPECT_EQ(loader.GetProc(L"Answer"), nullptr);
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(ModuleLoader, NullNameIsAnInvalidParameter) {
    ModuleLoader loader;
    ASSERT_TRUE(loader.Load(Sample));
    SetLastError(0);
    EXPECT_EQ(loader.GetProc(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(ModuleLoader, SecondLoadFreesTheFirstModule) {
    ModuleLoader loader;
    ASSERT_TRUE(loader.Load(Sample));
    ASSERT_TRUE(loader.Load(Other));
    EXPECT_FALSE(IsInProcess(L"SampleModule.dll"));
    EXPECT_STREQ(loader.Path(), Other);
    // A failed load does not roll back: OtherModule is released all the same and the loader ends
    // up empty.
    EXPECT_FALSE(loader.Load(L"./plugin/NoSuchModule.dll"));
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_FALSE(IsInProcess(L"OtherModule.dll"));
}

TEST(ModuleLoader, UnloadWithoutOwnershipKeepsTheModule) {
    ModuleLoader loader;
    ASSERT_TRUE(loader.Load(Sample));
    loader.SetOwns(false);
    loader.Unload();
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_STREQ(loader.Path(), Sample);
    // Ownership must come back first, or this Unload would also do nothing and the module would
    // stay mapped.
    loader.SetOwns(true);
    loader.Unload();
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_FALSE(IsInProcess(L"SampleModule.dll"));
}

struct BoundCase {
    const char* name;
    void (*dropModule)(ModuleLoader&);
};

class BoundExports : public ::testing::TestWithParam<BoundCase> {};

// A kept export pointer must never outlive the module it points into.
TEST_P(BoundExports, AreClearedWhenTheModuleGoes) {
    ModuleLoader loader;
    ASSERT_TRUE(loader.Load(Sample));
    AnswerFn* answer = nullptr;
    // Starts non-null, so the null seen later proves that it was written although the export does
    // not exist.
    AnswerFn* missing = reinterpret_cast<AnswerFn*>(1);
    ASSERT_NE(loader.Bind(answer, L"Answer"), nullptr);
    EXPECT_EQ(loader.Bind(missing, L"Missing"), nullptr);
    EXPECT_EQ(answer(), 42);
    GetParam().dropModule(loader);
    EXPECT_EQ(answer, nullptr);
    EXPECT_EQ(missing, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BoundExports,
    ::testing::Values(BoundCase{"Unload", [](ModuleLoader& l) { l.Unload(); }},
                      BoundCase{"Reload", [](ModuleLoader& l) { l.Load(Other); }},
                      BoundCase{"FailedReload",
                                [](ModuleLoader& l) { l.Load(L"./plugin/NoSuchModule.dll"); }}),
    [](const ::testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

TEST(ModuleLoader, DestructionClearsBoundExports) {
    // Declared outside the loader's scope, because the loader clears it while being destroyed and
    // the variable must still exist then.
    AnswerFn* answer = nullptr;
    {
        ModuleLoader loader;
        ASSERT_TRUE(loader.Load(Sample));
        loader.Bind(answer, L"Answer");
        ASSERT_NE(answer, nullptr);
    }
    EXPECT_EQ(answer, nullptr);
    EXPECT_FALSE(IsInProcess(L"SampleModule.dll"));
}

} // namespace
