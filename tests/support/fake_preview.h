// A stand-in for the preview window, as the TWAIN side sees it: a camera
// handle, the stored transfer file name and one processed frame.
#pragma once

#include <cstdint>
#include <vector>

class CPreviewWin {
public:
    int m_hCamera = -1;
    char m_szTransferFile[256] = "";
    // The processed frame: bottom-up blue-green-red rows; empty means none.
    int frameWidth = 0;
    int frameHeight = 0;
    std::vector<uint8_t> frame;
    int fills = 0;
};

// A frame whose every byte tells its row, column and channel.
void SetPatternFrame(CPreviewWin& window, int width, int height);
// The byte SetPatternFrame put at (row from the bottom, column, channel 0 blue .. 2 red).
uint8_t PatternByte(int row, int column, int channel);

// How often the close sequence ran since the last reset.
int FakePreviewShutdowns();
void ResetFakePreview();
