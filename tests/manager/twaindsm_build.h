// Whether the build made the Working Group's manager for the including test:
// its target defines VX_TWAINDSM_PATH, the manager's file, or, when the
// manager's sources were not there, VX_TWAINDSM_MISSING, where they were looked for.
#pragma once

#include <string>

// Empty when TWAINDSM.dll was built, else why a test that needs it is skipped.
inline std::string TwaindsmMissingReason() {
#ifdef VX_TWAINDSM_MISSING
    return "TWAINDSM.dll not built: no manager sources with build.sh at " VX_TWAINDSM_MISSING
           " (set VX_TWAINDSM_SOURCE_DIR)";
#else
    return "";
#endif
}
