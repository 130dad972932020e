/*
 * Checks how module paths are built from a process-wide plug-in path: one builder adds the
 * extension and has no length limit, the other takes a complete file name and returns nothing when
 * the result is too long.
 */
#include "modules/ModulePath.h"

#include "BrackwenSettings.h"

#include <gtest/gtest.h>

namespace {

class ModulePath : public ::testing::Test {
protected:
    // The path outlives a test, so the default is put back for the next one.
    void TearDown() override { SetPluginPath(L"./plugin/"); }
};

TEST_F(ModulePath, LayerModuleIsPluginPathNameAndExtension) {
    EXPECT_EQ(MakeModulePath(L"Pellumar"), L"./plugin/Pellumar.dll");
    SetPluginPath(L"C:\\game\\mods\\");
    EXPECT_EQ(MakeModulePath(L"Glyphant"), L"C:\\game\\mods\\Glyphant.dll");
}

TEST_F(ModulePath, LayerModulePathIsNeverCut) {
    const std::wstring name(400, L'n');
    EXPECT_EQ(MakeModulePath(name.c_str()), L"./plugin/" + name + L".dll");
}

TEST_F(ModulePath, FullModulePathFitsOrFails) {
    EXPECT_EQ(MakeFullModulePath(L"Script.dll").value(), L"./plugin/Script.dll");
    // 259 characters plus the terminator fill MAX_PATH.
    const std::wstring fits(259 - 9, L'a');  // "./plugin/" is 9 characters
    EXPECT_EQ(MakeFullModulePath(fits.c_str()).value().size(), 259u);
    const std::wstring tooLong(259 - 9 + 1, L'a');
    // Cut to 259 it would name another file: no path at all.
    EXPECT_FALSE(MakeFullModulePath(tooLong.c_str()).has_value());
}

} // namespace
