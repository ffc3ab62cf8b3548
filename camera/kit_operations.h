// The operations of the kit's list (kit/vxcam_operations.h) as entries of the
// bound table, each with the feature that fails without it: the one list the
// contract's page, the binding and twapp check-library share.
#pragma once

#include <cstddef>

#include "camera_library.h"
#include "kit/vxcam_operations.h"

struct KitOperation {
    CameraEntryIndex entry;
    const char* name;
    unsigned features;  // VXCAM_FEATURE_* bits
};

#define KIT_OPERATION_COUNT(name, features) +1
constexpr int kKitOperationCount = 0 VXCAM_OPERATIONS(KIT_OPERATION_COUNT);
#undef KIT_OPERATION_COUNT

extern const KitOperation kKitOperations[kKitOperationCount];

// The operations of the features every transfer needs that a bound library lacks.
struct MissingOperations {
    int count;
    const char* names[kKitOperationCount];  // in the list's order
    // Without CameraEnumerateDevice or CameraInit no camera can be found or
    // opened: the file is no camera library at all.
    bool noCameraLibrary;
};

MissingOperations FindMissingRequired(const CameraLibrary& library);

// The names joined by ", " into `text`, shortened to fit; returns `text`.
const char* JoinMissingNames(const MissingOperations& missing, char* text, size_t size);
