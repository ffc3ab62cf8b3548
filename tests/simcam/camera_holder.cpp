// Holds a simulated camera open in a process of its own:
//   simcam_camera_holder <serial> <ready event> <quit event>
// Configures a camera of that serial number (what makes it the same camera
// for every process), opens it, sets the ready event, waits for the quit
// event and closes the camera. Exit code 0 when all of that worked.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "camera/camera_records.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    HMODULE library = LoadLibraryA("VXCAMSDK.dll");
    if (library == nullptr) return 3;
    using Init = int(__stdcall*)(CameraDevInfo*, int, int, int*);
    using UnInit = int(__stdcall*)(int);
    using Configure = int(__stdcall*)(const char*);
    auto configure =
        reinterpret_cast<Configure>(reinterpret_cast<void (*)()>(GetProcAddress(library, "SimCamConfigure")));
    auto init = reinterpret_cast<Init>(reinterpret_cast<void (*)()>(GetProcAddress(library, "CameraInit")));
    auto uninit = reinterpret_cast<UnInit>(reinterpret_cast<void (*)()>(GetProcAddress(library, "CameraUnInit")));
    if (init == nullptr || uninit == nullptr || configure == nullptr) return 4;
    char config[96];
    snprintf(config, sizeof config, "[camera]\nserial = %s\n", argv[1]);
    if (configure(config) != 0) return 8;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    HANDLE quit = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
    if (ready == nullptr || quit == nullptr) return 5;
    CameraDevInfo device;
    memset(&device, 0, sizeof device);
    strncpy(device.serialNumber, argv[1], sizeof device.serialNumber - 1);
    int handle = -1;
    if (init(&device, -1, -1, &handle) != 0) return 6;
    SetEvent(ready);
    WaitForSingleObject(quit, 60000);
    return uninit(handle) == 0 ? 0 : 7;
}
