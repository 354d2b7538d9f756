// tavrin_artgen: the game's placeholder art, drawn from nothing but code and
// one font, the same bytes on every run.
//
//   tavrin_artgen --font ipag.ttf --out DIR
//
// Writes PNG images, TGA textures and DirectX text models under DIR, and one
// resource list per data library (DIR/data1.txt, data2.txt, data3.txt: lines
// "TYPE ID PATH") for the data-library packer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include "GameName.h"
#include "core/ImageIds.h"
#include "core/ImgManager.h"
#include "rules/CharaTable.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------
// Pictures

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

Rgba Shade(Rgba c, int percent)
{
    auto f = [percent](int v) { return static_cast<std::uint8_t>(std::clamp(v * percent / 100, 0, 255)); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

Rgba WithAlpha(Rgba c, int a)
{
    return {c.r, c.g, c.b, static_cast<std::uint8_t>(a)};
}

class Picture {
public:
    Picture(int width, int height, Rgba fill = kClear) : w_(width), h_(height), px_(width * height, fill) {}
    int Width() const { return w_; }
    int Height() const { return h_; }
    const std::vector<Rgba>& Pixels() const { return px_; }

    void Set(int x, int y, Rgba c)
    {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[y * w_ + x] = c;
    }
    // Source-over blending of c with coverage 0-255.
    void Blend(int x, int y, Rgba c, int coverage = 255)
    {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Rgba& d = px_[y * w_ + x];
        int sa = c.a * coverage / 255;
        if (sa == 0) return;
        int da = d.a;
        int oa = sa + da * (255 - sa) / 255;
        auto mix = [&](int s, int dv) { return oa == 0 ? 0 : (s * sa + dv * da * (255 - sa) / 255) / oa; };
        d = {static_cast<std::uint8_t>(mix(c.r, d.r)), static_cast<std::uint8_t>(mix(c.g, d.g)),
             static_cast<std::uint8_t>(mix(c.b, d.b)), static_cast<std::uint8_t>(oa)};
    }
    void Fill(int x, int y, int w, int h, Rgba c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Set(i, j, c);
    }
    void BlendRect(int x, int y, int w, int h, Rgba c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) Blend(i, j, c);
    }
    void Frame(int x, int y, int w, int h, int thickness, Rgba c)
    {
        Fill(x, y, w, thickness, c);
        Fill(x, y + h - thickness, w, thickness, c);
        Fill(x, y, thickness, h, c);
        Fill(x + w - thickness, y, thickness, h, c);
    }
    void VerticalGradient(int x, int y, int w, int h, Rgba top, Rgba bottom)
    {
        for (int j = 0; j < h; ++j) {
            auto lerp = [&](int a, int b) { return static_cast<std::uint8_t>(a + (b - a) * j / std::max(1, h - 1)); };
            Rgba c{lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), lerp(top.a, bottom.a)};
            Fill(x, y + j, w, 1, c);
        }
    }
    void Disc(double cx, double cy, double radius, Rgba c)
    {
        for (int j = static_cast<int>(cy - radius - 1); j <= static_cast<int>(cy + radius + 1); ++j) {
            for (int i = static_cast<int>(cx - radius - 1); i <= static_cast<int>(cx + radius + 1); ++i) {
                double d = std::hypot(i + 0.5 - cx, j + 0.5 - cy);
                double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
                if (cover > 0) Blend(i, j, c, static_cast<int>(cover * 255));
            }
        }
    }
    // A filled triangle (for arrows and the finger).
    void Triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c)
    {
        int minX = static_cast<int>(std::floor(std::min({x0, x1, x2})));
        int maxX = static_cast<int>(std::ceil(std::max({x0, x1, x2})));
        int minY = static_cast<int>(std::floor(std::min({y0, y1, y2})));
        int maxY = static_cast<int>(std::ceil(std::max({y0, y1, y2})));
        auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
            return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        };
        double area = edge(x0, y0, x1, y1, x2, y2);
        if (area == 0) return;
        for (int j = minY; j <= maxY; ++j) {
            for (int i = minX; i <= maxX; ++i) {
                double px = i + 0.5, py = j + 0.5;
                double a = edge(x1, y1, x2, y2, px, py) / area;
                double b = edge(x2, y2, x0, y0, px, py) / area;
                double g = edge(x0, y0, x1, y1, px, py) / area;
                if (a >= 0 && b >= 0 && g >= 0) Blend(i, j, c);
            }
        }
    }
    // An ellipse, anti-aliased at its rim.
    void Ellipse(double cx, double cy, double rx, double ry, Rgba c)
    {
        if (rx <= 0 || ry <= 0) return;
        for (int j = static_cast<int>(cy - ry - 1); j <= static_cast<int>(cy + ry + 1); ++j) {
            for (int i = static_cast<int>(cx - rx - 1); i <= static_cast<int>(cx + rx + 1); ++i) {
                const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
                const double d = std::sqrt(dx * dx + dy * dy);
                const double cover = std::clamp((1.0 - d) * std::min(rx, ry) + 0.5, 0.0, 1.0);
                if (cover > 0) Blend(i, j, c, static_cast<int>(cover * 255));
            }
        }
    }
    // A straight stroke of the given width with round ends.
    void Line(double x0, double y0, double x1, double y1, double width, Rgba c)
    {
        const double r = width / 2.0;
        const int minX = static_cast<int>(std::floor(std::min(x0, x1) - r - 1));
        const int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + r + 1));
        const int minY = static_cast<int>(std::floor(std::min(y0, y1) - r - 1));
        const int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + r + 1));
        const double vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
        for (int j = minY; j <= maxY; ++j) {
            for (int i = minX; i <= maxX; ++i) {
                const double px = i + 0.5 - x0, py = j + 0.5 - y0;
                const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
                const double d = std::hypot(px - t * vx, py - t * vy);
                const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
                if (cover > 0) Blend(i, j, c, static_cast<int>(cover * 255));
            }
        }
    }
    void Paste(const Picture& other, int x, int y)
    {
        for (int j = 0; j < other.h_; ++j)
            for (int i = 0; i < other.w_; ++i) Blend(x + i, y + j, other.px_[j * other.w_ + i]);
    }

private:
    int w_;
    int h_;
    std::vector<Rgba> px_;
};

// ---------------------------------------------------------------------------
// Text

std::u32string Utf8ToUtf32(const std::string& s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        int extra = 0;
        if (c < 0x80) cp = c;
        else if ((c >> 5) == 6) cp = c & 0x1F, extra = 1;
        else if ((c >> 4) == 14) cp = c & 0x0F, extra = 2;
        else cp = c & 0x07, extra = 3;
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

std::string U8(const char8_t* text)
{
    return std::string(reinterpret_cast<const char*>(text));
}

class Font {
public:
    explicit Font(const std::string& path)
    {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            std::fprintf(stderr, "tavrin_artgen: cannot open the font %s\n", path.c_str());
            std::exit(1);
        }
    }
    ~Font()
    {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    int Measure(const std::string& utf8, int size)
    {
        FT_Set_Pixel_Sizes(face_, 0, size);
        int width = 0;
        for (char32_t cp : Utf8ToUtf32(utf8)) {
            if (FT_Load_Char(face_, cp, FT_LOAD_DEFAULT) == 0) width += face_->glyph->advance.x >> 6;
        }
        return width;
    }

    // Draws with the top of the line at y.
    void Draw(Picture& p, int x, int y, const std::string& utf8, int size, Rgba colour)
    {
        FT_Set_Pixel_Sizes(face_, 0, size);
        int ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
        int pen = x;
        for (char32_t cp : Utf8ToUtf32(utf8)) {
            if (FT_Load_Char(face_, cp, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face_->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    int cover = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    p.Blend(pen + g->bitmap_left + static_cast<int>(col), y + ascender - g->bitmap_top + static_cast<int>(row),
                            colour, cover);
                }
            }
            pen += static_cast<int>(g->advance.x >> 6);
        }
    }

    // Centred in the box, as large as fits (up to maxSize), with a dark edge
    // when outline is set.
    void DrawCentred(Picture& p, int x, int y, int w, int h, const std::string& utf8, int maxSize, Rgba colour,
                     bool outline = false)
    {
        int size = std::min(maxSize, h);
        while (size > 6 && Measure(utf8, size) > w - 4) --size;
        int tw = Measure(utf8, size);
        int tx = x + (w - tw) / 2;
        int ty = y + (h - size) / 2;
        if (outline) {
            Rgba edge = WithAlpha(kBlack, 200);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0) Draw(p, tx + dx, ty + dy, utf8, size, edge);
        }
        Draw(p, tx, ty, utf8, size, colour);
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// ---------------------------------------------------------------------------
// Files

void WritePng(const fs::path& path, const Picture& p)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "tavrin_artgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "tavrin_artgen: PNG error on %s\n", path.c_str());
        std::exit(1);
    }
    png_init_io(png, file);
    png_set_compression_level(png, 6);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, p.Width(), p.Height(), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.Height(); ++y) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(&p.Pixels()[static_cast<std::size_t>(y) * p.Width()]));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

// Uncompressed 32-bit true-colour TGA, top row first.
void WriteTga(const fs::path& path, const Picture& p)
{
    std::vector<std::uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = static_cast<std::uint8_t>(p.Width() & 0xFF);
    bytes[13] = static_cast<std::uint8_t>(p.Width() >> 8);
    bytes[14] = static_cast<std::uint8_t>(p.Height() & 0xFF);
    bytes[15] = static_cast<std::uint8_t>(p.Height() >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28; // 8 alpha bits, origin top left
    for (const Rgba& c : p.Pixels()) {
        bytes.push_back(c.b);
        bytes.push_back(c.g);
        bytes.push_back(c.r);
        bytes.push_back(c.a);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "tavrin_artgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        std::fprintf(stderr, "tavrin_artgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The resource lists, one per library.
class Lists {
public:
    void Add(const std::string& library, const char* type, int id, const std::string& relativePath)
    {
        lists_[library] << type << ' ' << id << ' ' << relativePath << '\n';
    }
    void Write(const fs::path& out)
    {
        for (const char* library : {"data1", "data2", "data3"}) {
            WriteText(out / (std::string(library) + ".txt"),
                      "# Placeholder art of " + std::string(library) + ".dll, written by tavrin_artgen.\n" +
                          lists_[library].str());
        }
    }

private:
    std::map<std::string, std::ostringstream> lists_;
};

// ---------------------------------------------------------------------------
// The art

struct Context {
    Font& font;
    fs::path out;
    Lists lists;
};

// PNG encoding is most of the work: pictures are drawn in order on this
// thread and encoded on a few others (the bytes do not depend on the order).
class PngWriter {
public:
    ~PngWriter() { Finish(); }
    void Write(fs::path path, Picture picture)
    {
        while (pending_.size() >= kMaxPending) {
            pending_.front().get();
            pending_.pop_front();
        }
        pending_.push_back(std::async(std::launch::async, [path = std::move(path), picture = std::move(picture)] {
            WritePng(path, picture);
        }));
    }
    void Finish()
    {
        for (auto& job : pending_) job.get();
        pending_.clear();
    }

private:
    static constexpr std::size_t kMaxPending = 8;
    std::deque<std::future<void>> pending_;
};

PngWriter gPngWriter;

void SavePng(Context& c, const std::string& library, int id, Picture p)
{
    std::string name = "png/" + std::to_string(id) + (library == "data3" ? "" : "-" + library) + ".png";
    gPngWriter.Write(c.out / name, std::move(p));
    c.lists.Add(library, "PNG", id, name);
}

std::string ImageName(int id)
{
    switch (id) {
#define TAVRIN_ART_NAME(name, value) \
    case value: return #name;
        TAVRIN_IMAGE_IDS(TAVRIN_ART_NAME)
#undef TAVRIN_ART_NAME
    default: return "IMAGE";
    }
}

// A plain labelled rectangle: fill, frame, name and id.
Picture Labelled(Font& font, int w, int h, Rgba fill, const std::string& label, const std::string& sub)
{
    Picture p(w, h, fill);
    p.Frame(0, 0, w, h, std::max(1, std::min(w, h) / 32), Shade(fill, 160));
    if (sub.empty() || h < 28) {
        font.DrawCentred(p, 2, 2, w - 4, h - 4, label, 24, kWhite, true);
    } else {
        font.DrawCentred(p, 2, 2, w - 4, (h - 4) * 3 / 5, label, 24, kWhite, true);
        font.DrawCentred(p, 2, 2 + (h - 4) * 3 / 5, w - 4, (h - 4) * 2 / 5, sub, 16, WithAlpha(kWhite, 220), true);
    }
    return p;
}

// A window frame: translucent ground with a light border.
Picture Window(int w, int h, Rgba ground, Rgba border)
{
    Picture p(w, h, kClear);
    p.VerticalGradient(2, 2, w - 4, h - 4, ground, Shade(ground, 60));
    p.Frame(0, 0, w, h, 2, border);
    p.Frame(3, 3, w - 6, h - 6, 1, WithAlpha(border, 120));
    return p;
}

// A bar lit from above, for stretching.
Picture Bar(int w, int h, Rgba colour)
{
    Picture p(w, h, kClear);
    p.VerticalGradient(0, 0, w, h, Shade(colour, 130), Shade(colour, 70));
    p.Frame(0, 0, w, h, 1, Shade(colour, 50));
    return p;
}

// Text on a clear ground (menu entries, titles).
Picture TextImage(Font& font, int w, int h, const std::string& text, Rgba colour)
{
    Picture p(w, h, kClear);
    font.DrawCentred(p, 0, 0, w, h, text, h - 4, colour, true);
    return p;
}

// A title menu entry: the title script sets them 30 pixels apart, so their
// letters stay below 30 pixels.
Picture MenuEntry(Font& font, const std::string& text)
{
    return TextImage(font, 240, 30, text, kWhite);
}

// A sheet of equal cells of an effect: a glow in each (the label names the
// effect here only).
Picture Sheet(Font& font, int columns, int rows, int cw, int ch, Rgba tint, const std::string& label)
{
    (void)font;
    (void)label;
    Picture p(columns * cw, rows * ch, kClear);
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < columns; ++col) {
            int index = r * columns + col;
            int x = col * cw, y = r * ch;
            double phase = (index % 8) / 8.0;
            // A glow that swells and thins as the cells advance.
            const double radius = std::min(cw, ch) * (0.2 + 0.25 * phase);
            for (int k = 4; k >= 1; --k)
                p.Disc(x + cw / 2.0, y + ch / 2.0, radius * k / 4.0, WithAlpha(Shade(tint, 80 + 20 * (4 - k)), 60));
        }
    }
    return p;
}

// A strip of one row.
Picture Strip(Font& font, int cells, int cw, int ch, Rgba tint, const std::string& label)
{
    return Sheet(font, cells, 1, cw, ch, tint, label);
}

// Digits 0-9 in cells of cw x ch, one ink.
Picture Digits(Font& font, int cw, int ch, Rgba ink)
{
    Picture p(cw * 10, ch, kClear);
    for (int d = 0; d < 10; ++d) {
        std::string digit(1, static_cast<char>('0' + d));
        int size = ch;
        while (size > 6 && font.Measure(digit, size) > cw) --size;
        int x = d * cw + (cw - font.Measure(digit, size)) / 2;
        font.Draw(p, x, (ch - size) / 2, digit, size, ink);
    }
    return p;
}

// A cell overlay of the map (move, attack, heal): translucent ground, solid rim.
Picture CellOverlay(Rgba colour)
{
    Picture p(64, 64, WithAlpha(colour, 140));
    p.Frame(0, 0, 64, 64, 3, WithAlpha(Shade(colour, 130), 230));
    return p;
}

// The shimmer laid over the animated cells: light diagonal bands on clear.
Picture Shimmer(int size)
{
    Picture p(size, size, kClear);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int band = (x + y) % 48;
            if (band < 10) p.Set(x, y, WithAlpha(kWhite, 90 - band * 8));
        }
    }
    return p;
}

Picture Finger(int w, int h)
{
    Picture p(w, h, kClear);
    p.Triangle(1, 1, w - 2, h / 2.0, 1, h - 2, WithAlpha(kBlack, 200));
    p.Triangle(3, 3, w - 5, h / 2.0, 3, h - 4, Rgba{255, 230, 120, 255});
    return p;
}

Picture Arrow(int w, int h, bool right, Rgba colour)
{
    Picture p(w, h, kClear);
    if (right) p.Triangle(2, 2, w - 2, h / 2.0, 2, h - 2, colour);
    else p.Triangle(w - 2, 2, 2, h / 2.0, w - 2, h - 2, colour);
    return p;
}

// The map cursor: four bright corners.
Picture CursorFrame(int size, Rgba colour)
{
    Picture p(size, size, kClear);
    int l = size / 3, t = std::max(3, size / 12);
    for (int cx : {0, size - l})
        for (int cy : {0, size - t}) p.Fill(cx, cy, l, t, colour);
    for (int cx : {0, size - t})
        for (int cy : {0, size - l}) p.Fill(cx, cy, t, l, colour);
    return p;
}

// A backdrop: a two-colour gradient with a caption.
Picture Backdrop(Font& font, int w, int h, Rgba top, Rgba bottom, const std::string& caption, const std::string& sub)
{
    Picture p(w, h, kBlack);
    p.VerticalGradient(0, 0, w, h, top, bottom);
    for (int x = 0; x < w; x += 64) p.BlendRect(x, 0, 1, h, WithAlpha(kWhite, 24));
    for (int y = 0; y < h; y += 64) p.BlendRect(0, y, w, 1, WithAlpha(kWhite, 24));
    if (caption.empty()) {
        // A picture that others draw over (the title): only a small tag at the top.
        if (!sub.empty()) font.DrawCentred(p, 0, 8, w, 24, sub, 18, WithAlpha(kWhite, 160), true);
        return p;
    }
    font.DrawCentred(p, 0, h / 2 - 40, w, 48, caption, 40, kWhite, true);
    if (!sub.empty()) font.DrawCentred(p, 0, h / 2 + 16, w, 24, sub, 20, WithAlpha(kWhite, 220), true);
    return p;
}

// A story background (640 x 480): sky, far hills, near ground; 100109 a
// castle at dawn, 100112 a fort on the border at dusk.
Picture StoryBackdrop(Font& font, int id)
{
    const bool castle = id == 100109;
    const Rgba skyTop = castle ? Rgba{70, 90, 150, 255} : Rgba{60, 40, 90, 255};
    const Rgba skyLow = castle ? Rgba{240, 190, 140, 255} : Rgba{230, 120, 80, 255};
    Picture p(640, 480, kBlack);
    p.VerticalGradient(0, 0, 640, 300, skyTop, skyLow);
    p.Disc(castle ? 470 : 140, castle ? 250 : 230, 36, WithAlpha({255, 240, 200, 255}, 200)); // the sun
    for (int i = 0; i < 5; ++i) p.Disc(60 + i * 140, 360, 150, castle ? Rgba{60, 90, 80, 255} : Rgba{70, 60, 80, 255});
    const Rgba wall = castle ? Rgba{90, 90, 110, 255} : Rgba{80, 70, 70, 255};
    if (castle) {
        p.Fill(200, 150, 240, 170, wall);
        for (int x = 200; x < 440; x += 30) p.Fill(x, 140, 16, 12, wall);
        p.Fill(180, 90, 50, 230, wall);
        p.Fill(410, 90, 50, 230, wall);
        p.Triangle(175, 90, 235, 90, 205, 40, {120, 50, 50, 255});
        p.Triangle(405, 90, 465, 90, 435, 40, {120, 50, 50, 255});
        p.Fill(295, 240, 50, 80, {40, 30, 30, 255});
    } else {
        p.Fill(360, 200, 200, 120, wall);
        for (int x = 360; x < 560; x += 28) p.Fill(x, 190, 14, 12, wall);
        p.Fill(430, 150, 60, 170, wall);
        p.Fill(450, 250, 24, 70, {30, 20, 20, 255});
    }
    p.VerticalGradient(0, 320, 640, 160, castle ? Rgba{80, 120, 60, 255} : Rgba{90, 80, 60, 255},
                       castle ? Rgba{40, 70, 30, 255} : Rgba{40, 35, 30, 255});
    (void)font;
    return p;
}

// A fixed scatter over two numbers: 0 .. 999.
int Scatter(int a, int b)
{
    std::uint32_t h = static_cast<std::uint32_t>(a) * 374761393u + static_cast<std::uint32_t>(b) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) % 1000u);
}

// A face: head and shoulders over a coloured ground, no words. `look` picks
// the skin, the hair (colour and cut) and whether a helmet covers it.
Picture Face(Rgba ground, Rgba cloth, int look)
{
    static const Rgba skins[] = {{240, 212, 182, 255}, {226, 188, 152, 255}, {196, 148, 108, 255},
                                 {250, 222, 204, 255}};
    static const Rgba hairs[] = {{70, 46, 32, 255},  {212, 164, 72, 255},  {36, 34, 46, 255},
                                 {160, 64, 42, 255}, {226, 226, 236, 255}, {96, 66, 120, 255}};
    static const Rgba irises[] = {{60, 90, 170, 255}, {70, 120, 60, 255}, {110, 70, 40, 255}};
    const Rgba skin = skins[look % 4];
    const Rgba hair = hairs[(look / 4) % 6];
    const Rgba iris = irises[look % 3];
    const int cut = (look / 3) % 3; // 0 short, 1 long, 2 helmet
    Picture p(160, 160, kClear);
    p.VerticalGradient(0, 0, 160, 160, Shade(ground, 115), Shade(ground, 45));
    for (int r = 70; r > 0; r -= 10) p.Disc(80, 66, r, WithAlpha(kWhite, 10));
    if (cut == 1) p.Ellipse(80, 92, 41, 52, Shade(hair, 85)); // hair falling behind
    p.Ellipse(80, 170, 64, 50, cloth);                       // shoulders
    p.Ellipse(80, 170, 64, 50, WithAlpha(kBlack, 0));
    p.Fill(69, 98, 22, 26, Shade(skin, 88));                 // neck
    p.Triangle(60, 124, 100, 124, 80, 150, Shade(cloth, 65)); // collar
    p.Triangle(66, 124, 94, 124, 80, 142, Shade(skin, 88));
    p.Ellipse(48, 76, 5, 9, Shade(skin, 92)); // ears
    p.Ellipse(112, 76, 5, 9, Shade(skin, 92));
    p.Ellipse(80, 72, 31, 38, skin);          // head
    if (cut == 2) {
        const Rgba steel{150, 156, 170, 255};
        p.Ellipse(80, 54, 36, 28, steel);
        p.Fill(44, 54, 72, 8, Shade(steel, 80));
        p.Line(80, 30, 80, 60, 4, Shade(steel, 125));
    } else {
        p.Ellipse(80, 48, 34, 20, hair); // the crown of the head, parted on one side
        p.Triangle(47, 50, 90, 36, 52, 78, hair);
        p.Triangle(113, 50, 92, 40, 110, 70, hair);
        p.Line(62, 38, 74, 34, 2, Shade(hair, 130));
    }
    for (double ex : {67.0, 93.0}) {
        p.Ellipse(ex, 77, 6.5, 4.5, {250, 250, 250, 255});
        p.Disc(ex + 1, 77, 3.4, iris);
        p.Disc(ex + 1, 77, 1.6, kBlack);
        p.Disc(ex + 2, 76, 0.9, kWhite);
    }
    const Rgba brow = cut == 2 ? Shade(skin, 60) : Shade(hair, 75);
    p.Line(59, 69, 74, 67, 2.5, brow);
    p.Line(86, 67, 101, 69, 2.5, brow);
    p.Line(80, 81, 77, 90, 2, Shade(skin, 78)); // nose
    p.Line(72, 98, 88, 98, 2.2, {176, 92, 82, 255});
    p.Frame(0, 0, 160, 160, 3, Shade(ground, 150));
    return p;
}

// The pictogram of an item kind on a small round plate.
Picture ItemPicture(int size, Rgba plate, Rgba metal, char kind)
{
    Picture p(size, size, kClear);
    const double s = size / 32.0;
    p.Disc(size / 2.0, size / 2.0, size / 2.0 - 1, WithAlpha(Shade(plate, 45), 230));
    p.Disc(size / 2.0, size / 2.0, size / 2.0 - 2.5, WithAlpha(plate, 235));
    const Rgba wood{130, 86, 46, 255}, dark{40, 30, 30, 255};
    switch (kind) {
    case 'S': // sword
        p.Line(9 * s, 23 * s, 24 * s, 8 * s, 3.6 * s, dark);
        p.Line(10 * s, 22 * s, 24 * s, 8 * s, 2.4 * s, metal);
        p.Line(8 * s, 17 * s, 15 * s, 24 * s, 2.6 * s, {200, 170, 80, 255});
        p.Line(6 * s, 26 * s, 10 * s, 22 * s, 2.6 * s, wood);
        break;
    case 'L': // lance
        p.Line(6 * s, 26 * s, 21 * s, 11 * s, 2.2 * s, wood);
        p.Triangle(18 * s, 10 * s, 27 * s, 5 * s, 22 * s, 14 * s, metal);
        break;
    case 'A': // axe
        p.Line(8 * s, 26 * s, 21 * s, 8 * s, 2.4 * s, wood);
        p.Ellipse(21 * s, 11 * s, 7 * s, 5 * s, metal);
        p.Ellipse(19 * s, 14 * s, 4 * s, 3 * s, WithAlpha(plate, 255));
        break;
    case 'B': // bow and arrow
        for (int i = 0; i < 12; ++i) {
            const double a0 = -1.2 + i * 0.2, a1 = a0 + 0.2;
            p.Line(10 * s + 12 * s * std::cos(a0), 16 * s + 12 * s * std::sin(a0), 10 * s + 12 * s * std::cos(a1),
                   16 * s + 12 * s * std::sin(a1), 2.2 * s, wood);
        }
        p.Line(10 * s + 12 * s * std::cos(-1.2), 16 * s + 12 * s * std::sin(-1.2), 10 * s + 12 * s * std::cos(1.2),
               16 * s + 12 * s * std::sin(1.2), 1 * s, {230, 230, 230, 255});
        p.Line(7 * s, 16 * s, 25 * s, 16 * s, 1.4 * s, metal);
        p.Triangle(25 * s, 13 * s, 29 * s, 16 * s, 25 * s, 19 * s, metal);
        break;
    case 'M': // tome
        p.Fill(static_cast<int>(8 * s), static_cast<int>(7 * s), static_cast<int>(16 * s), static_cast<int>(19 * s),
               metal);
        p.Fill(static_cast<int>(10 * s), static_cast<int>(9 * s), static_cast<int>(13 * s), static_cast<int>(3 * s),
               {240, 230, 200, 255});
        p.Disc(16 * s, 18 * s, 3.5 * s, {255, 240, 150, 255});
        p.Line(8 * s, 7 * s, 8 * s, 26 * s, 2 * s, Shade(metal, 60));
        break;
    case 'T': // staff
        p.Line(11 * s, 27 * s, 20 * s, 10 * s, 2.4 * s, wood);
        p.Disc(21 * s, 8 * s, 5 * s, WithAlpha({255, 250, 200, 255}, 120));
        p.Disc(21 * s, 8 * s, 3 * s, metal);
        break;
    default: // a flask
        p.Disc(16 * s, 19 * s, 7.5 * s, WithAlpha({230, 240, 255, 255}, 220));
        p.Disc(16 * s, 20 * s, 5.5 * s, metal);
        p.Fill(static_cast<int>(13 * s), static_cast<int>(6 * s), static_cast<int>(6 * s), static_cast<int>(7 * s),
               WithAlpha({230, 240, 255, 255}, 220));
        p.Fill(static_cast<int>(13 * s), static_cast<int>(4 * s), static_cast<int>(6 * s), static_cast<int>(3 * s), wood);
        break;
    }
    return p;
}

// Kinds of landscape behind a battle.
enum class Land { Plains, Valley, Forest, Mountain, Hall, Bridge, Snow, Desert, Ruins, Night, Arena, Dark, Waste };

void Hills(Picture& p, int w, int baseY, int amplitude, double wave, int phase, Rgba colour)
{
    for (int x = 0; x < w; ++x) {
        const double t = x / wave + phase;
        const int top = baseY - static_cast<int>(amplitude * (0.6 * std::sin(t) + 0.4 * std::sin(t * 2.3 + 1.0)));
        p.Fill(x, top, 1, p.Height() - top, colour);
    }
}

void Tree(Picture& p, double x, double groundY, double height, Rgba leaves)
{
    p.Fill(static_cast<int>(x - height * 0.05), static_cast<int>(groundY - height * 0.35),
           std::max(2, static_cast<int>(height * 0.1)), static_cast<int>(height * 0.35), {80, 56, 36, 255});
    p.Triangle(x - height * 0.3, groundY - height * 0.3, x + height * 0.3, groundY - height * 0.3, x, groundY - height,
               leaves);
    p.Triangle(x - height * 0.24, groundY - height * 0.55, x + height * 0.24, groundY - height * 0.55, x,
               groundY - height * 1.15, Shade(leaves, 115));
}

void Peak(Picture& p, double x, double baseY, double width, double height, Rgba rock, bool snow)
{
    p.Triangle(x - width / 2, baseY, x + width / 2, baseY, x, baseY - height, rock);
    p.Triangle(x, baseY - height, x + width / 2, baseY, x + width * 0.1, baseY, Shade(rock, 80));
    if (snow) p.Triangle(x - width * 0.12, baseY - height * 0.76, x + width * 0.12, baseY - height * 0.76, x,
                         baseY - height, {240, 244, 250, 255});
}

// A landscape of w x h with its horizon at 55 % of the height: sky, far
// hills, the ground the fighters stand on, and what the kind of land shows.
Picture Landscape(int w, int h, Land land, int seed)
{
    Picture p(w, h, kBlack);
    const int horizon = h * 55 / 100;
    Rgba skyTop{110, 160, 220, 255}, skyLow{200, 225, 240, 255}, far{120, 150, 170, 255};
    Rgba groundTop{110, 170, 80, 255}, groundLow{70, 120, 50, 255};
    switch (land) {
    case Land::Forest: groundTop = {70, 130, 60, 255}, groundLow = {40, 90, 40, 255}, far = {60, 100, 80, 255}; break;
    case Land::Mountain: groundTop = {140, 130, 100, 255}, groundLow = {100, 90, 70, 255}; break;
    case Land::Snow:
        skyTop = {150, 170, 200, 255}, skyLow = {225, 230, 240, 255}, far = {180, 190, 210, 255};
        groundTop = {235, 240, 248, 255}, groundLow = {190, 200, 215, 255};
        break;
    case Land::Desert:
        skyTop = {100, 150, 210, 255}, skyLow = {240, 220, 180, 255}, far = {210, 180, 130, 255};
        groundTop = {230, 200, 140, 255}, groundLow = {190, 160, 100, 255};
        break;
    case Land::Waste:
        skyTop = {120, 110, 110, 255}, skyLow = {210, 180, 150, 255}, far = {130, 110, 100, 255};
        groundTop = {150, 130, 100, 255}, groundLow = {100, 85, 70, 255};
        break;
    case Land::Night:
        skyTop = {10, 14, 40, 255}, skyLow = {50, 60, 110, 255}, far = {30, 40, 60, 255};
        groundTop = {50, 70, 60, 255}, groundLow = {25, 35, 30, 255};
        break;
    case Land::Dark:
        skyTop = {30, 20, 40, 255}, skyLow = {90, 60, 80, 255}, far = {50, 40, 60, 255};
        groundTop = {80, 70, 80, 255}, groundLow = {40, 35, 45, 255};
        break;
    case Land::Ruins: groundTop = {150, 150, 130, 255}, groundLow = {100, 100, 90, 255}; break;
    case Land::Valley: far = {100, 140, 120, 255}; break;
    default: break;
    }
    p.VerticalGradient(0, 0, w, horizon, skyTop, skyLow);
    if (land == Land::Hall || land == Land::Arena) {
        // Inside: a stone wall with pillars, a floor (the arena's of sand).
        const Rgba stone = land == Land::Hall ? Rgba{120, 110, 130, 255} : Rgba{150, 120, 90, 255};
        p.VerticalGradient(0, 0, w, horizon, Shade(stone, 70), stone);
        for (int x = 40; x < w; x += 160) {
            p.VerticalGradient(x, 0, 36, horizon, Shade(stone, 130), Shade(stone, 95));
            if (land == Land::Arena) p.Ellipse(x + 98, horizon * 0.55, 34, 46, Shade(stone, 45));
        }
        if (land == Land::Hall) {
            for (int x = 118; x < w; x += 160) {
                p.Fill(x, 30, 4, horizon / 2, {180, 150, 60, 255});
                p.Fill(x - 14, 30 + horizon / 2, 32, 40, {150, 40, 50, 255}); // banners on the wall
            }
        }
        const Rgba floorTop = land == Land::Hall ? Rgba{150, 60, 60, 255} : Rgba{220, 190, 140, 255};
        p.VerticalGradient(0, horizon, w, h - horizon, floorTop, Shade(floorTop, 70));
        if (land == Land::Hall) p.Fill(0, horizon, w, 4, {210, 170, 70, 255});
        return p;
    }
    if (land == Land::Night || land == Land::Dark) {
        for (int i = 0; i < w / 8; ++i) {
            const int sx = Scatter(i, seed) * w / 1000, sy = Scatter(seed, i) * horizon / 1000;
            p.Blend(sx, sy, WithAlpha(kWhite, 120 + Scatter(i, i) % 120));
        }
        p.Disc(w * 0.8, horizon * 0.3, 22, {240, 236, 210, 255});
        p.Disc(w * 0.8 + 9, horizon * 0.3 - 5, 19, skyTop);
    } else {
        for (int i = 0; i < 5; ++i) { // clouds
            const double cx = (Scatter(i, seed) * w) / 1000.0, cy = 20 + Scatter(seed, i) % 60;
            for (int k = 0; k < 4; ++k) p.Ellipse(cx + k * 22, cy + (k % 2) * 6, 30, 12, WithAlpha(kWhite, 90));
        }
    }
    if (land == Land::Mountain || land == Land::Snow) {
        for (int i = 0; i < 7; ++i)
            Peak(p, i * w / 6.0 + Scatter(i, seed) % 80, horizon + 10, 260, 110 + Scatter(seed, i) % 60, far, true);
    } else {
        Hills(p, w, horizon - 18, 16, 90.0, seed, far);
    }
    Hills(p, w, horizon, 6, 50.0, seed + 2, Shade(groundTop, 85));
    p.VerticalGradient(0, horizon, w, h - horizon, groundTop, groundLow);
    // Tufts and stones on the ground, a little denser toward the viewer.
    for (int i = 0; i < w / 6; ++i) {
        const int gx = Scatter(i, seed + 7) * w / 1000;
        const int gy = horizon + 8 + Scatter(seed + 7, i) * (h - horizon - 8) / 1000;
        p.BlendRect(gx, gy, 3 + i % 4, 2, WithAlpha(Shade(groundTop, 70), 140));
    }
    switch (land) {
    case Land::Forest:
        for (int i = 0; i < 18; ++i) Tree(p, i * w / 17.0, horizon + 4, 90 + Scatter(i, seed) % 50, {40, 96, 50, 255});
        break;
    case Land::Valley:
    case Land::Plains:
        for (int i = 0; i < 4; ++i)
            Tree(p, (Scatter(i, seed + 3) * w) / 1000.0, horizon + 2, 50 + Scatter(seed, i + 3) % 20, {60, 120, 60, 255});
        break;
    case Land::Bridge:
        p.VerticalGradient(0, horizon, w, h - horizon, {70, 120, 190, 255}, {40, 80, 150, 255});
        p.VerticalGradient(0, h - 110, w, 70, {150, 110, 70, 255}, {110, 80, 50, 255});
        for (int x = 0; x < w; x += 40) p.Fill(x, h - 110, 3, 70, {90, 60, 40, 255});
        break;
    case Land::Desert:
        for (int i = 0; i < 6; ++i)
            p.Ellipse(i * w / 5.0, horizon + 30 + Scatter(i, seed) % 40, 140, 20, Shade(groundTop, 92));
        break;
    case Land::Ruins:
        for (int i = 0; i < 5; ++i) {
            const int x = 60 + i * w / 5, top = horizon - 60 - Scatter(i, seed) % 60;
            p.VerticalGradient(x, top, 26, horizon + 10 - top, {190, 185, 170, 255}, {130, 125, 115, 255});
        }
        break;
    default: break;
    }
    return p;
}

// A full-screen backdrop of a shop or a house: a plank wall, shelves and a
// counter (the shop's wares, or a window and a hearth in a house).
Picture Interior(int kind)
{
    Picture p(640, 480, kBlack);
    const Rgba wood{120, 84, 52, 255};
    p.VerticalGradient(0, 0, 640, 480, Shade(wood, 90), Shade(wood, 50));
    for (int x = 0; x < 640; x += 48) p.BlendRect(x, 0, 2, 480, WithAlpha(kBlack, 60));
    p.Fill(0, 360, 640, 120, Shade(wood, 60)); // the floor
    if (kind == 1) { // a house: a window and a hearth
        p.VerticalGradient(420, 70, 150, 120, {140, 190, 230, 255}, {210, 230, 240, 255});
        p.Frame(416, 66, 158, 128, 6, Shade(wood, 60));
        p.Fill(491, 66, 6, 128, Shade(wood, 60));
        p.Fill(60, 220, 200, 140, {110, 100, 95, 255});
        p.Fill(90, 260, 140, 100, {30, 20, 20, 255});
        p.Ellipse(160, 340, 40, 24, {240, 150, 60, 255});
        p.Ellipse(160, 336, 22, 16, {255, 220, 120, 255});
        return p;
    }
    for (int shelf = 0; shelf < 3; ++shelf) {
        const int y = 90 + shelf * 80;
        p.Fill(200, y, 420, 8, Shade(wood, 130));
        for (int i = 0; i < 9; ++i) {
            const double x = 225 + i * 45;
            if (kind == 0) { // jars and flasks
                const Rgba glass[] = {{90, 160, 220, 255}, {200, 80, 80, 255}, {110, 190, 110, 255}, {220, 200, 90, 255}};
                p.Ellipse(x, y - 16, 12, 15, glass[(i + shelf) % 4]);
                p.Fill(static_cast<int>(x) - 4, y - 40, 8, 10, {150, 110, 70, 255});
            } else { // blades and axes on the rack
                const Rgba metal{200, 205, 215, 255};
                if ((i + shelf) % 2 == 0) {
                    p.Line(x, y - 6, x, y - 60, 4, metal);
                    p.Line(x - 9, y - 16, x + 9, y - 16, 3, {190, 160, 70, 255});
                } else {
                    p.Line(x, y - 4, x, y - 62, 3, {130, 86, 46, 255});
                    p.Ellipse(x + 8, y - 52, 10, 8, metal);
                }
            }
        }
    }
    p.VerticalGradient(0, 330, 640, 40, Shade(wood, 140), Shade(wood, 100)); // the counter
    return p;
}

// The screen behind the save and load slots: a quiet study by lamplight.
Picture StudyBackdrop()
{
    Picture p(640, 480, kBlack);
    p.VerticalGradient(0, 0, 640, 480, {26, 60, 70, 255}, {8, 20, 28, 255});
    for (int r = 300; r > 0; r -= 20) p.Disc(320, 150, r, WithAlpha({120, 200, 200, 255}, 6));
    for (int x = 0; x < 640; x += 80) p.BlendRect(x, 0, 1, 480, WithAlpha(kWhite, 14));
    p.Frame(12, 12, 616, 456, 2, WithAlpha({150, 210, 210, 255}, 90));
    p.Frame(18, 18, 604, 444, 1, WithAlpha({150, 210, 210, 255}, 60));
    return p;
}

// The night sky behind the chapter records.
Picture NightSky()
{
    Picture p = Landscape(640, 480, Land::Night, 11);
    return p;
}

// A land map on old paper, for the world map.
Picture WorldMap(int w, int h)
{
    Picture p(w, h, kBlack);
    p.VerticalGradient(0, 0, w, h, {220, 200, 160, 255}, {190, 165, 120, 255});
    const double k = w / 640.0;
    p.Ellipse(w * 0.5, h * 0.5, w * 0.44, h * 0.4, {90, 130, 170, 255}); // the inland sea's basin
    for (int i = 0; i < 7; ++i)
        p.Ellipse(w * (0.2 + 0.1 * i), h * (0.3 + 0.06 * (i % 3)), (70 + Scatter(i, 1) % 50) * k,
                  (40 + Scatter(1, i) % 40) * k, {110, 150, 90, 255});
    for (int i = 0; i < 5; ++i) Peak(p, w * (0.3 + 0.1 * i), h * 0.45, 40 * k, 30 * k, {130, 110, 80, 255}, false);
    p.Frame(0, 0, w, h, std::max(2, static_cast<int>(8 * k)), {120, 90, 60, 255});
    return p;
}

// A phase banner, 640 x 80, without words: a band in the side's colour with
// an emblem in the middle (the player's shield, the enemy's crossed axes,
// the clear's star in a wreath).
Picture Banner(Rgba colour, int emblem)
{
    Picture p(640, 80, kClear);
    for (int x = 0; x < 640; ++x) {
        const int fade = std::min({255, x * 32, (639 - x) * 32});
        p.VerticalGradient(x, 8, 1, 64, WithAlpha(Shade(colour, 130), fade * 220 / 255),
                           WithAlpha(Shade(colour, 60), fade * 220 / 255));
    }
    const Rgba gold{240, 210, 110, 255};
    for (int x = 40; x < 600; ++x) {
        p.Set(x, 10, gold);
        p.Set(x, 69, gold);
    }
    for (int x = 60; x < 600; x += 40) {
        if (x > 250 && x < 390) continue;
        p.Triangle(x, 40, x + 8, 32, x + 16, 40, WithAlpha(gold, 200));
        p.Triangle(x, 40, x + 8, 48, x + 16, 40, WithAlpha(gold, 200));
    }
    p.Disc(320, 40, 34, Shade(colour, 45));
    p.Disc(320, 40, 31, Shade(colour, 95));
    switch (emblem) {
    case 0: // a shield with a sword
        p.Triangle(300, 22, 340, 22, 320, 64, gold);
        p.Fill(300, 18, 40, 8, gold);
        p.Line(320, 14, 320, 58, 4, {235, 240, 250, 255});
        p.Line(310, 24, 330, 24, 4, {120, 80, 40, 255});
        break;
    case 1: // crossed axes
        p.Line(302, 62, 338, 18, 4, {150, 100, 60, 255});
        p.Line(338, 62, 302, 18, 4, {150, 100, 60, 255});
        p.Ellipse(334, 22, 10, 8, {220, 220, 230, 255});
        p.Ellipse(306, 22, 10, 8, {220, 220, 230, 255});
        break;
    default: // a star in a wreath
        p.Triangle(320, 14, 334, 50, 306, 50, gold);
        p.Triangle(320, 62, 304, 28, 336, 28, gold);
        for (int i = 0; i < 9; ++i) {
            const double a = 2.4 + i * 0.18;
            p.Ellipse(320 + 28 * std::cos(a), 40 + 28 * std::sin(a), 5, 3, {120, 190, 90, 255});
            p.Ellipse(320 - 28 * std::cos(a), 40 + 28 * std::sin(a), 5, 3, {120, 190, 90, 255});
        }
        break;
    }
    return p;
}

// Rising gold chevrons with sparks: the level-up sign (240 x 48), or a crown
// for the class change.
Picture RisingSign(bool crown)
{
    Picture p(240, 48, kClear);
    const Rgba gold{255, 226, 110, 255}, edge{120, 80, 20, 230};
    if (crown) {
        p.Fill(92, 30, 56, 12, edge);
        p.Fill(94, 31, 52, 10, gold);
        for (int i = 0; i < 3; ++i) {
            p.Triangle(92 + i * 20, 31, 108 + i * 20, 31, 100 + i * 20, 6, edge);
            p.Triangle(95 + i * 20, 31, 105 + i * 20, 31, 100 + i * 20, 10, gold);
            p.Disc(100 + i * 20, 8, 3, {255, 120, 120, 255});
        }
    } else {
        for (int i = 0; i < 3; ++i) {
            const double x = 90 + i * 30;
            p.Line(x - 12, 34, x, 14, 7, edge);
            p.Line(x, 14, x + 12, 34, 7, edge);
            p.Line(x - 12, 34, x, 14, 4, gold);
            p.Line(x, 14, x + 12, 34, 4, gold);
        }
    }
    for (int i = 0; i < 8; ++i) {
        const double x = 30 + i * 26 + (i % 2) * 6, y = 10 + (i * 13) % 28;
        p.Line(x - 4, y, x + 4, y, 1.5, WithAlpha(kWhite, 220));
        p.Line(x, y - 4, x, y + 4, 1.5, WithAlpha(kWhite, 220));
    }
    return p;
}

// A missed blow: a pale sweep of the air (96 x 32).
Picture MissSign()
{
    Picture p(96, 32, kClear);
    for (int i = 0; i < 16; ++i) {
        const double a0 = 3.6 + i * 0.11, a1 = a0 + 0.11;
        p.Line(48 + 40 * std::cos(a0), 40 + 30 * std::sin(a0), 48 + 40 * std::cos(a1), 40 + 30 * std::sin(a1),
               2 + i * 0.35, WithAlpha({220, 230, 255, 255}, 60 + i * 10));
    }
    for (int i = 0; i < 3; ++i) p.Line(10 + i * 6, 12 + i * 7, 26 + i * 6, 12 + i * 7, 1.5, WithAlpha(kWhite, 160));
    return p;
}

// A blow that did nothing: a shield with a spark glancing off (128 x 32).
Picture GuardSign()
{
    Picture p(128, 32, kClear);
    const Rgba steel{200, 205, 220, 255};
    p.Triangle(50, 4, 78, 4, 64, 30, Shade(steel, 60));
    p.Triangle(53, 6, 75, 6, 64, 27, steel);
    for (int i = 0; i < 6; ++i) {
        const double a = -0.9 + i * 0.36;
        p.Line(86, 12, 86 + 14 * std::cos(a), 12 + 14 * std::sin(a), 1.5, WithAlpha({255, 240, 160, 255}, 220));
    }
    return p;
}

// A portrait of 160 x 160 (see Face).
Picture Portrait(Rgba colour, int look)
{
    return Face(Shade(colour, 80), Shade(colour, 120), look);
}

// ---------------------------------------------------------------------------
// General images 100001-100184 and their English twins

struct Palette {
    static constexpr Rgba kWindow{24, 40, 96, 220};
    // Menu and settings windows: opaque, so that nothing behind them
    // competes with their rows.
    static constexpr Rgba kCommandWindow{24, 40, 96, 255};
    static constexpr Rgba kWindowBorder{200, 210, 255, 255};
    static constexpr Rgba kLabel{70, 70, 110, 255};
};

// The battle frame: drawn stretched over (-14, 25)-(654, 420) above the
// 640 x 330 battle window at (0, 75), so its clear middle is the part of the
// picture that lands on that window.
Picture BattleFrame()
{
    constexpr int left = 13, top = 60, right = 627, bottom = 462;
    Picture p(640, 480, kClear);
    p.VerticalGradient(0, 0, 640, top, {30, 30, 60, 255}, {15, 15, 35, 255});
    p.VerticalGradient(0, bottom, 640, 480 - bottom, {15, 15, 35, 255}, {30, 30, 60, 255});
    p.Fill(0, top, left, bottom - top, {15, 15, 35, 255});
    p.Fill(right, top, 640 - right, bottom - top, {15, 15, 35, 255});
    p.Frame(left - 3, top - 3, right - left + 6, bottom - top + 6, 3, {200, 200, 230, 255});
    return p;
}

// A cut-in sheet: 5 x 25 cells of 130 x 41, each a band of speed lines that
// sweep across as the cells advance (the strike stretches a cell over a
// quarter or the whole of its picture).
Picture CutInSheet(Rgba tint)
{
    constexpr int columns = 5, rows = 25, cw = 130, ch = 41;
    Picture p(columns * cw, rows * ch, kClear);
    for (int index = 0; index < columns * rows; ++index) {
        const int x0 = (index % columns) * cw, y0 = (index / columns) * ch;
        for (int line = 0; line < 9; ++line) {
            // A fixed scatter of rows and lengths, shifted by the cell index.
            const int y = (line * 17 + 5) % ch;
            const int length = 30 + (line * 37) % 60;
            const int start = ((line * 53) + index * 11) % (cw + length) - length;
            for (int x = std::max(0, start); x < std::min(cw, start + length); ++x) {
                const int fade = 255 * (x - start) / length;
                p.Blend(x0 + x, y0 + y, WithAlpha(tint, fade));
                p.Blend(x0 + x, y0 + y + 1, WithAlpha(tint, fade / 2));
            }
        }
        // A glow through the middle of the band.
        for (int y = 0; y < ch; ++y) {
            const int a = std::max(0, 60 - std::abs(2 * y - ch) * 3);
            if (a > 0) p.BlendRect(x0, y0 + y, cw, 1, WithAlpha(tint, a));
        }
    }
    return p;
}

Picture GeneralImage(Context& c, int id)
{
    Font& f = c.font;
    const std::string name = ImageName(id);
    const std::string idText = std::to_string(id);
    constexpr Rgba blue{40, 110, 230, 255}, red{220, 50, 40, 255}, green{40, 190, 80, 255};

    // Weapon and item icons.
    if (id >= IDB_KEN && id <= IDB_OTHER_ITEM) {
        // Pictograms: sword, lance, axe and bow (plain, iron, steel, silver,
        // and a sword of its own), tome, staff and a flask.
        static const char kinds[] = "SSSSSLLLLAAAABBBBMTI";
        const char kind = kinds[id - IDB_KEN];
        Rgba plate{70, 70, 90, 255};
        if (kind == 'L') plate = {60, 80, 120, 255};
        if (kind == 'A') plate = {110, 70, 50, 255};
        if (kind == 'B') plate = {50, 100, 60, 255};
        if (kind == 'M') plate = {90, 50, 130, 255};
        if (kind == 'T') plate = {130, 120, 70, 255};
        if (kind == 'I') plate = {140, 110, 40, 255};
        static const Rgba metals[] = {{190, 190, 200, 255}, {170, 175, 185, 255}, {150, 190, 220, 255},
                                      {240, 245, 255, 255}, {240, 200, 120, 255}};
        Rgba metal = metals[(id - IDB_KEN) < 5 ? id - IDB_KEN : (id - IDB_KEN - 5) % 4];
        if (kind == 'M') metal = {150, 80, 200, 255};
        if (kind == 'T') metal = {255, 240, 170, 255};
        if (kind == 'I') metal = {120, 200, 120, 255};
        return ItemPicture(32, plate, metal, kind);
    }

    switch (id) {
    case IDB_MESSAGEWAKU: return Window(600, 120, Palette::kWindow, Palette::kWindowBorder);
    case IDB_KORVEN_MAP:
        return WorldMap(640, 480);
    case IDB_PNG_ALERT1:
    case IDB_PNG_ALERT2:
    {
        // A dark flash over the battle.
        Picture p(1040, 330, kClear);
        p.VerticalGradient(0, 0, 1040, 330, {80, 20, 90, 170}, {20, 0, 40, 200});
        return p;
    }
    case IDB_TITLE_BACK:
        return Backdrop(f, 640, 480, {30, 30, 80, 255}, {120, 60, 40, 255}, "", U8(TAVRIN_JAPANESE_NAME_U8));
    case IDB_CURSOR_IMG: return CursorFrame(64, {255, 230, 60, 255});
    case IDB_MOVEMASU_IMG: return CellOverlay(blue);
    case IDB_ATTACKMASU_IMG: return CellOverlay(red);
    case IDB_CHIRYOUMASU_IMG: return CellOverlay(green);
    case IDB_KOMMAND_WAKU: return Window(96, 96, Palette::kCommandWindow, Palette::kWindowBorder);
    case IDB_FINGER_ICON: return Finger(32, 24);
    case 100011: return Banner({170, 40, 36, 255}, 1);
    case 100012: return Banner({40, 76, 180, 255}, 0);
    case 100013: return Banner({170, 130, 40, 255}, 2);
    case IDB_SENTAKU_WAKU: {
        Picture p(128, 25, WithAlpha({120, 160, 255, 255}, 150));
        p.Frame(0, 0, 128, 25, 1, WithAlpha(kWhite, 200));
        return p;
    }
    case IDB_KUMO_IMG: {
        Picture p(256, 128, kClear);
        for (int i = 0; i < 6; ++i) p.Disc(50 + i * 30, 64 + (i % 2) * 10, 34, WithAlpha(kWhite, 110));
        return p;
    }
    case IDB_HEADER_IMG: {
        Picture p(256, 40, kClear);
        p.VerticalGradient(0, 0, 256, 40, {90, 40, 40, 230}, {40, 10, 10, 230});
        p.Frame(0, 0, 256, 40, 1, {255, 200, 200, 255});
        return p;
    }
    case IDB_NUMBER_IMG: return Digits(f, 10, 20, kWhite);
    case IDB_NUMBER_IMG_R: return Digits(f, 10, 20, {255, 0, 0, 255});
    case IDB_NUMBER_IMG_G: return Digits(f, 10, 20, {0, 255, 0, 255});
    case IDB_NUMBER_IMG_B: return Digits(f, 10, 20, {0, 0, 255, 255});
    case IDB_NUMBER_IMG_BLACK: return Digits(f, 10, 20, kBlack);
    case IDB_NUMBER2_IMG: return Digits(f, 16, 24, kWhite);
    case IDB_NUMBER2_IMG_R: return Digits(f, 16, 24, {255, 0, 0, 255});
    case IDB_NUMBER2_IMG_G: return Digits(f, 16, 24, {0, 255, 0, 255});
    case IDB_NUMBER2_IMG_B: return Digits(f, 16, 24, {0, 0, 255, 255});
    case IDB_NUMBER2_IMG_BLACK: return Digits(f, 16, 24, kBlack);
    case IDB_UNITLIST_WAKU:
    case IDB_UNITLIST_WAKU2: return Window(620, 400, Palette::kWindow, Palette::kWindowBorder);
    case IDB_STATUS_WAKU: return Window(240, 100, Palette::kWindow, Palette::kWindowBorder);
    case IDB_BATTLE_STATUS: return Window(210, 230, {20, 20, 40, 200}, {180, 180, 220, 255});
    case IDB_BATTLE_STATUS_WAKU: {
        Picture p(210, 230, kClear);
        p.Frame(0, 0, 210, 230, 3, {220, 200, 140, 255});
        return p;
    }
    // Bars that the scripts stretch: the empty HP bar, the filled HP bar and
    // the filled experience bar.
    case IDB_HPBAR: return Bar(200, 20, {170, 40, 40, 255});
    case IDB_HPBAR2: return Bar(200, 20, {70, 210, 70, 255});
    case IDB_EX_SKIN: return Bar(200, 20, {240, 200, 60, 255});
    case IDB_HPBAR3: return Window(240, 60, Palette::kWindow, Palette::kWindowBorder);
    case IDB_LEVELUP_WAKU:
    case IDB_LEVELUP_WAKU2: return Window(400, 300, Palette::kWindow, Palette::kWindowBorder);
    case IDB_LEVELUP: return RisingSign(false);
    case IDB_LEVELUP_LETTER: return TextImage(f, 48, 24, "+1", {255, 240, 120, 255});
    case IDB_MISS: return MissSign();
    case IDB_NODAMAGE: return GuardSign();
    case IDB_TOUMEI_IMG: return Shimmer(192);
    case IDB_BATTLE_BLUE: return Window(320, 75, {30, 60, 160, 230}, {160, 190, 255, 255});
    case IDB_BATTLE_RED: return Window(320, 75, {160, 40, 30, 230}, {255, 180, 160, 255});
    case IDB_EQUIP: {
        Picture p(35, 40, kClear);
        p.Frame(0, 0, 35, 40, 2, {255, 220, 80, 255});
        f.DrawCentred(p, 0, 22, 35, 16, "E", 14, {255, 220, 80, 255}, true);
        return p;
    }
    case IDB_NAMEWAKU: return Window(160, 36, Palette::kWindow, Palette::kWindowBorder);
    case IDB_BACK_SAVELOAD:
        return StudyBackdrop();
    case IDB_ALPHA: return Picture(64, 64, WithAlpha(kBlack, 128));
    case IDB_STAR: {
        Picture p(32, 32, kClear);
        p.Triangle(16, 1, 30, 24, 2, 24, {255, 240, 120, 255});
        p.Triangle(16, 31, 2, 8, 30, 8, {255, 240, 120, 255});
        return p;
    }
    case IDB_LIGHT:
    case IDB_PARTICLE: {
        Picture p(64, 64, kClear);
        for (int r = 30; r > 0; r -= 2) p.Disc(32, 32, r, WithAlpha(kWhite, 20));
        return p;
    }
    case IDB_SAISHOKARA: return MenuEntry(f, U8(u8"最初から"));
    case IDB_TUDUKIKARA: return MenuEntry(f, U8(u8"続きから"));
    case IDB_SAIKAISURU: return MenuEntry(f, U8(u8"再開する"));
    case IDB_SHURYOU: return MenuEntry(f, U8(u8"終了"));
    case IDB_TITLE_LOGO: return TextImage(f, 480, 96, U8(TAVRIN_JAPANESE_NAME_U8), {255, 230, 160, 255});
    case IDB_CHUUIJIKOU: {
        // The notice: a plain dark page with a warning sign.
        Picture p(640, 480, kBlack);
        p.VerticalGradient(0, 0, 640, 480, {40, 40, 40, 255}, {10, 10, 10, 255});
        p.Triangle(320, 40, 360, 110, 280, 110, {230, 190, 60, 255});
        p.Line(320, 62, 320, 88, 6, kBlack);
        p.Disc(320, 99, 4, kBlack);
        return p;
    }
    case IDB_SHOURIWAKU: return Window(200, 60, Palette::kWindow, Palette::kWindowBorder);
    case IDB_KING:
    case IDB_WOMAN:
    case IDB_MAN:
    case IDB_SHOPPERSON:
    case IDB_SHOPPERSON2: return Portrait({110, 90, 70, 255}, id - IDB_KING + 5);
    case IDB_ITEMSHOPBACK: return Interior(0);
    case IDB_MINKABACK: return Interior(1);
    case IDB_BUKISHOPBACK: return Interior(2);
    case IDB_BULLET_YA: return Labelled(f, 64, 8, {200, 190, 160, 255}, "", "");
    case IDB_BULLET_TEYARI:
    case IDB_BULLET_TEONO: return Labelled(f, 64, 16, {180, 180, 200, 255}, "", "");
    case IDB_EFFECT_CHOKUSEN: return Labelled(f, 128, 35, {255, 255, 200, 200}, "", "");
    case IDB_EFFECT_RING: {
        Picture p(128, 128, kClear);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                double d = std::hypot(x + 0.5 - 64, y + 0.5 - 64);
                if (d > 50 && d < 60) p.Set(x, y, WithAlpha({255, 240, 200, 255}, 180));
            }
        return p;
    }
    case IDB_BACK_SOUGEN: return Landscape(1040, 330, Land::Plains, 1);
    case IDB_BACK_JUUTAN: return Landscape(1040, 330, Land::Hall, 2);
    case IDB_KANKYOUSETTEI: return MenuEntry(f, U8(u8"環境設定"));
    case IDB_KEYCONFIG: return MenuEntry(f, U8(u8"キーコンフィグ"));
    case IDB_ATTACK_NAME_WAKU:
    case IDB_ATTACK_NAME_WAKU2: return Window(200, 40, Palette::kWindow, Palette::kWindowBorder);
    case IDB_ATTACK_STATUS_WAKU:
    case IDB_ATTACK_STATUS_WAKU2: return Window(320, 75, Palette::kWindow, Palette::kWindowBorder);
    case IDB_ATTACK_ITEM_WAKU:
    case IDB_ATTACK_ITEM_WAKU2: return Window(200, 40, Palette::kWindow, Palette::kWindowBorder);
    case IDB_ATTACK_WAKU: return BattleFrame();
    case IDB_ATTACK_HITOKAGE: {
        Picture p(64, 24, kClear);
        p.Disc(32, 12, 11, WithAlpha(kBlack, 90));
        return p;
    }
    // Images used by number.
    case 100105: case 100106: case 100107: case 100122: case 100123: case 100132: case 100167:
    case 100183: case 100184:
        return Portrait({110, 90, 120, 255}, id % 97);
    case 100108: case 100136: case 100137: {
        Picture p(128, 128, kClear);
        for (int r = 60; r > 0; r -= 10) p.Disc(64, 64, r, WithAlpha({255, 230, 150, 255}, 40));
        return p;
    }
    case 100110: return Strip(f, 49, 160, 120, {255, 120, 40, 255}, "fire");
    case 100138: return Strip(f, 49, 160, 120, {255, 200, 80, 255}, "beam");
    case 100146: return Strip(f, 29, 200, 120, {255, 80, 40, 255}, "flame");
    case 100113: case 100142: case 100143: case 100144: case 100145: case 100147: case 100182:
        return Labelled(f, 64, 16, {200, 200, 230, 255}, "", "");
    case 100114: case 100115: {
        Picture p(24, 24, kClear);
        if (id == 100114) p.Triangle(12, 2, 22, 22, 2, 22, {80, 255, 80, 255});
        else p.Triangle(2, 2, 22, 2, 12, 22, {255, 80, 80, 255});
        return p;
    }
    case 100116: return Arrow(24, 32, false, {255, 255, 255, 220});
    case 100117: return Arrow(24, 32, true, {255, 255, 255, 220});
    // Battle backdrops, by the lands of the maps that use them.
    case 100111: return Landscape(1040, 330, Land::Forest, 3);
    case 100118: return Landscape(1040, 330, Land::Valley, 4);
    case 100119: return Landscape(1040, 330, Land::Mountain, 5);
    case 100127: return Landscape(1040, 330, Land::Plains, 6);
    case 100129: return Landscape(1040, 330, Land::Ruins, 7);
    case 100135: return Landscape(1040, 330, Land::Bridge, 8);
    case 100139: return Landscape(1040, 330, Land::Snow, 9);
    case 100140: return Landscape(1040, 330, Land::Desert, 10);
    case 100141: return Landscape(1040, 330, Land::Ruins, 12);
    case 100172: return Landscape(1040, 330, Land::Waste, 13);
    case 100174: return Landscape(1040, 330, Land::Night, 14);
    case 100125: return Landscape(1040, 330, Land::Arena, 15);
    case 100171: return Landscape(1040, 330, Land::Dark, 16);
    case 100173: return Landscape(1040, 330, Land::Hall, 17);
    // A backdrop of the screen's size: a strike stretches its band from y 75.
    case 100128: return Landscape(640, 480, Land::Hall, 18);
    case 100130: case 100131: {
        // The fort's and the gate's walls in front of the fighters.
        Picture p(1040, 330, kClear);
        const Rgba stone = id == 100130 ? Rgba{140, 130, 115, 255} : Rgba{120, 110, 100, 255};
        p.VerticalGradient(0, 250, 1040, 80, stone, Shade(stone, 60));
        for (int x = 0; x < 1040; x += 52) p.Fill(x, 236, 30, 16, stone);
        for (int y = 262; y < 330; y += 16) p.BlendRect(0, y, 1040, 1, WithAlpha(kBlack, 70));
        return p;
    }
    case 100124: {
        // The arena from its floor: stands in a ring of arches above the sand.
        Picture p = Landscape(640, 480, Land::Arena, 19);
        for (int x = 0; x < 640; x += 24) p.Ellipse(x + 12, 60 + (x / 24 % 2) * 8, 8, 10, WithAlpha({60, 40, 30, 255}, 160));
        return p;
    }
    case 100109: case 100112: return StoryBackdrop(f, id);
    case 100126: return Labelled(f, 32, 32, {120, 120, 120, 255}, "X", "");
    case 100133: return RisingSign(true);
    case 100148: return Labelled(f, 30, 4, {60, 220, 80, 255}, "", "");
    case 100149: case 100150: return Labelled(f, 4, 4, {220, 220, 80, 255}, "", "");
    case 100151: return Labelled(f, 30, 4, {40, 40, 40, 255}, "", "");
    case 100158: return Sheet(f, 5, 11, 520, 165, {200, 120, 255, 255}, "lumbra");
    case 100159: return CutInSheet({255, 230, 150, 255});
    case 100166: return CutInSheet({150, 200, 255, 255});
    case 100160: case 100161: case 100162: case 100163: case 100164:
        return Sheet(f, 4, 14, 300, 100, {255, 160, 60, 255}, "breath");
    case 100165: return Sheet(f, 10, 12, 150, 150, {200, 255, 200, 255}, "stone");
    case 100168: return NightSky();
    case 100175: return Sheet(f, 5, 6, 60, 480, {255, 255, 120, 255}, "bolt");
    case 100176: case 100177: case 100179: return Sheet(f, 5, 6, 300, 250, {255, 150, 80, 255}, "blast");
    case 100178: return Strip(f, 4, 72, 48, {160, 100, 200, 255}, "worm");
    case 100180: return Strip(f, 2, 150, 150, {255, 120, 60, 255}, "meteor");
    case 100181: return Sheet(f, 15, 16, 80, 60, {120, 0, 0, 255}, "over");
    default: break;
    }
    // Anything else: a plain panel.
    (void)name;
    (void)idText;
    return Window(128, 64, Palette::kWindow, Palette::kWindowBorder);
}

void MakeGeneralImages(Context& c)
{
    for (int id = 100001; id <= 100184; ++id) {
        if (id == IDB_IMG_END) continue;
        // Some images live in the second and third libraries, to exercise
        // the search order.
        std::string library = "data3";
        if (id >= IDB_KEN && id <= IDB_OTHER_ITEM) library = "data1";
        if (id == IDB_ATTACK_HITOKAGE) library = "data1";
        if (id == 100183) library = "data2";
        SavePng(c, library, id, GeneralImage(c, id));
    }
    // The world map is also in data1 (smaller): data3 comes first.
    SavePng(c, "data1", IDB_KORVEN_MAP, WorldMap(320, 240));

    // English twins; 17007 (notice) is left out so that the Japanese one stands in.
    auto& f = c.font;
    SavePng(c, "data3", 17001, MenuEntry(f, "New Game"));
    SavePng(c, "data3", 17002, MenuEntry(f, "Continue"));
    SavePng(c, "data3", 17003, MenuEntry(f, "Resume"));
    SavePng(c, "data3", 17004, MenuEntry(f, "Quit"));
    SavePng(c, "data3", 17005, MenuEntry(f, "Settings"));
    SavePng(c, "data3", 17006, MenuEntry(f, "Key Config"));
    SavePng(c, "data3", 17008, StudyBackdrop());
    SavePng(c, "data3", 17009, TextImage(f, 480, 96, "TAVRIN MORVADE", {255, 230, 160, 255}));
    SavePng(c, "data3", 17010,
            Backdrop(f, 640, 480, {30, 30, 80, 255}, {120, 60, 40, 255}, "", "English edition"));
}

// ---------------------------------------------------------------------------
// Unit images

Rgba UnitColour(int k)
{
    static const Rgba colours[] = {{50, 100, 230, 255}, {220, 60, 50, 255}, {40, 170, 90, 255},
                                   {200, 160, 40, 255}, {150, 70, 200, 255}, {40, 170, 190, 255}};
    return colours[k % 6];
}

// A standing figure facing one of four ways (row 0 down, 1 left, 2 right, 3 up, 4 ready).
void Figure(Picture& p, int x, int y, int cw, int ch, int row, int frame, Rgba colour)
{
    double bob = (frame % 2) * 2.0;
    double cx = x + cw / 2.0, top = y + ch * 0.12 + bob;
    p.Disc(cx, y + ch * 0.92, cw * 0.3, WithAlpha(kBlack, 60));                           // shadow
    p.Fill(static_cast<int>(cx - cw * 0.22), static_cast<int>(top + ch * 0.3), static_cast<int>(cw * 0.44),
           static_cast<int>(ch * 0.45), colour);                                           // body
    p.Disc(cx, top + ch * 0.17, cw * 0.2, {240, 210, 180, 255});                           // head
    Rgba eye = kBlack;
    double ey = top + ch * 0.17;
    switch (row) {
    case 0: p.Disc(cx - cw * 0.07, ey, 1.5, eye), p.Disc(cx + cw * 0.07, ey, 1.5, eye); break;
    case 1: p.Disc(cx - cw * 0.1, ey, 1.5, eye); break;
    case 2: p.Disc(cx + cw * 0.1, ey, 1.5, eye); break;
    case 3: p.Disc(cx, ey - cw * 0.05, cw * 0.16, Shade(colour, 60)); break;
    default: p.Frame(x + 1, y + 1, cw - 2, ch - 2, 1, {255, 255, 255, 160}); break;
    }
}

Picture MapSheet(Font& font, int k, int rows, int cw, int ch)
{
    Picture p(4 * cw, rows * ch, kClear);
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < 4; ++col) Figure(p, col * cw, r * ch, cw, ch, r, col, UnitColour(k));
    (void)font;
    return p;
}

// A battle sheet of 4 columns and three rows of cw x ch cells: stand, strike,
// evade. cell(picture, x, y, frame) draws the unit facing right at (x, y).
template <class Cell>
Picture StrikeSheet(int cw, int ch, Cell cell)
{
    Picture p(4 * cw, 3 * ch, kClear);
    const Rgba steel{230, 230, 240, 255};
    for (int col = 0; col < 4; ++col) {
        // Stand: facing right, breathing.
        cell(p, col * cw, 0, col);
        // Strike: the blow travels across the cell, longest in the last column.
        cell(p, col * cw, ch, 0);
        const double reach = cw * (0.2 + 0.15 * col);
        p.Triangle(col * cw + cw * 0.55, ch + ch * 0.45, col * cw + cw * 0.55 + reach, ch + ch * 0.5,
                   col * cw + cw * 0.55, ch + ch * 0.55, steel);
        // Evade: stepping back, faded.
        Picture ghost(cw, ch, kClear);
        cell(ghost, 0, 0, col);
        const int back = std::max(1, cw * col / 12);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x + back < cw; ++x) {
                Rgba px = ghost.Pixels()[static_cast<std::size_t>(y * cw + x + back)];
                if (px.a != 0) p.Set(col * cw + x, 2 * ch + y, WithAlpha(px, px.a / 2));
            }
    }
    return p;
}

void MakeUnitImages(Context& c)
{
    Font& f = c.font;
    for (int k = 0; k <= 7; ++k) {
        int map = 10003 + 3 * k;
        // Unit 2's sheet has four rows only: the game repeats the first.
        SavePng(c, "data3", map, MapSheet(f, k, k == 2 ? 4 : 5, 54, 72));
        // Battle sheet: 4 x 3 cells of 54 x 72 (stand, strike, evade).
        SavePng(c, "data3", map + 1, StrikeSheet(54, 72, [k](Picture& p, int x, int y, int frame) {
                    Figure(p, x, y, 54, 72, 2, frame, UnitColour(k));
                }));
        SavePng(c, k == 7 ? "data1" : "data3", map + 2, Portrait(UnitColour(k), k * 7 + 1));
    }
    // Only in the text library, which unit images never search.
    SavePng(c, "data2", 10272, Portrait({90, 90, 90, 255}, 89));
}

// The intro form of character 2: 4 x 3 cells of 272 x 272 (stand, strike,
// evade, like every battle sheet): a tall winged figure in a glow.
void MakeIntroSheet(Context& c)
{
    constexpr int cs = 272;
    const Rgba body{90, 60, 170, 255}, wing{160, 130, 230, 200}, glow{255, 230, 160, 255};
    Picture p(4 * cs, 3 * cs, kClear);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            const double x = col * cs + (row == 2 ? -col * 6.0 : 0.0), y = row * cs;
            const double lift = (col % 2) * 6.0, spread = 70 + 10 * col;
            for (int r = 120; r > 0; r -= 8) p.Disc(x + cs / 2.0, y + cs / 2.0, r, WithAlpha(glow, 10));
            p.Triangle(x + 136, y + 110, x + 136 - spread, y + 40 + lift, x + 120, y + 170, wing);
            p.Triangle(x + 136, y + 110, x + 136 + spread, y + 40 + lift, x + 152, y + 170, wing);
            p.Fill(static_cast<int>(x) + 112, static_cast<int>(y) + 110, 48, 110, body);
            p.Disc(x + 136, y + 90, 24, {240, 215, 190, 255});
            p.Disc(x + 144, y + 88, 3, kBlack);
            if (row == 1) {
                // The blow reaches further in each column.
                const double reach = 30 + 25 * col;
                p.Triangle(x + 160, y + 140, x + 160 + reach, y + 150, x + 160, y + 160, {235, 235, 250, 255});
            }
        }
    }
    SavePng(c, "data3", 10271, p);
}

// ---------------------------------------------------------------------------
// Unit images of the character table's rows beyond the story cast: for each
// image id i of a row, the map sheet i (4 x 5 cells, cut as the unit image
// manager cuts it), the battle sheet i + 1 (4 columns of the row's sprite
// size; rows: stand, strike, evade) and the portrait i + 2.

Rgba ClassColour(int job)
{
    static const Rgba colours[] = {{200, 90, 60, 255},  {180, 60, 160, 255}, {90, 160, 220, 255},
                                   {220, 170, 50, 255}, {120, 200, 90, 255}, {140, 140, 150, 255},
                                   {60, 140, 120, 255}};
    return colours[job % 7];
}

// A dragon fills its cell: body, head and wings.
void Dragon(Picture& p, int x, int y, int cw, int ch, int frame, Rgba colour)
{
    double bob = (frame % 2) * 2.0;
    p.Disc(x + cw * 0.5, y + ch * 0.9, cw * 0.35, WithAlpha(kBlack, 60));
    p.Triangle(x + cw * 0.15, y + ch * 0.35 + bob, x + cw * 0.5, y + ch * 0.5, x + cw * 0.3, y + ch * 0.15, Shade(colour, 70));
    p.Triangle(x + cw * 0.85, y + ch * 0.35 + bob, x + cw * 0.5, y + ch * 0.5, x + cw * 0.7, y + ch * 0.15, Shade(colour, 70));
    p.Disc(x + cw * 0.5, y + ch * 0.6, cw * 0.25, colour);
    p.Disc(x + cw * 0.5, y + ch * 0.3 + bob, cw * 0.14, Shade(colour, 120));
    p.Disc(x + cw * 0.45, y + ch * 0.28 + bob, 2, kBlack);
    p.Disc(x + cw * 0.55, y + ch * 0.28 + bob, 2, kBlack);
}

void UnitCell(Picture& p, int x, int y, int cw, int ch, int row, int frame, const CharaRow& r)
{
    if (r.job >= 30 && r.job <= 34) Dragon(p, x, y, cw, ch, frame, ClassColour(r.job));
    else Figure(p, x, y, cw, ch, row, frame, ClassColour(r.job));
}

Picture UnitMapSheet(const CharaRow& r)
{
    const int cw = IsLargeMapSheet(r.image) ? 90 : IsSmallMapSheet(r.image) ? 48 : 54;
    const int ch = IsLargeMapSheet(r.image) ? 98 : IsSmallMapSheet(r.image) ? 48 : 72;
    Picture p(4 * cw, 5 * ch, kClear);
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) UnitCell(p, col * cw, row * ch, cw, ch, row, col, r);
    return p;
}

Picture UnitBattleSheet(const CharaRow& r)
{
    return StrikeSheet(r.battleWidth, r.battleHeight, [&r](Picture& p, int x, int y, int frame) {
        UnitCell(p, x, y, r.battleWidth, r.battleHeight, 2, frame, r);
    });
}

void MakeCharaTableUnitImages(Context& c)
{
    std::vector<int> done;
    for (const CharaRow& r : kCharaRows) {
        // The story cast uses the unit images drawn above.
        if (r.image < 10003 + 3 * 8) continue;
        if (std::find(done.begin(), done.end(), r.image) != done.end()) continue;
        done.push_back(r.image);
        SavePng(c, "data3", r.image, UnitMapSheet(r));
        SavePng(c, "data3", r.image + 1, UnitBattleSheet(r));
        SavePng(c, "data3", r.image + 2, Portrait(ClassColour(r.job), r.image / 3 + r.job));
    }
}

// ---------------------------------------------------------------------------
// Map tiles, their models and textures

struct Tile {
    int id;          // map image 3000-3332; its model is id + 30000 when terrain
    const char* label;
    Rgba ground;
    int pattern;     // 0 flat, 1 trees, 2 waves, 3 bricks, 4 peaks, 5 dots, 6 building, 7 houses behind a shut gate
    bool terrainModel;
};

const Tile kTiles[] = {
    {3001, "plain", {110, 180, 80, 255}, 5, true},
    {3002, "forest", {50, 120, 50, 255}, 1, true},
    {3008, "wall", {130, 120, 110, 255}, 3, true},
    {3009, "peak", {130, 110, 90, 255}, 4, true},
    {3010, "cliff", {90, 80, 70, 255}, 4, true},
    {3011, "road", {190, 170, 120, 255}, 0, true},
    {3021, "hill", {140, 160, 80, 255}, 4, true},
    {3042, "door", {110, 105, 100, 255}, 0, true},
    {3054, "water", {40, 90, 200, 255}, 2, true},
    {3282, "fort", {150, 140, 120, 255}, 6, true},
    {3292, "throne", {120, 110, 120, 255}, 3, true},
    {3330, "sign", {160, 130, 80, 255}, 0, true},
    // Billboards and markers.
    {3283, "gate", {120, 110, 100, 255}, 3, false},
    {3284, "arena", {170, 130, 90, 255}, 0, false},
    {3285, "shop", {160, 120, 60, 255}, 6, false},
    {3286, "house", {180, 90, 60, 255}, 6, false},
    {3291, "village", {200, 120, 60, 255}, 6, false},
    {3322, "village, visited", {150, 110, 80, 255}, 7, false},
    {3323, "chest", {110, 170, 80, 255}, 0, false},
    {3324, "open chest", {110, 170, 80, 255}, 0, false},
    {3325, "drawbridge", {150, 110, 70, 255}, 0, false},
};

// What tells one tile from another, drawn over its pattern: a door's planks,
// a fort's battlements and flag, a throne, a signpost, a gate's arch, the
// arena's ring, a shop's sign, a house's chimney, a village's open gate, a
// chest's bands, a drawbridge's chains; grass on the plain, ruts on the road.
void TileDetails(Picture& p, const Tile& t)
{
    const Rgba dark = Shade(t.ground, 70), light = Shade(t.ground, 130);
    const Rgba wood{130, 86, 46, 255}, gold{230, 190, 70, 255}, iron{60, 60, 70, 255};
    switch (t.id) {
    case 3001:
    case 3171:
        // Tufts of grass, off the middle rows of the cell.
        for (int i = 0; i < 10; ++i) {
            const int x = 4 + Scatter(i, t.id) % 56, y = (i % 2 == 0 ? 9 : 44) + Scatter(t.id, i) % 16;
            p.Line(x, y, x - 2, y - 5, 1.2, dark);
            p.Line(x, y, x + 2, y - 5, 1.2, dark);
        }
        break;
    case 3011:
        p.Fill(20, 0, 3, 64, Shade(t.ground, 88));
        p.Fill(41, 0, 3, 64, Shade(t.ground, 88));
        break;
    case 3042: // a door in a stone frame
        p.Fill(10, 6, 44, 54, {120, 115, 110, 255});
        p.Fill(16, 12, 32, 48, wood);
        for (int x = 24; x < 48; x += 8) p.Fill(x, 12, 1, 48, Shade(wood, 60));
        p.Disc(40, 38, 3, iron);
        break;
    case 3282: // a fort: battlements and a flag over the dark body
        for (int x = 10; x < 54; x += 10) p.Fill(x, 18, 6, 8, light);
        p.Line(32, 4, 32, 24, 2, iron);
        p.Triangle(33, 4, 46, 8, 33, 12, {200, 50, 50, 255});
        break;
    case 3292: // a throne on its carpet
        p.Fill(22, 0, 20, 64, {150, 30, 40, 255});
        p.Fill(24, 12, 16, 30, gold);
        p.Fill(20, 30, 24, 8, gold);
        p.Fill(27, 16, 10, 14, {170, 40, 60, 255});
        break;
    case 3330: // a signpost
        p.Fill(30, 24, 4, 36, wood);
        p.Fill(14, 14, 36, 14, Shade(wood, 120));
        p.Triangle(50, 14, 58, 21, 50, 28, Shade(wood, 120));
        break;
    case 3283: // a gate: an arch between two towers
        p.Fill(8, 10, 14, 46, light);
        p.Fill(42, 10, 14, 46, light);
        p.Ellipse(32, 40, 10, 14, iron);
        p.Fill(22, 40, 20, 16, iron);
        break;
    case 3284: // the arena: a ring of arches
        p.Ellipse(32, 36, 26, 16, light);
        p.Ellipse(32, 36, 18, 9, {220, 190, 140, 255});
        for (int i = 0; i < 6; ++i) p.Fill(10 + i * 8, 40, 4, 6, dark);
        break;
    case 3285: // a shop: a striped awning and a hanging sign
        for (int x = 8; x < 56; x += 8) p.Fill(x, 26, 4, 6, (x / 8) % 2 == 0 ? Rgba{220, 60, 60, 255} : kWhite);
        p.Line(48, 34, 48, 44, 1.5, iron);
        p.Disc(48, 48, 5, gold);
        break;
    case 3286: // a house: a chimney and a lit window
        p.Fill(42, 8, 6, 14, {120, 100, 90, 255});
        p.Fill(20, 34, 10, 10, {255, 220, 120, 255});
        p.Fill(36, 38, 10, 18, wood);
        break;
    case 3291: // a village: houses behind a fence, its gate open
        p.Fill(14, 34, 10, 10, {255, 220, 120, 255});
        for (int x = 4; x < 62; x += 6) {
            if (x > 24 && x < 40) continue;
            p.Fill(x, 50, 3, 10, Shade(t.ground, 80));
        }
        p.Fill(4, 54, 22, 2, Shade(t.ground, 80));
        p.Fill(40, 54, 20, 2, Shade(t.ground, 80));
        break;
    case 3323: // a closed chest
    case 3324: // an opened one
        p.Fill(12, 30, 40, 26, wood);
        if (t.id == 3323) {
            p.Fill(12, 22, 40, 10, Shade(wood, 120));
            p.Fill(12, 30, 40, 3, gold);
            p.Fill(29, 32, 6, 8, gold);
        } else {
            p.Fill(12, 12, 40, 10, Shade(wood, 80));
            p.Fill(14, 32, 36, 6, {30, 20, 15, 255});
        }
        break;
    case 3325: // a drawbridge: planks and two chains
    case 3105:
        for (int y = 2; y < 64; y += 8) p.Fill(0, y, 64, 1, dark);
        if (t.id == 3325) {
            p.Line(6, 2, 14, 62, 2, iron);
            p.Line(58, 2, 50, 62, 2, iron);
        }
        break;
    case 3304: // ruins: broken columns
        for (int i = 0; i < 3; ++i) p.Fill(8 + i * 18, 20 + (i % 2) * 12, 10, 40 - (i % 2) * 12, light);
        break;
    default: break;
    }
}

Picture TilePicture(Font& font, const Tile& t)
{
    Picture p(64, 64, t.ground);
    Rgba dark = Shade(t.ground, 70), light = Shade(t.ground, 130);
    switch (t.pattern) {
    case 1:
        for (int i = 0; i < 4; ++i) {
            double x = 16 + (i % 2) * 32, y = 16 + (i / 2) * 32;
            p.Disc(x, y, 11, dark);
            p.Disc(x - 3, y - 3, 5, light);
        }
        break;
    case 2:
        for (int y = 8; y < 64; y += 16)
            for (int x = 0; x < 64; ++x) p.Set(x, y + static_cast<int>(3 * std::sin(x / 5.0)), light);
        break;
    case 3:
        for (int y = 0; y < 64; y += 16) {
            p.Fill(0, y, 64, 1, dark);
            for (int x = (y / 16) % 2 * 16; x < 64; x += 32) p.Fill(x, y, 1, 16, dark);
        }
        break;
    case 4:
        p.Triangle(6, 56, 32, 10, 58, 56, dark);
        p.Triangle(24, 24, 32, 10, 40, 24, light);
        break;
    case 5:
        for (int i = 0; i < 12; ++i) p.Set((i * 23) % 60 + 2, (i * 37) % 60 + 2, dark);
        break;
    case 6:
        p.Fill(12, 24, 40, 32, dark);
        p.Triangle(8, 26, 32, 6, 56, 26, light);
        break;
    case 7:
        // The village's houses, quiet, behind a fence with its gate shut.
        for (int i = 0; i < 2; ++i) {
            p.Fill(8 + i * 26, 22, 22, 20, dark);
            p.Triangle(5 + i * 26, 24, 19 + i * 26, 10, 33 + i * 26, 24, light);
        }
        p.Fill(2, 42, 60, 16, Shade(t.ground, 55));
        for (int x = 4; x < 62; x += 6) p.Fill(x, 40, 3, 20, Shade(t.ground, 80));
        p.Fill(26, 44, 12, 14, Shade(t.ground, 40));
        break;
    default: break;
    }
    TileDetails(p, t);
    p.Frame(0, 0, 64, 64, 1, WithAlpha(Shade(t.ground, 50), 160));
    (void)font;
    return p;
}

// The pieces that only exist as models: cursor corners, range panels,
// borders, the seize marker.
struct ModelArt {
    int model;
    Picture picture;
};

std::vector<ModelArt> MarkerModels()
{
    std::vector<ModelArt> out;
    const Rgba yellow{255, 230, 60, 255};
    for (int corner = 0; corner < 4; ++corner) {
        Picture p(64, 64, kClear);
        int x = corner % 2 == 0 ? 0 : 40, y = corner < 2 ? 0 : 56;
        p.Fill(x, y, 24, 8, yellow);
        p.Fill(corner % 2 == 0 ? 0 : 56, corner < 2 ? 0 : 40, 8, 24, yellow);
        out.push_back({32996 + corner, p});
    }
    out.push_back({33000, CellOverlay({255, 60, 60, 255})});
    out.push_back({33287, CellOverlay({40, 110, 230, 255})});
    out.push_back({33288, CellOverlay({220, 50, 40, 255})});
    out.push_back({33293, CellOverlay({40, 190, 80, 255})});
    out.push_back({33299, CursorFrame(64, yellow)});
    {
        Picture p(64, 64, kClear);
        p.Disc(32, 32, 26, WithAlpha({255, 255, 255, 255}, 120));
        p.Disc(32, 32, 18, WithAlpha({255, 80, 80, 255}, 200));
        out.push_back({33289, p});
    }
    {
        Picture h(64, 64, kClear);
        h.Fill(0, 29, 64, 6, {255, 255, 255, 220});
        out.push_back({33315, h});
        Picture v(64, 64, kClear);
        v.Fill(29, 0, 6, 64, {255, 255, 255, 220});
        out.push_back({33316, v});
    }
    return out;
}

// A unit quad in the x-y plane, 0.15 a side (64 pixels once the game scales
// it by 1280/3), facing -z (clockwise seen from there, as Direct3D's front
// faces), texture top at +y. The game turns it by -pi/2 about x: it then lies
// on the ground facing -y, toward the map camera, texture top away from the
// viewer.
std::string QuadModel(const std::string& textureName)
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
         "  3;0,1,2;,\n"
         "  3;0,2,3;;\n"
         "  MeshNormals {\n"
         "   1;\n"
         "   0.0;0.0;-1.0;;\n"
         "   2;\n"
         "   3;0,0,0;,\n"
         "   3;0,0,0;;\n"
         "  }\n"
         "  MeshTextureCoords {\n"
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
         "    1.0;1.0;1.0;1.0;;\n"
         "    0.0;\n"
         "    0.0;0.0;0.0;;\n"
         "    1.0;1.0;1.0;;\n"
         "    TextureFilename { \"" << textureName << "\"; }\n"
         "   }\n"
         "  }\n"
         " }\n"
         "}\n";
    return x.str();
}

const TextureNameEntry* TextureFor(int textureId)
{
    std::size_t count = 0;
    const TextureNameEntry* table = GetTextureNameTable(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].id == textureId) return &table[i];
    }
    return nullptr;
}

void SaveModel(Context& c, int model, const Picture& texture)
{
    int textureId = model + 100000;
    const TextureNameEntry* entry = TextureFor(textureId);
    if (entry == nullptr) {
        std::fprintf(stderr, "tavrin_artgen: the texture table has no row for %d (model %d)\n", textureId, model);
        std::exit(1);
    }
    std::string tga = "tga/" + std::to_string(textureId) + ".tga";
    WriteTga(c.out / tga, texture);
    c.lists.Add("data3", "TGA", textureId, tga);
    std::string x = "x/" + std::to_string(model) + ".x";
    WriteText(c.out / x, QuadModel(entry->name));
    c.lists.Add("data3", "X", model, x);
}

// Ground beyond the tiles above, each with its model: the first map's, and
// the deck that a lowered drawbridge lays (3105).
const Tile kMapOneTiles[] = {
    {3079, "mountain", {120, 100, 80, 255}, 4, true},
    {3105, "bridge", {150, 110, 70, 255}, 0, true},
    {3171, "sand", {220, 200, 140, 255}, 5, true},
    {3304, "ruins", {150, 150, 140, 255}, 5, true},
};

void MakeMapOneTiles(Context& c)
{
    for (const Tile& t : kMapOneTiles) {
        Picture p = TilePicture(c.font, t);
        SavePng(c, "data3", t.id, p);
        SaveModel(c, t.id + 30000, p);
    }
}

void MakeMap(Context& c)
{
    // 3000 draws nothing; it still exists, as every preloaded id may.
    SavePng(c, "data3", 3000, Picture(64, 64, kClear));
    for (const Tile& t : kTiles) {
        Picture p = TilePicture(c.font, t);
        SavePng(c, "data3", t.id, p);
        if (t.terrainModel) SaveModel(c, t.id + 30000, p);
    }
    // The disc under a unit.
    Picture disc(64, 64, kClear);
    disc.Disc(32, 32, 24, WithAlpha(kBlack, 90));
    SavePng(c, "data3", 3298, disc);
    for (const ModelArt& m : MarkerModels()) SaveModel(c, m.model, m.picture);
}

} // namespace

int main(int argc, char** argv)
{
    std::string fontPath, outPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        if (key == "--font") fontPath = argv[i + 1];
        else if (key == "--out") outPath = argv[i + 1];
    }
    if (fontPath.empty() || outPath.empty()) {
        std::fprintf(stderr, "usage: tavrin_artgen --font FONT --out DIR\n");
        return 2;
    }
    fs::path out(outPath);
    for (const char* sub : {"png", "tga", "x"}) fs::create_directories(out / sub);
    Font font(fontPath);
    Context c{font, out, {}};
    MakeGeneralImages(c);
    MakeUnitImages(c);
    MakeCharaTableUnitImages(c);
    MakeIntroSheet(c);
    MakeMap(c);
    MakeMapOneTiles(c);
    gPngWriter.Finish();
    c.lists.Write(out);
    return 0;
}
