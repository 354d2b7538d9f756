// Frames of the map scene drawn in tests: kept, compared by region and
// captured under the test folder's stage-frames.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"

#include "core/GameFunctions.h"
#include "stage/StageState.h"

namespace stagetest {

struct Frame {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    // Pixels of the rectangle that differ from the other frame.
    int Differences(const Frame& o, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                if (std::abs(rgba[i] - o.rgba[i]) + std::abs(rgba[i + 1] - o.rgba[i + 1]) +
                        std::abs(rgba[i + 2] - o.rgba[i + 2]) >
                    24)
                    ++n;
            }
        return n;
    }
    // Pixels of the rectangle that are not the colour of its top left pixel.
    int Varied(int left, int top, int right, int bottom) const
    {
        int n = 0;
        const std::size_t base = (static_cast<std::size_t>(top) * w + left) * 4;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                if (std::abs(rgba[i] - rgba[base]) + std::abs(rgba[i + 1] - rgba[base + 1]) +
                        std::abs(rgba[i + 2] - rgba[base + 2]) >
                    40)
                    ++n;
            }
        return n;
    }
};

// Draws one frame of the scene (the map scene, a shop, the arena) and keeps
// (and captures) it.
template <class Scene>
Frame DrawFrame(Scene& scene, const std::string& name)
{
    ClearDrawScreen();
    scene.Draw();
    Frame f;
    kit::test::ReadFrame(f.rgba, f.w, f.h);
    const std::filesystem::path dir = std::filesystem::path(TAVRIN_TEST_TMP) / "stage-frames";
    std::filesystem::create_directories(dir);
    kit::test::WritePng((dir / (name + ".png")).string(), f.rgba, f.w, f.h);
    return f;
}

// The camera with cell (cx, cy) under the middle of the screen.
inline void Look(int cx, int cy)
{
    gCameraZoom = 400;
    gCameraAngle = 440;
    gCameraX = cx * 64 - 320;
    gCameraY = cy * 64 - 240;
    SetCamera();
}

} // namespace stagetest
