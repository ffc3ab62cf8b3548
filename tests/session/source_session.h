// The data source loaded into the test process as a manager loads it, driven
// through DS_Entry on the test thread, which also runs the windows' messages.
// The stand-in manager is loaded first so that the source's notifications
// are recorded; the stand-in camera library is steered through its test
// entry points.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "recording_manager.h"
#include "simcam/simcam_test_api.h"
#include "records/twain_types.h"

// The stand-in library's cameras when it is given no configuration of its own.
constexpr char kDefaultCameraName[] = "Vexelor VX-1280C";
constexpr int kDefaultCameraWidth = 1280;
constexpr int kDefaultCameraHeight = 960;
constexpr int kDefaultFrameRate = 30;

// Packed TWAIN fields cannot bind to the references the test macros take: copy them.
template <typename T>
T V(T value) {
    return value;
}

using PfnDsEntry = TW_UINT16(__stdcall*)(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                          TW_MEMREF data);

// Where the manager stand-in was built (its file name is twain_32.dll).
std::string RecordingManagerPath();

class SourceSession {
public:
    SourceSession() = default;
    ~SourceSession() { Unload(); }
    SourceSession(const SourceSession&) = delete;
    SourceSession& operator=(const SourceSession&) = delete;

    // Writes the installation's registry (with `language`, or English), loads
    // the manager stand-in and the source, and resets the camera library to
    // `cameras` (its configuration text; its own file when null).
    bool Load(std::string* error, const char* cameras = nullptr, const char* language = nullptr);
    // The same with another camera library, the one in `folder` (Windows path);
    // the stand-in's test entry points are not used then.
    bool LoadWithLibraryIn(std::string* error, const std::string& folder);
    // Disables and closes what is still open, then unloads the source.
    void Unload();

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // The condition code DAT_STATUS reports now.
    TW_UINT16 Condition();
    TW_UINT16 OpenSource();
    TW_UINT16 Enable(bool showUI, HWND parent = nullptr);
    TW_UINT16 Disable();
    TW_UINT16 CloseSource();

    std::vector<ManagerNotification> Notifications() const;
    int NotificationCount(TW_UINT16 msg) const;
    void ClearNotifications() const;

    // Calls of the camera library, one "Name(arguments) = status" per line.
    std::string CameraCalls(bool withFrameCalls = false) const;
    int CameraCallCount(const char* name) const { return simcam.callCount(name); }
    // The camera calls made since the log was last cleared, by name only, in order.
    std::vector<std::string> CameraCallNames(bool withFrameCalls = false) const;

    SimCamTestApi simcam;
    TW_IDENTITY app = {};
    TW_IDENTITY source = {};

private:
    bool LoadSource(std::string* error);

    HMODULE m_hSource = nullptr;
    HMODULE m_hManager = nullptr;
    PfnDsEntry m_pfnEntry = nullptr;
    PfnRecordedNotifications m_pfnRecorded = nullptr;
    PfnClearNotifications m_pfnClear = nullptr;
    bool m_bOpen = false;
    bool m_bEnabled = false;
};

// Runs this thread's messages (timers, painting, posted closes) for `ms`.
void PumpFor(DWORD ms);
// Runs them until `done` holds or `timeoutMs` has passed; whether it holds.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

// The source's preview window among this thread's windows, or null.
HWND FindPreviewWindow();
// The text of the preview window's status bar.
std::string StatusText(HWND preview);
// The size of a window's client area.
SIZE ClientSize(HWND window);
SIZE WindowSize(HWND window);
