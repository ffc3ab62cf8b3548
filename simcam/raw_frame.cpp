#include "raw_frame.h"

#include <cstring>

#include "test_pattern.h"

namespace {

// Which colour the sensor sees at (x, y): red-green rows over green-blue rows.
uint8_t BayerChannel(test_pattern::Rgb colour, int x, int y) {
    if ((y & 1) == 0) return (x & 1) == 0 ? colour.r : colour.g;
    return (x & 1) == 0 ? colour.g : colour.b;
}

int RowLength(int width) { return width + test_pattern::BarPeriod(width); }

void LayOutRows(RawPainter* painter, int width, int exposure) {
    for (int v = 0; v < 256; ++v) {
        int scaled = v * exposure / 100;
        painter->levels[v] = static_cast<uint8_t>(scaled > 255 ? 255 : scaled);
    }
    int length = RowLength(width);
    for (int parity = 0; parity < 2; ++parity) {
        uint8_t* row = painter->rows + parity * RowLength(painter->capacityWidth);
        for (int i = 0; i < length; ++i)
            row[i] = painter->levels[BayerChannel(test_pattern::BarAt(width, i), i, parity)];
    }
    painter->width = width;
    painter->exposure = exposure;
}

void PaintCode(RawPainter* painter, uint8_t* raw, int width, int height, uint32_t sequence, int x0, int x1, int y0,
               int y1) {
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = raw + static_cast<size_t>(y) * width;
        for (int x = x0; x < x1; ++x)
            row[x] = painter->levels[BayerChannel(test_pattern::PixelAt(width, height, sequence, x, y), x, y)];
    }
}

}  // namespace

size_t RawPainterBytes(int largestWidth) { return 2 * static_cast<size_t>(RowLength(largestWidth)); }

void InitRawPainter(RawPainter* painter, uint8_t* buffer, int largestWidth) {
    *painter = RawPainter{};
    painter->rows = buffer;
    painter->capacityWidth = largestWidth;
}

bool PaintRawFrame(RawPainter* painter, uint8_t* raw, int width, int height, uint32_t sequence, int exposure) {
    if (width > painter->capacityWidth || width < 2 || height < 2) return false;
    if (width != painter->width || exposure != painter->exposure) LayOutRows(painter, width, exposure);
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
