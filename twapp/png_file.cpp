#include "png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
// Each byte less the same channel of the pixel to its left: the smooth
// colour changes of camera images turn into runs of small numbers, which
// deflate codes far shorter than the pixels themselves. It needs no row but
// the current one.
constexpr uint8_t kFilterSub = 1;
constexpr size_t kBytesPerPixel = 3;
// zlib's own balance of size and time.
constexpr int kCompressionLevel = Z_DEFAULT_COMPRESSION;
// Compressed data goes out in IDAT chunks of this size (the last one shorter).
constexpr size_t kIdatBytes = 64 * 1024;
// Rows and the whole stream stay well inside 32-bit sizes.
constexpr uint64_t kMaxImageData = uint64_t{1} << 31;

using ByteSink = std::function<bool(const uint8_t*, size_t)>;

void PutBigEndian32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// The deflate stream's state, ended on every way out.
class Deflater {
public:
    Deflater() { ready_ = deflateInit(&stream_, kCompressionLevel) == Z_OK; }
    ~Deflater() {
        if (ready_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ready() const { return ready_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_ = {};
    bool ready_ = false;
};

// The file from signature to IEND, handed to the sink piece by piece: the
// rows, each with its filter byte, compressed as one zlib stream that is cut
// into IDAT chunks.
class PngEncoder {
public:
    PngEncoder(uint32_t width, uint32_t height, const ByteSink& sink) : width_(width), height_(height), sink_(sink) {}

    bool Run(const RgbRowSource& rowAt) {
        const uint64_t rowBytes = 1 + 3ull * width_;
        if (width_ == 0 || height_ == 0 || rowBytes * height_ > kMaxImageData) return false;
        Deflater deflater;
        if (!deflater.ready()) return false;
        z_stream& stream = deflater.stream();
        if (!sink_(kSignature, sizeof kSignature) || !Header()) return false;
        std::vector<uint8_t> pixels(static_cast<size_t>(rowBytes - 1));
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        idat_.resize(kIdatBytes);
        stream.next_out = idat_.data();
        stream.avail_out = static_cast<uInt>(idat_.size());
        for (uint32_t y = 0; y < height_; ++y) {
            rowAt(y, pixels.data());
            FilterSub(pixels, row);
            stream.next_in = row.data();
            stream.avail_in = static_cast<uInt>(row.size());
            while (stream.avail_in > 0)
                if (!Deflate(stream, Z_NO_FLUSH)) return false;
        }
        for (;;) {
            const int rc = deflate(&stream, Z_FINISH);
            if (rc != Z_OK && rc != Z_STREAM_END) return false;
            if (stream.avail_out == 0 && !FlushIdat(stream)) return false;
            if (rc == Z_STREAM_END) break;
        }
        if (stream.avail_out < idat_.size() && !FlushIdat(stream)) return false;
        return Chunk("IEND", nullptr, 0);
    }

private:
    bool Header() {
        uint8_t header[13];
        PutBigEndian32(header, width_);
        PutBigEndian32(header + 4, height_);
        header[8] = kBitDepth;
        header[9] = kColourTypeRgb;
        header[10] = 0;  // deflate
        header[11] = 0;  // adaptive filtering, each row with its own filter byte
        header[12] = 0;  // not interlaced
        return Chunk("IHDR", header, sizeof header);
    }

    static void FilterSub(const std::vector<uint8_t>& pixels, std::vector<uint8_t>& row) {
        row[0] = kFilterSub;
        uint8_t* out = row.data() + 1;
        for (size_t i = 0; i < kBytesPerPixel; ++i) out[i] = pixels[i];
        for (size_t i = kBytesPerPixel; i < pixels.size(); ++i)
            out[i] = static_cast<uint8_t>(pixels[i] - pixels[i - kBytesPerPixel]);
    }

    bool Deflate(z_stream& stream, int flush) {
        const int rc = deflate(&stream, flush);
        // Z_BUF_ERROR only says that no progress was possible this call.
        if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
        return stream.avail_out != 0 || FlushIdat(stream);
    }

    // The compressed bytes gathered so far as one IDAT chunk; the buffer is free again.
    bool FlushIdat(z_stream& stream) {
        const size_t used = idat_.size() - stream.avail_out;
        if (!Chunk("IDAT", idat_.data(), used)) return false;
        stream.next_out = idat_.data();
        stream.avail_out = static_cast<uInt>(idat_.size());
        return true;
    }

    bool Chunk(const char (&type)[5], const uint8_t* data, size_t size) {
        uint8_t head[8];
        PutBigEndian32(head, static_cast<uint32_t>(size));
        memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
        uint8_t tail[4];
        PutBigEndian32(tail, static_cast<uint32_t>(crc));
        return sink_(head, sizeof head) && (size == 0 || sink_(data, size)) && sink_(tail, sizeof tail);
    }

    uint32_t width_;
    uint32_t height_;
    const ByteSink& sink_;
    std::vector<uint8_t> idat_;
};

}  // namespace

bool HasPngExtension(const std::string& path) {
    if (path.size() < 4) return false;
    const char* tail = path.c_str() + path.size() - 4;
    return tail[0] == '.' && (tail[1] | 0x20) == 'p' && (tail[2] | 0x20) == 'n' && (tail[3] | 0x20) == 'g';
}

std::vector<uint8_t> EncodePngRgb(uint32_t width, uint32_t height, const RgbRowSource& rowAt) {
    std::vector<uint8_t> png;
    const ByteSink append = [&png](const uint8_t* data, size_t size) {
        png.insert(png.end(), data, data + size);
        return true;
    };
    PngEncoder encoder(width, height, append);
    if (!encoder.Run(rowAt)) png.clear();
    return png;
}

bool WritePngRgb(const std::string& path, uint32_t width, uint32_t height, const RgbRowSource& rowAt,
                 std::string* error) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) {
        if (error) *error = "cannot create " + path + " (" + strerror(errno) + ")";
        return false;
    }
    int writeError = 0;
    const ByteSink write = [file, &writeError](const uint8_t* data, size_t size) {
        if (fwrite(data, 1, size, file) == size) return true;
        writeError = errno;
        return false;
    };
    PngEncoder encoder(width, height, write);
    const bool encoded = encoder.Run(rowAt);
    if (fclose(file) != 0 && writeError == 0) writeError = errno;
    if (encoded && writeError == 0) return true;
    // A partial file must not pass for an image.
    remove(path.c_str());
    if (error)
        *error = !encoded && writeError == 0
                     ? "an image of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels cannot be written as PNG"
                     : "cannot write " + path + " (" + strerror(writeError) + ")";
    return false;
}
