// Picture decoding: TGA pictures of every kind read as stb_image reads them,
// and pictures that cannot be what they claim refused before anything is
// allocated for them.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "KitFixture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb/stb_image.h>

namespace {

// Low byte first, as TGA stores its numbers: 2051 (0x0803) becomes 03 08. Bits above the sixteenth
// are dropped, so 65535 is the largest value that survives.
std::string Le16(int v) { return {static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)}; }

// The tests fill this by position, so the order of the fields is part of its use: {10, 24, 0, 0,
// 0, true, 4, 4} is a run-length picture of 24 bits, no map, top-down, 4 x 4. Adding or moving a
// field silently changes those lists.
struct Tga {
    int type = 2;        // 1, 2, 3, +8 for run-length encoding
    int bits = 24;       // bits a stored pixel (an index for type 1)
    int mapBits = 0;     // bits a colour-map entry (type 1)
    int mapLength = 0;   // colour-map entries
    int mapFirst = 0;    // bytes skipped before the colour map
    bool topDown = true; // descriptor bit 5
    int width = 5, height = 3;
    // Its length goes into one header byte, so at most 255 characters.
    std::string id = {}; // identification field

    std::string Header() const
    {
        std::string h;
        h += static_cast<char>(id.size());
        // The remainder makes types 1 and 9 both say that a colour map follows.
        h += static_cast<char>(type % 8 == 1 ? 1 : 0);
        h += static_cast<char>(type);
        h += Le16(mapFirst) + Le16(mapLength) + static_cast<char>(mapBits);
        h += Le16(0) + Le16(0) + Le16(width) + Le16(height);
        h += static_cast<char>(bits);
        h += static_cast<char>(topDown ? 0x20 : 0);
        return h + id;
    }
};

// A file of the given kind filled with random colours (and, when encoded,
// random packets that run across rows).
std::string RandomTga(const Tga& t, std::mt19937& rng)
{
    auto bytes = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(rng() & 255);
        return s;
    };
    std::string file = t.Header();
    // The filler before the map is a fixed byte, so a reader that fails to skip it takes wrong
    // colours. An entry takes whole bytes: 15 bits round up to 2.
    if (t.type % 8 == 1)
        file += std::string(static_cast<std::size_t>(t.mapFirst), '\x7F') + bytes(t.mapLength * ((t.mapBits + 7) / 8));
    const int pixelBytes = (t.bits + 7) / 8;
    auto pixel = [&] {
        std::string p = bytes(pixelBytes);
        // A high byte of 0x7F gives an index of at least 127 * 256 = 32512, far past the 200
        // entries used with 16-bit indexes.
        if (t.type % 8 == 1 && pixelBytes == 2)
            p[1] = static_cast<char>(rng() % 3 == 0 ? 0x7F : 0); // some beyond the map
        return p;
    };
    int left = t.width * t.height;
    if (t.type < 8) {
        for (int i = 0; i < left; ++i) file += pixel();
        return file;
    }
    while (left > 0) {
        // Capped by what is left of the picture, not of the row: at a width of 5, a run of 7 has
        // to cross into the next row.
        const int run = std::min(left, 1 + static_cast<int>(rng() % 7));
        const bool repeat = rng() % 2 == 0;
        // The top bit marks a repeated pixel and the low seven hold the count less one: a repeat
        // of 5 is 0x84, five separate pixels 0x04.
        file += static_cast<char>((repeat ? 0x80 : 0) | (run - 1));
        if (repeat) file += pixel();
        else
            for (int i = 0; i < run; ++i) file += pixel();
        left -= run;
    }
    return file;
}

// The kit's pixels of a picture in memory as RGBA rows; empty when refused.
std::vector<std::uint8_t> KitPixels(const std::string& file, int& w, int& h)
{
    // On refusal w and h keep the caller's values.
    std::vector<std::uint8_t> out;
    const int soft = LoadSoftImageToMem(file.data(), static_cast<int>(file.size()));
    if (soft == -1) return out;
    GetSoftImageSize(soft, &w, &h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r, g, b, a;
            GetPixelSoftImage(soft, x, y, &r, &g, &b, &a);
            out.insert(out.end(), {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                   static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)});
        }
    DeleteSoftImage(soft);
    return out;
}

} // namespace

TEST(KitImageDecoding, TgaPicturesOfEveryKindReadAsStbImageReadsThem)
{
    kit::test::Reset();
    // A fixed seed gives the same files on each run, so a failure can be repeated. Adding a kind
    // in the middle changes the bytes of those after it.
    std::mt19937 rng(17);
    std::vector<Tga> kinds;
    for (int rle : {0, 8}) {
        for (int bits : {8, 15, 16, 24, 32}) kinds.push_back({2 + rle, bits});
        for (int bits : {8, 16, 24}) kinds.push_back({3 + rle, bits});
        for (int mapBits : {8, 15, 16, 24, 32})
            for (int bits : {8, 16}) kinds.push_back({1 + rle, bits, mapBits, 200, 0});
    }
    // Run-length with a map of three entries. The reader must pass 7 bytes of identification and 4
    // of filler before the 9 bytes of the map.
    Tga skipped{9, 8, 24, 3, 4};
    skipped.id = "picture";
    kinds.push_back(skipped);
    for (Tga kind : kinds)
        for (bool topDown : {true, false}) {
            kind.topDown = topDown;
            SCOPED_TRACE(testing::Message() << "type " << kind.type << ", " << kind.bits << " bits, map "
                                            << kind.mapBits << ", top-down " << topDown);
            const std::string file = RandomTga(kind, rng);
            int w = 0, h = 0;
            const std::vector<std::uint8_t> ours = KitPixels(file, w, h);
            int sw = 0, sh = 0, comps = 0;
            stbi_uc* theirs = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                                    static_cast<int>(file.size()), &sw, &sh, &comps, 4);
            ASSERT_NE(theirs, nullptr);
            // Must stop the test on a mismatch: the comparison below reads as many bytes from
            // stb_image's buffer as ours holds.
            ASSERT_EQ(ours.size(), static_cast<std::size_t>(sw) * sh * 4);
            EXPECT_EQ(w, sw);
            EXPECT_EQ(h, sh);
            EXPECT_TRUE(std::equal(ours.begin(), ours.end(), theirs));
            stbi_image_free(theirs);
        }
}

TEST(KitImageDecoding, PicturesThatCannotBeWhatTheyClaimAreRefused)
{
    kit::test::Reset();
    auto tga = [](Tga t, std::string body) { return t.Header() + body; };
    const std::string pixel24(3, '\x40');
    // Worked sizes: the early-ending packets give 4 + 2 of 16 pixels, the plain picture has 36 of
    // 48 bytes, and the cut map has 20 bytes where 16 entries of 3 need 48.
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        // 17 bytes of run-length TGA declaring 2051 x 34816 pixels.
        {"a run-length picture far larger than its packets",
         tga({10, 24, 0, 0, 0, true, 2051, 34816}, "").substr(0, 17)},
        {"run-length packets that end early", tga({10, 24, 0, 0, 0, true, 4, 4}, "\x83" + pixel24 + "\x81" + pixel24)},
        {"a plain picture with its last row missing", tga({2, 24, 0, 0, 0, true, 4, 4}, std::string(36, '\x40'))},
        {"a colour map cut short", tga({1, 8, 24, 16, 0, true, 2, 2}, std::string(20, '\x40'))},
        {"a side beyond the kit's largest", tga({10, 8, 0, 0, 0, true, 65535, 1}, std::string(600, '\xFF'))},
        {"more pixels than the kit takes (5000 x 5000)", tga({2, 8, 0, 0, 0, true, 5000, 5000}, "")},
        {"an unknown kind", tga({4, 24, 0, 0, 0, true, 1, 1}, pixel24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        EXPECT_TRUE(KitPixels(c.file, w, h).empty());
        // The same bytes go through the graph loader too, so both ways in must refuse them.
        EXPECT_EQ(CreateGraphFromMem(c.file.data(), static_cast<int>(c.file.size())), -1);
    }

    // The largest count of pixels a file can hold is accepted: 128 pixels a
    // packet of four bytes.
    std::string packets;
    // 0xFF is the repeat bit plus 127, so 128 pixels: four packets make exactly the 128 x 4 = 512
    // declared.
    for (int i = 0; i < 4; ++i) packets += "\xFF" + pixel24;
    int w = 0, h = 0;
    EXPECT_EQ(KitPixels(tga({10, 24, 0, 0, 0, true, 128, 4}, packets), w, h).size(), 128u * 4 * 4);
}
