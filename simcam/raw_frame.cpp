/*
 * Renders the test pattern as Bayer bytes, mostly by copying. LayOutRows prepares one even and one
 * odd row of bars, each a bar period longer than the frame, and PaintRawFrame copies them at a
 * horizontal shift derived from the sequence number. PaintCode then computes the code areas pixel
 * by pixel on top. Rows and level tables stay in the painter until the width or the sensor levels
 * change, so concurrent calls need separate painters.
 */
#include "raw_frame.h"

#include <cstring>

#include "test_pattern.h"

namespace {

// Which colour the sensor sees at (x, y): red-green rows over green-blue rows.
int BayerChannel(int x, int y) { return (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2); }

uint8_t SensorValue(const RawPainter* painter, test_pattern::Rgb colour, int x, int y) {
    const int channel = BayerChannel(x, y);
    const uint8_t light = channel == 0 ? colour.r : channel == 1 ? colour.g : colour.b;
    return painter->levels[channel][light];
}

void LayOutLevels(RawPainter* painter, const SensorLevels& sensor) {
    const int channelGains[3] = {sensor.red, sensor.green, sensor.blue};
    for (int channel = 0; channel < 3; ++channel) {
        // In 64 bits: 255 x 200 x 400 x 200 % does not fit 32.
        const int64_t factor = static_cast<int64_t>(sensor.exposure) * sensor.gain * channelGains[channel];
        for (int v = 0; v < 256; ++v) {
            // Three settings of 100 give a factor of 1000000, which leaves v unchanged. Exposure
            // 150 with gain 200 gives 3000000: 50 becomes 150, and 100 becomes 300 and is cut to
            // 255.
            int64_t scaled = v * factor / 1000000;
            painter->levels[channel][v] = static_cast<uint8_t>(scaled > 255 ? 255 : scaled);
        }
    }
}

int RowLength(int width) { return width + test_pattern::BarPeriod(width); }

void LayOutRows(RawPainter* painter, int width, const SensorLevels& sensor) {
    LayOutLevels(painter, sensor);
    int length = RowLength(width);
    for (int parity = 0; parity < 2; ++parity) {
        uint8_t* row = painter->rows + parity * RowLength(painter->capacityWidth);
        // Column i is stored with its own Bayer colour, so a copy that starts at a shift keeps red
        // in even columns just when that shift is even.
        for (int i = 0; i < length; ++i)
            row[i] = SensorValue(painter, test_pattern::BarAt(width, i), i, parity);
    }
    painter->width = width;
    painter->sensor = sensor;
}

void PaintCode(RawPainter* painter, uint8_t* raw, int width, int height, uint32_t sequence, int x0, int x1, int y0,
               int y1) {
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = raw + static_cast<size_t>(y) * width;
        for (int x = x0; x < x1; ++x)
            row[x] = SensorValue(painter, test_pattern::PixelAt(width, height, sequence, x, y), x, y);
    }
}

}  // namespace

size_t RawPainterBytes(int largestWidth) { return 2 * static_cast<size_t>(RowLength(largestWidth)); }

void InitRawPainter(RawPainter* painter, uint8_t* buffer, int largestWidth) {
    *painter = RawPainter{};
    painter->rows = buffer;
    painter->capacityWidth = largestWidth;
}

bool PaintRawFrame(RawPainter* painter, uint8_t* raw, int width, int height, uint32_t sequence,
                   const SensorLevels& sensor) {
    if (width > painter->capacityWidth || width < 2 || height < 2) return false;
    // A fresh painter holds -1 for the width, so its first frame gets here and fills the tables
    // PaintCode needs.
    if (width != painter->width || !(sensor == painter->sensor)) LayOutRows(painter, width, sensor);
    // The odd row starts at an offset set by the capacity, not by the current width, as in
    // LayOutRows.
    const uint8_t* rows[2] = {painter->rows, painter->rows + RowLength(painter->capacityWidth)};
    int upper = test_pattern::UpperShift(width, sequence);
    int lower = test_pattern::LowerShift(width, sequence);
    int half = test_pattern::LowerHalfTop(height);
    for (int y = 0; y < height; ++y)
        memcpy(raw + static_cast<size_t>(y) * width, rows[y & 1] + (y < half ? upper : lower), width);
    int cell = test_pattern::CellSize(width);
    int stripEnd = test_pattern::kCodeCells * cell;
    PaintCode(painter, raw, width, height, sequence, 0, stripEnd < width ? stripEnd : width, 0,
              cell < height ? cell : height);
    int bottom = test_pattern::BottomBandTop(width, height);
    PaintCode(painter, raw, width, height, sequence, 0, cell < width ? cell : width, bottom < 0 ? 0 : bottom, height);
    return true;
}
