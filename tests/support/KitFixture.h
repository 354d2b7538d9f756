// A kit opened on a small back buffer for pixel checks, and picture helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"
#include "win32/System.h"

namespace kittest {

constexpr std::uint32_t kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu, kBlue = 0x0000FFFFu, kBlack = 0x000000FFu,
                        kWhite = 0xFFFFFFFFu;

// RGBA of a pixel as 0xRRGGBBAA.
inline std::uint32_t Rgba(int r, int g, int b, int a = 255)
{
    return (std::uint32_t(r) << 24) | (std::uint32_t(g) << 16) | (std::uint32_t(b) << 8) | std::uint32_t(a);
}

// A graph made from a function of the pixel position (returns 0xRRGGBBAA).
template <class F>
int MakeGraphFrom(int w, int h, F colour)
{
    int soft = MakeARGB8ColorSoftImage(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = colour(x, y);
            DrawPixelSoftImage(soft, x, y, c >> 24, (c >> 16) & 255, (c >> 8) & 255, c & 255);
        }
    int g = CreateGraphFromSoftImage(soft);
    DeleteSoftImage(soft);
    return g;
}

// Two colours side by side: left half red, right half blue; handy for mirroring.
inline int MakeSplitGraph(int w, int h)
{
    return MakeGraphFrom(w, h, [w](int x, int) { return x < w / 2 ? kRed : kBlue; });
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit::test::Reset();
        SetGraphMode(width_, height_, 32);
        SetWaitVSyncFlag(FALSE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        ClearDrawScreen();
    }
    void TearDown() override { kit::test::Reset(); }

    std::uint32_t Px(int x, int y) { return kit::test::ReadPixel(x, y); }

    int width_ = 64;
    int height_ = 48;
};

} // namespace kittest
