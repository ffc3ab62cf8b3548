// The module's activation context: built from its manifest resource, it makes
// libraries loaded inside it resolve to version 6 of the common controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_folders.h"
#include "framework/activation_context.h"

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return text;
}

// The common controls library that a load by name finds in the current context.
std::string CommonControlsFound() {
    // The name carries no folder, so the activation context current at this moment decides which
    // copy is found. The path is read before FreeLibrary, because the handle may stop naming a
    // module once the reference is dropped.
    HMODULE library = LoadLibraryA("comctl32.dll");
    const std::string path = Lower(ModulePath(library));
    if (library != nullptr) FreeLibrary(library);
    return path;
}

// Expects a lower-cased path, since find is case-sensitive. A side-by-side folder name such as
// x86_microsoft.windows.common-controls_..._6.0... passes all three tests, while a system32 path
// fails at the first.
bool IsVersion6(const std::string& path) {
    return path.find("winsxs") != std::string::npos && path.find("common-controls") != std::string::npos &&
           path.find("_6.") != std::string::npos;
}

class ModuleActivationContext : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so no context leaks into the next test. In the release
    // test this is a second release in a row.
    void TearDown() override { ReleaseModuleActivationContext(); }
};

TEST_F(ModuleActivationContext, LoadsVersion6OfTheCommonControlsInsideTheScope) {
    ASSERT_TRUE(CreateModuleActivationContext(GetModuleHandleA(nullptr)));
    std::string inside;
    {
        // The inner block ends the scope before the second lookup, which must find another version
        // again.
        ModuleActivationScope activation;
        inside = CommonControlsFound();
    }
    EXPECT_TRUE(IsVersion6(inside)) << inside;
    EXPECT_FALSE(IsVersion6(CommonControlsFound()));
}

TEST_F(ModuleActivationContext, ReleasedContextNoLongerApplies) {
    ASSERT_TRUE(CreateModuleActivationContext(GetModuleHandleA(nullptr)));
    ReleaseModuleActivationContext();
    EXPECT_EQ(g_hModuleActCtx, nullptr);
    // Entering a scope while the stored context is null must change nothing.
    ModuleActivationScope activation;
    EXPECT_FALSE(IsVersion6(CommonControlsFound()));
}

TEST_F(ModuleActivationContext, ModuleWithoutManifestLeavesTheHostsContext) {
    HMODULE withoutManifest = LoadLibraryA(PartialLibraryFile().c_str());
    ASSERT_NE(withoutManifest, nullptr);
    EXPECT_FALSE(CreateModuleActivationContext(withoutManifest));
    {
        ModuleActivationScope activation;
        EXPECT_FALSE(IsVersion6(CommonControlsFound()));
    }
    FreeLibrary(withoutManifest);
}

}  // namespace
