// Pixels of captured RGBA frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kit/TestSeams.h"

namespace testsupport {

// The pixels of the rectangle [left, right) x [top, bottom) of an RGBA frame
// `width` pixels wide that differ from black (their channels sum above 60).
inline int LitPixels(const std::vector<std::uint8_t>& rgba, int width, int left, int top, int right, int bottom)
{
    int lit = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
            if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 60) ++lit;
        }
    }
    return lit;
}

// The same over the whole frame.
inline int LitPixels(const std::vector<std::uint8_t>& rgba)
{
    int lit = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 60) ++lit;
    return lit;
}

// A colour without its alpha.
struct Rgb {
    int r, g, b;
};

// A pixel of the current draw screen.
inline Rgb ScreenPixel(int x, int y)
{
    const std::uint32_t p = kit::test::ReadPixel(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

// Whether every channel of a lies within tolerance of b's.
inline bool Within(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

} // namespace testsupport
