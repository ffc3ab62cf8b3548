// The module's application object. The module has exactly one, constructed by
// static initialisation; the module's entry point runs its InitInstance when
// the module is attached to a process (a FALSE result fails the load) and its
// ExitInstance when the module is detached. It is destroyed after that, with
// the module's other static objects. All of these run under the system's
// loader lock: they may not load libraries, start or wait for threads, or
// make windows.
#pragma once

#include <windows.h>

class CModuleApp {
public:
    explicit CModuleApp(const char* appName = nullptr);
    virtual ~CModuleApp();
    CModuleApp(const CModuleApp&) = delete;
    CModuleApp& operator=(const CModuleApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // True while the module is detached because the process ends: the other
    // threads are gone already and other modules may be detached before this one.
    static bool IsProcessEnding();

    const char* m_pszAppName;
};
