/*
 * Loads a notification-recording manager and then the data source into the test process, and
 * drives the source through its DS_Entry. Load or LoadWithLibraryIn must succeed first, because
 * Call and the notification readers use pointers that LoadSource fills. OpenSource, Enable,
 * Disable and CloseSource each send one operation and keep the open and enabled flags, which
 * Unload reads to wind down in order. The free functions pump the thread's messages and find, read
 * or measure windows without touching a session.
 */
#include "source_session.h"

#include <commctrl.h>

#include <cstring>

#include "resources/resource_ids.h"
#include "wine_env.h"

namespace {

template <typename Pfn>
Pfn Resolve(HMODULE module, const char* name) {
    // The step through void (*)() avoids the cast warning that compilers give between unlike
    // function types. A missing export comes out as null, which LoadSource tests for.
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

void FillApplication(TW_IDENTITY& app) {
    memset(&app, 0, sizeof app);
    app.Id = 7;
    app.ProtocolMajor = 2;
    app.ProtocolMinor = 4;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    strcpy(app.Manufacturer, "Test");
    strcpy(app.ProductFamily, "Test");
    strcpy(app.ProductName, "Preview Test Application");
}

// Returning TRUE moves on to the next window, FALSE ends the enumeration. The dialog class alone
// would also match message boxes, so both controls must be present. A longer class name is cut to
// 15 characters and cannot match by accident.
BOOL CALLBACK FindPreview(HWND window, LPARAM found) {
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") != 0 || GetDlgItem(window, IDC_DISPLAY) == nullptr ||
        GetDlgItem(window, IDC_CAPTURE) == nullptr)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

}  // namespace

std::string RecordingManagerPath() { return ToWindowsPath(VX_RECORDING_MANAGER_PATH); }

// The registry is written first so that it is in place when LoadSource makes the source bind its
// camera library. After a failure, modules already loaded stay held until Unload.
bool SourceSession::Load(std::string* error, const char* cameras, const char* language) {
    WriteDefaultInstall(language);
    if (!LoadSource(error)) return false;
    // Finds only a module that is already loaded and takes no reference, so it depends on the
    // binding done inside LoadSource.
    HMODULE library = GetModuleHandleA("VXCAMSDK.dll");
    if (library == nullptr || !simcam.Load(library)) {
        *error = "the camera library's test entry points are missing";
        return false;
    }
    simcam.reset();
    if (cameras != nullptr) {
        const int line = simcam.configure(cameras);
        if (line != 0) {
            *error = "camera configuration refused at line " + std::to_string(line);
            return false;
        }
    }
    // Drops the calls made while loading, so that a test's log starts with its own.
    simcam.clearCallLog();
    return true;
}

bool SourceSession::LoadWithLibraryIn(std::string* error, const std::string& folder) {
    ClearInstallRegistry();
    WriteInstallRegistry("Vexelor", nullptr, folder.c_str());
    return LoadSource(error);
}

bool SourceSession::LoadSource(std::string* error) {
    m_hManager = LoadLibraryA(RecordingManagerPath().c_str());
    if (m_hManager == nullptr) {
        *error = "the manager stand-in did not load from " + RecordingManagerPath();
        return false;
    }
    m_pfnRecorded = Resolve<PfnRecordedNotifications>(m_hManager, "RecordedNotifications");
    m_pfnClear = Resolve<PfnClearNotifications>(m_hManager, "ClearNotifications");
    if (m_pfnRecorded == nullptr || m_pfnClear == nullptr) {
        *error = "the loaded twain_32.dll is not the manager stand-in";
        return false;
    }
    // Empties the recording before the source is loaded and can add to it.
    m_pfnClear();
    m_hSource = LoadLibraryA(DataSourcePath().c_str());
    if (m_hSource == nullptr) {
        *error = "the data source did not load, error " + std::to_string(GetLastError());
        return false;
    }
    m_pfnEntry = Resolve<PfnDsEntry>(m_hSource, "DS_Entry");
    if (m_pfnEntry == nullptr) {
        *error = "the data source exports no DS_Entry";
        return false;
    }
    FillApplication(app);
    // Asked right after the load, as every manager does: the source binds its
    // camera library then. Its answer is the tests' to look at.
    TW_IDENTITY listed = {};
    // Goes past Call because the origin is null here, where Call would pass the application's
    // identity.
    m_pfnEntry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &listed);
    return true;
}

// Disable comes before close and close before freeing, and the manager goes last. Nulling the
// handles lets the destructor run this again after an explicit call.
void SourceSession::Unload() {
    if (m_hSource != nullptr) {
        if (m_bEnabled) Disable();
        if (m_bOpen) CloseSource();
        FreeLibrary(m_hSource);
        m_hSource = nullptr;
    }
    if (m_hManager != nullptr) {
        FreeLibrary(m_hManager);
        m_hManager = nullptr;
    }
}

TW_UINT16 SourceSession::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return m_pfnEntry(&app, dg, dat, msg, data);
}

TW_UINT16 SourceSession::Condition() {
    TW_STATUS status = {};
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

TW_UINT16 SourceSession::OpenSource() {
    memset(&source, 0, sizeof source);
    source.Id = 11;
    strcpy(source.ProductName, "Vexelor TWAIN Platform");
    const TW_UINT16 result = Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
    m_bOpen = result == TWRC_SUCCESS;
    return result;
}

TW_UINT16 SourceSession::Enable(bool showUI, HWND parent) {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = showUI ? 1 : 0;
    ui.ModalUI = 0;
    ui.hParent = parent;
    const TW_UINT16 result = Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    // A refused repeat leaves the flag alone, so Unload still disables a source enabled earlier.
    if (result == TWRC_SUCCESS) m_bEnabled = true;
    return result;
}

TW_UINT16 SourceSession::Disable() {
    TW_USERINTERFACE ui = {};
    const TW_UINT16 result = Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    if (result == TWRC_SUCCESS) m_bEnabled = false;
    return result;
}

TW_UINT16 SourceSession::CloseSource() {
    const TW_UINT16 result = Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    if (result == TWRC_SUCCESS) {
        m_bOpen = false;
        // Cleared as well, so that Unload sends no disable to a closed source.
        m_bEnabled = false;
    }
    return result;
}

std::vector<ManagerNotification> SourceSession::Notifications() const {
    std::vector<ManagerNotification> calls(256);
    const int count = m_pfnRecorded(calls.data(), static_cast<int>(calls.size()));
    // Trims to what was recorded: a count of 3 leaves 3 entries, a count of 300 leaves 256.
    // NotificationCount shares this ceiling.
    calls.resize(static_cast<size_t>(count) < calls.size() ? count : calls.size());
    return calls;
}

int SourceSession::NotificationCount(TW_UINT16 msg) const {
    int count = 0;
    for (const ManagerNotification& call : Notifications())
        if (call.msg == msg) ++count;
    return count;
}

void SourceSession::ClearNotifications() const { m_pfnClear(); }

std::string SourceSession::CameraCalls(bool withFrameCalls) const {
    // The first call only measures, without the terminator; the second needs the same flag and one
    // byte more.
    const int length = simcam.callLog(nullptr, 0, withFrameCalls ? 1 : 0);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    simcam.callLog(&text[0], length + 1, withFrameCalls ? 1 : 0);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::vector<std::string> SourceSession::CameraCallNames(bool withFrameCalls) const {
    std::vector<std::string> names;
    const std::string log = CameraCalls(withFrameCalls);
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        // "CameraPlay(1) = 0" yields "CameraPlay". A line without a parenthesis is kept whole,
        // since find then returns npos.
        names.push_back(line.substr(0, line.find('(')));
        start = end + 1;
    }
    return names;
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// The queue is drained and the condition checked before the time is, so even a timeout of 0 gives
// one full pass.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps around.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeoutMs) return false;
        // Waits at most 10 ms, since the condition may change without a message arriving. With 4
        // ms left it waits 4.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed < 10 ? timeoutMs - elapsed : 10, QS_ALLINPUT);
    }
}

HWND FindPreviewWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindPreview, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::string StatusText(HWND preview) {
    HWND bar = GetDlgItem(preview, IDC_STATUS_BAR);
    if (bar == nullptr) return "(no status bar)";
    // The low word is the length; the high word holds the drawing type. SB_GETTEXTA takes no
    // buffer size, so the text must be sized from this first.
    const int length = LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, 0, 0));
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessageA(bar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
}

SIZE ClientSize(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

SIZE WindowSize(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}
