// Fonts: private registration, unknown faces, widths without a display, drawing.
#include <algorithm>
#include <cstring>

#include "KitFixture.h"
#include "win32/Sjis.h"

using namespace kittest;

namespace {

const std::string kMainFont = std::string(TAVRIN_RUN_DIR) + "/alead.data";
const std::string kSubFont = std::string(TAVRIN_RUN_DIR) + "/reading.data";

// Whether any pixel of the rectangle differs from black.
bool Inked(int x1, int y1, int x2, int y2, std::uint32_t* colour = nullptr)
{
    std::vector<std::uint8_t> f;
    int w, h;
    if (!kit::test::ReadFrame(f, w, h)) return false;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x) {
            const std::uint8_t* p = f.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            if (p[0] | p[1] | p[2]) {
                if (colour) *colour = Rgba(p[0], p[1], p[2], p[3]);
                return true;
            }
        }
    return false;
}

class FontTest : public KitTest {
protected:
    void SetUp() override
    {
        width_ = 320;
        height_ = 96;
        KitTest::SetUp();
    }
};

} // namespace

TEST(KitFonts, RegisteredFacesAreFoundAndUnknownOnesReported)
{
    kit::test::Reset();
    EXPECT_EQ(ChangeFont("azuki_font"), -1); // not registered yet
    ASSERT_EQ(AddFontResourceExA(kMainFont.c_str(), FR_PRIVATE, nullptr), 1);
    ASSERT_EQ(AddFontResourceExA(kSubFont.c_str(), FR_PRIVATE, nullptr), 1);
    EXPECT_EQ(ChangeFont("azuki_font"), 0);
    EXPECT_EQ(ChangeFont("YOzFontM97"), 0);
    EXPECT_EQ(CheckFontName("AZUKI_FONT"), TRUE); // face names ignore ASCII case

    for (const char* missing : {"Segoe UI", "Arial", "ＭＳ Ｐゴシック"_sj, "ＭＳ 明朝"_sj, ""})
        EXPECT_EQ(ChangeFont(missing), -1) << missing;

    // Text still draws and measures with the fallback face.
    EXPECT_GT(GetDrawStringWidth("abc", 3), 0);
    int fallback = CreateFontToHandle("Segoe UI", 25, 4);
    EXPECT_GT(fallback, 0);

    EXPECT_EQ(RemoveFontResourceExA(kMainFont.c_str(), FR_PRIVATE, nullptr), TRUE);
    EXPECT_EQ(RemoveFontResourceExA(kMainFont.c_str(), FR_PRIVATE, nullptr), FALSE);
    EXPECT_EQ(ChangeFont("azuki_font"), -1);
    EXPECT_EQ(AddFontResourceExA("no such font.data", FR_PRIVATE, nullptr), 0);
    // The installed IPA Gothic answers to its own family name.
    EXPECT_EQ(CheckFontName("IPAGothic"), TRUE);
}

TEST(KitFonts, WidthsAreTheSameWithAndWithoutADisplay)
{
    kit::test::Reset();
    AddFontResourceExA(kMainFont.c_str(), FR_PRIVATE, nullptr);
    const char* text = "能力 Level 表示ソ"_sj; // trail bytes 0x5C included
    int font = CreateFontToHandle("azuki_font", 25, 4);
    ASSERT_GT(font, 0);
    int before = GetDrawStringWidthToHandle(text, static_cast<int>(std::strlen(text)), font);
    int ascii = GetDrawStringWidthToHandle("Level", 5, font);
    EXPECT_GT(before, ascii);
    EXPECT_EQ(GetDrawStringWidthToHandle(text, 0, font), 0);
    // Only the first bytes count.
    EXPECT_EQ(GetDrawStringWidthToHandle("LevelXYZ", 5, font), ascii);

    SetGraphMode(64, 48, 32);
    ASSERT_EQ(DxLib_Init(), 0);
    EXPECT_EQ(GetDrawStringWidthToHandle(text, static_cast<int>(std::strlen(text)), font), before);
    DxLib_End();

    // A new handle of the same face and size measures the same after the kit ended.
    int again = CreateFontToHandle("azuki_font", 25, 4);
    EXPECT_EQ(GetDrawStringWidthToHandle(text, static_cast<int>(std::strlen(text)), again), before);
    EXPECT_EQ(GetDrawStringWidthToHandle(text, -1, 999999), -1);
    kit::test::Reset();
}

TEST_F(FontTest, StringsDrawInTheirColourAndEdge)
{
    AddFontResourceExA(kMainFont.c_str(), FR_PRIVATE, nullptr);
    int font = CreateFontToHandle("azuki_font", 25, 4, DX_FONTTYPE_NORMAL);
    ASSERT_GT(font, 0);
    const char* text = "表示"_sj;
    int w = GetDrawStringWidthToHandle(text, static_cast<int>(std::strlen(text)), font);
    EXPECT_EQ(DrawStringToHandle(10, 10, text, GetColor(255, 0, 0), font), 0);
    std::uint32_t c = 0;
    EXPECT_TRUE(Inked(10, 10, 10 + w, 40, &c));
    EXPECT_EQ(c, kRed); // non-antialiased: the exact colour
    EXPECT_FALSE(Inked(10 + w + 2, 0, 320, 96));
    EXPECT_FALSE(Inked(0, 0, 9, 96));

    // An edge font draws its edge colour around the body.
    ClearDrawScreen();
    int edged = CreateFontToHandle("azuki_font", 25, 4, DX_FONTTYPE_EDGE, -1, 2);
    DrawStringToHandle(10, 10, "I", GetColor(255, 0, 0), edged, GetColor(0, 0, 255));
    bool sawRed = false, sawBlue = false;
    std::vector<std::uint8_t> f;
    int fw, fh;
    ASSERT_TRUE(kit::test::ReadFrame(f, fw, fh));
    for (std::size_t i = 0; i < f.size(); i += 4) {
        sawRed |= f[i] == 255 && f[i + 2] == 0;
        sawBlue |= f[i] == 0 && f[i + 2] == 255;
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue);

    // Stretched text is twice as wide.
    ClearDrawScreen();
    DrawExtendStringToHandle(0, 40, 2.0, 1.0, "Level", GetColor(255, 255, 255), font);
    int lw = GetDrawStringWidthToHandle("Level", 5, font);
    EXPECT_TRUE(Inked(lw + 2, 40, 2 * lw, 70));
    EXPECT_FALSE(Inked(2 * lw + 4, 40, 320, 70));

    // Vertical strings run downwards.
    ClearDrawScreen();
    DrawVStringToHandle(200, 0, "表示"_sj, GetColor(255, 255, 255), font);
    EXPECT_TRUE(Inked(200, 30, 230, 50));
    EXPECT_FALSE(Inked(230, 0, 320, 96));

    EXPECT_EQ(DeleteFontToHandle(font), 0);
    EXPECT_EQ(DrawStringToHandle(10, 10, text, GetColor(255, 0, 0), font), -1);
}

TEST_F(FontTest, DefaultFontAndNumbers)
{
    SetFontSize(20);
    EXPECT_EQ(GetFontSize(), 20);
    int narrow = GetDrawStringWidth("12", 2);
    SetFontSize(40);
    EXPECT_GT(GetDrawStringWidth("12", 2), narrow);
    EXPECT_EQ(DrawString(0, 0, "A", GetColor(0, 255, 0)), 0);
    EXPECT_TRUE(Inked(0, 0, 40, 48));
    ClearDrawScreen();
    // A number in base 16 is drawn as its digits: "FF" as wide as the text "FF".
    SetFontSize(20);
    DrawNumberToI(0, 0, 255, 16, GetColor(255, 255, 255));
    int ff = GetDrawStringWidth("FF", 2);
    EXPECT_TRUE(Inked(0, 0, ff, 30));
    EXPECT_FALSE(Inked(ff + 2, 0, 320, 30));
    ClearDrawScreen();
    DrawNumberPlusToF(0, 0, "HP", 1.5, 2, GetColor(255, 255, 255));
    int full = GetDrawStringWidth("HP=1.50", 7);
    EXPECT_TRUE(Inked(full - 8, 0, full, 30));
}

// Embedded bitmaps of every depth a font can carry: 1, 2, 4 and 8 bits a pixel
// (rows of ⌈w/8⌉, ⌈w/4⌉, ⌈w/2⌉ and w bytes), and a colour strike, which
// FreeType hands over as grey unless colour is asked for. Each letter is a ramp from no ink on the left to full
// ink on the right; the drawn levels are the ramp's, scaled to 0-255.
TEST_F(FontTest, EmbeddedBitmapsOfEveryDepthDrawTheirLevels)
{
    struct Case {
        const char* file;
        const char* family;
        std::vector<int> levels; // the ramp's distinct non-zero levels, scaled to 0-255
    };
    const Case cases[] = {
        {"bitmap-mono.ttf", "KitBitmapMono", {255}},
        {"bitmap-gray2.ttf", "KitBitmapGray2", {85, 170, 255}},
        {"bitmap-gray4.ttf", "KitBitmapGray4", {34, 51, 85, 119, 136, 170, 204, 221, 255}},
        {"bitmap-gray8.ttf", "KitBitmapGray8", {28, 57, 85, 113, 142, 170, 198, 227, 255}},
        {"bitmap-bgra.ttf", "KitBitmapBgra", {28, 57, 85, 113, 142, 170, 198, 227, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(KIT_FIXTURE_DIR) + "/" + c.file;
        ASSERT_EQ(AddFontResourceExA(path.c_str(), FR_PRIVATE, nullptr), 1);
        for (int type : {DX_FONTTYPE_NORMAL, DX_FONTTYPE_ANTIALIASING, DX_FONTTYPE_ANTIALIASING_EDGE}) {
            const int font = CreateFontToHandle(c.family, 16, -1, type);
            ASSERT_GT(font, 0);
            EXPECT_EQ(GetDrawStringWidthToHandle("AA", 2, font), 24); // the strike's advance, 12
            ClearDrawScreen();
            ASSERT_EQ(DrawStringToHandle(4, 4, "A", GetColor(255, 255, 255), font, GetColor(0, 0, 0)), 0);
            std::vector<std::uint8_t> f;
            int fw, fh;
            ASSERT_TRUE(kit::test::ReadFrame(f, fw, fh));
            std::vector<int> seen;
            for (std::size_t i = 0; i < f.size(); i += 4)
                if (f[i] != 0 && std::find(seen.begin(), seen.end(), f[i]) == seen.end()) seen.push_back(f[i]);
            std::sort(seen.begin(), seen.end());
            ASSERT_EQ(seen.size(), c.levels.size());
            for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], c.levels[i], 1) << i;
            DeleteFontToHandle(font);
        }
    }
}
