// Shared pieces of the effect and projectile tests: the real kit on SDL's
// offscreen driver, the general images of the runtime folder's data
// libraries, the generic script and a few pixel helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DxLib.h"
#include "KitFixture.h"
#include "WindowsTestSupport.h"
#include "core/Globals.h"
#include "core/ImgManager.h"
#include "kit/TestSeams.h"

namespace effectstest {

namespace fs = std::filesystem;
using kittest::kBlue;
using kittest::kRed;
using kittest::MakeGraphFrom;
using kittest::Rgba;
using windowstest::GenericScript;
using windowstest::KitWithImages;
using windowstest::SoundBank;

struct Rect {
    int x1, y1, x2, y2; // right and bottom exclusive
};

// What a picture shows: lit pixels (any channel above 8) and their centre.
struct Coverage {
    int lit = 0;
    double cx = 0.0, cy = 0.0;
    int left = 0, right = -1; // extent of the lit columns
};

// The kit with the general images (and, when asked, the generic script).
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        images_ = std::make_unique<KitWithImages>();
        ASSERT_TRUE(images_->Open());
        ClearDrawScreen();
    }
    void TearDown() override
    {
        generic_.reset();
        images_.reset();
    }

    void UseGenericScript() { generic_ = std::make_unique<GenericScript>(); }

    static int Image(int id) { return gImgManager->GetHandle(id, 0); }

    // Of the whole draw screen, or of a rectangle of it.
    static Coverage Cover() { return Cover({0, 0, -1, -1}); }
    static Coverage Cover(Rect r)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        Coverage c;
        if (!kit::test::ReadFrame(rgba, w, h)) return c;
        if (r.x2 < 0) r = {0, 0, w, h};
        double sx = 0, sy = 0;
        c.left = r.x2;
        for (int y = r.y1; y < r.y2; ++y)
            for (int x = r.x1; x < r.x2; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
                if (p[0] <= 8 && p[1] <= 8 && p[2] <= 8) continue;
                ++c.lit;
                sx += x;
                sy += y;
                if (x < c.left) c.left = x;
                if (x > c.right) c.right = x;
            }
        if (c.lit > 0) {
            c.cx = sx / c.lit;
            c.cy = sy / c.lit;
        }
        return c;
    }

    // Writes the back buffer as a PNG under the test folder (to look at).
    static fs::path Capture(const std::string& name)
    {
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        const fs::path dir = fs::path(TAVRIN_TEST_TMP) / "effects-frames";
        fs::create_directories(dir);
        const fs::path file = dir / (name + ".png");
        if (kit::test::ReadFrame(rgba, w, h)) kit::test::WritePng(file.string(), rgba, w, h);
        return file;
    }

private:
    std::unique_ptr<KitWithImages> images_;
    std::unique_ptr<GenericScript> generic_;
};

} // namespace effectstest
