// Images: data-library resources, divided loading, soft images, loading on
// another thread, tiles, and handles before anything is drawn.
#include <thread>

#include "KitFixture.h"
#include "win32/Resource.h"

using namespace kittest;

namespace {

class LibraryTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        module_ = LoadLibraryA("kitdata.dll");
        ASSERT_NE(module_, nullptr) << "fixture library missing from the working directory";
    }
    void TearDown() override
    {
        SetResourceModule(nullptr);
        if (module_) FreeLibrary(module_);
        KitTest::TearDown();
    }
    HMODULE module_ = nullptr;
};

} // namespace

TEST_F(LibraryTest, LoadsPicturesByIdFromTheCurrentModule)
{
    EXPECT_EQ(LoadGraphToResource(100001), -1); // no module chosen yet
    SetResourceModule(module_);
    EXPECT_EQ(GetResourceModule(), module_);

    int byId = LoadGraphToResource(100001); // PNG under the id's low 16 bits (34465)
    ASSERT_GT(byId, 0);
    int w = 0, h = 0;
    GetGraphSize(byId, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    int byName = LoadGraphToResource(MAKEINTRESOURCEA(100001 & 0xFFFF), "PNG");
    ASSERT_GT(byName, 0);
    EXPECT_NE(byName, byId);

    // A number's text is a string name, which these libraries do not hold.
    EXPECT_EQ(LoadGraphToResource("34465", "PNG"), -1);
    EXPECT_EQ(LoadGraphToResource(MAKEINTRESOURCEA(4242), "PNG"), -1);
    EXPECT_EQ(LoadGraphToResource(MAKEINTRESOURCEA(34465), "TGA"), -1);

    DrawGraph(0, 0, byName, TRUE);
    EXPECT_EQ(Px(0, 0), kRed);
    EXPECT_EQ(Px(7, 3), kBlue);

    // TGA: the id form finds it too; its black pixel takes the trans colour.
    int tga = LoadGraphToResource(132995);
    ASSERT_GT(tga, 0);
    DrawBox(20, 20, 30, 30, GetColor(255, 255, 255), TRUE);
    DrawGraph(20, 20, tga, TRUE);
    EXPECT_EQ(Px(20, 20), kWhite);
    EXPECT_EQ(Px(21, 20), kGreen);
    DrawGraph(20, 20, tga, FALSE);
    EXPECT_EQ(Px(20, 20), kBlack);

    SetResourceModule(nullptr);
    EXPECT_EQ(LoadGraphToResource(100001), -1);
}

TEST_F(LibraryTest, DividedLoadingNeedsAPictureLargeEnough)
{
    SetResourceModule(module_);
    int cells[4] = {0, 0, 0, 0};
    // 2 across x 1 down of 4x4 from the 8x4 picture: red then blue.
    EXPECT_EQ(LoadDivGraphToResource(100001, 2, 2, 1, 4, 4, cells), 0);
    EXPECT_GT(cells[0], 0);
    EXPECT_GT(cells[1], 0);
    DrawGraph(0, 0, cells[1], FALSE);
    EXPECT_EQ(Px(0, 0), kBlue);

    // The 10x10 picture is smaller than 4x4 cells of 3x3 (12x12): nothing is made.
    int before = GetGraphNum();
    int grid[16];
    std::fill(std::begin(grid), std::end(grid), 77);
    EXPECT_EQ(LoadDivGraphToResource(MAKEINTRESOURCEA(100002 & 0xFFFF), "PNG", 16, 4, 4, 3, 3, grid), -1);
    EXPECT_EQ(grid[0], 77);
    EXPECT_EQ(GetGraphNum(), before);
    // 3x3 of 3x3 fits.
    EXPECT_EQ(LoadDivGraphToResource(MAKEINTRESOURCEA(100002 & 0xFFFF), "PNG", 9, 3, 3, 3, 3, grid), 0);
    // More cells than the grid holds, or an empty grid, is refused.
    EXPECT_EQ(LoadDivGraphToResource(100002, 10, 3, 3, 3, 3, grid), -1);
    EXPECT_EQ(LoadDivGraphToResource(100002, 1, 0, 1, 3, 3, grid), -1);
}

TEST_F(LibraryTest, FilesSoftImagesAndMemory)
{
    std::string path = std::string(KIT_FIXTURE_DIR) + "/split.png";
    int g = LoadGraph(path.c_str());
    ASSERT_GT(g, 0);
    int rev = LoadReverseGraph(path.c_str());
    DrawGraph(0, 0, rev, FALSE);
    EXPECT_EQ(Px(0, 0), kBlue);
    int cells[2];
    EXPECT_EQ(LoadDivGraph(path.c_str(), 2, 2, 1, 4, 4, cells), 0);
    EXPECT_EQ(LoadDivGraph(path.c_str(), 2, 2, 1, 5, 4, cells), -1);
    EXPECT_EQ(LoadGraph("no such file.png"), -1);

    std::string bytes;
    ASSERT_TRUE(win32::ReadWholeFile(path, bytes));
    int soft = LoadSoftImageToMem(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_GT(soft, 0);
    int w = 0, h = 0;
    EXPECT_EQ(GetSoftImageSize(soft, &w, &h), 0);
    EXPECT_EQ(w, 8);
    int right = CreateGraphFromRectSoftImage(soft, 4, 0, 4, 4);
    EXPECT_EQ(CreateGraphFromRectSoftImage(soft, 5, 0, 4, 4), -1); // reaches outside
    EXPECT_EQ(DeleteSoftImage(soft), 0);
    EXPECT_EQ(GetSoftImageSize(soft, &w, &h), -1);
    ClearDrawScreen();
    DrawGraph(0, 0, right, FALSE);
    EXPECT_EQ(Px(0, 0), kBlue);

    int fromMem = CreateGraphFromMem(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_GT(fromMem, 0);
    // Truncated or garbage file images fail cleanly.
    EXPECT_EQ(CreateGraphFromMem(bytes.data(), 20), -1);
    EXPECT_EQ(CreateGraphFromMem("not a picture at all", 20), -1);
    EXPECT_EQ(LoadSoftImageToMem(bytes.data(), 0), -1);
}

TEST_F(KitTest, LoadedOnAnotherThreadDrawnOnThisOne)
{
    int g = -1, w = 0, h = 0;
    std::thread loader([&] {
        g = MakeSplitGraph(8, 4);
        GetGraphSize(g, &w, &h);                  // sizes are known before any upload
        EXPECT_EQ(DrawGraph(0, 0, g, FALSE), -1); // drawing belongs to the drawing thread
    });
    loader.join();
    ASSERT_GT(g, 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(DrawGraph(0, 0, g, FALSE), 0);
    EXPECT_EQ(Px(0, 0), kRed);
    EXPECT_EQ(Px(4, 0), kBlue);
    // Deleting on another thread is safe: the texture goes at the next flip.
    std::thread([&] { EXPECT_EQ(DeleteGraph(g), 0); }).join();
    EXPECT_EQ(ScreenFlip(), 0);
    EXPECT_EQ(DrawGraph(0, 0, g, FALSE), -1);
}

TEST_F(KitTest, HandlesWorkBeforeInitialisation)
{
    kit::test::Reset();
    int g = MakeSplitGraph(8, 4);
    ASSERT_GT(g, 0);
    int w = 0, h = 0;
    EXPECT_EQ(GetGraphSize(g, &w, &h), 0);
    EXPECT_EQ(w, 8);
    int d = DerivationGraph(4, 0, 4, 4, g);
    EXPECT_GT(d, 0);
    EXPECT_EQ(GetGraphSize(d, &w, &h), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(DrawGraph(0, 0, g, FALSE), -1);
    EXPECT_EQ(GetGraphSize(-1, &w, &h), -1);
    EXPECT_EQ(GetGraphSize(0, &w, &h), -1);
    EXPECT_EQ(DeleteGraph(12345678), -1);
}

TEST_F(KitTest, WidePicturesAreTiledAndDrawSeamlessly)
{
    kit::test::SetMaxTextureSize(16); // tiles of 14 pixels plus borders
    // A 40x6 picture of vertical stripes: colour by column.
    auto colour = [](int x, int) { return Rgba(x * 6, 255 - x * 6, (x % 2) * 255); };
    int g = MakeGraphFrom(40, 6, colour);
    DrawGraph(3, 5, g, FALSE);
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Px(3 + x, 7), colour(x, 0)) << "column " << x;
    // A rectangle that straddles the seam at column 14, stretched by 2.
    ClearDrawScreen();
    EXPECT_EQ(DrawRectExtendGraph(0, 0, 20, 4, 10, 0, 10, 2, g, FALSE), 0);
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Px(x, 1), colour(10 + x / 2, 0)) << "column " << x;
    // Mirrored across the seams.
    ClearDrawScreen();
    DrawTurnGraph(0, 0, g, FALSE);
    for (int x = 0; x < 40; ++x) ASSERT_EQ(Px(x, 0), colour(39 - x, 0)) << "column " << x;
    kit::test::SetMaxTextureSize(0);
    EXPECT_GE(kit::test::GetMaxTextureSize(), 4096);
}

TEST_F(KitTest, PiecesOfASoftImageKeepWhatTheyWereCutFrom)
{
    // Pieces share the soft image's pixels until they are drawn: writing the
    // soft image afterwards, deleting it, or filling a piece must not reach
    // the other pieces. Pieces wider than a texture are tiled.
    kit::test::SetMaxTextureSize(8);
    auto colour = [](int x, int y) { return Rgba(x * 10, y * 30, 77); };
    int soft = MakeARGB8ColorSoftImage(24, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 24; ++x) {
            std::uint32_t c = colour(x, y);
            DrawPixelSoftImage(soft, x, y, c >> 24, (c >> 16) & 255, (c >> 8) & 255, 255);
        }
    int left = CreateGraphFromRectSoftImage(soft, 2, 1, 12, 4);
    int right = CreateGraphFromRectSoftImage(soft, 14, 0, 10, 6);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    EXPECT_EQ(DrawPixelSoftImage(soft, 3, 2, 0, 255, 0, 255), 0);
    int r = 0, g = 0, b = 0, a = 0;
    EXPECT_EQ(GetPixelSoftImage(soft, 3, 2, &r, &g, &b, &a), 0);
    EXPECT_EQ(Rgba(r, g, b, a), kGreen);
    int later = CreateGraphFromRectSoftImage(soft, 3, 2, 1, 1);
    EXPECT_EQ(DeleteSoftImage(soft), 0);
    EXPECT_EQ(FillGraph(DerivationGraph(1, 1, 2, 2, right), 0, 0, 255), 0);

    DrawGraph(0, 0, left, FALSE);
    DrawGraph(0, 10, right, FALSE);
    DrawGraph(30, 30, later, FALSE);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(Px(x, y), colour(2 + x, 1 + y)) << "left " << x << "," << y;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool filled = x >= 1 && x < 3 && y >= 1 && y < 3;
            ASSERT_EQ(Px(x, 10 + y), filled ? kBlue : colour(14 + x, y)) << "right " << x << "," << y;
        }
    EXPECT_EQ(Px(30, 30), kGreen);
    kit::test::SetMaxTextureSize(0);
}

TEST_F(KitTest, DrawnPicturesKeepOnlyTheirTexturesAndStillChange)
{
    // Drawn once, a picture's pixels live in its textures only: what changes
    // it afterwards must reach the textures, and new tiles must come from them.
    auto colour = [](int x, int y) { return Rgba(x * 20, y * 20, 128); };
    int g = MakeGraphFrom(12, 10, colour);
    DrawGraph(0, 0, g, FALSE);
    ASSERT_EQ(Px(5, 6), colour(5, 6));

    // Tiles made again under a smaller limit, from the textures.
    kit::test::SetMaxTextureSize(8);
    ClearDrawScreen();
    DrawGraph(0, 0, g, FALSE);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) ASSERT_EQ(Px(x, y), colour(x, y)) << x << "," << y;

    // A fill over a seam, of a derived part of it.
    int part = DerivationGraph(4, 2, 6, 5, g);
    EXPECT_EQ(FillGraph(part, 0, 255, 0), 0);
    ClearDrawScreen();
    DrawGraph(0, 0, g, FALSE);
    EXPECT_EQ(Px(4, 2), kGreen);
    EXPECT_EQ(Px(9, 6), kGreen);
    EXPECT_EQ(Px(3, 2), colour(3, 2));
    EXPECT_EQ(Px(10, 6), colour(10, 6));
    EXPECT_EQ(Px(9, 7), colour(9, 7));
    // Off the drawing thread the textures cannot be reached.
    int result = 0;
    std::thread([&] { result = FillGraph(g, 0, 0, 255); }).join();
    EXPECT_EQ(result, -1);

    // The screen copied into it.
    ClearDrawScreen();
    DrawBox(0, 0, 3, 3, GetColor(255, 0, 0), TRUE);
    EXPECT_EQ(GetDrawScreenGraph(0, 0, 3, 3, g), 0);
    ClearDrawScreen();
    DrawGraph(20, 20, g, FALSE);
    EXPECT_EQ(Px(22, 22), kRed);
    EXPECT_EQ(Px(23, 22), colour(3, 2));
    EXPECT_EQ(Px(26, 24), kGreen);
    kit::test::SetMaxTextureSize(0);
}

TEST_F(KitTest, RestoreCallbackRunsOnRequest)
{
    static int calls = 0;
    static void* seen = nullptr;
    int token = 0;
    SetGraphicsDeviceRestoreCallbackFunction(
        [](void* data) {
            ++calls;
            seen = data;
        },
        &token);
    kit::test::TriggerGraphicsRestore();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &token);
    SetGraphicsDeviceRestoreCallbackFunction(nullptr, nullptr);
    kit::test::TriggerGraphicsRestore();
    EXPECT_EQ(calls, 1);
}

namespace {

std::uint32_t Crc32(const std::string& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string Be32(std::uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

// A PNG signature and header chunk claiming width x height, then nothing.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    std::string body = "IHDR" + Be32(width) + Be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + body + Be32(Crc32(body));
}

} // namespace

TEST_F(KitTest, PicturesClaimingHugeSizesFailCleanly)
{
    for (auto [w, h] : {std::pair{60000u, 60000u}, std::pair{2000000u, 1u}, std::pair{16u, 16u}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        std::string png = PngHeaderOnly(w, h); // no image data follows
        EXPECT_EQ(CreateGraphFromMem(png.data(), static_cast<int>(png.size())), -1);
        EXPECT_EQ(LoadSoftImageToMem(png.data(), static_cast<int>(png.size())), -1);
    }
}

namespace {

std::string gDiagnostics;
void KeepDiagnostic(const char* line) { gDiagnostics += std::string(line) + "\n"; }

std::string Chunk(const std::string& type, const std::string& data)
{
    return Be32(static_cast<std::uint32_t>(data.size())) + type + data + Be32(Crc32(type + data));
}

} // namespace

// A soft image's pixels are decoded when first used. Damage to the file is
// still found when it is loaded (every chunk is checked); image data that only
// fails to inflate leaves the picture transparent, with a diagnostic line.
TEST_F(KitTest, SoftImagesDecodeWhenFirstUsedAndRefuseDamagedFilesAtLoad)
{
    std::string good;
    ASSERT_TRUE(win32::ReadWholeFile(std::string(KIT_FIXTURE_DIR) + "/split.png", good));
    const std::size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    for (std::size_t at : {std::size_t{20}, idat + 6, good.size() - 6}) { // header, image data, end chunk
        SCOPED_TRACE(at);
        std::string damaged = good;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
        EXPECT_EQ(LoadSoftImageToMem(damaged.data(), static_cast<int>(damaged.size())), -1);
    }
    const std::string noEnd = good.substr(0, good.size() - 12);
    EXPECT_EQ(LoadSoftImageToMem(noEnd.data(), static_cast<int>(noEnd.size())), -1);

    const std::string header =
        "\x89PNG\r\n\x1a\n" + Chunk("IHDR", Be32(4) + Be32(4) + std::string("\x08\x06\x00\x00\x00", 5));
    const std::string notDeflate = header + Chunk("IDAT", "not a deflate stream") + Chunk("IEND", "");
    gDiagnostics.clear();
    kit::SetDiagnosticHandler(KeepDiagnostic);
    const int soft = LoadSoftImageToMem(notDeflate.data(), static_cast<int>(notDeflate.size()));
    ASSERT_GT(soft, 0);
    int w = 0, h = 0, r = 1, g = 1, b = 1, a = 1;
    EXPECT_EQ(GetSoftImageSize(soft, &w, &h), 0);
    EXPECT_EQ(w * 10 + h, 44);
    EXPECT_TRUE(gDiagnostics.empty()); // nothing decoded yet
    const int piece = CreateGraphFromRectSoftImage(soft, 1, 1, 2, 2);
    EXPECT_EQ(GetPixelSoftImage(soft, 3, 3, &r, &g, &b, &a), 0);
    EXPECT_EQ(r + g + b + a, 0);
    EXPECT_NE(gDiagnostics.find("does not decode"), std::string::npos) << gDiagnostics;
    // The piece cut before the decoding shares the same transparent pixels.
    ClearDrawScreen();
    EXPECT_EQ(DrawGraph(0, 0, piece, TRUE), 0);
    EXPECT_EQ(Px(0, 0), kBlack);
    kit::SetDiagnosticHandler(nullptr);
    EXPECT_EQ(DeleteSoftImage(soft), 0);
}

namespace {

// An RGB PNG (no alpha, so the trans colour applies) with its image data in
// stored deflate blocks: colour(x, y) for every pixel.
template <class F>
std::string StoredRgbPng(int width, int height, F colour)
{
    std::string raw;
    raw.reserve(static_cast<std::size_t>(width * 3 + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = colour(x, y);
            raw += {char(c >> 24), char(c >> 16), char(c >> 8)};
        }
    }
    std::string z = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z += char(at + n == raw.size() ? 1 : 0);
        z += {char(n & 255), char(n >> 8), char(~n & 255), char((~n >> 8) & 255)};
        z.append(raw, at, n);
    }
    z += Be32(b << 16 | a);
    const std::string ihdr = Be32(width) + Be32(height) + std::string("\x08\x02\x00\x00\x00", 5);
    return "\x89PNG\r\n\x1a\n" + Chunk("IHDR", ihdr) + Chunk("IDAT", z) + Chunk("IEND", "");
}

} // namespace

// A large picture is uploaded in bands of rows as rectangles of it are first
// drawn; what is drawn is what a whole upload would show, across band and
// tile seams, with the trans colour applied, in any order of rows, and after
// a write that makes it whole.
TEST_F(KitTest, LargePicturesAreUploadedInBandsAsTheyAreDrawn)
{
    kit::test::SetLargePictureBytes(64 * 400 * 4); // this picture counts as large
    // The screen is 64 x 48: each check draws a rectangle of the picture at (0, 0).
    auto colour = [](int x, int y) { return x % 7 == 0 ? kBlack : Rgba(y & 255, (y >> 8) * 16 + (x & 15), 200 - x); };
    const std::string path = testing::TempDir() + "/banded.png";
    {
        const std::string png = StoredRgbPng(64, 400, colour);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(png.data(), 1, png.size(), f), png.size());
        std::fclose(f);
    }
    const int g = LoadGraph(path.c_str());
    ASSERT_GT(g, 0);
    auto check = [&](int sx, int sy, int w, int h, const char* what) {
        SCOPED_TRACE(what);
        DrawBox(0, 0, 640, 480, GetColor(0, 0, 255), TRUE);
        ASSERT_EQ(DrawRectGraph(0, 0, sx, sy, w, h, g, TRUE, FALSE), 0);
        std::vector<std::uint8_t> frame;
        int fw = 0, fh = 0;
        ASSERT_TRUE(kit::test::ReadFrame(frame, fw, fh));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = frame.data() + (static_cast<std::size_t>(y) * fw + x) * 4;
                const std::uint32_t got = std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
                const std::uint32_t want = colour(sx + x, sy + y) == kBlack ? kBlue : colour(sx + x, sy + y);
                ASSERT_EQ(got, want) << "picture pixel " << sx + x << ", " << sy + y;
            }
    };
    for (int limit : {0, 40}) { // one texture across, then tiles across as well
        SCOPED_TRACE(limit);
        kit::test::SetMaxTextureSize(limit);
        check(10, 300, 40, 30, "a band far down");
        check(20, 110, 40, 30, "across a band seam and a tile seam");
        check(0, 0, 20, 10, "rows above those read");
        check(50, 390, 14, 10, "the last rows");
        check(0, 240, 64, 40, "across a band seam, the full width");
    }
    kit::test::SetMaxTextureSize(0);
    // A write makes it a whole picture, which still draws the same.
    EXPECT_EQ(FillGraph(g, 0, 255, 0, 255), 0);
    ClearDrawScreen();
    EXPECT_EQ(DrawRectGraph(0, 0, 0, 360, 64, 40, g, TRUE, FALSE), 0);
    EXPECT_EQ(Px(0, 0), kGreen);
    EXPECT_EQ(Px(63, 39), kGreen);
    DeleteGraph(g);
    std::remove(path.c_str());
}
