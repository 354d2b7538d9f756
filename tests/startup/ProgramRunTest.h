// The fixture of the tests that run the program itself: a folder of the
// test's own holding a copy of the runtime folder, runs with the test
// environment, and the frames they capture read back.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "Pixels.h"
#include "StartupTestSupport.h"

namespace startuptest {

// The pad's bits in a recorded input's "FRAME BITS" lines.
constexpr int kDown = 1, kLeft = 2, kRight = 4, kUp = 8, kDecide = 16, kCancel = 32, kX = 128, kY = 256, kL = 1024,
              kR = 2048;

// The index of the first line equal to `line` at or after `from`; -1 when none.
inline int Find(const std::vector<std::string>& lines, const std::string& line, int from = 0)
{
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
        if (lines[i] == line) return i;
    }
    return -1;
}

class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::path(TAVRIN_TEST_TMP) / ("program-" + TestName() + "-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        CopyRuntimeFolder(dir_);
        fs::create_directories(dir_ / "capture");
    }
    void TearDown() override
    {
        if (!HasFailure()) fs::remove_all(dir_);
    }

    ProgramRun Run(const std::vector<std::string>& args, std::map<std::string, std::string> env = {})
    {
        return RunProgram(dir_, args, env);
    }

    fs::path Capture(int frame) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", frame);
        return dir_ / "capture" / name;
    }

    std::string CaptureSpec(const std::vector<int>& frames) const
    {
        std::string spec = (dir_ / "capture").string() + ":";
        for (std::size_t i = 0; i < frames.size(); ++i) spec += (i > 0 ? "," : "") + std::to_string(frames[i]);
        return spec;
    }

    // Pixels of a captured frame (RGBA rows); empty when it is missing.
    static std::vector<std::uint8_t> Pixels(const fs::path& png)
    {
        return fs::exists(png) ? DecodePng(png) : std::vector<std::uint8_t>{};
    }

    // The RGBA rows of a PNG of the given size; empty when it cannot be read
    // or has another size.
    static std::vector<std::uint8_t> DecodePng(const fs::path& png, int width = 640, int height = 480)
    {
        // The kit reads pictures from memory: the frame goes through its own decoder.
        const std::string bytes = ReadFile(png);
        const int soft = LoadSoftImageToMem(bytes.data(), static_cast<int>(bytes.size()));
        std::vector<std::uint8_t> rgba;
        if (soft == -1) return rgba;
        int w = 0, h = 0;
        GetSoftImageSize(soft, &w, &h);
        if (w == width && h == height) {
            rgba.resize(static_cast<std::size_t>(w) * h * 4u);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int r = 0, g = 0, b = 0, a = 0;
                    GetPixelSoftImage(soft, x, y, &r, &g, &b, &a);
                    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                    p[0] = static_cast<std::uint8_t>(r);
                    p[1] = static_cast<std::uint8_t>(g);
                    p[2] = static_cast<std::uint8_t>(b);
                    p[3] = static_cast<std::uint8_t>(a);
                }
            }
        }
        DeleteSoftImage(soft);
        return rgba;
    }

    static int LitPixels(const std::vector<std::uint8_t>& rgba, int x1 = 0, int y1 = 0, int x2 = 640, int y2 = 480)
    {
        return testsupport::LitPixels(rgba, 640, x1, y1, x2, y2);
    }

    fs::path dir_;
};

} // namespace startuptest
