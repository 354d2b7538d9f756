// The art's drawing surface, its colours and the font its labels are written in.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace art {

// ---------------------------------------------------------------------------
// Pictures

struct Rgba {
    // Straight alpha: the colour channels are not multiplied by a, which is why Blend divides by
    // the resulting alpha.
    std::uint8_t r, g, b, a;
};

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{0, 0, 0, 255};

// Scales the three colours and leaves alpha alone. Above 100 it brightens, with a cap: 200 at 130
// percent is 260, stored as 255, while 200 at 70 percent is 140.
inline Rgba Shade(Rgba c, int percent)
{
    auto f = [percent](int v) { return static_cast<std::uint8_t>(std::clamp(v * percent / 100, 0, 255)); };
    return {f(c.r), f(c.g), f(c.b), c.a};
}

// Replaces the alpha instead of scaling it. The cast keeps the low eight bits without clamping, so
// a must already lie in 0-255.
inline Rgba WithAlpha(Rgba c, int a) { return {c.r, c.g, c.b, static_cast<std::uint8_t>(a)}; }

// A canvas with its origin at the top left and y growing downwards. The drawing methods all end in
// Set, which replaces a pixel, or Blend, which composites onto it. Both clip, so shapes may hang
// over the edges.
class Picture {
public:
    // Neither side may be negative, since their product becomes the length of the pixel vector.
    Picture(int width, int height, Rgba fill = kClear) : w_(width), h_(height), px_(width * height, fill) {}
    int Width() const { return w_; }
    int Height() const { return h_; }
    const std::vector<Rgba>& Pixels() const { return px_; }

    void Set(int x, int y, Rgba c)
    {
        // Both axes need testing before the index is formed: x = -1 in row 1 would otherwise land
        // on the last pixel of row 0.
        if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[y * w_ + x] = c;
    }
    // Source-over blending of c with coverage 0-255.
    void Blend(int x, int y, Rgba c, int coverage = 255)
    {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        Rgba& d = px_[y * w_ + x];
        // Truncates, so a faint colour at low coverage can come to 0, and the pixel is then left
        // untouched.
        int sa = c.a * coverage / 255;
        if (sa == 0) return;
        int da = d.a;
        int oa = sa + da * (255 - sa) / 255;
        // Weighs each colour by its alpha and divides by the result's. White at coverage 128 over
        // opaque black gives sa 128, oa 255 and channels of 128; over a clear pixel it gives oa
        // 128 and channels still at 255, so no dark fringe appears.
        auto mix = [&](int s, int dv) { return oa == 0 ? 0 : (s * sa + dv * da * (255 - sa) / 255) / oa; };
        d = {static_cast<std::uint8_t>(mix(c.r, d.r)), static_cast<std::uint8_t>(mix(c.g, d.g)),
             static_cast<std::uint8_t>(mix(c.b, d.b)), static_cast<std::uint8_t>(oa)};
    }
    // Overwrites alpha too, so a translucent c replaces what was there; BlendRect is the one that
    // lets it show through.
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
    // The border grows inwards from the given rectangle. The corners are written twice, which is
    // harmless with Fill but would make them denser if a translucent colour were blended.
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
            // Dividing by h - 1 makes the last row exactly the bottom colour, and the max avoids a
            // division by zero for a single row. From 30 to 15 over 60 rows, row 30 is 30 - 450 /
            // 59 = 23.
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
                // Coverage falls from 1 to 0 across the one pixel centred on the rim: a pixel
                // centre exactly at the radius gets 0.5, passed on as 127.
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
        // Twice the signed area. Dividing the edge values by it cancels the sign, so the corners
        // may be given in either winding; a zero area is left out before it can divide.
        double area = edge(x0, y0, x1, y1, x2, y2);
        if (area == 0) return;
        for (int j = minY; j <= maxY; ++j) {
            for (int i = minX; i <= maxX; ++i) {
                double px = i + 0.5, py = j + 0.5;
                // The three weights add up to 1 and are all non-negative inside. For (0,0), (4,0),
                // (0,4) the area is 16 and pixel (0,0) gets 0.75, 0.125 and 0.125. The test is yes
                // or no, so the edges are not smoothed.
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
                // d is 1 on the rim whatever the direction, so the shorter radius turns it back
                // into roughly pixels. The soft edge is therefore one pixel wide on the short axis
                // and wider along the long one.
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
                // Finds the nearest point of the segment as a fraction of its length. Clamping it
                // measures pixels beyond an end from that end, which rounds the caps; a
                // zero-length line becomes a dot.
                const double t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0, 1.0) : 0.0;
                const double d = std::hypot(px - t * vx, py - t * vy);
                const double cover = std::clamp(r - d + 0.5, 0.0, 1.0);
                if (cover > 0) Blend(i, j, c, static_cast<int>(cover * 255));
            }
        }
    }
    // Blends rather than copies, so clear pixels of the other picture leave this one as it was.
    void Paste(const Picture& other, int x, int y)
    {
        for (int j = 0; j < other.h_; ++j)
            for (int i = 0; i < other.w_; ++i) Blend(x + i, y + j, other.px_[j * other.w_ + i]);
    }

private:
    int w_;
    int h_;
    // Row by row, w_ * h_ entries; the pixel at (x, y) is at y * w_ + x.
    std::vector<Rgba> px_;
};

// ---------------------------------------------------------------------------
// Text

inline std::u32string Utf8ToUtf32(const std::string& s)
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
        // The bound stops a sequence cut off by the end of the string from reading past it; what
        // was gathered so far is still pushed.
        for (int k = 1; k <= extra && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// A u8 literal has its own character type in C++20 and does not convert to std::string. The text
// must end in a null.
inline std::string U8(const char8_t* text) { return std::string(reinterpret_cast<const char*>(text)); }

// Owns one FreeType library and one face. The face's pixel size and glyph slot are shared state
// that Measure and Draw overwrite, so each sets the size first and uses a glyph before loading the
// next. Pass it by reference, as the destructor releases both handles.
class Font {
public:
    explicit Font(const std::string& path)
    {
        // The face is opened only once the library is up. Failure ends the program, so the other
        // methods can rely on face_.
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0) {
            std::fprintf(stderr, "tavrin_artgen: cannot open the font %s\n", path.c_str());
            std::exit(1);
        }
    }
    ~Font()
    {
        // The face belongs to the library, so it has to go first.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }

    int Measure(const std::string& utf8, int size)
    {
        FT_Set_Pixel_Sizes(face_, 0, size);
        int width = 0;
        for (char32_t cp : Utf8ToUtf32(utf8)) {
            // Advances are in 64ths of a pixel: 640 is 10 pixels. Draw rounds each one the same
            // way and also passes over glyphs that fail to load, so the measured width matches
            // where its pen ends.
            if (FT_Load_Char(face_, cp, FT_LOAD_DEFAULT) == 0) width += face_->glyph->advance.x >> 6;
        }
        return width;
    }

    // Draws with the top of the line at y.
    void Draw(Picture& p, int x, int y, const std::string& utf8, int size, Rgba colour)
    {
        FT_Set_Pixel_Sizes(face_, 0, size);
        // Glyphs are placed from the baseline, which lies this far below y. With y 22, ascender 13
        // and bitmap_top 10, the first row lands at 25.
        int ascender = static_cast<int>(face_->size->metrics.ascender >> 6);
        int pen = x;
        for (char32_t cp : Utf8ToUtf32(utf8)) {
            if (FT_Load_Char(face_, cp, FT_LOAD_RENDER) != 0) continue;
            FT_GlyphSlot g = face_->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row) {
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    // Rows are pitch bytes apart, which need not equal the bitmap's width.
                    int cover = g->bitmap.buffer[row * g->bitmap.pitch + col];
                    p.Blend(pen + g->bitmap_left + static_cast<int>(col),
                            y + ascender - g->bitmap_top + static_cast<int>(row), colour, cover);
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
        // Starts from the box height and shrinks a pixel at a time until two pixels are free on
        // each side. It stops at 6, so very long text may still overhang the box, evenly on both
        // sides.
        int size = std::min(maxSize, h);
        while (size > 6 && Measure(utf8, size) > w - 4) --size;
        int tw = Measure(utf8, size);
        int tx = x + (w - tw) / 2;
        int ty = y + (h - size) / 2;
        if (outline) {
            Rgba edge = WithAlpha(kBlack, 200);
            // Eight copies shifted by one pixel form the edge. They must come before the text
            // itself, which then covers their middle.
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

} // namespace art
