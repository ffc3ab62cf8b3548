// The one record of the data source that every TWAIN handler reads and writes.
#pragma once

#include <windows.h>

#include "records/twain_types.h"

struct CapabilityStore;
class PreviewPort;
struct SourceWindows;

// TWAIN states the source can be in; 1 and 2 belong to the manager.
constexpr TW_UINT32 kStateLoaded = 3;
constexpr TW_UINT32 kStateOpen = 4;
constexpr TW_UINT32 kStateEnabled = 5;
constexpr TW_UINT32 kStateXferReady = 6;
constexpr TW_UINT32 kStateTransferring = 7;

struct SourceContext {
    CapabilityStore* capabilityStore;
    TW_IDENTITY sourceIdentity;
    TW_IDENTITY appIdentity;  // Id 0: no application has the source open
    PreviewPort* previewWin;
    // The thread that created the preview window, which alone can run,
    // change and destroy it, and a handle that tells when it has ended (the
    // window then went with it).
    DWORD previewThread;
    HANDLE previewThreadHandle;
    // The windows the source opens: the module's own, or a test's fakes.
    const SourceWindows* windows;
    // Binds and starts the camera library at the first triplet that needs
    // it; true when it is usable. Null where a test fills the entry table.
    bool (*startCameraLibrary)();
    TW_STATUS status;
    TW_UINT32 state;  // changed through ChangeState only
    // The size of the image of the pending transfer, fixed by the first
    // request that read it (0: not yet); forgotten at every state change but
    // the transfer's own start.
    int pendingImageWidth;
    int pendingImageHeight;
    // The images this enabling gives: more than one only in a series that
    // an enabling without the user interface asked for with CAP_XFERCOUNT;
    // and those still to come, the pending one included (0 once the last
    // has ended).
    int seriesLength;
    int imagesLeft;
    HWND hParent;
    HWND hDialogWnd;
    // The name DAT_SETUPFILEXFER last accepted while the application has the
    // source open (empty: none); the file transfer writes under it.
    char transferFile[256];
    // What a TWAIN 2 manager handed over with DAT_ENTRYPOINT for this
    // session; DSM_Entry null when it gave nothing (wine's twain_32.dll).
    TW_ENTRYPOINT managerEntry;
    // MSG_ENABLEDS asked for the user interface: only then may the source
    // wait for a person in a dialog or message box.
    bool userInterfaceShown;
    // True while the source closes its window because the application asked
    // (MSG_DISABLEDS, MSG_CLOSEDS) or the module ends.
    bool applicationClosing;
    // Counts MSG_CLOSEDS: a call that finds it changed when the application's
    // code it ran returns knows the application closed the source meanwhile.
    TW_UINT32 closeCount;
    // The application's last DAT_SETUPFILEXFER MSG_SET was refused: no file
    // transfer until one is accepted, so that no image lands under a name
    // the application no longer expects (an earlier one, or the default).
    bool transferFileRefused;
};

extern SourceContext* g_pSourceContext;

// A new record in state 3 with its capability store filled, opening its
// windows through `windows`, or null when memory for either cannot be had.
SourceContext* CreateSourceContext(const SourceWindows* windows);
// Releases the store and the record. The preview window must be gone already.
void DestroySourceContext(SourceContext* context);
// Whether the calling thread may create, change or destroy the preview
// window: with a window open, only the thread that created it.
bool OnPreviewThread(const SourceContext& context);
// Runs the preview window's close sequence, deletes it and forgets it; the
// camera is closed before the window goes.
void ShutDownPreview(SourceContext& context);
// A window whose thread has ended went with it, leaving its camera open and
// the calls that would close it refused on every other thread: its camera
// is closed and the window forgotten here, from whichever thread calls next,
// and the application is asked to close the source. The state stays, so
// that its MSG_DISABLEDS and MSG_CLOSEDS succeed as after any such request.
void CloseWindowOfEndedThread(SourceContext& context);

// Moves the source to `state` (3 to 7).
void ChangeState(SourceContext& context, TW_UINT32 state);

// The identity the source reports before a manager assigns it an Id.
void FillSourceIdentity(TW_IDENTITY& identity);

// Copies a text field of a foreign record into a TWAIN string of `size` bytes,
// reading at most `maxChars` characters of the source and always terminating.
void CopyTwainString(char* dest, size_t size, const char* source, size_t maxChars);
