// The moving test pattern of the simulated cameras, and a reader that tells
// from a processed frame which frame it is and whether it was stored the way
// the reader expects.
//
// The image (top row first, colours as red, green, blue) is cut into square
// cells of CellSize(width) pixels. The top row of cells carries the code strip:
//   cell 0        red marker
//   cells 1..32   the frame's 32-bit sequence number, most significant bit
//                 first: white for 1, black for 0
//   cell 33       white reference
// The bottom-left cell is a green marker. Everything else is eight vertical
// colour bars; the upper half of the image moves 4 pixels to the left per
// frame, the lower half 4 pixels to the right.
//
// The markers tell the row and channel order: read upside down, the green
// marker comes first; with red and blue exchanged, the first marker reads blue.
// The overlay cross line of the library (one pixel wide, through row
// height / 2 and column width / 2) stays clear of the code strip.
//
// Cells have even sides and start at even coordinates, so a 2 x 2 Bayer block
// never straddles two cells and the library's processing reproduces every cell
// colour exactly (scaled by the exposure).
#pragma once

#include <cstdint>

namespace test_pattern {

struct Rgb {
    uint8_t r, g, b;
};

constexpr int kSequenceBits = 32;
constexpr int kCodeCells = kSequenceBits + 2;
// The smallest frame the pattern fits: the code strip must end left of the
// cross line's column.
constexpr int kMinWidth = 160;
constexpr int kMinHeight = 120;
constexpr Rgb kCrossLineColour = {255, 128, 0};

inline int CellSize(int width) {
    int cell = (width / 80) & ~1;
    return cell < 2 ? 2 : cell;
}

inline int BarWidth(int width) {
    int bar = (width / 16) & ~1;
    return bar < 2 ? 2 : bar;
}

inline int BarPeriod(int width) { return 8 * BarWidth(width); }

// First row of the bottom band that holds the green marker (even).
inline int BottomBandTop(int width, int height) { return (height - CellSize(width)) & ~1; }

// First row of the lower half, whose bars move the other way (even).
inline int LowerHalfTop(int height) { return (height / 2) & ~1; }

inline int UpperShift(int width, uint32_t sequence) {
    return static_cast<int>((sequence * 4u) % static_cast<uint32_t>(BarPeriod(width)));
}

inline int LowerShift(int width, uint32_t sequence) {
    int period = BarPeriod(width);
    return (period - UpperShift(width, sequence)) % period;
}

inline Rgb BarColour(int index) {
    static const Rgb kBars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                 {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    return kBars[index & 7];
}

// Colour of the bars at position `column` of the unshifted bar sequence.
inline Rgb BarAt(int width, int column) { return BarColour((column % BarPeriod(width)) / BarWidth(width)); }

// True when (x, y) lies in the code strip or the bottom marker, which do not move.
inline bool IsCodePixel(int width, int height, int x, int y) {
    int cell = CellSize(width);
    if (y < cell && x < kCodeCells * cell) return true;
    return y >= BottomBandTop(width, height) && x < cell;
}

// Colour of pixel (x, y), top row 0, of frame `sequence` at full exposure.
inline Rgb PixelAt(int width, int height, uint32_t sequence, int x, int y) {
    const Rgb red = {255, 0, 0}, green = {0, 255, 0}, white = {255, 255, 255}, black = {0, 0, 0};
    int cell = CellSize(width);
    if (y < cell && x < kCodeCells * cell) {
        int index = x / cell;
        if (index == 0) return red;
        if (index == kCodeCells - 1) return white;
        int bit = kSequenceBits - index;
        return (sequence >> bit) & 1u ? white : black;
    }
    if (y >= BottomBandTop(width, height) && x < cell) return green;
    int shift = y < LowerHalfTop(height) ? UpperShift(width, sequence) : LowerShift(width, sequence);
    return BarAt(width, x + shift);
}

// How a buffer of width x height pixels, `rowStride` bytes apart, is stored.
enum class Layout {
    BgrBottomUp,  // what the library's processing writes, and a bottom-up bitmap
    RgbTopDown,   // what a memory transfer hands to the application
};

inline Rgb ReadPixel(const uint8_t* pixels, int height, int rowStride, Layout layout, int x, int y) {
    if (layout == Layout::BgrBottomUp) {
        const uint8_t* p = pixels + static_cast<long>(height - 1 - y) * rowStride + 3 * x;
        return {p[2], p[1], p[0]};
    }
    const uint8_t* p = pixels + static_cast<long>(y) * rowStride + 3 * x;
    return {p[0], p[1], p[2]};
}

inline int Brightest(Rgb c) { return c.r > c.g ? (c.r > c.b ? c.r : c.b) : (c.g > c.b ? c.g : c.b); }
inline int Darkest(Rgb c) { return c.r < c.g ? (c.r < c.b ? c.r : c.b) : (c.g < c.b ? c.g : c.b); }

enum class Hue { None, Red, Green, Blue };

// A marker reads as the one channel that clearly dominates, at any exposure
// the library offers.
inline Hue Classify(Rgb c) {
    int top = Brightest(c);
    if (top < 32) return Hue::None;
    int others = c.r + c.g + c.b - top;
    if (others * 4 > top) return Hue::None;
    if (top == c.r) return Hue::Red;
    return top == c.g ? Hue::Green : Hue::Blue;
}

struct Reading {
    bool valid = false;  // the markers and the white reference were found
    uint32_t sequence = 0;
    bool rowsInOrder = false;      // the top row is where the layout says
    bool channelsInOrder = false;  // red and blue are where the layout says
};

// Reads a processed frame as `layout` says it is stored.
inline Reading Read(const uint8_t* pixels, int width, int height, int rowStride, Layout layout) {
    Reading reading;
    if (pixels == nullptr || width < kMinWidth || height < kMinHeight || rowStride < 3 * width) return reading;
    int cell = CellSize(width), centre = cell / 2;
    Hue first = Classify(ReadPixel(pixels, height, rowStride, layout, centre, centre));
    Hue last = Classify(ReadPixel(pixels, height, rowStride, layout, centre, height - 1 - centre));
    if (first == Hue::Red && last == Hue::Green) {
        reading.rowsInOrder = reading.channelsInOrder = true;
    } else if (first == Hue::Green && last == Hue::Red) {
        reading.channelsInOrder = true;
    } else if (first == Hue::Blue && last == Hue::Green) {
        reading.rowsInOrder = true;
    } else if (!(first == Hue::Green && last == Hue::Blue)) {
        return reading;
    }
    int stripRow = reading.rowsInOrder ? centre : height - 1 - centre;
    auto level = [&](int cellIndex) {
        Rgb c = ReadPixel(pixels, height, rowStride, layout, cellIndex * cell + centre, stripRow);
        int high = Brightest(c);
        return Darkest(c) * 4 < high * 3 ? -1 : high;  // -1: not grey
    };
    int white = level(kCodeCells - 1);
    if (white < 32) return reading;
    uint32_t sequence = 0;
    for (int i = 1; i <= kSequenceBits; ++i) {
        int value = level(i);
        if (value < 0) return reading;
        sequence = (sequence << 1) | (value * 2 > white ? 1u : 0u);
    }
    reading.sequence = sequence;
    reading.valid = true;
    return reading;
}

// True when the library's cross line runs through column width / 2 of the frame.
inline bool HasCrossLine(const uint8_t* pixels, int width, int height, int rowStride, Layout layout) {
    if (pixels == nullptr || width < kMinWidth || height < kMinHeight || rowStride < 3 * width) return false;
    for (int i = 1; i < 8; ++i) {
        Rgb c = ReadPixel(pixels, height, rowStride, layout, width / 2, i * height / 8 - 1);
        if (c.r != kCrossLineColour.r || c.g != kCrossLineColour.g || c.b != kCrossLineColour.b) return false;
    }
    return true;
}

}  // namespace test_pattern
