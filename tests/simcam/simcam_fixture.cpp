/*
 * Binds the simulated camera DLL into the global entry table behind the typed camera calls and
 * gives each test a known set of cameras. SetUp loads the module if that has not happened yet and
 * configures it anew for every test; TearDown resets it. The helpers build on one another:
 * OpenAndPlay uses Open, which picks its record from Enumerate. The module handle and test
 * interface outlive the single test.
 */
#include "simcam_fixture.h"

#include <cstring>

const char kTestCameras[] =
    "[camera]\n"
    "serial = CAM-A\n"
    "product = VX-640C\n"
    "friendly = Test camera A\n"
    "frame_rate = 50\n"
    "resolution = 640x480\n"
    "resolution = 320x240\n"
    "resolution = 640x480 binning 320x240\n"
    "resolution = 640x480 roi 400x300\n"
    "[camera]\n"
    "serial = CAM-B\n"
    "friendly = Test camera B with a name longer than thirty-one characters\n"
    "frame_rate = 50\n"
    "resolution = 320x240\n";

namespace {

HMODULE g_module = nullptr;
SimCamTestApi g_api;

// Loads VXCAMSDK.dll from beside the test program and binds it as the data source does.
void LoadOnce() {
    if (g_module != nullptr) return;
    g_module = LoadLibraryA("VXCAMSDK.dll");
    ASSERT_NE(nullptr, g_module) << "VXCAMSDK.dll not found, error " << GetLastError();
    g_CameraLibrary.hModule = g_module;
    for (int i = 0; i < kCameraEntryCount; ++i)
        g_CameraLibrary.entries[i] = GetProcAddress(g_module, g_CameraEntryNames[i]);
    ASSERT_TRUE(g_api.Load(g_module));
}

}  // namespace

const SimCamTestApi& SimCam() { return g_api; }
HMODULE SimCamModule() { return g_module; }

void SimCamFixture::SetUp() {
    LoadOnce();
    // An ASSERT inside LoadOnce returns only from LoadOnce, so a failed load has to stop SetUp
    // here, before the test interface is used.
    ASSERT_NE(nullptr, g_module);
    SimCam().reset();
    ASSERT_EQ(0, SimCam().configure(Config()));
    // Cleared last, so that a test's log starts after the setup calls.
    SimCam().clearCallLog();
}

void SimCamFixture::TearDown() {
    if (g_module != nullptr) SimCam().reset();
}

std::vector<CameraDevInfo> SimCamFixture::Enumerate() {
    std::vector<CameraDevInfo> list(64);
    // Goes in as the room in the list and comes back as the count to which the list is cut.
    int count = 64;
    EXPECT_EQ(0, CameraEnumerateDevice(list.data(), &count));
    list.resize(count);
    return list;
}

int SimCamFixture::Open(int index) {
    std::vector<CameraDevInfo> list = Enumerate();
    EXPECT_LT(index, static_cast<int>(list.size()));
    if (index >= static_cast<int>(list.size())) return -1;
    int handle = -1;
    EXPECT_EQ(0, CameraInit(&list[index], -1, -1, &handle));
    EXPECT_GT(handle, 0);
    return handle;
}

int SimCamFixture::OpenAndPlay(int index) {
    int handle = Open(index);
    EXPECT_EQ(0, CameraPlay(handle));
    return handle;
}

std::string SimCamFixture::CallLog(bool withFrameCalls) {
    // The call without a buffer yields the length without terminator: a log of 10 characters needs
    // 11 bytes, and the final resize drops the extra one.
    int length = SimCam().callLog(nullptr, 0, withFrameCalls);
    std::string text(length + 1, '\0');
    SimCam().callLog(&text[0], length + 1, withFrameCalls);
    text.resize(length);
    return text;
}

ProcessedFrame TakeProcessedFrame(int handle, uint32_t waitMs, bool overlay) {
    ProcessedFrame frame;
    // Its destructor hands the buffer back on every return path, including a failed processing
    // step.
    HeldFrame held(handle, waitMs);
    frame.status = held.status;
    if (held.status != 0) return frame;
    frame.head = held.head;
    frame.bgr.assign(static_cast<size_t>(held.head.width) * held.head.height * 3, 0);
    frame.status = CameraImageProcess(handle, held.raw, frame.bgr.data(), &frame.head);
    // The overlay runs only on a processed image, and the status keeps the first failure.
    if (frame.status == 0 && overlay) frame.status = CameraImageOverlay(handle, frame.bgr.data(), &frame.head);
    if (frame.status == 0)
        frame.reading = test_pattern::Read(frame.bgr.data(), frame.head.width, frame.head.height, 3 * frame.head.width,
                                           test_pattern::Layout::BgrBottomUp);
    return frame;
}

CameraDevInfo DeviceWithSerial(const char* serial) {
    CameraDevInfo device;
    memset(&device, 0, sizeof device);
    // The last byte stays zero from the memset, so a long serial is cut but still terminated.
    strncpy(device.serialNumber, serial, sizeof device.serialNumber - 1);
    return device;
}
