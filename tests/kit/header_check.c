/* The kit's header and operations list as a maker's C compiler takes them:
 * built in C89 with pedantic errors and in C99, the layout checks in the
 * header run in each. On Windows every listed operation must have its
 * prototype: the list expands to their addresses. */
#include "vxcamsdk.h"
#include "vxcam_operations.h"

#ifdef _WIN32
typedef void (*KitEntry)(void);
#define KIT_ENTRY(name, features) (KitEntry)name,
const KitEntry kitEntries[] = {VXCAM_OPERATIONS(KIT_ENTRY)};
#else
/* Elsewhere only the records: an empty unit is not C. */
const CameraDevInfo kitDevice;
#endif
