// The configuration text: the shipped files, the defaults, and what is refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "simcam/sim_config.h"

namespace {

// Returns an empty string when the file cannot be opened, which the callers' checks then turn into
// a failure. Binary mode hands the parser the bytes as shipped, line endings included.
std::string ReadShipped(const char* name) {
    std::string path = std::string(SIMCAM_SOURCE_DIR) + "/" + name;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string();
    std::string text;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    fclose(file);
    return text;
}

TEST(ShippedConfig, DefaultIsOneColourCameraOf1280By960At30Fps) {
    std::string text = ReadShipped("VXCAMSDK.ini");
    ASSERT_FALSE(text.empty());
    // Static storage keeps the configuration structure off the stack.
    static SimConfig config;
    ASSERT_EQ(0, ParseSimConfig(text.c_str(), &config));
    ASSERT_EQ(1, config.cameraCount);
    const CameraConfig& camera = config.cameras[0];
    EXPECT_EQ(30, camera.frameRate);
    // Goes through defaultResolution instead of index 0, so the file may list its resolutions in
    // any order as long as the default one delivers 1280x960.
    EXPECT_EQ(1280, DeliveredSize(camera.resolutions[camera.defaultResolution]).width);
    EXPECT_EQ(960, DeliveredSize(camera.resolutions[camera.defaultResolution]).height);
    EXPECT_GT(camera.resolutionCount, 1);
    EXPECT_NE(std::string::npos, std::string(camera.sensor).find("Color"));
    EXPECT_EQ(1280, AdvertisedLargest(camera).width);
    EXPECT_EQ(960, AdvertisedLargest(camera).height);
    EXPECT_TRUE(camera.crossLine);
}

TEST(ShippedConfig, ThreeCamerasOneWithALongFriendlyName) {
    std::string text = ReadShipped("three_cameras.ini");
    static SimConfig config;
    ASSERT_EQ(0, ParseSimConfig(text.c_str(), &config));
    ASSERT_EQ(3, config.cameraCount);
    int longNames = 0;
    // Each comparison adds 1 or 0, so the sum is the number of names longer than 31 characters.
    for (int i = 0; i < 3; ++i) longNames += std::string(config.cameras[i].friendly).size() > 31;
    EXPECT_EQ(1, longNames);
}

// Two empty sections show that default serial numbers follow the camera's position, which keeps
// them distinct. A stallAfter of -1 is the value when no such fault is configured.
TEST(Config, EmptyCameraSectionIsTheDefaultCamera) {
    static SimConfig config;
    ASSERT_EQ(0, ParseSimConfig("[camera]\n[camera]\n", &config));
    ASSERT_EQ(2, config.cameraCount);
    EXPECT_STREQ("SIM0001", config.cameras[0].serial);
    EXPECT_STREQ("SIM0002", config.cameras[1].serial);
    EXPECT_EQ(30, config.cameras[0].frameRate);
    EXPECT_EQ(1280, config.cameras[0].resolutions[0].size.width);
    EXPECT_EQ(-1, config.cameras[0].faults.stallAfter);
}

// Besides the values, the text exercises the syntax: a comment line, spaces and a carriage return
// around a value, a friendly name with spaces, and a capital X in a size.
TEST(Config, ReadsEverySetting) {
    const char* text =
        "# comment\n"
        "[library]\n"
        "enumerate_status = -1\n"
        "enumerate_limit = 0\n"
        "[camera]\n"
        "  serial = A-1_x.2  \r\n"
        "friendly = A friendly name that is longer than thirty-one\n"
        "resolution = 800x600 binning 400x300 roi 320x240\n"
        "resolution = 640X480\n"
        "default_resolution = 1\n"
        "largest = 1024x768\n"
        "exposure = 50\n"
        "cross_line = off\n"
        "init_status = -18\n"
        "resolution_status = -2\n"
        "process_status = -1\n"
        "stall_after = 10\n"
        "remove_after = 20\n"
        "oversize = 1600x1200\n";
    static SimConfig config;
    ASSERT_EQ(0, ParseSimConfig(text, &config));
    EXPECT_EQ(-1, config.library.enumerateStatus);
    EXPECT_EQ(0, config.library.enumerateLimit);
    const CameraConfig& camera = config.cameras[0];
    EXPECT_STREQ("A-1_x.2", camera.serial);
    EXPECT_STREQ("A friendly name that is longer than thirty-one", camera.friendly);
    ASSERT_EQ(2, camera.resolutionCount);
    EXPECT_EQ(400, camera.resolutions[0].binning.width);
    EXPECT_EQ(240, camera.resolutions[0].roi.height);
    // The first resolution has a size, a binning and a region; the region decides what is
    // delivered, so the width is 320, not 400 or 800.
    EXPECT_EQ(320, DeliveredSize(camera.resolutions[0]).width);
    EXPECT_EQ(480, camera.resolutions[1].size.height);
    // The index counts from 0, so 1 selects the 640x480 entry.
    EXPECT_EQ(1, camera.defaultResolution);
    // The "largest" setting overrides what the resolutions would give: 1024 is advertised although
    // the widest entry is 800.
    EXPECT_EQ(1024, AdvertisedLargest(camera).width);
    EXPECT_EQ(50, camera.exposure);
    EXPECT_FALSE(camera.crossLine);
    EXPECT_EQ(-18, camera.faults.initStatus);
    EXPECT_EQ(-2, camera.faults.resolutionStatus);
    EXPECT_EQ(-1, camera.faults.processStatus);
    EXPECT_EQ(10, camera.faults.stallAfter);
    EXPECT_EQ(20, camera.faults.removeAfter);
    EXPECT_EQ(1600, camera.faults.oversize.width);
}

// A text that must be refused and the line, counted from 1, that the parser must name.
struct BadText {
    const char* text;
    int line;
};

class RefusedConfig : public ::testing::TestWithParam<BadText> {};

// The camera count must be 0 even when valid sections come before the bad line, so a caller never
// sees half a configuration.
TEST_P(RefusedConfig, NamesTheLineAndLeavesNoCamera) {
    static SimConfig config;
    EXPECT_EQ(GetParam().line, ParseSimConfig(GetParam().text, &config)) << GetParam().text;
    EXPECT_EQ(0, config.cameraCount);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedConfig,
    ::testing::Values(BadText{"serial = A\n", 1}, BadText{"[camera]\nnonsense = 1\n", 2},
                      BadText{"[camera]\nno equals sign\n", 2}, BadText{"[cameras]\n", 1}, BadText{"[camera\n", 1},
                      BadText{"[camera]\nframe_rate = 0\n", 2}, BadText{"[camera]\nframe_rate = 30fps\n", 2},
                      BadText{"[camera]\nresolution = 100x100\n", 2},
                      BadText{"[camera]\nresolution = 640x480 binning 800x600\n", 2},
                      BadText{"[camera]\nresolution = 640x480 roi\n", 2}, BadText{"[camera]\nserial = ..\\evil\n", 2},
                      BadText{"[camera]\nserial = two words\n", 2},
                      BadText{"[camera]\nproduct = a product name far longer than thirty-one\n", 2},
                      BadText{"[camera]\nexposure = 300\n", 2}, BadText{"[camera]\ncross_line = maybe\n", 2},
                      BadText{"[camera]\ndefault_resolution = 3\nresolution = 640x480\n", 2},
                      BadText{"[camera]\nserial = X\n[camera]\nserial = X\n", 4},
                      BadText{"[camera]\noversize = big\n", 2}, BadText{"[library]\nenumerate_limit = -2\n", 2}));

// The same structure is passed to successive calls, so each check also shows what the earlier ones
// left behind. The last line of a text needs no newline.
TEST(Faults, ApplyLineByLineOrNotAtAll) {
    CameraFaults faults;
    EXPECT_EQ(0, ParseCameraFaults("stall_after = 3\noversize = 1600x1200", &faults));
    EXPECT_EQ(3, faults.stallAfter);
    EXPECT_EQ(1200, faults.oversize.height);
    EXPECT_EQ(2, ParseCameraFaults("stall_after = -1\nfriendly = no", &faults));
    EXPECT_EQ(3, faults.stallAfter);
    // "off" clears the size to 0, which removes the fault set by the first call.
    EXPECT_EQ(0, ParseCameraFaults("oversize = off", &faults));
    EXPECT_EQ(0, faults.oversize.width);
    EXPECT_EQ(1, ParseCameraFaults("[camera]", &faults));

    LibraryFaults library;
    EXPECT_EQ(0, ParseLibraryFaults("enumerate_status = -5\nenumerate_limit = 1", &library));
    EXPECT_EQ(-5, library.enumerateStatus);
    EXPECT_EQ(1, library.enumerateLimit);
    // A camera fault is refused among the library's settings; the two sets do not mix.
    EXPECT_EQ(1, ParseLibraryFaults("stall_after = 1", &library));
}

}  // namespace
