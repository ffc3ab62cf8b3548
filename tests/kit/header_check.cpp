// The kit's header and operations list in C++98, as a maker's older C++
// compiler takes them: each operation's type from its prototype.
#include "vxcamsdk.h"
#include "vxcam_operations.h"

#ifdef _WIN32
typedef void (*KitEntry)();
#define KIT_ENTRY(name, features) reinterpret_cast<KitEntry>(&name),
extern const KitEntry kitEntries[] = {VXCAM_OPERATIONS(KIT_ENTRY)};
#else
extern const CameraDevInfo kitDevice = CameraDevInfo();
#endif
