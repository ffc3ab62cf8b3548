/*
 * Steers the camera library that the source has already loaded and times it without the source.
 * Load must succeed before the other calls, since it finds the module and fills the entry points
 * they use. Configure passes a frame size and rate as configuration text, and OpenMs walks through
 * a camera's opening with a hidden window as its display.
 */
#include "stand_in.h"

#include <cstdint>
#include <cstdio>

#include "bench_timing.h"

namespace {

// The caller names the full signature, __stdcall included, and nothing checks it against the
// library. A missing export stays null through the casts, so callers must test the result.
template <typename Pfn>
Pfn Export(HMODULE library, const char* name) {
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

bool StandIn::Load() {
    // Finds the library only if it is already in the process and takes no reference, so the source
    // has to keep it loaded.
    library_ = GetModuleHandleA("VXCAMSDK.dll");
    if (library_ == nullptr || !api.Load(library_)) return false;
    enumerate_ = Export<int(__stdcall*)(CameraDevInfo*, int*)>(library_, "CameraEnumerateDevice");
    init_ = Export<int(__stdcall*)(CameraDevInfo*, int, int, int*)>(library_, "CameraInit");
    return enumerate_ != nullptr && init_ != nullptr;
}

bool StandIn::Configure(const FrameSize& size) {
    char text[256];
    snprintf(text, sizeof text,
             "[camera]\nserial = VX-BENCH-1\nfriendly = Vexelor VX-BENCH\nframe_rate = %d\nresolution = %dx%d\n",
             size.frameRate, size.width, size.height);
    return api.configure(text) == 0;
}

double StandIn::OpenMs(HWND parent) {
    using PfnHandle = int(__stdcall*)(int);
    const auto capability = Export<int(__stdcall*)(int, CameraCapability*)>(library_, "CameraGetCapability");
    const auto displayInit = Export<int(__stdcall*)(int, HWND)>(library_, "CameraDisplayInit");
    const auto displaySize = Export<int(__stdcall*)(int, int, int)>(library_, "CameraSetDisplaySize");
    const auto trigger = Export<int(__stdcall*)(int, int)>(library_, "CameraSetTriggerMode");
    const auto settings =
        Export<int(__stdcall*)(int, HWND, char*, void*, void*, uint32_t)>(library_, "CameraCreateSettingPage");
    const auto resolution = Export<int(__stdcall*)(int, ImageResolution*)>(library_, "CameraGetImageResolution");
    const auto play = Export<PfnHandle>(library_, "CameraPlay");
    const auto stop = Export<PfnHandle>(library_, "CameraStop");
    const auto unInit = Export<PfnHandle>(library_, "CameraUnInit");
    // The entry points are looked up and checked before any camera is opened, so this return has
    // nothing to release and the lookups are not timed.
    if (!capability || !displayInit || !displaySize || !trigger || !settings || !resolution || !play || !stop ||
        !unInit)
        return -1;
    CameraDevInfo devices[4] = {};
    // Goes in as the room in devices and comes back as the number of cameras found.
    int count = 4;
    if (enumerate_(devices, &count) != 0 || count < 1) return -1;
    HWND display = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 640, 480, parent, nullptr, nullptr, nullptr);
    int handle = 0;
    int status = 0;
    char title[] = "source bench";
    const double ms = TimeMs([&] {
        status = init_(&devices[0], -1, -1, &handle);
        if (status != 0) return;
        CameraCapability record = {};
        ImageResolution current = {};
        // The single | runs each call even if another has failed, and a nonzero status from any of
        // them stays nonzero in the sum.
        status |= capability(handle, &record) | displayInit(handle, display) | displaySize(handle, 640, 480) |
                  trigger(handle, 0) | settings(handle, parent, title, nullptr, nullptr, 0xFFFFFF7Fu) |
                  resolution(handle, &current) | play(handle);
    });
    // A camera that was opened is stopped and released even when a later step failed, outside the
    // measured time.
    if (handle > 0) {
        stop(handle);
        unInit(handle);
    }
    if (display != nullptr) DestroyWindow(display);
    return status == 0 ? ms : -1;
}
