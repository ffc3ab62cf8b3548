/*
 * Builds the operation table from the kit's list and uses it to find and name required operations
 * that a library left unbound.
 */
#include "kit_operations.h"

#include <cstdio>

const KitOperation kKitOperations[kKitOperationCount] = {
#define KIT_OPERATION_ENTRY(name, features) {kCameraEntry_##name, #name, features},
    VXCAM_OPERATIONS(KIT_OPERATION_ENTRY)
#undef KIT_OPERATION_ENTRY
};

MissingOperations FindMissingRequired(const CameraLibrary& library) {
    MissingOperations missing = {};
    for (const KitOperation& operation : kKitOperations) {
        if ((operation.features & VXCAM_FEATURES_REQUIRED) == 0 || library.entries[operation.entry] != nullptr)
            continue;
        // Cannot overflow: names has one place per operation.
        missing.names[missing.count++] = operation.name;
        if (operation.entry == kCameraEntry_CameraEnumerateDevice || operation.entry == kCameraEntry_CameraInit)
            missing.noCameraLibrary = true;
    }
    return missing;
}

const char* JoinMissingNames(const MissingOperations& missing, char* text, size_t size) {
    if (size == 0) return text;
    text[0] = '\0';
    size_t used = 0;
    for (int index = 0; index < missing.count && used < size; ++index) {
        const int written = snprintf(text + used, size - used, "%s%s", index > 0 ? ", " : "", missing.names[index]);
        if (written < 0) break;
        // snprintf returns the untruncated length. With size 8, "CameraPlay" stores seven
        // characters and a terminator but makes used 10, which ends the loop before size - used
        // could wrap.
        used += static_cast<size_t>(written);
    }
    return text;
}
