// The opening logo sheet: 12 cells across and 21 rows of 300 x 100 pixels,
// one cell per loading frame. The wordmark "TAVRIN MORVADE" fades in letter
// by letter, a rule grows under it, the subtitle appears, and everything fades
// to black by cell 241, where the loading screen leaves the logo.
//
//   tavrin_logogen --font ipag.ttf --language ja|en --out logo.png
//
// Deterministic: the same bytes on every run.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <png.h>

#include "GameName.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 300;
constexpr int kCellHeight = 100;
constexpr int kColumns = 12;
constexpr int kRows = 21;
constexpr int kLastFrame = 241;

struct Rgb {
    int r, g, b;
};

class Sheet {
public:
    Sheet() : pixels_(static_cast<std::size_t>(Width()) * Height() * 3, 0) {}
    static int Width() { return kCellWidth * kColumns; }
    static int Height() { return kCellHeight * kRows; }

    // Adds colour at coverage (0..255) scaled by level (0..1) over what is there.
    void Blend(int x, int y, Rgb colour, int coverage, double level)
    {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
        const double a = coverage / 255.0 * std::clamp(level, 0.0, 1.0);
        std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * Width() + x) * 3];
        const int c[3] = {colour.r, colour.g, colour.b};
        for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(p[i] + (c[i] - p[i]) * a + 0.5);
    }
    const std::uint8_t* Row(int y) const { return &pixels_[static_cast<std::size_t>(y) * Width() * 3]; }

private:
    std::vector<std::uint8_t> pixels_;
};

class Font {
public:
    explicit Font(const char* path)
    {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path, 0, &face_) != 0) {
            std::fprintf(stderr, "tavrin_logogen: cannot open the font %s\n", path);
            std::exit(1);
        }
    }
    ~Font()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    // Pen positions of each character and the whole advance at a pixel size.
    int Layout(const std::u32string& text, int size, std::vector<int>& pens)
    {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
        pens.clear();
        int pen = 0;
        for (char32_t cp : text) {
            pens.push_back(pen);
            if (FT_Load_Char(face_, cp, FT_LOAD_DEFAULT) == 0) pen += static_cast<int>(face_->glyph->advance.x >> 6);
        }
        return pen;
    }

    // The largest size up to maxSize whose advance fits width.
    int Fit(const std::u32string& text, int maxSize, int width)
    {
        std::vector<int> pens;
        int size = maxSize;
        while (size > 6 && Layout(text, size, pens) > width) --size;
        return size;
    }

    // One character with the top of its line at y.
    void DrawChar(Sheet& sheet, int x, int y, char32_t cp, int size, Rgb colour, double level)
    {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
        if (FT_Load_Char(face_, cp, FT_LOAD_RENDER) != 0) return;
        const int ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
        FT_GlyphSlot g = face_->glyph;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int cover = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
                sheet.Blend(x + g->bitmap_left + static_cast<int>(col),
                            y + ascender - g->bitmap_top + static_cast<int>(row), colour, cover, level);
            }
        }
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

double Ramp(int frame, int start, int length)
{
    return std::clamp((frame - start) / static_cast<double>(length), 0.0, 1.0);
}

void DrawCell(Sheet& sheet, Font& font, int frame, bool japanese)
{
    const int left = (frame % kColumns) * kCellWidth;
    const int top = (frame / kColumns) * kCellHeight;
    if (frame > kLastFrame) return;
    // Everything fades out over the last 30 frames.
    const double out = 1.0 - Ramp(frame, kLastFrame - 30, 30);

    const std::u32string title = U"TAVRIN MORVADE";
    const int titleSize = font.Fit(title, 34, kCellWidth - 24);
    std::vector<int> pens;
    const int titleWidth = font.Layout(title, titleSize, pens);
    const int titleX = left + (kCellWidth - titleWidth) / 2;
    const int titleY = top + 22;
    const Rgb white{236, 232, 222};
    for (std::size_t k = 0; k < title.size(); ++k) {
        const double level = Ramp(frame, 4 * static_cast<int>(k) - 6, 18) * out;
        font.DrawChar(sheet, titleX + pens[k], titleY, title[k], titleSize, white, level);
    }

    // The rule grows from the middle.
    const Rgb accent = japanese ? Rgb{196, 48, 56} : Rgb{64, 120, 200};
    const int half = static_cast<int>(Ramp(frame, 70, 40) * (titleWidth / 2));
    const int ruleY = titleY + titleSize + 6;
    for (int y = ruleY; y < ruleY + 2; ++y) {
        for (int x = -half; x < half; ++x) sheet.Blend(left + kCellWidth / 2 + x, y, accent, 255, out);
    }

    // The subtitle: the name in katakana, or the kind of game.
    const std::u32string subtitle = japanese ? TAVRIN_JAPANESE_NAME_U32 : U"A TACTICAL ROLE-PLAYING GAME";
    const int subSize = font.Fit(subtitle, 14, kCellWidth - 60);
    const int subWidth = font.Layout(subtitle, subSize, pens);
    const double subLevel = Ramp(frame, 100, 40) * out;
    for (std::size_t k = 0; k < subtitle.size(); ++k) {
        font.DrawChar(sheet, left + (kCellWidth - subWidth) / 2 + pens[k], ruleY + 10, subtitle[k], subSize,
                      Rgb{170, 170, 176}, subLevel);
    }
}

bool WritePng(const char* path, const Sheet& sheet)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    // No row filters: the game decodes this large sheet at start-up, and
    // unfiltered rows decode fastest (the mostly black sheet stays small).
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(Sheet::Width()), static_cast<png_uint_32>(Sheet::Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < Sheet::Height(); ++y) png_write_row(png, sheet.Row(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* fontPath = nullptr;
    const char* outPath = nullptr;
    std::string language = "ja";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--font") fontPath = argv[i + 1];
        else if (option == "--out") outPath = argv[i + 1];
        else if (option == "--language") language = argv[i + 1];
    }
    if (fontPath == nullptr || outPath == nullptr || (language != "ja" && language != "en")) {
        std::fprintf(stderr, "usage: tavrin_logogen --font FILE --language ja|en --out FILE\n");
        return 2;
    }
    Font font(fontPath);
    Sheet sheet;
    for (int frame = 0; frame < kColumns * kRows; ++frame) DrawCell(sheet, font, frame, language == "ja");
    if (!WritePng(outPath, sheet)) {
        std::fprintf(stderr, "tavrin_logogen: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
