// Listing cameras, opening and closing them, and knowing when a camera is
// open in this process or another one.
#include <cstdio>
#include <cstring>
#include <string>

#include "simcam_fixture.h"

namespace {

using EnumerationTest = SimCamFixture;

// Reads the second record through raw byte offsets, which pins the memory layout as well as the
// values. The friendly name at 64 is 59 characters long, so it runs past 32 bytes and still has to
// end before the next field checked, at 128.
TEST_F(EnumerationTest, FillsTheRecordsAndReportsHowMany) {
    std::vector<CameraDevInfo> list = Enumerate();
    ASSERT_EQ(2u, list.size());
    const char* record = reinterpret_cast<const char*>(&list[1]);
    EXPECT_STREQ("Test camera B with a name longer than thirty-one characters", record + 64);
    EXPECT_STREQ("VX-1280C", record + 32);
    EXPECT_STREQ("1.0.0", record + 128);
    EXPECT_STREQ("CMOS Color", record + 160);
    EXPECT_STREQ("USB3.0", record + 192);
    EXPECT_STREQ("VX-640C", list[0].productName);
    EXPECT_STREQ("CAM-A", list[0].serialNumber);
}

// The count goes in as the room available and comes out as the number filled. With room for 1, the
// second record must keep its 0x77 pattern, which shows that nothing was written beyond the limit.
TEST_F(EnumerationTest, FillsNoMoreThanTheGivenCount) {
    CameraDevInfo list[2];
    memset(list, 0x77, sizeof list);
    int count = 1;
    EXPECT_EQ(0, CameraEnumerateDevice(list, &count));
    EXPECT_EQ(1, count);
    EXPECT_STREQ("CAM-A", list[0].serialNumber);
    EXPECT_EQ(0x77, reinterpret_cast<unsigned char*>(&list[1])[0]);
    // A null list is accepted when the count is 0, while a null count is refused even with a valid
    // list.
    count = 0;
    EXPECT_EQ(0, CameraEnumerateDevice(nullptr, &count));
    EXPECT_EQ(0, count);
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraEnumerateDevice(list, nullptr));
}

// One fault setting with the status and the count the call must then report; a failing status can
// still come with filled records.
struct EnumerationFault {
    const char* settings;
    int status;
    int count;
};

class EnumerationFaults : public SimCamFixture, public ::testing::WithParamInterface<EnumerationFault> {};

TEST_P(EnumerationFaults, AnswerTheStatusWithTheCount) {
    // Device -1 goes with the library-wide settings here, not with one camera.
    ASSERT_EQ(0, SimCam().setFault(-1, GetParam().settings));
    std::vector<CameraDevInfo> list(64);
    int count = 64;
    EXPECT_EQ(GetParam().status, CameraEnumerateDevice(list.data(), &count));
    EXPECT_EQ(GetParam().count, count);
}

// Status and limit act independently: the first row fails yet still reports both cameras, the
// third succeeds with only one of them.
INSTANTIATE_TEST_SUITE_P(Library, EnumerationFaults,
                         ::testing::Values(EnumerationFault{"enumerate_status = -1", -1, 2},
                                           EnumerationFault{"enumerate_status = -1\nenumerate_limit = 0", -1, 0},
                                           EnumerationFault{"enumerate_limit = 1", 0, 1},
                                           EnumerationFault{"enumerate_status = -37\nenumerate_limit = 1", -37, 1}));

using OpenTest = SimCamFixture;

// Follows one camera through open, refused second open, close and reopen. The refused call must
// leave its handle at -1, and list[1] is queried in between to show that the open state belongs to
// one camera, not to the library.
TEST_F(OpenTest, SecondOpenInTheSameProcessIsRefused) {
    std::vector<CameraDevInfo> list = Enumerate();
    int first = -1, second = -1, opened = -1;
    ASSERT_EQ(0, CameraInit(&list[0], -1, -1, &first));
    EXPECT_EQ(CAMERA_STATUS_DEVICE_IS_OPENED, CameraInit(&list[0], -1, -1, &second));
    EXPECT_EQ(-1, second);
    EXPECT_EQ(0, CameraIsOpened(&list[0], &opened));
    EXPECT_EQ(1, opened);
    EXPECT_EQ(0, CameraIsOpened(&list[1], &opened));
    EXPECT_EQ(0, opened);
    EXPECT_EQ(0, CameraUnInit(first));
    EXPECT_EQ(0, CameraIsOpened(&list[0], &opened));
    EXPECT_EQ(0, opened);
    EXPECT_EQ(0, CameraInit(&list[0], -1, -1, &second));
    EXPECT_NE(first, second);
    // The handle of the earlier open does not reach the camera opened again.
    EXPECT_EQ(SIMCAM_STATUS_INVALID_HANDLE, CameraPlay(first));
    EXPECT_EQ(0, CameraUnInit(second));
}

// Separates the kinds of refusal: a well-formed record with an unknown serial number is "no
// device", while a null or malformed record is an invalid argument. None of them may write a
// handle.
TEST_F(OpenTest, UnknownRecordsAndHandlesAreRefused) {
    CameraDevInfo stranger = DeviceWithSerial("NOT-THERE");
    int handle = -1, opened = -1;
    EXPECT_EQ(SIMCAM_STATUS_NO_DEVICE, CameraInit(&stranger, -1, -1, &handle));
    EXPECT_EQ(SIMCAM_STATUS_NO_DEVICE, CameraIsOpened(&stranger, &opened));
    CameraDevInfo unterminated;
    // Filling every byte with 'A' leaves no terminator in any text field, so the serial number has
    // no end within the record.
    memset(&unterminated, 'A', sizeof unterminated);
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraInit(&unterminated, -1, -1, &handle));
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraInit(nullptr, -1, -1, &handle));
    EXPECT_EQ(-1, handle);
    // No camera is open in this test, so even small numbers such as 1 must be refused, as must
    // negative and very large ones.
    for (int bad : {-1, 0, 1, 65, 0x7FFFFFFF}) {
        CameraCapability capability;
        EXPECT_EQ(SIMCAM_STATUS_INVALID_HANDLE, CameraGetCapability(bad, &capability)) << bad;
        EXPECT_EQ(SIMCAM_STATUS_INVALID_HANDLE, CameraStop(bad)) << bad;
        EXPECT_EQ(SIMCAM_STATUS_INVALID_HANDLE, CameraUnInit(bad)) << bad;
    }
}

TEST_F(OpenTest, CapabilityGivesTheLargestFrame) {
    int handle = Open();
    CameraCapability capability;
    // The 0x55 pattern makes a field that the library does not fill show up as a wrong size
    // instead of a plausible zero.
    memset(&capability, 0x55, sizeof capability);
    ASSERT_EQ(0, CameraGetCapability(handle, &capability));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&capability);
    int32_t height, width;
    // Height and width are copied out from byte offsets 132 and 140, so the test checks the
    // positions themselves and does not depend on field names.
    memcpy(&height, bytes + 132, 4);
    memcpy(&width, bytes + 140, 4);
    EXPECT_EQ(480, height);
    EXPECT_EQ(640, width);
}

TEST_F(OpenTest, ConfigurationCannotChangeUnderAnOpenCamera) {
    int handle = Open();
    EXPECT_EQ(CAMERA_STATUS_DEVICE_IS_OPENED, SimCam().configure("[camera]\n"));
    EXPECT_EQ(2u, Enumerate().size());
    CameraUnInit(handle);
    EXPECT_EQ(0, SimCam().configure("[camera]\n"));
    EXPECT_EQ(1u, Enumerate().size());
    EXPECT_EQ(3, SimCam().configure("[camera]\n\nframe_rate = fast\n"));
    EXPECT_EQ(1u, Enumerate().size());
}

// A second process holds the camera open: this one sees it open and cannot open it.
class CrossProcessTest : public SimCamFixture {
protected:
    // Ends a holder that is still running, as after a failed check. EndHolder resets m_process, so
    // after a normal end this block is skipped and no handle is closed twice.
    void TearDown() override {
        if (m_process.hProcess != nullptr) {
            SetEvent(m_quit);
            WaitForSingleObject(m_process.hProcess, 10000);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
        if (m_ready) CloseHandle(m_ready);
        if (m_quit) CloseHandle(m_quit);
        SimCamFixture::TearDown();
    }

    // Starts the camera holder beside this program; it opens `serial` and waits.
    void StartHolder(const char* serial) {
        char suffix[32];
        // The process id in the event names keeps test programs running at the same time from
        // signalling each other.
        snprintf(suffix, sizeof suffix, "%lu", GetCurrentProcessId());
        std::string ready = std::string("SimCamTestReady.") + suffix, quit = std::string("SimCamTestQuit.") + suffix;
        // Both events must exist before the holder starts, because it only opens them by name and
        // exits if either is missing. They are manual-reset, so a signal stays set until someone
        // waits.
        m_ready = CreateEventA(nullptr, TRUE, FALSE, ready.c_str());
        m_quit = CreateEventA(nullptr, TRUE, FALSE, quit.c_str());
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string program(path);
        // Keeps the folder with its separator: "C:\t\tests.exe" becomes
        // "C:\t\simcam_camera_holder.exe".
        program = program.substr(0, program.find_last_of("\\/") + 1) + "simcam_camera_holder.exe";
        std::string command = "\"" + program + "\" " + serial + " " + ready + " " + quit;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &m_process))
            << GetLastError();
        // Waiting for the process as well ends the wait at once when the holder exits early,
        // instead of after 30 seconds. Only the ready event, at index 0, counts as success.
        HANDLE waits[2] = {m_ready, m_process.hProcess};
        ASSERT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, waits, FALSE, 30000))
            << "the holder did not open the camera";
    }

    void EndHolder() {
        SetEvent(m_quit);
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(m_process.hProcess, 10000));
        // Starts at 1 so that a failed query cannot pass for the exit code 0, which the holder
        // returns only after it has also closed the camera.
        DWORD code = 1;
        GetExitCodeProcess(m_process.hProcess, &code);
        EXPECT_EQ(0u, code);
        CloseHandle(m_process.hProcess);
        CloseHandle(m_process.hThread);
        m_process = PROCESS_INFORMATION{};
    }

    PROCESS_INFORMATION m_process = {};
    HANDLE m_ready = nullptr;
    HANDLE m_quit = nullptr;
};

// CAM-A is checked beside CAM-B to show that only the held camera is reported open. Once the
// holder has ended, CAM-B must be free again and open normally here.
TEST_F(CrossProcessTest, CameraOpenElsewhereIsSeenAndRefused) {
    StartHolder("CAM-B");
    std::vector<CameraDevInfo> list = Enumerate();
    int opened = 0, handle = -1;
    EXPECT_EQ(0, CameraIsOpened(&list[1], &opened));
    EXPECT_EQ(1, opened);
    EXPECT_EQ(CAMERA_STATUS_DEVICE_IS_OPENED, CameraInit(&list[1], -1, -1, &handle));
    EXPECT_EQ(0, CameraIsOpened(&list[0], &opened));
    EXPECT_EQ(0, opened);
    EndHolder();
    EXPECT_EQ(0, CameraIsOpened(&list[1], &opened));
    EXPECT_EQ(0, opened);
    EXPECT_EQ(0, CameraInit(&list[1], -1, -1, &handle));
    EXPECT_EQ(0, CameraUnInit(handle));
}

}  // namespace
