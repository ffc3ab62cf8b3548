// Folders and library copies that binding tests arrange around the module.
#pragma once

#include <string>
#include <vector>

// A new empty folder under the temporary folder, removed with what was copied
// into it (files still loaded stay behind).
class TempFolder {
public:
    explicit TempFolder(const char* tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "\\" + name; }
    // Copies `source` into the folder as `name`; returns the copy's path.
    std::string Copy(const std::string& source, const char* name);

private:
    std::string m_path;
    std::vector<std::string> m_files;
};

// The folder and file of the partial camera library built with these tests.
std::string PartialLibraryDir();
std::string PartialLibraryFile();
// The camera library that imports "vxcamhelper.dll", and that helper.
std::string DependentLibraryFile();
std::string CameraHelperFile();
// The kit's sample library without the operation `name` of the kit's list,
// or, for "every_transfer", without every operation of every transfer.
std::string LibraryWithoutDir(const std::string& name);
// A library beside it that exports none of the camera library's names.
std::string ForeignLibraryFile();
// The file a loaded module came from ("" for null).
std::string ModulePath(void* module);
