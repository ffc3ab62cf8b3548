/*
 * Judges an output name in two ways: ImageFormatOf looks only at its text, while CheckOutputFolder
 * asks the file system, going from the full path to the folder and ending with a trial file in
 * ProbeFolder. Every refusal there passes through Fail, which stores the reason when the caller
 * wants one and returns false.
 */
#include "output_file.h"

#include <windows.h>

#include "png_file.h"

namespace {

bool Fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// `lower` must be in lower case. Only A to Z are folded, and both texts must end together, so
// ".bmpx" does not match ".bmp".
bool EqualsIgnoringCase(const std::string& text, const char* lower) {
    size_t i = 0;
    for (; i < text.size() && lower[i] != '\0'; ++i)
        if ((text[i] >= 'A' && text[i] <= 'Z' ? text[i] | 0x20 : text[i]) != lower[i]) return false;
    return i == text.size() && lower[i] == '\0';
}

// Permissions and read-only media tell only by trying: a file of a name of
// its own, gone again when its handle closes.
bool ProbeFolder(const std::string& folder, std::string* error) {
    const std::string stem = folder + (folder.back() == '\\' ? "" : "\\") + "twapp-probe-" +
                             std::to_string(GetCurrentProcessId()) + "-";
    DWORD lastError = ERROR_FILE_EXISTS;
    // Only a name already in use is worth another try, with the next number. Any other error ends
    // the loop at once and is the one reported.
    for (int attempt = 0; attempt < 100 && lastError == ERROR_FILE_EXISTS; ++attempt) {
        const std::string probe = stem + std::to_string(GetTickCount() + attempt) + ".tmp";
        // CREATE_NEW refuses an existing file, so the deletion on close can only hit the file made
        // here.
        HANDLE handle = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
            return true;
        }
        lastError = GetLastError();
    }
    return Fail(error, "cannot create files in the folder " + folder + " (error " + std::to_string(lastError) + ")");
}

}  // namespace

ImageFormat ImageFormatOf(const std::string& path) {
    if (HasPngExtension(path)) return ImageFormat::Png;
    // A leading dot names a hidden file, as NumberedImagePath sees it.
    const size_t folderEnd = path.find_last_of("/\\");
    const size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    const size_t dot = path.rfind('.');
    // In "images.v2\scan" the dot at 6 lies before the name at 10, so there is no extension and
    // the format is a bitmap.
    if (dot == std::string::npos || dot <= nameStart) return ImageFormat::Bitmap;
    return EqualsIgnoringCase(path.substr(dot), ".bmp") ? ImageFormat::Bitmap : ImageFormat::Unsupported;
}

bool CheckOutputFolder(const std::string& path, std::string* error) {
    char full[MAX_PATH];
    char* name = nullptr;
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, &name);
    // When the buffer is too small the call returns the size it needs, and `full` then holds no
    // usable path.
    if (length == 0 || length >= sizeof full) return Fail(error, "the name is too long");
    const DWORD attributes = GetFileAttributesA(full);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Fail(error, std::string(full) + " is a folder, not a file name");
    if (name == nullptr || name == full) return Fail(error, "the name has no folder");
    std::string folder(full, static_cast<size_t>(name - full));
    // "C:\images\" names the folder only without its last separator; "C:\" keeps it.
    if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    const DWORD folderAttributes = GetFileAttributesA(folder.c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES) return Fail(error, "the folder " + folder + " does not exist");
    if (!(folderAttributes & FILE_ATTRIBUTE_DIRECTORY)) return Fail(error, folder + " is not a folder");
    return ProbeFolder(folder, error);
}
