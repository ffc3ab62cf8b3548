// The checks of twapp check-library on a loaded camera library: which
// operations it lacks, then the data source's calls on each camera it lists,
// in the source's order, with the records and frames they give held against
// the contract (docs/camera-library.md). Each problem is printed as found,
// once, with the features of the source it makes fail.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "library_operations.h"

class LibraryChecker {
public:
    explicit LibraryChecker(const LibraryOperations& operations) : operations_(operations) {}

    // "missing CameraX: <features> fail" for each operation the library lacks.
    void ReportMissing();
    // CameraSdkInit, CameraEnumerateDevice and each camera's session; `display`
    // is the window handed to CameraDisplayInit.
    void CheckCameras(HWND display);

    // Nothing found makes a feature every transfer needs fail, and a camera's
    // frames were checked.
    bool UsableForEveryTransfer() const;
    // The final line's text after "check-library: ".
    std::string Summary() const;

private:
    void Problem(const std::string& text, unsigned features);
    void Wrong(const std::string& what, unsigned features);
    // A wrong line when the operation is there and answered other than 0.
    bool Succeeded(LibraryOperation operation, int status, const std::string& context);
    void CheckCamera(int place, CameraDevInfo& device, HWND display);
    void CheckSession(const std::string& camera, int handle, HWND display);
    void CheckResolution(const std::string& camera, const ImageResolution& resolution,
                         const CameraCapability& capability);
    // One frame fetched, processed and released; false when none came.
    bool CheckFrame(const std::string& camera, int handle, const CameraCapability& capability,
                    const ImageResolution& resolution, bool haveResolution, uint8_t* rgb, size_t rgbBytes);

    const LibraryOperations& operations_;
    std::set<std::string> printed_;
    unsigned failing_ = 0;
    int missing_ = 0;
    int wrong_ = 0;
    int camerasListed_ = 0;
    int camerasChecked_ = 0;
    int framesChecked_ = 0;
};
