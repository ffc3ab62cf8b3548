// A stand-in for the preview window, as the TWAIN side sees it: a camera
// handle and one processed frame; and for the camera selection dialog. Both
// reach the source through the table of windows the fixture gives it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camera/camera_records.h"
#include "preview/preview_access.h"

class FakePreviewWindow : public PreviewPort {
public:
    FakePreviewWindow();
    ~FakePreviewWindow() override;

    int CameraHandle() const override { return cameraHandle; }
    void CreateHidden(int templateId, HWND parent) override;
    void ShowPreview() override;
    void OpenCameraNow() override;
    void ReportFailuresSilently() override { silentFailures = true; }
    int OpenFailure() const override { return openFailure; }
    HWND PreviewWindowHandle() const override { return hwnd; }
    bool FillFrame(const FrameDest& dest) override;
    bool ReadFrame(FrameReader& reader) override;
    void RequireNewFrame() override;
    void ClosePreview() override;

    int cameraHandle = -1;
    // The processed frame: bottom-up blue-green-red rows; empty means none.
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<uint8_t> frame;
    int fills = 0;
    // Set when the dialog is created: a handle of its own, never the
    // object's address, as a real window's.
    HWND hwnd = nullptr;
    // The camera handle an early open request gives a window whose camera
    // is not open yet (-1: the request opens nothing).
    int handleAfterOpen = -1;
    int openRequests = 0;
    int newFrameRequests = 0;
    bool silentFailures = false;
    // The open's failure (0: none), and the one an early open request of a
    // window without camera leaves there.
    int openFailure = 0;
    int failureAfterOpen = 0;
};

// The table that opens fakes: FakePreviewWindow and the selection answer below.
extern const SourceWindows kFakeWindows;

// A frame whose every byte tells its row, column and channel.
void SetPatternFrame(FakePreviewWindow& window, int width, int height);
// The byte SetPatternFrame put at (row from the bottom, column, channel 0 blue .. 2 red).
uint8_t PatternByte(int row, int column, int channel);

// How often the close sequence ran since the last reset.
int FakePreviewShutdowns();
void ResetFakePreview();

// What happened to the preview windows since the last reset, in order:
// "new <friendly name>" (with the user interface) or "new capture <friendly
// name>" (without), "create <template id>", "show", "open camera", "new frame",
// "close", "delete".
const std::vector<std::string>& FakePreviewEvents();
// Fake windows alive now.
int LiveFakePreviews();
// The parent the last window was constructed and created with.
HWND FakePreviewParent();
// Makes the next window fail to be made, as if memory were short.
void FailNextPreviewAllocation();
// Makes the next window's dialog fail to be created, as the system does for some parents.
void FailNextPreviewCreation();

// The selection dialog: answers `row` and, like a rescan, makes `list` the
// list the user saw (records 0 to `row` are copied back).
void SetFakeChoice(int row, const std::vector<CameraDevInfo>& list);
struct FakeChoiceCall {
    HWND parent;
    int count;
    std::vector<CameraDevInfo> shown;  // the records it was given
};
const std::vector<FakeChoiceCall>& FakeChoiceCalls();
// Without the user interface: the row the remembered choice answers (0 by
// default), and the counts it was asked with.
void SetFakeLastChosen(int row);
const std::vector<int>& FakeLastChosenCalls();
// The parents of the "no camera" messages shown since the last reset.
const std::vector<HWND>& FakeNoCameraReports();
