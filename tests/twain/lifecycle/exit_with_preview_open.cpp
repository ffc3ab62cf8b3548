// A host that ends its process while the source shows its preview with the
// camera streaming, without disabling or closing the source.
// Usage: exit_with_preview_open <data source> <camera library>
// Exit codes: 0 the process ended by ExitProcess as asked; 2 to 4 the
// preview never got that far.
#include <windows.h>

#include "records/twain_types.h"

namespace {

using DsEntryProc = TW_UINT16(TW_CALLINGSTYLE*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);
using CallCountProc = int(__stdcall*)(const char*);

template <typename Proc>
Proc Export(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    HMODULE source = LoadLibraryA(argv[1]);
    if (source == nullptr) return 2;
    auto entry = Export<DsEntryProc>(source, "DS_Entry");
    TW_IDENTITY app = {};
    app.Id = 1;
    TW_IDENTITY identity = {};
    identity.Id = 2;
    TW_USERINTERFACE ui = {};
    ui.ShowUI = TRUE;
    if (entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity) != TWRC_SUCCESS ||
        entry(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS)
        return 3;
    auto callCount = Export<CallCountProc>(GetModuleHandleA(argv[2]), "SimCamCallCount");
    if (callCount == nullptr) return 4;
    // Until frames are flowing: the capture thread is inside its loop.
    for (int wait = 0; wait < 500 && callCount("CameraDisplayRGB24") < 3; ++wait) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
    }
    if (callCount("CameraDisplayRGB24") < 3) return 4;
    ExitProcess(0);
}
