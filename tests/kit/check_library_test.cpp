// twapp check-library as a maker runs it, on the libraries of the build: the
// kit's sample and the simulated library, which serve every transfer; the
// sample without the operations of one feature at a time (a library per row
// of the kit's operations list); a library with only the operations the
// source cannot do without; and files it cannot load. Each missing operation is named with what it makes fail, and
// those without which the source refuses the library are named once more.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "check_library_run.h"
#include "kit/vxcam_operations.h"

namespace {

constexpr DWORD kUsable = 0;
constexpr DWORD kNotUsable = 1;
constexpr DWORD kNotLoaded = 2;

struct Operation {
    const char* name;
    unsigned features;
};

const Operation kOperations[] = {
#define KIT_OPERATION(name, features) {#name, features},
    VXCAM_OPERATIONS(KIT_OPERATION)
#undef KIT_OPERATION
};

// What the tool says fails without an operation of each feature.
std::string Fails(unsigned feature) {
    switch (feature) {
    case VXCAM_FEATURE_LIST: return "list fails";
    case VXCAM_FEATURE_OPEN: return "open fails";
    case VXCAM_FEATURE_TRANSFER: return "every transfer fails";
    case VXCAM_FEATURE_PREVIEW: return "preview fails";
    case VXCAM_FEATURE_SETTINGS: return "settings pages fail";
    default: return "nothing fails";
    }
}

std::string Variant(const char* feature) {
    return ToWindowsPath(std::string(VX_KIT_VARIANTS_DIR) + "/without_" + feature + "/VXCAMSDK.dll");
}

// A copy of the sample that says it is for the other word size.
std::string OtherWordSizeCopy() {
    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    const std::string copyFolder = std::string(folder) + "kit-other-word-size";
    CreateDirectoryA(copyFolder.c_str(), nullptr);
    const std::string copy = copyFolder + "\\VXCAMSDK.dll";
    if (!CopyFileA(ToWindowsPath(VX_KIT_SAMPLE_FILE).c_str(), copy.c_str(), FALSE)) return copy;
    FILE* file = fopen(copy.c_str(), "r+b");
    if (file == nullptr) return copy;
    LONG header = 0;
    const WORD other = sizeof(void*) == 8 ? IMAGE_FILE_MACHINE_I386 : IMAGE_FILE_MACHINE_AMD64;
    if (fseek(file, 0x3C, SEEK_SET) == 0 && fread(&header, sizeof header, 1, file) == 1 &&
        fseek(file, header + 4, SEEK_SET) == 0)
        fwrite(&other, sizeof other, 1, file);
    fclose(file);
    return copy;
}

struct LibraryCase {
    const char* name;
    std::string (*path)();
    DWORD exitCode;
    // The operations of the list it exports: all but those of `withoutFeature`,
    // or only `only` when that is not empty. Unloadable files report none missing.
    unsigned withoutFeature;
    std::vector<std::string> only;
    // Lines besides the missing ones, and the end of the last line.
    std::vector<std::string> lines;
    std::string summaryEnd;
};

void PrintTo(const LibraryCase& c, std::ostream* out) { *out << c.name; }

const char kUsableSummary[] = "check-library: usable for every transfer: 1 camera, 3 frames checked";

const LibraryCase kCases[] = {
    {"Sample", [] { return ToWindowsPath(VX_KIT_SAMPLE_FILE); }, kUsable, 0, {},
     {"camera 1: \"Kit Sample Camera\", product \"KIT-640\"",
      "camera 1: largest frame 640 x 480, image 640 x 480, 3 frames fetched"},
     kUsableSummary},
    {"Simulated", [] { return ToWindowsPath(VX_SIMCAM_FILE); }, kUsable, 0, {},
     {"camera 1: largest frame 1280 x 960, image 1280 x 960, 3 frames fetched"}, kUsableSummary},
    {"WithoutList", [] { return Variant("list"); }, kNotUsable, VXCAM_FEATURE_LIST, {}, {},
     "not usable for every transfer: list fails (1 missing, 0 wrong)"},
    {"WithoutOpen", [] { return Variant("open"); }, kNotUsable, VXCAM_FEATURE_OPEN, {},
     {"CameraEnumerateDevice lists 1 camera"}, "not usable for every transfer: open fails (2 missing, 0 wrong)"},
    {"WithoutTransfer", [] { return Variant("transfer"); }, kNotUsable, VXCAM_FEATURE_TRANSFER, {},
     {"camera 1: largest frame 0 x 0, image unknown, 0 frames fetched"},
     "not usable for every transfer: every transfer fails (6 missing, 0 wrong)"},
    {"WithoutPreview", [] { return Variant("preview"); }, kUsable, VXCAM_FEATURE_PREVIEW, {}, {},
     std::string(kUsableSummary) + "; preview fails (3 missing, 0 wrong)"},
    {"WithoutSettings", [] { return Variant("settings"); }, kUsable, VXCAM_FEATURE_SETTINGS, {}, {},
     std::string(kUsableSummary) + "; settings pages fail (3 missing, 0 wrong)"},
    {"WithoutOptional", [] { return Variant("optional"); }, kUsable, VXCAM_FEATURE_OPTIONAL, {}, {},
     std::string(kUsableSummary) + " (6 missing, 0 wrong)"},
    {"Partial", [] { return ToWindowsPath(VX_PARTIAL_LIBRARY_FILE); }, kNotUsable, 0,
     {"CameraSdkInit", "CameraEnumerateDevice", "CameraInit", "CameraUnInit", "CameraGetCapability",
      "CameraGetImageResolution", "CameraPlay", "CameraGetImageBuffer", "CameraImageProcess",
      "CameraReleaseImageBuffer"},
     {"camera 1: \"Partial Camera\", product \"PC-1\"", "wrong: CameraInit answered -1 for camera 1: open fails"},
     "not usable for every transfer: open, preview, settings pages fail (11 missing, 1 wrong)"},
    {"NoFile", [] { return ToWindowsPath(std::string(VX_KIT_VARIANTS_DIR) + "/none/VXCAMSDK.dll"); }, kNotLoaded, 0,
     {}, {}, ": there is no such file"},
    {"NotALibrary", [] { return ToWindowsPath(std::string(VX_KIT_VARIANTS_DIR) + "/without_list.def"); },
     kNotLoaded, 0, {}, {}, ": it is not a Windows library"},
    {"OtherWordSize", OtherWordSizeCopy, kNotLoaded, 0, {}, {},
     sizeof(void*) == 8 ? ": it is a 32-bit library and this twapp is 64-bit: check it with the twapp of its word "
                          "size, as only the source of that size loads it"
                        : ": it is a 64-bit library and this twapp is 32-bit: check it with the twapp of its word "
                          "size, as only the source of that size loads it"},
};

bool Exports(const LibraryCase& c, const Operation& operation) {
    if (!c.only.empty()) {
        for (const std::string& name : c.only)
            if (name == operation.name) return true;
        return false;
    }
    return (operation.features & c.withoutFeature) == 0;
}

class CheckLibrary : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(CheckLibrary, NamesWhatIsMissingAndEndsWithTheVerdict) {
    const LibraryCase& c = GetParam();
    const CheckRun run = RunCheckLibrary(c.path());
    ASSERT_TRUE(run.finished) << run.described;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.described;
    ASSERT_FALSE(run.lines.empty()) << run.described;

    std::vector<std::string> expectedMissing;
    std::string refusedFor;
    if (c.exitCode != kNotLoaded)
        for (const Operation& operation : kOperations) {
            if (Exports(c, operation)) continue;
            expectedMissing.push_back(std::string("missing ") + operation.name + ": " + Fails(operation.features));
            if ((operation.features & VXCAM_FEATURES_REQUIRED) != 0)
                refusedFor += (refusedFor.empty() ? "" : ", ") + std::string(operation.name);
        }
    EXPECT_EQ(Starting(run.lines, "missing "), expectedMissing) << run.described;
    // The source's own verdict, when it binds the library.
    std::vector<std::string> expectedRefusal;
    if (!refusedFor.empty()) expectedRefusal.push_back("the source refuses this library: it does not export " + refusedFor);
    EXPECT_EQ(Starting(run.lines, "the source refuses "), expectedRefusal) << run.described;
    EXPECT_EQ(Starting(run.lines, "wrong: "), Starting(c.lines, "wrong: ")) << run.described;
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(run.lines, line)) << line << "\n" << run.described;
    const std::string& last = run.lines.back();
    EXPECT_EQ(last.compare(0, 15, "check-library: "), 0) << last;
    ASSERT_GE(last.size(), c.summaryEnd.size()) << last;
    EXPECT_EQ(last.substr(last.size() - c.summaryEnd.size()), c.summaryEnd) << run.described;
}

INSTANTIATE_TEST_SUITE_P(Libraries, CheckLibrary, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LibraryCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
