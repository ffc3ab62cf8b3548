// DG_CONTROL / DAT_IDENTITY.
#include <cstring>
#include <new>

#include "camera/camera_ops.h"
#include "handlers.h"

namespace {

// The longest friendly name that is used: 31 characters still go into ProductName, 32 make
// GetIdentity take the product name instead.
constexpr size_t kMaxFriendlyNameChars = 31;

TW_UINT16 OpenDs(SourceContext& context, const Triplet& triplet) {
    if (context.state != kStateLoaded) return Fail(context, TWCC_SEQERROR);
    if (triplet.pOrigin == nullptr) return Fail(context, TWCC_BADVALUE);
    context.appIdentity = *triplet.pOrigin;
    context.sourceIdentity = *static_cast<const TW_IDENTITY*>(triplet.pData);
    ChangeState(context, kStateOpen);
    return TWRC_SUCCESS;
}

TW_UINT16 CloseDs(SourceContext& context) {
    if (context.state < kStateOpen || context.state > kStateTransferring) return Fail(context, TWCC_SEQERROR);
    if (context.previewWin != nullptr) ShutDownPreview(context);
    context.appIdentity.Id = 0;
    context.transferFile[0] = '\0';  // the next application names its own file
    ForgetManagerEntry(context);
    context.transferFileRefused = false;
    ChangeState(context, kStateLoaded);
    ++context.closeCount;
    return TWRC_SUCCESS;
}

// With exactly one camera connected its name becomes the product name: the
// friendly name when it fits, otherwise the maker's product name.
TW_UINT16 GetIdentity(SourceContext& context, const Triplet& triplet) {
    CameraDevInfo* devices = new (std::nothrow) CameraDevInfo[kCameraListCapacity];
    if (devices == nullptr) return Fail(context, TWCC_LOWMEMORY);
    memset(devices, 0, sizeof(CameraDevInfo) * kCameraListCapacity);
    // Capacity on the way in, number of cameras found on the way out.
    int count = kCameraListCapacity;
    int status = CameraEnumerateDevice(devices, &count);
    if (status != 0) {
        delete[] devices;
        return Fail(context, TWCC_BUMMER);
    }
    // The name is written into the context, not just the reply. With no camera or several,
    // ProductName therefore keeps its last value, even one taken from a camera found earlier.
    if (count == 1) {
        const CameraDevInfo& device = devices[0];
        TW_STR32& productName = context.sourceIdentity.ProductName;
        if (strnlen(device.friendlyName, sizeof device.friendlyName) <= kMaxFriendlyNameChars)
            CopyTwainString(productName, sizeof productName, device.friendlyName, sizeof device.friendlyName);
        else
            CopyTwainString(productName, sizeof productName, device.productName, sizeof device.productName);
    }
    delete[] devices;
    memcpy(triplet.pData, &context.sourceIdentity, sizeof(TW_IDENTITY));
    return TWRC_SUCCESS;
}

}  // namespace

TW_UINT16 HandleIdentity(SourceContext& context, const Triplet& triplet) {
    switch (triplet.MSG) {
        case MSG_OPENDS: return OpenDs(context, triplet);
        case MSG_CLOSEDS: return CloseDs(context);
        case MSG_GET: return GetIdentity(context, triplet);
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
        case MSG_GETFIRST:
        case MSG_GETNEXT:
            // Applications of this source time their next call on this wait.
            Sleep(1000);
            return TWRC_SUCCESS;
        default: return Fail(context, TWCC_BADPROTOCOL);
    }
}
