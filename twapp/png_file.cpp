#include "png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kBitDepth = 8;
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kFilterNone = 0;
// Deflate with a 32 KiB window, no preset dictionary, "fastest" level;
// (0x78 << 8 | 0x01) is a multiple of 31 as the header check requires.
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};
constexpr size_t kStoredBlockMax = 65535;
constexpr uint32_t kAdlerModulus = 65521;
// The largest number of bytes whose Adler-32 sums cannot overflow 32 bits
// before they are reduced.
constexpr size_t kAdlerRun = 5552;
// Rows and the whole stream stay well inside 32-bit sizes.
constexpr uint64_t kMaxImageData = uint64_t{1} << 31;

using ByteSink = std::function<bool(const uint8_t*, size_t)>;

struct CrcTable {
    uint32_t entries[256];
    CrcTable() {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};

// Running CRC-32 as PNG chunks use it: start with 0, feed any number of pieces.
uint32_t UpdateCrc(uint32_t crc, const uint8_t* data, size_t size) {
    static const CrcTable crcTable;
    const uint32_t* table = crcTable.entries;
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBigEndian32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

class Adler32 {
public:
    void Update(const uint8_t* data, size_t size) {
        while (size > 0) {
            const size_t run = size < kAdlerRun ? size : kAdlerRun;
            for (size_t i = 0; i < run; ++i) {
                a_ += data[i];
                b_ += a_;
            }
            a_ %= kAdlerModulus;
            b_ %= kAdlerModulus;
            data += run;
            size -= run;
        }
    }
    uint32_t value() const { return b_ << 16 | a_; }

private:
    uint32_t a_ = 1;
    uint32_t b_ = 0;
};

// The file from signature to IEND, handed to the sink piece by piece. Each
// stored deflate block travels in an IDAT chunk of its own.
class PngEncoder {
public:
    PngEncoder(uint32_t width, uint32_t height, const ByteSink& sink) : width_(width), height_(height), sink_(sink) {}

    bool Run(const RgbRowSource& rowAt) {
        const uint64_t rowBytes = 1 + 3ull * width_;
        if (width_ == 0 || height_ == 0 || rowBytes * height_ > kMaxImageData) return false;
        remaining_ = rowBytes * height_;
        if (!sink_(kSignature, sizeof kSignature) || !Header()) return false;
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        block_.reserve(kStoredBlockMax);
        chunk_.reserve(sizeof kZlibHeader + 5 + kStoredBlockMax + 4);
        for (uint32_t y = 0; y < height_; ++y) {
            row[0] = kFilterNone;
            rowAt(y, row.data() + 1);
            if (!AddData(row.data(), row.size())) return false;
        }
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

    bool AddData(const uint8_t* data, size_t size) {
        while (size > 0) {
            size_t take = kStoredBlockMax - block_.size();
            if (take > size) take = size;
            block_.insert(block_.end(), data, data + take);
            adler_.Update(data, take);
            data += take;
            size -= take;
            remaining_ -= take;
            if (block_.size() == kStoredBlockMax || remaining_ == 0) {
                if (!FlushBlock()) return false;
            }
        }
        return true;
    }

    bool FlushBlock() {
        const bool last = remaining_ == 0;
        chunk_.clear();
        if (firstBlock_) chunk_.insert(chunk_.end(), kZlibHeader, kZlibHeader + sizeof kZlibHeader);
        firstBlock_ = false;
        const uint16_t length = static_cast<uint16_t>(block_.size());
        const uint16_t complement = static_cast<uint16_t>(~length);
        // BFINAL in bit 0, BTYPE 00 (stored) in bits 1-2, then LEN and NLEN little-endian.
        const uint8_t blockHeader[5] = {static_cast<uint8_t>(last ? 1 : 0), static_cast<uint8_t>(length),
                                        static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(complement),
                                        static_cast<uint8_t>(complement >> 8)};
        chunk_.insert(chunk_.end(), blockHeader, blockHeader + sizeof blockHeader);
        chunk_.insert(chunk_.end(), block_.begin(), block_.end());
        if (last) {
            uint8_t checksum[4];
            PutBigEndian32(checksum, adler_.value());
            chunk_.insert(chunk_.end(), checksum, checksum + sizeof checksum);
        }
        block_.clear();
        return Chunk("IDAT", chunk_.data(), chunk_.size());
    }

    bool Chunk(const char (&type)[5], const uint8_t* data, size_t size) {
        uint8_t head[8];
        PutBigEndian32(head, static_cast<uint32_t>(size));
        memcpy(head + 4, type, 4);
        uint32_t crc = UpdateCrc(0, head + 4, 4);
        if (size > 0) crc = UpdateCrc(crc, data, size);
        uint8_t tail[4];
        PutBigEndian32(tail, crc);
        return sink_(head, sizeof head) && (size == 0 || sink_(data, size)) && sink_(tail, sizeof tail);
    }

    uint32_t width_;
    uint32_t height_;
    const ByteSink& sink_;
    uint64_t remaining_ = 0;
    bool firstBlock_ = true;
    Adler32 adler_;
    std::vector<uint8_t> block_;
    std::vector<uint8_t> chunk_;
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
