// A kit opened on a 640 x 480 back buffer, tile models written in the test,
// textures as TGA file images, and texture callbacks that record what the
// loader asks for.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DxLib.h"
#include "kit/TestSeams.h"

namespace kit3dtest {

struct Rgb {
    int r, g, b;
};

// 0xRRGGBBAA of a pixel of the current draw screen.
inline Rgb Pixel(const std::vector<std::uint8_t>& rgba, int w, int x, int y)
{
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * w + x) * 4;
    return Rgb{p[0], p[1], p[2]};
}

inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

inline bool Near(Rgb a, Rgb b, int tolerance = 6)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& os, Rgb c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// An uncompressed 32-bit TGA, top row first; colour(x, y) gives 0xRRGGBBAA.
inline std::string Tga(int w, int h, const std::function<std::uint32_t(int, int)>& colour)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(w & 255);
    out[13] = static_cast<char>(w >> 8);
    out[14] = static_cast<char>(h & 255);
    out[15] = static_cast<char>(h >> 8);
    out[16] = 32;
    out[17] = 0x28; // 8 alpha bits, top-left origin
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t c = colour(x, y);
            out.push_back(static_cast<char>((c >> 8) & 255));
            out.push_back(static_cast<char>((c >> 16) & 255));
            out.push_back(static_cast<char>((c >> 24) & 255));
            out.push_back(static_cast<char>(c & 255));
        }
    return out;
}

// Four quadrants: red top left, green top right, blue bottom left, yellow bottom right.
inline std::string QuadrantTga()
{
    return Tga(16, 16, [](int x, int y) -> std::uint32_t {
        if (y < 8) return x < 8 ? 0xFF0000FFu : 0x00FF00FFu;
        return x < 8 ? 0x0000FFFFu : 0xFFFF00FFu;
    });
}

constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0}, kBlack{0, 0, 0};

// A quad in the x-y plane, 0.15 a side, texture top at +y, seen from +z, as
// the game's tile models are. `material` is the .x Material body.
inline std::string TileX(const std::string& textureName,
                         const std::string& material = "1.0;1.0;1.0;1.0;;\n0.0;\n0.0;0.0;0.0;;\n1.0;1.0;1.0;;\n",
                         bool withNormals = true)
{
    std::ostringstream x;
    x << "xof 0303txt 0032\n"
         "Frame Tile {\n"
         " FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,0.0,0.0,1.0;; }\n"
         " Mesh TileMesh {\n"
         "  4;\n"
         "  -0.075;0.075;0.0;,\n"
         "  0.075;0.075;0.0;,\n"
         "  0.075;-0.075;0.0;,\n"
         "  -0.075;-0.075;0.0;;\n"
         "  2;\n"
         "  3;0,2,1;,\n"
         "  3;0,3,2;;\n";
    if (withNormals) {
        x << "  MeshNormals {\n"
             "   1;\n"
             "   0.0;0.0;1.0;;\n"
             "   2;\n"
             "   3;0,0,0;,\n"
             "   3;0,0,0;;\n"
             "  }\n";
    }
    x << "  MeshTextureCoords {\n"
         "   4;\n"
         "   0.0;0.0;,\n"
         "   1.0;0.0;,\n"
         "   1.0;1.0;,\n"
         "   0.0;1.0;;\n"
         "  }\n"
         "  MeshMaterialList {\n"
         "   1;\n"
         "   2;\n"
         "   0,\n"
         "   0;\n"
         "   Material {\n"
      << material;
    if (!textureName.empty()) x << "    TextureFilename { \"" << textureName << "\"; }\n";
    x << "   }\n"
         "  }\n"
         " }\n"
         "}\n";
    return x.str();
}

// Texture files by name; records every name asked for and every release.
struct Files {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    int reads = 0;
    int releases = 0;

    static int Read(const char* name, void** buffer, int* size, void* data)
    {
        Files& self = *static_cast<Files*>(data);
        self.asked.emplace_back(name);
        auto it = self.files.find(name);
        if (it == self.files.end()) return -1;
        char* bytes = new char[it->second.size()];
        std::copy(it->second.begin(), it->second.end(), bytes);
        *buffer = bytes;
        *size = static_cast<int>(it->second.size());
        ++self.reads;
        return 0;
    }

    static int Release(void* buffer, void* data)
    {
        ++static_cast<Files*>(data)->releases;
        delete[] static_cast<char*>(buffer);
        return 0;
    }

    int Load(const std::string& model)
    {
        return MV1LoadModelFromMem(model.data(), static_cast<int>(model.size()), Read, Release, this);
    }
};

// The game's flat-tile set-up: turned onto the ground, 64 pixels a side, no depth.
inline void SetUpFlatTile(int model)
{
    MV1SetRotationXYZ(model, VGet(static_cast<float>(-DX_PI / 2.0), 0.0f, 0.0f));
    MV1SetScale(model, VGet(1280.0f / 3.0f, 1280.0f / 3.0f, 0.0f));
    MV1SetUseZBuffer(model, FALSE);
    MV1SetWriteZBuffer(model, FALSE);
}

// The map's camera: above the ground plane (negative y), looking at the
// screen's middle (320, 0, 240) from `angle` further down the screen.
inline void MapCamera(float zoom = 400.0f, float angle = 440.0f)
{
    SetCameraNearFar(10.0f, 6000.0f);
    SetCameraPositionAndTargetAndUpVec(VGet(320.0f, -zoom, 240.0f + angle), VGet(320.0f, 0.0f, 240.0f),
                                       VGet(0.0f, -1.0f, 0.0f));
}

class Kit3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Restart();
        files_.files["tile.tga"] = QuadrantTga();
    }
    // A fresh kit: every light, material and camera setting at its default.
    void Restart()
    {
        kit::test::Reset();
        SetGraphMode(640, 480, 32);
        SetWaitVSyncFlag(FALSE);
        ASSERT_EQ(DxLib_Init(), 0);
        SetDrawScreen(DX_SCREEN_BACK);
        ClearDrawScreen();
    }
    void TearDown() override { kit::test::Reset(); }

    // The current draw screen, read once.
    void Read() { ASSERT_TRUE(kit::test::ReadFrame(frame_, w_, h_)); }
    Rgb At(int x, int y) const { return Pixel(frame_, w_, x, y); }
    // The pixel where a world point shows.
    Rgb AtWorld(VECTOR p) const
    {
        VECTOR s = ConvWorldPosToScreenPos(p);
        return Pixel(frame_, w_, static_cast<int>(s.x), static_cast<int>(s.y));
    }

    Files files_;
    std::vector<std::uint8_t> frame_;
    int w_ = 0, h_ = 0;
};

} // namespace kit3dtest
