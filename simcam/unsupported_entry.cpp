/*
 * Makes sure the library state is loaded, then logs the call without arguments and refuses it.
 */
#include "unsupported_entry.h"

#include "call_log.h"
#include "camera/camera_records.h"
#include "library_state.h"

int AnswerUnsupported(SimEntryIndex entry) {
    EnsureLibraryLoaded();
    RecordCall(entry, CAMERA_STATUS_NOT_SUPPORTED, "%s", "");
    return CAMERA_STATUS_NOT_SUPPORTED;
}
