// Paints the test pattern (test_pattern.h) into an 8-bit Bayer frame, the
// raw data the simulated sensor delivers: red and green in even rows, green
// and blue in odd rows, red in the top-left corner.
#pragma once

#include <cstddef>
#include <cstdint>

// How bright the sensor renders the light, in percent: the exposure and the
// gain scale every channel, each colour gain its own channel.
struct SensorLevels {
    int exposure = 100;
    int gain = 100;
    int red = 100;
    int green = 100;
    int blue = 100;
};

inline bool operator==(const SensorLevels& a, const SensorLevels& b) {
    return a.exposure == b.exposure && a.gain == b.gain && a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Rows of bars laid out once per frame width and sensor levels, so that a
// frame is mostly row copies. Owns no memory: the caller provides a buffer of
// RawPainterBytes(largest width) bytes.
struct RawPainter {
    uint8_t* rows = nullptr;
    int capacityWidth = 0;
    int width = -1;
    SensorLevels sensor = {-1, -1, -1, -1, -1};
    uint8_t levels[3][256] = {};  // red, green, blue
};

size_t RawPainterBytes(int largestWidth);
void InitRawPainter(RawPainter* painter, uint8_t* buffer, int largestWidth);

// Writes width x height bytes of frame `sequence` as the sensor renders it at
// `sensor`. Returns false (and writes nothing) when the width exceeds the
// painter's capacity.
bool PaintRawFrame(RawPainter* painter, uint8_t* raw, int width, int height, uint32_t sequence,
                   const SensorLevels& sensor);
