/*
 * Drives a camera library through a preview session and turns each deviation it finds into a
 * printed line and a set of failing features. CheckCameras lists the devices and takes them one by
 * one through opening, streaming, a few frames and closing. Results pass from Succeeded, which
 * judges a status, to Wrong, which counts it, to Problem, which prints it and records the
 * features. Succeeded stays silent about an operation the library lacks, so ReportMissing must run
 * too for gaps to count. The verdict and the summary only read the collected totals and mean
 * something after both have run.
 */
#include "library_checker.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// A camera counts as checked only when this many frames were fetched from it.
constexpr int kFramesPerCamera = 3;
// The source's wait for a frame when no capture loop runs.
constexpr uint32_t kFrameWaitMs = 2000;
// A largest frame beyond a gigabyte of pixels is not believed: nothing is allocated for it.
constexpr int64_t kMostFrameBytes = int64_t(1) << 30;
// Bytes after the frame's pixels that processing must leave as they were.
constexpr size_t kGuardBytes = 4096;
// Fills the pixel area before processing. If CameraImageProcess writes nothing, every byte is
// still 0xA5 and the one-value test reports 165.
constexpr uint8_t kUnwritten = 0xA5;
constexpr uint8_t kGuard = 0x5A;

// The field may lack a terminator, so the length is bounded by its size; a full field gives all
// its bytes.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string SizeText(int32_t width, int32_t height) { return std::to_string(width) + " x " + std::to_string(height); }

// Not the opposite of PairUnset: 640 x 0 is neither set nor unset, and CheckResolution reports
// such a pair.
bool PairSet(const ResolutionPair& pair) { return pair.width > 0 && pair.height > 0; }
bool PairUnset(const ResolutionPair& pair) { return pair.width == 0 && pair.height == 0; }

// The image the source transfers: the region of interest, else the binned size, else the size.
const ResolutionPair& ImagePair(const ImageResolution& resolution) {
    // Tries the third pair, then the second. With 1920 x 1080, 0 x 0 and 640 x 480 the result is
    // 640 x 480. The first pair is returned even when it is not set, so callers test the result
    // with PairSet. The result refers into the argument, which CheckFrame relies on when it
    // compares addresses.
    for (int pair = 2; pair >= 1; --pair)
        if (PairSet(resolution.pairs[pair])) return resolution.pairs[pair];
    return resolution.pairs[0];
}

// Some libraries' display calls post to the window they were given.
void PumpMessages() {
    // PeekMessageW returns at once on an empty queue, so this never waits for a message.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::string Counted(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// The optional bit is no feature that can fail, so it is masked out: an operation carrying only
// that bit prints "nothing fails" and leaves failing_ as it was.
void LibraryChecker::Problem(const std::string& text, unsigned features) {
    const unsigned fails = features & ~VXCAM_FEATURE_OPTIONAL;
    const std::string line = text + ": " + FeaturesFail(fails);
    // A fault that recurs on each frame of a camera gives the same text and is printed once. The
    // same fault on another camera has that camera's number in its text and gets its own line.
    if (!printed_.insert(line).second) return;
    printf("%s\n", line.c_str());
    failing_ |= fails;
}

// Problem does not tell whether the line was new, so the size of the set before and after does.
// wrong_ therefore counts distinct lines, not occurrences.
void LibraryChecker::Wrong(const std::string& what, unsigned features) {
    const size_t before = printed_.size();
    Problem("wrong: " + what, features);
    if (printed_.size() != before) ++wrong_;
}

// Callers make the library call while passing the arguments, so `status` is already its answer.
// The missing case is tested first because LIBRARY_CALL then answers CAMERA_STATUS_NOT_SUPPORTED,
// which would otherwise count one gap as both missing and wrong.
bool LibraryChecker::Succeeded(LibraryOperation operation, int status, const std::string& context) {
    if (!operations_.Has(operation)) return false;  // reported as missing
    if (status == CAMERA_STATUS_SUCCESS) return true;
    Wrong(std::string(kOperationInfo[operation].name) + " answered " + std::to_string(status) + context,
          kOperationInfo[operation].features);
    return false;
}

void LibraryChecker::ReportMissing() {
    std::string refusedFor;
    for (int operation = 0; operation < kOperationCount; ++operation) {
        if (operations_.Has(static_cast<LibraryOperation>(operation))) continue;
        Problem(std::string("missing ") + kOperationInfo[operation].name, kOperationInfo[operation].features);
        // Counts optional operations too, so the summary can name missing ones although no feature
        // fails.
        ++missing_;
        // Only operations behind a required feature go into the refusal line below.
        if ((kOperationInfo[operation].features & VXCAM_FEATURES_REQUIRED) == 0) continue;
        refusedFor += (refusedFor.empty() ? "" : ", ") + std::string(kOperationInfo[operation].name);
    }
    // What the source says when it binds the library.
    if (!refusedFor.empty()) printf("the source refuses this library: it does not export %s\n", refusedFor.c_str());
}

void LibraryChecker::CheckCameras(HWND display) {
    // A failure is recorded but does not stop the run: the enumeration is tried anyway.
    Succeeded(kOperation_CameraSdkInit, LIBRARY_CALL(operations_, CameraSdkInit, 0), "");
    if (!operations_.Has(kOperation_CameraEnumerateDevice)) return;
    std::vector<CameraDevInfo> devices(CAMERA_LIST_CAPACITY);
    // Goes in as the room in the list and comes back as the number of cameras found.
    int count = CAMERA_LIST_CAPACITY;
    const int status = LIBRARY_CALL(operations_, CameraEnumerateDevice, devices.data(), &count);
    if (!Succeeded(kOperation_CameraEnumerateDevice, status, "")) return;
    if (count < 0 || count > CAMERA_LIST_CAPACITY) {
        Wrong("CameraEnumerateDevice set the count to " + std::to_string(count) + ", not 0 to " +
                  std::to_string(CAMERA_LIST_CAPACITY),
              VXCAM_FEATURE_LIST);
        // Brings the count back into range so the loop below stays inside `devices`: -1 becomes 0,
        // and anything too large becomes the capacity.
        count = count < 0 ? 0 : CAMERA_LIST_CAPACITY;
    }
    camerasListed_ = count;
    printf("CameraEnumerateDevice lists %s\n", Counted(count, "camera", "cameras").c_str());
    for (int place = 0; place < count; ++place) CheckCamera(place + 1, devices[place], display);
}

void LibraryChecker::CheckCamera(int place, CameraDevInfo& device, HWND display) {
    const std::string camera = "camera " + std::to_string(place);
    // Looks for a terminator within the field only; reading on to find one would run into the
    // fields that follow.
    if (memchr(device.friendlyName, 0, sizeof device.friendlyName) == nullptr)
        Wrong(camera + ": its friendly name is not terminated within its " +
                  std::to_string(sizeof device.friendlyName) + " bytes",
              VXCAM_FEATURE_LIST);
    printf("%s: \"%s\", product \"%s\"\n", camera.c_str(),
           Text(device.friendlyName, sizeof device.friendlyName).c_str(),
           Text(device.productName, sizeof device.productName).c_str());
    // Only informative: CameraInit is still tried, and its answer decides whether the camera is
    // checked.
    int opened = 0;
    if (Succeeded(kOperation_CameraIsOpened, LIBRARY_CALL(operations_, CameraIsOpened, &device, &opened),
                  " for " + camera) &&
        opened != 0)
        printf("%s: CameraIsOpened says another program has it open\n", camera.c_str());
    if (!operations_.Has(kOperation_CameraInit)) return;
    int handle = 0;
    const int status = LIBRARY_CALL(operations_, CameraInit, &device, -1, -1, &handle);
    // A camera held by another program is no fault of the library, so no problem is recorded. It
    // does not count as checked either, so if it is the only camera the verdict is still "not
    // usable".
    if (status == CAMERA_STATUS_DEVICE_IS_OPENED) {
        printf("%s: in use by another program (CameraInit answered %d): not checked\n", camera.c_str(), status);
        return;
    }
    if (!Succeeded(kOperation_CameraInit, status, " for " + camera)) return;
    // The session goes on with the odd handle, so the camera that CameraInit reported as opened
    // still reaches CameraUnInit.
    if (handle <= 0)
        Wrong(camera + ": CameraInit gave the handle " + std::to_string(handle) + ", not a positive one",
              VXCAM_FEATURE_OPEN);
    CheckSession(camera, handle, display);
}

// From CameraGetCapability to CameraUnInit, as the source's preview window
// opens, streams and closes the camera.
void LibraryChecker::CheckSession(const std::string& camera, int handle, HWND display) {
    const std::string forCamera = " for " + camera;
    CameraCapability capability = {};
    const bool haveCapability = Succeeded(
        kOperation_CameraGetCapability, LIBRARY_CALL(operations_, CameraGetCapability, handle, &capability), forCamera);
    const int32_t largestWidth = capability.largestFrameWidth;
    const int32_t largestHeight = capability.largestFrameHeight;
    // Widened before multiplying: 40000 x 30000 x 3 is 3,600,000,000, more than 32 signed bits
    // hold.
    const int64_t largestBytes = int64_t(largestWidth) * largestHeight * 3;
    bool bufferSized = largestWidth > 0 && largestHeight > 0;
    // Without an answer the record is still all zeros, and reporting those would add a second
    // problem for the same failed call.
    if (haveCapability && !bufferSized)
        Wrong(camera + ": CameraGetCapability gives a largest frame of " + SizeText(largestWidth, largestHeight) +
                  ": both must be positive",
              VXCAM_FEATURE_TRANSFER);
    // The limit is 1,073,741,824 bytes: 20000 x 17000 x 3 = 1,020,000,000 passes, 20000 x 18000 x
    // 3 = 1,080,000,000 does not.
    if (bufferSized && largestBytes > kMostFrameBytes) {
        Wrong(camera + ": CameraGetCapability gives a largest frame of " + SizeText(largestWidth, largestHeight) +
                  ", more than a gigabyte",
              VXCAM_FEATURE_TRANSFER);
        bufferSized = false;
    }

    RECT area = {};
    GetClientRect(display, &area);
    Succeeded(kOperation_CameraDisplayInit, LIBRARY_CALL(operations_, CameraDisplayInit, handle, display), forCamera);
    Succeeded(kOperation_CameraSetDisplaySize,
              LIBRARY_CALL(operations_, CameraSetDisplaySize, handle, area.right - area.left, area.bottom - area.top),
              forCamera);
    Succeeded(kOperation_CameraSetTriggerMode, LIBRARY_CALL(operations_, CameraSetTriggerMode, handle, 0), forCamera);
    ImageResolution resolution = {};
    const bool haveResolution =
        Succeeded(kOperation_CameraGetImageResolution,
                  LIBRARY_CALL(operations_, CameraGetImageResolution, handle, &resolution), forCamera);
    if (haveResolution) CheckResolution(camera, resolution, capability);
    Succeeded(kOperation_CameraPlay, LIBRARY_CALL(operations_, CameraPlay, handle), forCamera);

    int frames = 0;
    if (bufferSized && operations_.Has(kOperation_CameraGetImageBuffer)) {
        // The guard area is added to the largest frame, so even a frame of exactly that size has
        // 4096 guard bytes behind it.
        const size_t rgbBytes = static_cast<size_t>(largestBytes) + kGuardBytes;
        // Running out of memory here says nothing about the library, so it gives null and a plain
        // note instead of an exception or a recorded problem.
        std::unique_ptr<uint8_t[]> rgb(new (std::nothrow) uint8_t[rgbBytes]);
        if (rgb == nullptr) {
            printf("%s: no memory for a largest frame of %s: its frames are not checked\n", camera.c_str(),
                   SizeText(largestWidth, largestHeight).c_str());
        } else {
            // Stops at the first frame that does not come, so a camera that delivers nothing costs
            // one wait of 2000 ms, not three.
            while (frames < kFramesPerCamera &&
                   CheckFrame(camera, handle, capability, resolution, haveResolution, rgb.get(), rgbBytes)) {
                ++frames;
                PumpMessages();
            }
        }
    }
    // Stopping and closing happen whatever became of the frames, so this camera is not left
    // streaming while the next one is checked.
    Succeeded(kOperation_CameraStop, LIBRARY_CALL(operations_, CameraStop, handle), forCamera);
    Succeeded(kOperation_CameraUnInit, LIBRARY_CALL(operations_, CameraUnInit, handle), forCamera);
    // With two frames out of three, framesChecked_ still grows by two but the camera does not
    // count as checked.
    if (frames == kFramesPerCamera) ++camerasChecked_;
    framesChecked_ += frames;
    printf("%s: largest frame %s, image %s, %s\n", camera.c_str(), SizeText(largestWidth, largestHeight).c_str(),
           haveResolution ? SizeText(ImagePair(resolution).width, ImagePair(resolution).height).c_str() : "unknown",
           Counted(frames, "frame fetched", "frames fetched").c_str());
}

// Judges each pair on its own first, then the one pair that ImagePair picks against the largest
// frame. A binned size of 640 x 0 is reported, while 0 x 0 passes as not set.
void LibraryChecker::CheckResolution(const std::string& camera, const ImageResolution& resolution,
                                     const CameraCapability& capability) {
    static const char* const kPairNames[] = {"size", "binned size", "region of interest"};
    const std::string from = camera + ": CameraGetImageResolution gives ";
    const ResolutionPair* pairs = resolution.pairs;
    if (!PairSet(pairs[0]))
        Wrong(from + "a size of " + SizeText(pairs[0].width, pairs[0].height) + ": both must be positive",
              VXCAM_FEATURE_TRANSFER);
    for (int pair = 1; pair <= 2; ++pair)
        if (!PairSet(pairs[pair]) && !PairUnset(pairs[pair]))
            Wrong(from + "a " + kPairNames[pair] + " of " + SizeText(pairs[pair].width, pairs[pair].height) +
                      ": both positive when set, both 0 when not",
                  VXCAM_FEATURE_TRANSFER);
    const ResolutionPair& image = ImagePair(resolution);
    // The size comparison is skipped when either side is not positive, since that has been
    // reported already.
    if (PairSet(image) && capability.largestFrameWidth > 0 && capability.largestFrameHeight > 0 &&
        (image.width > capability.largestFrameWidth || image.height > capability.largestFrameHeight))
        Wrong(from + "an image of " + SizeText(image.width, image.height) + ", larger than the largest frame, " +
                  SizeText(capability.largestFrameWidth, capability.largestFrameHeight),
              VXCAM_FEATURE_TRANSFER);
}

// True means a frame was fetched and given back, even if problems were found in it. `rgb` must
// hold the largest frame plus the guard bytes.
bool LibraryChecker::CheckFrame(const std::string& camera, int handle, const CameraCapability& capability,
                                const ImageResolution& resolution, bool haveResolution, uint8_t* rgb,
                                size_t rgbBytes) {
    const std::string forCamera = " for " + camera;
    FrameHead head = {};
    uint8_t* raw = nullptr;
    const int status = LIBRARY_CALL(operations_, CameraGetImageBuffer, handle, &head, &raw, kFrameWaitMs);
    // Handled ahead of Succeeded to give a line that names the wait instead of a bare status.
    if (status == CAMERA_STATUS_TIMEOUT) {
        Wrong(camera + ": CameraGetImageBuffer answered " + std::to_string(status) + ": no frame within " +
                  std::to_string(kFrameWaitMs) + " ms",
              VXCAM_FEATURE_TRANSFER);
        return false;
    }
    if (!Succeeded(kOperation_CameraGetImageBuffer, status, forCamera)) return false;
    // There is no buffer to process or to release in this case.
    if (raw == nullptr) {
        Wrong(camera + ": CameraGetImageBuffer answered 0 but gave no frame", VXCAM_FEATURE_TRANSFER);
        return false;
    }
    const std::string frame = camera + ": a frame of " + SizeText(head.width, head.height);
    // Guards the writes below: `rgb` is sized for the largest frame, so a frame beyond it is
    // reported but never processed.
    bool fits = head.width > 0 && head.height > 0;
    if (!fits) {
        Wrong(frame + ": both must be positive", VXCAM_FEATURE_TRANSFER);
    } else if (head.width > capability.largestFrameWidth || head.height > capability.largestFrameHeight) {
        Wrong(frame + ", larger than the largest frame, " +
                  SizeText(capability.largestFrameWidth, capability.largestFrameHeight) +
                  ": the source hands it back unprocessed",
              VXCAM_FEATURE_TRANSFER);
        fits = false;
    }
    // When neither the region of interest nor the binned size is set, this refers to the first
    // pair, and the address comparison below detects that. A reported size of 1920 x 1080 with
    // frames of 960 x 540 then gets the longer hint.
    const ResolutionPair& image = ImagePair(resolution);
    // Frames of a region of interest or binned that the resolution does not report.
    const bool reducedUnreported = &image == &resolution.pairs[0] && head.width <= image.width &&
                                   head.height <= image.height;
    if (fits && haveResolution && PairSet(image) && (image.width != head.width || image.height != head.height))
        Wrong(frame + ", but CameraGetImageResolution gives an image of " + SizeText(image.width, image.height) +
                  (reducedUnreported ? " (frames smaller than the size: give theirs as the region of interest, "
                                       "the third pair, or as the binned size, the second)"
                                     : ""),
              VXCAM_FEATURE_TRANSFER);
    if (fits && operations_.Has(kOperation_CameraImageProcess)) {
        const size_t frameBytes = size_t(head.width) * size_t(head.height) * 3;
        // Both fills are renewed for each frame, since the previous one left its pixels here and
        // frames may differ in size.
        memset(rgb, kUnwritten, frameBytes);
        memset(rgb + frameBytes, kGuard, rgbBytes - frameBytes);
        if (Succeeded(kOperation_CameraImageProcess, LIBRARY_CALL(operations_, CameraImageProcess, handle, raw, rgb,
                                                                  &head),
                      forCamera)) {
            // One changed guard byte is enough, so the scan ends with the first.
            for (size_t at = frameBytes; at < rgbBytes; ++at) {
                if (rgb[at] == kGuard) continue;
                Wrong(camera + ": CameraImageProcess wrote past the frame's width x height x 3 bytes",
                      VXCAM_FEATURE_TRANSFER);
                break;
            }
            bool oneValue = true;
            // Ends at the first byte that differs from the first one, usually very early. A
            // uniformly black frame is reported as well, with the value 0.
            for (size_t at = 1; at < frameBytes && oneValue; ++at) oneValue = rgb[at] == rgb[0];
            if (oneValue)
                Wrong(camera + ": the processed frame is all one value (" + std::to_string(rgb[0]) + ")",
                      VXCAM_FEATURE_TRANSFER);
            Succeeded(kOperation_CameraDisplayRGB24, LIBRARY_CALL(operations_, CameraDisplayRGB24, handle, rgb, &head),
                      forCamera);
        }
    }
    // Runs for every buffer fetched, also when it was not processed or processing failed, so none
    // is held when the next frame is requested.
    Succeeded(kOperation_CameraReleaseImageBuffer, LIBRARY_CALL(operations_, CameraReleaseImageBuffer, handle, raw),
              forCamera);
    return true;
}

// Failing preview or optional operations do not matter here, but at least one camera must have
// delivered all its frames: a library with no camera attached is not confirmed.
bool LibraryChecker::UsableForEveryTransfer() const {
    return (failing_ & VXCAM_FEATURES_REQUIRED) == 0 && camerasChecked_ > 0;
}

// Failing required features take precedence over the lack of a checked camera. With one good
// camera and one preview operation missing, the text is "usable for every transfer: 1 camera, 3
// frames checked; preview fails (1 missing, 0 wrong)".
std::string LibraryChecker::Summary() const {
    const std::string counts = " (" + std::to_string(missing_) + " missing, " + std::to_string(wrong_) + " wrong)";
    if ((failing_ & VXCAM_FEATURES_REQUIRED) != 0)
        return "not usable for every transfer: " + FeaturesFail(failing_) + counts;
    if (camerasChecked_ == 0)
        return "not usable for every transfer: no camera's frames could be checked (" +
               Counted(camerasListed_, "camera", "cameras") + " listed)";
    std::string summary = "usable for every transfer: " + Counted(camerasChecked_, "camera", "cameras") + ", " +
                          Counted(framesChecked_, "frame", "frames") + " checked";
    // Required features were ruled out above, so whatever is left here does not affect transfers.
    if (failing_ != 0)
        summary += "; " + FeaturesFail(failing_) + counts;
    else if (missing_ + wrong_ > 0)
        summary += counts;
    return summary;
}
