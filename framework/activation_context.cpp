// The module's activation context, built from the manifest resource that the
// module carries (resource type 24, the identifier in resources/resource_ids.h).
#include "activation_context.h"

#include <cstring>

#include "module_instance.h"
#include "resources/resource_ids.h"

HANDLE g_hModuleActCtx = nullptr;

#if defined(_WIN32)

bool CreateModuleActivationContext(HMODULE module) {
    if (g_hModuleActCtx != nullptr && g_hModuleActCtx != INVALID_HANDLE_VALUE) return true;
    ACTCTXA description;
    memset(&description, 0, sizeof description);
    description.cbSize = sizeof description;
    description.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    description.hModule = module;
    description.lpResourceName = MAKEINTRESOURCEA(IDR_MODULE_MANIFEST);
    g_hModuleActCtx = CreateActCtxA(&description);
    return g_hModuleActCtx != INVALID_HANDLE_VALUE;
}

namespace {

INIT_ONCE g_buildOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK BuildOnce(PINIT_ONCE, PVOID, PVOID*) {
    CreateModuleActivationContext(g_hModuleInstance);
    return TRUE;
}

}  // namespace

void BuildModuleActivationContext() { InitOnceExecuteOnce(&g_buildOnce, BuildOnce, nullptr, nullptr); }

void ReleaseModuleActivationContext() {
    if (g_hModuleActCtx != nullptr && g_hModuleActCtx != INVALID_HANDLE_VALUE) ReleaseActCtx(g_hModuleActCtx);
    g_hModuleActCtx = nullptr;
}

#else
void BuildModuleActivationContext() {}
#endif
