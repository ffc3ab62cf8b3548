// "Ignore overlay": an image taken with Capture leaves the overlay the
// preview shows out when the box is checked and carries it when it is not,
// by every transfer mechanism; the preview paints the overlay either way.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "preview_fixture.h"
#include "resources/resource_ids.h"
#include "simcam/test_pattern.h"

namespace {

enum class Mechanism { Native, Memory, File };

// Returns an empty vector when the file cannot be opened or read, which the caller notices by the
// size.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty() && !ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) read = 0;
    // Keeps just the bytes that were read; after a failed read that is none.
    bytes.resize(read);
    CloseHandle(file);
    return bytes;
}

struct OverlayCase {
    const char* name;
    // Decides the stored setting, the expected state of the box and whether the cross line must be
    // missing.
    bool leaveOut;
    Mechanism mechanism;
};

// The image a transfer delivered, as its pixels and their layout.
struct Image {
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    // Bytes per row, including any padding.
    int stride = 0;
    test_pattern::Layout layout = test_pattern::Layout::BgrBottomUp;
};

class OverlaySnapshot : public PreviewFixture, public ::testing::WithParamInterface<OverlayCase> {
protected:
    // The setting is stored before the base fixture's SetUp, so it is already in place for
    // whatever that starts.
    void SetUp() override {
        const std::string key = "Software\\Vexelor\\Pelmora\\Settings";
        const char* value = GetParam().leaveOut ? "TRUE" : "FALSE";
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "IgnoreOverlayOnSnap", REG_SZ, value,
                                  static_cast<DWORD>(strlen(value))),
                  ERROR_SUCCESS);
        PreviewFixture::SetUp();
    }

    // Fetches the image by the case's mechanism and describes its layout, so that one set of
    // checks serves all three. Failures are recorded with EXPECT rather than ASSERT because a
    // function that returns a value cannot use ASSERT.
    Image Transfer() {
        Image image;
        image.width = kDefaultCameraWidth;
        image.height = kDefaultCameraHeight;
        switch (GetParam().mechanism) {
            case Mechanism::Native: {
                TW_HANDLE handle = nullptr;
                EXPECT_EQ(session.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
                // Leaves the pixels empty, so the size check in the test stops it there.
                if (handle == nullptr) break;
                const auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
                // Rows of a DIB are padded to a multiple of four bytes: a width of 5 has 15 bytes
                // of pixels and a stride of 16.
                image.stride = (3 * image.width + 3) & ~3;
                // A 24-bit DIB has no colour table here, so the pixels are taken from right behind
                // the header.
                image.pixels.assign(bytes + sizeof(BITMAPINFOHEADER),
                                    bytes + sizeof(BITMAPINFOHEADER) + image.stride * image.height);
                GlobalUnlock(handle);
                // After a native transfer the handle belongs to the application, which must free
                // it.
                GlobalFree(handle);
                break;
            }
            case Mechanism::Memory: {
                // This layout is read as RGB from the top row down, with no padding between rows.
                image.stride = 3 * image.width;
                image.layout = test_pattern::Layout::RgbTopDown;
                image.pixels.assign(static_cast<size_t>(image.stride) * image.height, 0);
                TW_IMAGEMEMXFER xfer = {};
                // The test supplies the memory and passes it as a plain pointer, not a handle. The
                // buffer holds the whole image, so a single call must finish the transfer.
                xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                xfer.Memory.Length = static_cast<TW_UINT32>(image.pixels.size());
                xfer.Memory.TheMem = image.pixels.data();
                EXPECT_EQ(session.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer), TWRC_XFERDONE);
                break;
            }
            case Mechanism::File: {
                char folder[MAX_PATH] = "";
                GetTempPathA(MAX_PATH, folder);
                const std::string path = std::string(folder) + "vx_overlay_snapshot.bmp";
                TW_SETUPFILEXFER setup = {};
                strcpy(setup.FileName, path.c_str());
                setup.Format = TWFF_BMP;
                EXPECT_EQ(session.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
                EXPECT_EQ(session.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
                const std::vector<uint8_t> file = ReadWholeFile(path);
                DeleteFileA(path.c_str());
                image.stride = (3 * image.width + 3) & ~3;
                const size_t offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
                // A file shorter than its headers leaves the pixels empty instead of forming an
                // iterator past the end. Everything after the headers is taken, so surplus bytes
                // fail the size check as well.
                if (file.size() >= offset) image.pixels.assign(file.begin() + offset, file.end());
                break;
            }
        }
        return image;
    }
};

// Checks the box against the stored setting, then that the preview goes on painting the overlay,
// and last the captured image.
TEST_P(OverlaySnapshot, CaptureTransfersTheImageAsTheBoxSays) {
    ShowPreview();
    ASSERT_TRUE(WaitForStreaming());
    EXPECT_EQ(SendMessageA(GetDlgItem(preview, IDC_IGNORE_OVERLAY), BM_GETCHECK, 0, 0),
              GetParam().leaveOut ? BST_CHECKED : BST_UNCHECKED);
    // The preview keeps drawing the overlay for what it shows.
    const int overlaysBefore = session.CameraCallCount("CameraImageOverlay");
    // Counts from a fresh starting value, so three more calls show that painting continues and did
    // not merely happen earlier.
    ASSERT_TRUE(PumpUntil([&] { return session.CameraCallCount("CameraImageOverlay") >= overlaysBefore + 3; }, 5000));

    // Drops earlier notifications, so the one waited for comes after this click.
    session.ClearNotifications();
    Click(IDC_CAPTURE);
    ASSERT_TRUE(PumpUntil([&] { return session.NotificationCount(MSG_XFERREADY) > 0; }, 5000));
    const Image image = Transfer();
    // Must hold before the pixels are read, since the reader is given only a pointer and the
    // dimensions.
    ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.stride) * image.height);
    const test_pattern::Reading reading =
        test_pattern::Read(image.pixels.data(), image.width, image.height, image.stride, image.layout);
    // Without the known pattern, a missing cross line would prove nothing: a blank image has none
    // either.
    EXPECT_TRUE(reading.valid) << "not the camera's pattern";
    EXPECT_EQ(test_pattern::HasCrossLine(image.pixels.data(), image.width, image.height, image.stride, image.layout),
              !GetParam().leaveOut);
}

// Both box states with each of the three mechanisms; the names become test name suffixes, so they
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Boxes, OverlaySnapshot,
    ::testing::Values(OverlayCase{"LeftOutNative", true, Mechanism::Native},
                      OverlayCase{"LeftOutMemory", true, Mechanism::Memory},
                      OverlayCase{"LeftOutFile", true, Mechanism::File},
                      OverlayCase{"CarriedNative", false, Mechanism::Native},
                      OverlayCase{"CarriedMemory", false, Mechanism::Memory},
                      OverlayCase{"CarriedFile", false, Mechanism::File}),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return std::string(info.param.name); });

}  // namespace
