#include "library_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "call_log.h"
#include "simcam_status.h"

namespace {

constexpr long kMaxConfigBytes = 1 << 20;

SRWLOCK g_libraryLock = SRWLOCK_INIT;
INIT_ONCE g_loadOnce = INIT_ONCE_STATIC_INIT;
HMODULE g_module = nullptr;
SimCamera g_cameras[kMaxCameras];
int g_cameraCount = 0;
LibraryFaults g_libraryFaults;
LONG g_opens = 0;
SimConfig g_parsed;  // scratch for parsing, under the library lock

// The configuration text of the file beside the module; null when there is
// none. Read whole with the system's calls: a host lists cameras far more
// often than it opens one, and the C library's buffered reading of a fresh
// megabyte cost more than everything else the first call does.
char* ReadConfigFile() {
    wchar_t path[MAX_PATH + 16];
    DWORD length = GetModuleFileNameW(g_module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    wchar_t* slash = wcsrchr(path, L'\\');
    wchar_t* forward = wcsrchr(path, L'/');
    if (forward > slash) slash = forward;
    wcscpy(slash ? slash + 1 : path, L"VXCAMSDK.ini");
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size = {};
    char* text = nullptr;
    if (GetFileSizeEx(file, &size)) {
        const DWORD bytes = static_cast<DWORD>(size.QuadPart < kMaxConfigBytes ? size.QuadPart : kMaxConfigBytes);
        text = static_cast<char*>(malloc(bytes + 1));
        DWORD read = 0;
        if (text != nullptr && !ReadFile(file, text, bytes, &read, nullptr)) read = 0;
        if (text != nullptr) text[read] = '\0';
    }
    CloseHandle(file);
    return text;
}

// Puts g_parsed into effect; library lock held exclusively, no camera open.
void InstallParsed() {
    g_libraryFaults = g_parsed.library;
    // Slots past the new count are rewritten too, so no serial number or fault of an earlier
    // configuration stays behind in them.
    for (int i = 0; i < kMaxCameras; ++i) {
        SimCamera& camera = g_cameras[i];
        AcquireSRWLockExclusive(&camera.lock);
        camera.index = i;
        camera.config = i < g_parsed.cameraCount ? g_parsed.cameras[i] : CameraConfig{};
        camera.produced = camera.delivered = camera.lost = 0;
        UpdateRemoval(&camera);
        ReleaseSRWLockExclusive(&camera.lock);
    }
    g_cameraCount = g_parsed.cameraCount;
}

// Reads the file (or, without one, a single camera with every default).
// Library lock held exclusively. Returns 0 or the first bad line.
int LoadFromFile() {
    char* text = ReadConfigFile();
    // A missing file and a failed allocation both arrive here as null and give the one default
    // camera.
    int bad = ParseSimConfig(text ? text : "[camera]\n", &g_parsed);
    free(text);
    InstallParsed();
    return bad;
}

BOOL CALLBACK LoadOnce(PINIT_ONCE, PVOID, PVOID*) {
    AcquireSRWLockExclusive(&g_libraryLock);
    LoadFromFile();
    ReleaseSRWLockExclusive(&g_libraryLock);
    return TRUE;
}

bool AnyCameraOpen() {
    for (SimCamera& camera : g_cameras) {
        AcquireSRWLockShared(&camera.lock);
        bool open = camera.handle != 0;
        ReleaseSRWLockShared(&camera.lock);
        if (open) return true;
    }
    return false;
}

}  // namespace

void EnsureLibraryLoaded() { InitOnceExecuteOnce(&g_loadOnce, LoadOnce, nullptr, nullptr); }

namespace {

INIT_ONCE g_threadOnce = INIT_ONCE_STATIC_INIT;

struct ThreadStart {
    HANDLE running;
    HMODULE module;
    int startMs;
};

// Holds the library while it runs, so that an unload never pulls its code away.
DWORD WINAPI LibraryThread(void* parameter) {
    const ThreadStart start = *static_cast<ThreadStart*>(parameter);
    if (start.startMs > 0) Sleep(static_cast<DWORD>(start.startMs));
    SetEvent(start.running);
    FreeLibraryAndExitThread(start.module, 0);
}

BOOL CALLBACK StartThreadOnce(PINIT_ONCE, PVOID, PVOID*) {
    LockLibraryShared();
    ThreadStart start = {CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr, g_libraryFaults.startMs};
    UnlockLibraryShared();
    if (start.running == nullptr) return TRUE;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&LibraryThread),
                       &start.module);
    HANDLE thread = CreateThread(nullptr, 0, LibraryThread, &start, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(start.running, INFINITE);
        CloseHandle(thread);
    } else if (start.module != nullptr) {
        FreeLibrary(start.module);
    }
    CloseHandle(start.running);
    return TRUE;
}

}  // namespace

void StartLibraryThread() { InitOnceExecuteOnce(&g_threadOnce, StartThreadOnce, nullptr, nullptr); }

void LockLibraryShared() { AcquireSRWLockShared(&g_libraryLock); }
void UnlockLibraryShared() { ReleaseSRWLockShared(&g_libraryLock); }

int CameraCount() { return g_cameraCount; }
SimCamera* CameraAt(int index) { return &g_cameras[index]; }

SimCamera* FindCameraBySerial(const char* serial) {
    for (int i = 0; i < g_cameraCount; ++i)
        if (strcmp(g_cameras[i].config.serial, serial) == 0) return &g_cameras[i];
    return nullptr;
}

LibraryFaults CurrentLibraryFaults() { return g_libraryFaults; }

// The first open since a reset, of camera 2, gives 0 * kMaxCameras + 2 + 1 = 3, and the next open
// of it gives kMaxCameras + 3. The + 1 keeps 0 free to mean "not open", and (handle - 1) %
// kMaxCameras gives the index back.
int NewHandle(int index) { return (InterlockedIncrement(&g_opens) - 1) * kMaxCameras + index + 1; }

int ConfigureLibrary(const char* text) {
    EnsureLibraryLoaded();
    AcquireSRWLockExclusive(&g_libraryLock);
    int result;
    if (AnyCameraOpen()) {
        result = CAMERA_STATUS_DEVICE_IS_OPENED;
    } else if (text == nullptr) {
        result = LoadFromFile();
    } else {
        result = ParseSimConfig(text, &g_parsed);
        // After a bad line the cameras keep their old configuration, because the parse wrote to
        // the scratch copy.
        if (result == 0) InstallParsed();
    }
    ReleaseSRWLockExclusive(&g_libraryLock);
    return result;
}

int SetFaults(int index, const char* text) {
    EnsureLibraryLoaded();
    if (text == nullptr) return SIMCAM_STATUS_INVALID_ARGUMENT;
    if (index == -1) {
        AcquireSRWLockExclusive(&g_libraryLock);
        int bad = ParseLibraryFaults(text, &g_libraryFaults);
        ReleaseSRWLockExclusive(&g_libraryLock);
        return bad;
    }
    LockLibraryShared();
    int result = SIMCAM_STATUS_INVALID_ARGUMENT;
    if (index >= 0 && index < g_cameraCount) {
        SimCamera& camera = g_cameras[index];
        AcquireSRWLockExclusive(&camera.lock);
        // Parsing into a copy keeps the current faults in force when the text is bad or the
        // oversize frame does not fit an open camera.
        CameraFaults faults = camera.config.faults;
        result = ParseCameraFaults(text, &faults);
        if (result == 0 && camera.handle != 0 && faults.oversize.width > 0 && !FitsCapacity(camera, faults.oversize))
            result = SIMCAM_STATUS_INVALID_ARGUMENT;
        if (result == 0) {
            camera.config.faults = faults;
            UpdateRemoval(&camera);
        }
        // A waiting reader re-examines the camera: frames may stop or resume.
        WakeAllConditionVariable(&camera.frameReady);
        ReleaseSRWLockExclusive(&camera.lock);
    }
    UnlockLibraryShared();
    return result;
}

int ResetLibrary() {
    EnsureLibraryLoaded();
    for (SimCamera& camera : g_cameras) {
        AcquireSRWLockShared(&camera.lock);
        // The handle is copied so that the lock can be dropped before CloseCamera runs; SRW locks
        // are not recursive.
        int handle = camera.handle;
        ReleaseSRWLockShared(&camera.lock);
        if (handle != 0) CloseCamera(handle);
    }
    AcquireSRWLockExclusive(&g_libraryLock);
    int result = LoadFromFile();
    InterlockedExchange(&g_opens, 0);
    ReleaseSRWLockExclusive(&g_libraryLock);
    ClearCallLog();
    return result;
}

HMODULE LibraryModule() { return g_module; }
void SetLibraryModule(HMODULE module) { g_module = module; }
