// Frames copied into a transfer's destination, and the image size they have.
#pragma once

#include <cstddef>
#include <cstdint>

#include "camera/camera_records.h"

enum class FrameOrder {
    BottomUpBgr,  // the frame buffer's own order: a bottom-up bitmap
    TopDownRgb,   // what the memory transfer hands over
};

struct FrameDest {
    uint8_t* address;
    size_t capacity;
    size_t rowStride;
    FrameOrder order;
    // The image the destination was made for; a frame of another size is
    // not that image, even when it fits. 0: any frame that fits.
    int imageWidth = 0;
    int imageHeight = 0;
};

// The pair of a resolution record that gives the image size: the third when
// set, else the second, else the first.
const ResolutionPair& ImageSizePair(const ImageResolution& resolution);
// The image size of the open camera `camera` by that rule. False when the
// library cannot say.
bool GetImageSize(int camera, int* width, int* height);

// True when a frame of `width` × `height` fits the destination and is of
// the size it was made for.
inline bool FrameFits(const FrameDest& dest, int width, int height) {
    if (width <= 0 || height <= 0 || dest.address == nullptr) return false;
    if (dest.imageWidth != 0 && (width != dest.imageWidth || height != dest.imageHeight)) return false;
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    return rowBytes <= dest.rowStride && static_cast<size_t>(height) <= dest.capacity / dest.rowStride;
}

class CopyWorkers;

// What a transfer does with a processed frame while the frame lock holds it
// still. The frame comes in the frame buffer's own layout: packed rows of
// blue-green-red pixels, bottom row first.
class FrameReader {
public:
    // Whether a frame of this size is the image the transfer was made for.
    virtual bool Accepts(int width, int height) const = 0;
    // The size of that image, for the log: 0 x 0 when any frame that fits will do.
    virtual void ImageSize(int* width, int* height) const = 0;
    // False when the frame could not be used.
    virtual bool Read(const uint8_t* frame, int width, int height) = 0;

protected:
    ~FrameReader() = default;
};

// Writes one processed frame into the destination in its order, the padding
// at the end of each bitmap row zeroed, spread over `workers` when given and
// the frame is large enough to be worth it.
void WriteFrame(const uint8_t* frame, int width, int height, const FrameDest& dest, CopyWorkers* workers = nullptr);
