/*
 * Defines one global handle, which starts out null.
 */
#include "activation_context.h"

HANDLE g_hModuleActCtx = nullptr;
