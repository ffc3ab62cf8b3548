// An application that only opens and closes a Data Source Manager: what every
// TWAIN application pays at its start for the sources installed on the
// machine, since the manager loads each of them to read its identity.
// usage: dsm_open_close MANAGER.dll   (exit 0 when both calls succeeded)
#include <windows.h>

#include <cstdio>

#include "records/twain_types.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: dsm_open_close MANAGER.dll\n");
        return 2;
    }
    HMODULE manager = LoadLibraryA(argv[1]);
    auto entry = manager != nullptr ? reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void (*)()>(
                                          GetProcAddress(manager, "DSM_Entry")))
                                    : nullptr;
    if (entry == nullptr) {
        fprintf(stderr, "dsm_open_close: no DSM_Entry in %s\n", argv[1]);
        return 1;
    }
    HWND window = CreateWindowExA(0, "STATIC", "dsm_open_close", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                  nullptr);
    TW_IDENTITY application = {};
    application.Version.MajorNum = 1;
    application.ProtocolMajor = 2;
    application.ProtocolMinor = 4;
    application.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    lstrcpyA(application.Manufacturer, "Vexelor");
    lstrcpyA(application.ProductFamily, "Benchmarks");
    lstrcpyA(application.ProductName, "dsm_open_close");
    TW_MEMREF parent = &window;
    const bool opened = entry(&application, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, parent) == TWRC_SUCCESS;
    const bool closed = opened && entry(&application, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, parent) == TWRC_SUCCESS;
    if (window != nullptr) DestroyWindow(window);
    FreeLibrary(manager);
    return opened && closed ? 0 : 1;
}
