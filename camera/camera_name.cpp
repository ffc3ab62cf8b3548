/*
 * Makes a terminated name from record fields that may lack a terminator.
 */
#include "camera_name.h"

#include <cstring>

void CameraDisplayName(const CameraDevInfo& device, char (&name)[kCameraNameSize]) {
    const size_t friendly = strnlen(device.friendlyName, sizeof device.friendlyName);
    const bool fits = friendly < sizeof device.friendlyName;
    const char* text = fits ? device.friendlyName : device.productName;
    const size_t length = fits ? friendly : strnlen(device.productName, sizeof device.productName);
    memcpy(name, text, length);
    // At most 63 or 32 characters were copied, so this stays inside name.
    name[length] = '\0';
}
