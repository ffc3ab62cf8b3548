// Shows the preview window of the built source streaming the camera library
// stand-in's test pattern, in the language given as first argument (0, 1, 2),
// for screenshots. Once the status line shows measured rates it prints the
// window rectangle ("x y width height") and a line "ready"; it disables and
// closes the source when the file named by the second argument appears, or
// after a minute.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "source_session.h"

int main(int argc, char** argv) {
    const int language = argc > 1 ? atoi(argv[1]) : 0;
    const char* doneFile = argc > 2 ? argv[2] : nullptr;
    const char* languageValue = language == 1 ? "Chinese" : language == 2 ? "TradChinese" : nullptr;

    SourceSession session;
    std::string error;
    if (!session.Load(&error, nullptr, languageValue)) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (session.OpenSource() != TWRC_SUCCESS || session.Enable(true) != TWRC_SUCCESS) {
        fprintf(stderr, "the source could not be enabled\n");
        return 1;
    }
    HWND preview = FindPreviewWindow();
    // The first statistics tick measures from tick count 0; the third shows real rates.
    const int ticks = session.CameraCallCount("CameraGetFrameStatistic") + 3;
    if (preview == nullptr ||
        !PumpUntil([&] { return session.CameraCallCount("CameraGetFrameStatistic") >= ticks; }, 15000)) {
        fprintf(stderr, "the preview did not stream\n");
        return 1;
    }
    PumpFor(300);
    RECT rect = {};
    GetWindowRect(preview, &rect);
    printf("%ld %ld %ld %ld\nready\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    fflush(stdout);
    PumpUntil([&] { return doneFile != nullptr && GetFileAttributesA(doneFile) != INVALID_FILE_ATTRIBUTES; }, 60000);
    session.Unload();
    return 0;
}
