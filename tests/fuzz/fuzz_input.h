// The fuzzers' view of their input: numbers and records taken from it in order.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the input front to back; past its end every byte reads 0.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Done() const { return at >= size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }
    uint32_t Long() {
        const uint32_t low = Word();
        return low | (static_cast<uint32_t>(Word()) << 16);
    }
    void Fill(void* dest, size_t bytes) {
        auto* d = static_cast<uint8_t*>(dest);
        for (size_t i = 0; i < bytes; ++i) d[i] = Byte();
    }
    // A table entry, or now and then any value at all.
    template <typename T, size_t N>
    T Pick(const T (&table)[N]) {
        const uint8_t choice = Byte();
        if (choice >= 0xF0) return static_cast<T>(sizeof(T) == 2 ? Word() : Long());
        return table[choice % N];
    }
};
