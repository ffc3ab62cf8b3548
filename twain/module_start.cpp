// The module's start and end: the source's record exists from the load of
// the library to its unload.
#include <windows.h>

#include "source_context.h"

namespace {

struct SourceContextOwner {
    SourceContextOwner() { g_pSourceContext = CreateSourceContext(); }
    ~SourceContextOwner() {
        DestroySourceContext(g_pSourceContext);
        g_pSourceContext = nullptr;
    }
};

SourceContextOwner g_sourceContextOwner;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
