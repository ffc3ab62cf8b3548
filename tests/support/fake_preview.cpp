/*
 * Replaces the source's windows with fakes that put nothing on screen. The functions in
 * kFakeWindows create and delete FakePreviewWindow objects and answer the camera choice, while
 * globals in this file record the calls and hold the answers and failures a test has set. The
 * window's methods add to the same event list, so the order across windows and functions can be
 * checked. ResetFakePreview must run between tests, as the globals outlive each one.
 */
#include "fake_preview.h"

#include <cstring>

namespace {

int g_shutdowns = 0;
int g_live = 0;
// Both failure flags work once: the call that fails clears its flag, so the next one succeeds.
bool g_failAllocation = false;
bool g_failCreation = false;
HWND g_parent = nullptr;
std::vector<std::string> g_events;
int g_choiceRow = -1;
std::vector<CameraDevInfo> g_choiceList;
std::vector<FakeChoiceCall> g_choiceCalls;
std::vector<HWND> g_noCameraReports;
// Source of made-up window handles: the first is 0x5004, and each creation adds 4. They name no
// real window and serve only to be non-null and distinct.
uintptr_t g_nextHandle = 0x5000;

PreviewPort* NewFakePreview(HWND parent, const CameraDevInfo& device, PreviewNotifier) {
    if (g_failAllocation) {
        g_failAllocation = false;
        return nullptr;
    }
    g_parent = parent;
    // The bound stops the read after 64 bytes if the name has no terminator. A failed allocation
    // returns earlier and logs no event.
    g_events.push_back(std::string("new ") + std::string(device.friendlyName, strnlen(device.friendlyName, 64)));
    return new FakePreviewWindow();
}

PreviewPort* NewFakeHiddenCapture(const CameraDevInfo& device, PreviewNotifier) {
    if (g_failAllocation) {
        g_failAllocation = false;
        return nullptr;
    }
    g_events.push_back(std::string("new capture ") +
                       std::string(device.friendlyName, strnlen(device.friendlyName, 64)));
    return new FakePreviewWindow();
}

void DeleteFakePreview(PreviewPort* window) {
    g_events.push_back("delete");
    delete window;
}

void ReportNoCameraToFakeUser(HWND parent) { g_noCameraReports.push_back(parent); }

int g_lastChosenRow = 0;
std::vector<int> g_lastChosenCalls;

int LastChosenFakeCamera(const CameraDevInfo*, int count) {
    g_lastChosenCalls.push_back(count);
    return g_lastChosenRow;
}

int ChooseFakeCamera(HWND parent, CameraDevInfo* devices, int count) {
    // Copies the caller's list before the loop below overwrites it.
    g_choiceCalls.push_back({parent, count, std::vector<CameraDevInfo>(devices, devices + count)});
    // Fills the rows up to the chosen one: row 1 writes devices[0] and devices[1], row -1 writes
    // nothing. The caller's array must have room for the chosen row.
    for (int i = 0; i <= g_choiceRow && i < static_cast<int>(g_choiceList.size()); ++i) devices[i] = g_choiceList[i];
    return g_choiceRow;
}

}  // namespace

const SourceWindows kFakeWindows = {NewFakePreview,   NewFakeHiddenCapture, DeleteFakePreview,
                                    ChooseFakeCamera, LastChosenFakeCamera, ReportNoCameraToFakeUser};

void SetFakeLastChosen(int row) { g_lastChosenRow = row; }
const std::vector<int>& FakeLastChosenCalls() { return g_lastChosenCalls; }

const std::vector<HWND>& FakeNoCameraReports() { return g_noCameraReports; }

void FailNextPreviewCreation() { g_failCreation = true; }

FakePreviewWindow::FakePreviewWindow() { ++g_live; }
FakePreviewWindow::~FakePreviewWindow() { --g_live; }

void FakePreviewWindow::CreateHidden(int templateId, HWND parent) {
    g_parent = parent;
    g_events.push_back("create " + std::to_string(templateId));
    // On failure the event is already logged and hwnd stays as it was, which is how the caller can
    // tell.
    if (g_failCreation) {
        g_failCreation = false;
        return;
    }
    g_nextHandle += 4;
    hwnd = reinterpret_cast<HWND>(g_nextHandle);
}

void FakePreviewWindow::ShowPreview() { g_events.push_back("show"); }

void FakePreviewWindow::OpenCameraNow() {
    ++openRequests;
    // An open camera keeps its handle. Otherwise the prepared one is taken, and if that is
    // negative too, the prepared failure is stored.
    if (cameraHandle < 0) cameraHandle = handleAfterOpen;
    if (cameraHandle < 0) openFailure = failureAfterOpen;
    g_events.push_back("open camera");
}

bool FakePreviewWindow::FillFrame(const FrameDest& dest) {
    // Counts attempts, refused ones included; ReadFrame adds to the same counter.
    ++fills;
    if (frame.empty() || !FrameFits(dest, frameWidth, frameHeight)) return false;
    WriteFrame(frame.data(), frameWidth, frameHeight, dest);
    return true;
}

bool FakePreviewWindow::ReadFrame(FrameReader& reader) {
    ++fills;
    if (frame.empty() || !reader.Accepts(frameWidth, frameHeight)) return false;
    return reader.Read(frame.data(), frameWidth, frameHeight);
}

void FakePreviewWindow::RequireNewFrame() {
    ++newFrameRequests;
    g_events.push_back("new frame");
}

void FakePreviewWindow::ClosePreview() {
    ++g_shutdowns;
    g_events.push_back("close");
}

uint8_t PatternByte(int row, int column, int channel) {
    // Row 2, column 3, channel 1 gives 62 + 21 + 85 + 1 = 169. Larger sums wrap at 256: row 8,
    // column 0, channel 2 gives 419, stored as 163.
    return static_cast<uint8_t>(row * 31 + column * 7 + channel * 85 + 1);
}

void SetPatternFrame(FakePreviewWindow& window, int width, int height) {
    window.frameWidth = width;
    window.frameHeight = height;
    // Rows are packed without padding: at width 5 each takes 15 bytes, not the 16 of an aligned
    // bitmap row.
    window.frame.resize(3 * static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) window.frame[(static_cast<size_t>(row) * width + x) * 3 + c] = PatternByte(row, x, c);
}

int FakePreviewShutdowns() { return g_shutdowns; }

// Leaves the live count alone, as it must match the objects that still exist, and the handle
// counter, so handles stay distinct across tests.
void ResetFakePreview() {
    g_shutdowns = 0;
    g_failAllocation = false;
    g_failCreation = false;
    g_parent = nullptr;
    g_events.clear();
    g_choiceRow = -1;
    g_choiceList.clear();
    g_choiceCalls.clear();
    g_noCameraReports.clear();
    g_lastChosenRow = 0;
    g_lastChosenCalls.clear();
}

const std::vector<std::string>& FakePreviewEvents() { return g_events; }
int LiveFakePreviews() { return g_live; }
HWND FakePreviewParent() { return g_parent; }
void FailNextPreviewAllocation() { g_failAllocation = true; }

void SetFakeChoice(int row, const std::vector<CameraDevInfo>& list) {
    g_choiceRow = row;
    g_choiceList = list;
}

const std::vector<FakeChoiceCall>& FakeChoiceCalls() { return g_choiceCalls; }
