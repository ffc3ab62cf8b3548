// A stand-in for the preview window, as the TWAIN side sees it: a camera
// handle, the stored transfer file name and one processed frame; and for the
// camera selection dialog.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "camera/camera_records.h"

class CPreviewWin {
public:
    CPreviewWin();
    ~CPreviewWin();
    int m_hCamera = -1;
    // The processed frame: bottom-up blue-green-red rows; empty means none.
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<uint8_t> frame;
    int fills = 0;
    HWND hwnd = nullptr;  // set when the dialog is created
    // The camera handle an early open request gives a window whose camera
    // is not open yet (-1: the request opens nothing).
    int handleAfterOpen = -1;
    int openRequests = 0;
};

// A frame whose every byte tells its row, column and channel.
void SetPatternFrame(CPreviewWin& window, int width, int height);
// The byte SetPatternFrame put at (row from the bottom, column, channel 0 blue .. 2 red).
uint8_t PatternByte(int row, int column, int channel);

// How often the close sequence ran since the last reset.
int FakePreviewShutdowns();
void ResetFakePreview();

// What happened to the preview windows since the last reset, in order:
// "new <friendly name>", "create <template id>", "show", "open camera", "delete".
const std::vector<std::string>& FakePreviewEvents();
// Fake windows alive now.
int LiveFakePreviews();
// The parent the last window was constructed and created with.
HWND FakePreviewParent();
// Makes the next NewPreviewWindow fail as if memory were short.
void FailNextPreviewAllocation();

// The selection dialog: answers `row` and, like a rescan, makes `list` the
// list the user saw (records 0 to `row` are copied back).
void SetFakeChoice(int row, const std::vector<CameraDevInfo>& list);
struct FakeChoiceCall {
    HWND parent;
    int count;
    std::vector<CameraDevInfo> shown;  // the records it was given
};
const std::vector<FakeChoiceCall>& FakeChoiceCalls();
// The parents of the "no camera" messages shown since the last reset.
const std::vector<HWND>& FakeNoCameraReports();
