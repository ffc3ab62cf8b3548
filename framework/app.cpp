// The module's entry point, which runs the application object.
#include "app.h"

#include "module_instance.h"

namespace {

CModuleApp* g_pModuleApp = nullptr;
// Set between a successful InitInstance and the matching ExitInstance, so that
// a detach after a failed attach (which already ran ExitInstance) runs nothing.
bool g_bInstanceRunning = false;
bool g_bProcessEnding = false;

}  // namespace

CModuleApp::CModuleApp(const char* appName) : m_pszAppName(appName) { g_pModuleApp = this; }

CModuleApp::~CModuleApp() {
    if (g_pModuleApp == this) g_pModuleApp = nullptr;
}

BOOL CModuleApp::InitInstance() { return TRUE; }

int CModuleApp::ExitInstance() { return 0; }

bool CModuleApp::IsProcessEnding() { return g_bProcessEnding; }

// What the start files' registration of unwinding tables calls in the
// 32-bit module (see vx_without_frame_tables): nothing here unwinds.
extern "C" void VxNoFrameTables() {}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
        case DLL_PROCESS_ATTACH:
            g_hModuleInstance = instance;
            if (g_pModuleApp == nullptr) return TRUE;
            if (!g_pModuleApp->InitInstance()) {
                g_pModuleApp->ExitInstance();
                return FALSE;
            }
            g_bInstanceRunning = true;
            return TRUE;
        case DLL_PROCESS_DETACH:
            g_bProcessEnding = reserved != nullptr;
            if (g_bInstanceRunning && g_pModuleApp != nullptr) {
                g_bInstanceRunning = false;
                g_pModuleApp->ExitInstance();
            }
            return TRUE;
        default:
            return TRUE;
    }
}
