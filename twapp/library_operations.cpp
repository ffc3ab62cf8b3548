/*
 * Holds the table of operation names and features, looks the names up in a loaded library, and
 * words which features fail.
 */
#include "library_operations.h"

// Expanded from the same list as the LibraryOperation enum, so an enum value is also the index of
// its entry.
const OperationInfo kOperationInfo[kOperationCount] = {
#define VXCAM_OPERATION_INFO(name, features) {#name, features},
    VXCAM_OPERATIONS(VXCAM_OPERATION_INFO)
#undef VXCAM_OPERATION_INFO
};

namespace {

struct FeatureName {
    unsigned feature;
    const char* name;
    bool plural;
};

constexpr FeatureName kFeatureNames[] = {
    {VXCAM_FEATURE_LIST, "list", false},
    {VXCAM_FEATURE_OPEN, "open", false},
    {VXCAM_FEATURE_TRANSFER, "every transfer", false},
    {VXCAM_FEATURE_PREVIEW, "preview", false},
    {VXCAM_FEATURE_SETTINGS, "settings pages", true},
};

}  // namespace

std::string FeaturesFail(unsigned features) {
    std::string names;
    int count = 0;
    bool plural = false;
    for (const FeatureName& feature : kFeatureNames) {
        if ((features & feature.feature) == 0) continue;
        if (count++ > 0) names += ", ";
        names += feature.name;
        // Keeps the last name's number, which matters only when it is the sole one: "settings
        // pages fail", but "preview fails".
        plural = feature.plural;
    }
    if (count == 0) return "nothing fails";
    return names + (count > 1 || plural ? " fail" : " fails");
}

void LibraryOperations::Resolve(HMODULE library) {
    // GetProcAddress gives null for a name that is not exported, which is what Has tests.
    for (int operation = 0; operation < kOperationCount; ++operation)
        entries[operation] = GetProcAddress(library, kOperationInfo[operation].name);
}
