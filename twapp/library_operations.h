// A camera library's operations as the data source binds them: every one of
// the kit's list looked up by its plain name, and called through its
// prototype; one the library lacks answers CAMERA_STATUS_NOT_SUPPORTED, as
// the source answers it.
#pragma once

#include <windows.h>

#include <string>

#include "kit/vxcam_operations.h"
#include "kit/vxcamsdk.h"

enum LibraryOperation : int {
#define VXCAM_OPERATION_INDEX(name, features) kOperation_##name,
    VXCAM_OPERATIONS(VXCAM_OPERATION_INDEX)
#undef VXCAM_OPERATION_INDEX
        kOperationCount
};

struct OperationInfo {
    const char* name;
    unsigned features;  // VXCAM_FEATURE_* bits
};

extern const OperationInfo kOperationInfo[kOperationCount];

// "preview fails", "list, open, every transfer fail", or "nothing fails" when
// `features` holds none of the source's features.
std::string FeaturesFail(unsigned features);

struct LibraryOperations {
    FARPROC entries[kOperationCount] = {};

    void Resolve(HMODULE library);
    bool Has(LibraryOperation operation) const { return entries[operation] != nullptr; }
};

// The detour through void(*)() is the documented way to convert between function pointer types.
template <typename Pfn>
Pfn OperationAs(FARPROC entry) {
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(entry));
}

#define LIBRARY_CALL(operations, name, ...)                               \
    ((operations).Has(kOperation_##name)                                  \
         ? OperationAs<decltype(&::name)>((operations).entries[kOperation_##name])(__VA_ARGS__) \
         : CAMERA_STATUS_NOT_SUPPORTED)
