// Writes PNG files through the tool's writers, each beside the pixels it
// holds (NAME.rgb, top row first, red-green-blue) and its size (NAME.size,
// "WIDTH HEIGHT"), for a decoder of another make to read and compare.
//
// usage: png_samples OUTPUT_FOLDER
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "png_file.h"

namespace {

struct Sample {
    const char* name;
    uint32_t width, height;
    bool noise;           // bytes no compressor shrinks, or a smooth gradient
    bool fromBmpImage;    // written the way a memory transfer writes
};

// The camera's frame size, images of one pixel and odd widths, and one that
// takes several compressed chunks.
const Sample kSamples[] = {
    {"camera-frame", 1278, 960, false, false},
    {"one-pixel", 1, 1, false, false},
    {"odd-width", 3, 2, true, false},
    {"noise", 300, 200, true, false},
    {"memory-transfer", 318, 240, false, true},
};

std::vector<uint8_t> Pixels(const Sample& sample) {
    std::vector<uint8_t> rgb(3 * static_cast<size_t>(sample.width) * sample.height);
    uint32_t state = 2463534242u;
    for (uint32_t y = 0; y < sample.height; ++y)
        for (uint32_t x = 0; x < sample.width; ++x) {
            uint8_t* p = rgb.data() + 3 * (static_cast<size_t>(y) * sample.width + x);
            for (int c = 0; c < 3; ++c) {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                p[c] = sample.noise ? static_cast<uint8_t>(state >> 24)
                                    : static_cast<uint8_t>((x * (c + 1)) / 5 + (y * (3 - c)) / 4 + 40 * c);
            }
        }
    return rgb;
}

bool WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = fwrite(data, 1, size, file) == size;
    return fclose(file) == 0 && written;
}

bool WriteSample(const std::string& folder, const Sample& sample, std::string* error) {
    const std::vector<uint8_t> rgb = Pixels(sample);
    const size_t rowBytes = 3 * static_cast<size_t>(sample.width);
    const std::string base = folder + "/" + sample.name;
    bool written;
    if (sample.fromBmpImage) {
        BmpImage image(sample.width, sample.height);
        for (uint32_t y = 0; y < sample.height; ++y) image.PutRgbRow(y, 0, rgb.data() + y * rowBytes, sample.width);
        written = image.WritePng(base + ".png", error);
    } else {
        written = WritePngRgb(base + ".png", sample.width, sample.height,
                              [&](uint32_t row, uint8_t* out) { memcpy(out, rgb.data() + row * rowBytes, rowBytes); },
                              error);
    }
    if (!written) return false;
    const std::string size = std::to_string(sample.width) + " " + std::to_string(sample.height);
    if (WriteBytes(base + ".rgb", rgb.data(), rgb.size()) && WriteBytes(base + ".size", size.data(), size.size()))
        return true;
    *error = "cannot write the pixels beside " + base + ".png";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: png_samples OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    for (const Sample& sample : kSamples) {
        std::string error;
        if (!WriteSample(argv[1], sample, &error)) {
            fprintf(stderr, "png_samples: %s: %s\n", sample.name, error.c_str());
            return 1;
        }
        printf("%s.png\n", sample.name);
    }
    return 0;
}
