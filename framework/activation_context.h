// The module's own activation context, built from its manifest, so
// that its dialogs and controls use version 6 of the common controls and its
// libraries load under its manifest whatever the host application declares.
#pragma once

#include <windows.h>

extern HANDLE g_hModuleActCtx;  // null or INVALID_HANDLE_VALUE until built

// Builds the context from `module`'s manifest resource once; false when the
// system refuses it (the module then runs in the host's context).
bool CreateModuleActivationContext(HMODULE module);
// Builds the context of this module (g_hModuleInstance) once, when the first
// window, dialog or library load under it needs it: every application that
// lists the sources loads the module, and most never show a window of it.
void BuildModuleActivationContext();
// Releases it at the module's end.
void ReleaseModuleActivationContext();

// Makes the module's context current for the lifetime of the scope.
class ModuleActivationScope {
public:
    ModuleActivationScope() {
        if (g_hModuleActCtx != nullptr && g_hModuleActCtx != INVALID_HANDLE_VALUE)
            m_bActive = ActivateActCtx(g_hModuleActCtx, &m_cookie) != FALSE;
    }
    ~ModuleActivationScope() {
        if (m_bActive) DeactivateActCtx(0, m_cookie);
    }
    ModuleActivationScope(const ModuleActivationScope&) = delete;
    ModuleActivationScope& operator=(const ModuleActivationScope&) = delete;

private:
    ULONG_PTR m_cookie = 0;
    bool m_bActive = false;
};
