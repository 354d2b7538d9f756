// Pixels of captured RGBA frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

} // namespace testsupport
