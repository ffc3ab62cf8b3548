/*
 * Runs the check-library command: it makes the path absolute, reads the file's headers to say in
 * words why a file cannot load, loads the library and hands its resolved operations to a
 * LibraryChecker. ReportMissing runs before the display window is created, so gaps in the library
 * are printed even when no window can be had. The window has to outlive CheckCameras, which passes
 * its handle into the library. Findings go to standard output, usage and window errors to standard
 * error, and the exit status follows the checker's verdict once the cameras have been checked.
 */
#include "library_check.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "library_checker.h"
#include "library_operations.h"
#include "window_advice.h"

namespace {

constexpr int kExitUsable = 0;
constexpr int kExitNotUsable = 1;
constexpr int kExitNotLoaded = 2;

const char kUsage[] = "usage: twapp check-library PATH\n";
const wchar_t kDisplayClass[] = L"twapp check-library display";
// The size of a small preview window's picture.
constexpr int kDisplayWidth = 320;
constexpr int kDisplayHeight = 240;

// A window of the tool's own for CameraDisplayInit, never shown.
class DisplayWindow {
public:
    DisplayWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kDisplayClass;
        // The result needs no test here: if the class is unknown afterwards, CreateWindowExW fails
        // as well, and its error is the one kept.
        RegisterClassW(&windowClass);
        // WS_POPUP without a border makes the client area the full 320 x 240, which CheckSession
        // later reads back with GetClientRect. Without WS_VISIBLE the window stays hidden.
        window_ = CreateWindowExW(0, kDisplayClass, L"check-library", WS_POPUP, 0, 0, kDisplayWidth, kDisplayHeight,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
        // Read at once, because a later system call may overwrite the thread's last error.
        error_ = window_ == nullptr ? GetLastError() : ERROR_SUCCESS;
    }
    ~DisplayWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    // A copy would destroy the same window a second time in its destructor.
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    HWND handle() const { return window_; }
    DWORD error() const { return error_; }

private:
    HWND window_ = nullptr;
    DWORD error_ = ERROR_SUCCESS;
};

// Why a library cannot be loaded that the loader's error code does not tell:
// wine answers a missing file and a library of the other word size alike.
// Empty when the file is a library of this program's word size.
std::string UnloadableReason(const wchar_t* path) {
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? "there is no such file"
                   : "the file cannot be read, error " + std::to_string(error);
    }
    IMAGE_DOS_HEADER dos = {};
    DWORD read = 0;
    DWORD signature = 0;
    WORD machine = 0;
    // Follows the headers in file order: the DOS header, the signature at e_lfanew, then the
    // machine word right behind it. The size read is compared each time because ReadFile also
    // succeeds with fewer bytes at the end of a file, so a truncated library ends up as "not a
    // Windows library".
    const bool isImage = ReadFile(file, &dos, sizeof dos, &read, nullptr) && read == sizeof dos &&
                         dos.e_magic == IMAGE_DOS_SIGNATURE &&
                         SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
                         ReadFile(file, &signature, sizeof signature, &read, nullptr) && read == sizeof signature &&
                         signature == IMAGE_NT_SIGNATURE &&
                         ReadFile(file, &machine, sizeof machine, &read, nullptr) && read == sizeof machine;
    CloseHandle(file);
    if (!isImage) return "it is not a Windows library";
    const bool ours64 = sizeof(void*) == 8;
    const WORD ourMachine = ours64 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
    if (machine == ourMachine) return "";
    const char* theirs = machine == IMAGE_FILE_MACHINE_AMD64  ? "a 64-bit"
                         : machine == IMAGE_FILE_MACHINE_I386 ? "a 32-bit"
                                                              : "another processor's";
    return std::string("it is ") + theirs + " library and this twapp is " + (ours64 ? "64-bit" : "32-bit") +
           ": check it with the twapp of its word size, as only the source of that size loads it";
}

// UnloadableReason has already opened the file by now, so a module not found means one of the
// library's imports.
std::string LoadErrorText(DWORD error) {
    if (error == ERROR_MOD_NOT_FOUND) return "a library it needs is in neither its own folder nor the system's";
    return "the loader refuses it";
}

}  // namespace

int CheckLibraryMain(int argc, char** argv) {
    // Has to come before the next test, which takes anything starting with "--" for a usage error.
    if (argc == 3 && (strcmp(argv[2], "--help") == 0 || strcmp(argv[2], "-h") == 0)) {
        fputs(kUsage, stdout);
        return kExitUsable;
    }
    if (argc != 3 || argv[2][0] == '\0' || strncmp(argv[2], "--", 2) == 0) {
        fputs(argc < 3 ? "twapp: check-library needs the library's PATH\n" : "twapp: unexpected arguments\n",
              stderr);
        fputs(kUsage, stderr);
        return kExitNotLoaded;
    }
    // Unbuffered, so the lines already printed are not lost if the library brings the process down
    // in one of its calls.
    setvbuf(stdout, nullptr, _IONBF, 0);

    // The source loads the library by its full path; what it imports comes
    // from the library's own folder and the system's only.
    char fullPath[MAX_PATH];
    const DWORD length = GetFullPathNameA(argv[2], sizeof fullPath, fullPath, nullptr);
    wchar_t widePath[MAX_PATH];
    // GetFullPathNameA returns the size it needs when the buffer is too small, so a length of 260
    // or more means nothing usable was stored; 259 characters and the terminator still fit.
    if (length == 0 || length >= sizeof fullPath ||
        MultiByteToWideChar(CP_ACP, 0, fullPath, -1, widePath, MAX_PATH) == 0) {
        printf("check-library: cannot load %s: the path is too long\n", argv[2]);
        return kExitNotLoaded;
    }
    printf("library: %s\n", fullPath);
    const std::string unloadable = UnloadableReason(widePath);
    if (!unloadable.empty()) {
        printf("check-library: cannot load %s: %s\n", fullPath, unloadable.c_str());
        return kExitNotLoaded;
    }
    // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR requires a fully qualified path, hence the conversion
    // above.
    const HMODULE library =
        LoadLibraryExW(widePath, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) {
        const DWORD error = GetLastError();
        printf("check-library: cannot load %s: error %lu, %s\n", fullPath, static_cast<unsigned long>(error),
               LoadErrorText(error).c_str());
        return kExitNotLoaded;
    }

    // Declared before the checker, which keeps a reference to it rather than a copy.
    LibraryOperations operations;
    operations.Resolve(library);
    LibraryChecker checker(operations);
    checker.ReportMissing();
    DisplayWindow display;
    if (display.handle() == nullptr) {
        const std::string advice = SessionWindowAdvice();
        fprintf(stderr, "twapp: check-library: creating the display window failed, error %lu%s%s\n",
                static_cast<unsigned long>(display.error()), advice.empty() ? "" : ": ", advice.c_str());
        return kExitNotUsable;
    }
    checker.CheckCameras(display.handle());
    printf("check-library: %s\n", checker.Summary().c_str());
    // The library stays loaded to the end, as the source keeps it: threads it
    // started may still be running its code.
    return checker.UsableForEveryTransfer() ? kExitUsable : kExitNotUsable;
}
