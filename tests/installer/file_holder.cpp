// Holds libraries loaded the way an application holds the source and the
// camera library it has loaded, until told to let go: the installer's tests
// uninstall and install while they are held.
//
// usage: file_holder NAME FILE...
// Loads each FILE, then sets the event NAME.held and waits for NAME.release
// (both made by the test). Exit status 0 once released; 10 + the number of
// the FILE that did not load, 2 for a usage error.
#include <windows.h>
#include <shellapi.h>

#include <string>

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 3) return 2;
    const std::wstring name = arguments[1];
    HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L".held").c_str());
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, (name + L".release").c_str());
    if (held == nullptr || release == nullptr) return 2;
    for (int i = 2; i < count; ++i)
        if (LoadLibraryW(arguments[i]) == nullptr) return 10 + i - 2;
    SetEvent(held);
    WaitForSingleObject(release, INFINITE);
    return 0;
}
