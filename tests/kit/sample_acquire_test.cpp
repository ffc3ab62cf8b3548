// The data source acquiring from the kit's sample library, which knows
// nothing of the source's code: through wine's twain_32.dll and through the
// Working Group's TWAINDSM.dll, by each transfer mechanism without the
// source's window. The image is the sample's frame size with its pattern:
// the colour bars in their places and colours over the moving grey ramp,
// the right way up.
#include <windows.h>

#include <string>

#include "dib_reading.h"
#include "image_transfer.h"
#include "manager_fixture.h"
#include "sample_pattern.h"
#include "twaindsm_build.h"
#include "wine_env.h"

namespace {

constexpr DWORD kAnnounceTimeoutMs = 10000;

struct AcquireCase {
    ManagerKind manager;
    TransferMechanism mechanism;
};

std::string CaseName(const AcquireCase& c) {
    return std::string(c.manager == ManagerKind::Twaindsm ? "Twaindsm" : "Twain32") + MechanismName(c.mechanism);
}

void PrintTo(const AcquireCase& c, std::ostream* out) { *out << CaseName(c); }

struct Rgb {
    int red;
    int green;
    int blue;
    bool operator==(const Rgb& other) const {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    return out << "(" << rgb.red << ", " << rgb.green << ", " << rgb.blue << ")";
}

// The pixel at column x of row y counted from the top, whichever way the rows are stored.
Rgb PixelAt(const DeliveredImage& image, int x, int y) {
    const bool bottomUp = image.layout == test_pattern::Layout::BgrBottomUp;
    const size_t row = static_cast<size_t>(bottomUp ? image.height - 1 - y : y);
    const uint8_t* pixel = &image.pixels[row * image.rowStride + static_cast<size_t>(x) * 3];
    return bottomUp ? Rgb{pixel[2], pixel[1], pixel[0]} : Rgb{pixel[0], pixel[1], pixel[2]};
}

// Whether a middle row of the ramp is the sample's ramp of some frame.
bool RampOfSomeFrame(const DeliveredImage& image) {
    const int y = (SAMPLE_RAMP_TOP + SAMPLE_HEIGHT) / 2;
    for (uint32_t sequence = 0; sequence < SAMPLE_WIDTH / SAMPLE_RAMP_STEP; ++sequence) {
        bool matches = true;
        for (int x = 0; x < SAMPLE_WIDTH && matches; ++x) {
            const int grey = SamplePatternRampGrey(x, sequence);
            matches = PixelAt(image, x, y) == Rgb{grey, grey, grey};
        }
        if (matches) return true;
    }
    return false;
}

void ExpectSamplePattern(const std::string& path) {
    DeliveredImage image;
    ASSERT_TRUE(ReadBmpFile(path, &image));
    ASSERT_EQ(image.width, SAMPLE_WIDTH);
    ASSERT_EQ(image.height, SAMPLE_HEIGHT);
    for (int bar = 0; bar < SAMPLE_BAR_COUNT; ++bar) {
        uint8_t colour[3];
        SamplePatternBarColour(bar, colour);
        const int x = (2 * bar + 1) * SAMPLE_WIDTH / (2 * SAMPLE_BAR_COUNT);
        EXPECT_EQ(PixelAt(image, x, SAMPLE_RAMP_TOP / 2), (Rgb{colour[0], colour[1], colour[2]})) << "bar " << bar;
    }
    EXPECT_TRUE(RampOfSomeFrame(image)) << "no ramp of the sample's under the bars in " << path;
}

class KitSample : public ManagerTest, public ::testing::WithParamInterface<AcquireCase> {
protected:
    void SetUp() override {
        if (GetParam().manager == ManagerKind::Twaindsm) {
            if (!TwaindsmMissingReason().empty()) GTEST_SKIP() << TwaindsmMissingReason();
            manager = ManagerChoice{ManagerKind::Twaindsm, ToWindowsPath(VX_TWAINDSM_PATH)};
        }
        // As ManagerTest does, with SdkPath at the sample's folder before the
        // manager first loads the source, which binds the library there.
        ClearInstallRegistry();
        WriteInstallRegistry("Vexelor", nullptr, ToWindowsPath(VX_KIT_SAMPLE_DIR).c_str());
        std::string error;
        ASSERT_TRUE(session.Load(&error, manager)) << error;
        ASSERT_TRUE(session.OpenManager()) << session.lastError();
    }

    void TearDown() override {
        if (IsSkipped()) return;
        if (session.enabled()) session.Disable();
        if (session.sourceOpen()) session.CloseSource();
        WriteDefaultInstall();
        ManagerTest::TearDown();
    }
};

TEST_P(KitSample, TransferWithoutInterfaceDeliversTheSamplePattern) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    EXPECT_EQ(TwainText(session.source().ProductName), "Kit Sample Camera");
    AcquireOptions options;
    options.outPath = TempImagePath(("kit-" + CaseName(GetParam()) + ".bmp").c_str());
    options.mechanism = GetParam().mechanism;
    options.showUI = false;
    options.timeoutMs = kAnnounceTimeoutMs;
    std::string error;
    ASSERT_TRUE(Acquire(session, options, [](const std::string&) {}, &error)) << error;
    ExpectSamplePattern(options.outPath);
    DeleteFileA(options.outPath.c_str());
}

const AcquireCase kTwain32Cases[] = {{ManagerKind::Twain32, TransferMechanism::Native},
                                     {ManagerKind::Twain32, TransferMechanism::Memory},
                                     {ManagerKind::Twain32, TransferMechanism::File}};
const AcquireCase kTwaindsmCases[] = {{ManagerKind::Twaindsm, TransferMechanism::Native},
                                      {ManagerKind::Twaindsm, TransferMechanism::Memory},
                                      {ManagerKind::Twaindsm, TransferMechanism::File}};

std::string ParamName(const ::testing::TestParamInfo<AcquireCase>& info) { return MechanismName(info.param.mechanism); }

// Each manager's cases run in a process of their own (the CTest entries
// filter by these prefixes): the managers need different DLL overrides.
INSTANTIATE_TEST_SUITE_P(Twain32, KitSample, ::testing::ValuesIn(kTwain32Cases), ParamName);
INSTANTIATE_TEST_SUITE_P(Twaindsm, KitSample, ::testing::ValuesIn(kTwaindsmCases), ParamName);

}  // namespace
