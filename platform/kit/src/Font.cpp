// Fonts on FreeType: font handles with a glyph atlas per font, string drawing
// and widths, and the registration of private fonts (their faces are found by
// FontFaces.cpp). Widths are computed from FreeType alone, never from GL, so
// they are the same with or without a window.
#include "kit/Font.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "FontData.h"
#include "Internal.h"
#include "kit/Draw.h"
#include "kit/TestSeams.h"
#include "win32/System.h"
#include "win32/Text.h"

namespace kit::detail {

namespace {

// Turns CP932 strings into textured quads, and measures them, with glyphs rendered by FreeType on
// first use. A public call locks the mutex of the one Fonts object, finds a font by handle or
// through DefaultFont, and passes it to DrawText or Width; the helpers that take Fonts or Font
// rely on that lock being held. GetGlyph renders a character and packs it into the font's atlas
// pages in memory, UploadPages sends changed pages to GL, and DrawText then queues quads. Default
// fonts are cached by their settings, so switching back to earlier settings can reuse the glyphs.
constexpr int kPageSize = 512;

Fonts& F()
{
    static Fonts f;
    return f;
}

bool Antialiased(int type) { return (type & DX_FONTTYPE_ANTIALIASING) != 0; }
bool Edged(int type) { return (type & DX_FONTTYPE_EDGE) != 0; }

// Opens a face by name, or the fallback face when the name is unknown, and brings the settings
// into range. A negative size, thickness, type or edge asks for the default. Returns null when the
// library, the face or its file cannot be had.
std::shared_ptr<Font> OpenFont(Fonts& f, const std::string& name, int size, int thick, int type, int edge, bool italic)
{
    if (!EnsureLibrary(f)) return nullptr;
    std::optional<FaceEntry> entry;
    if (const FaceEntry* e = Resolve(f, name)) entry = *e;
    else entry = Fallback(f);
    if (!entry) return nullptr;
    auto font = std::make_shared<Font>();
    // FreeType reads from this memory for as long as the face is open and makes no copy, so the
    // font holds on to the data itself.
    font->data = FontFile(f, entry->hostPath);
    if (!font->data) return nullptr;
    if (FT_New_Memory_Face(f.library, font->data->data, static_cast<FT_Long>(font->data->size), entry->index,
                           &font->face) != 0)
        return nullptr;
    // Negative gives 16, 0 gives 1 and 600 gives 512.
    font->size = std::clamp(size < 0 ? 16 : size, 1, 512);
    font->thick = thick < 0 ? 6 : std::clamp(thick, 0, 9);
    font->type = type < 0 ? f.defaults.type : type;
    // Fonts without an edge type get 0, which switches off the edge work in GetGlyph and DrawText.
    // With one, -1 and 0 both give 1, and 20 gives 16.
    font->edge = Edged(font->type) ? std::clamp(edge < 0 ? 1 : edge, 1, 16) : 0;
    font->italic = italic;
    FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(font->size));
    // FreeType metrics are in 1/64 pixel, and this rounds up: 912 (14.25 pixels) gives 15.
    font->ascender = static_cast<int>((font->face->size->metrics.ascender + 63) >> 6);
    return font;
}

// Places a bitmap (coverage 0-255) in the font's atlas.
bool Place(Font& font, int w, int h, const std::vector<std::uint8_t>& coverage, int& page, int& ax, int& ay)
{
    // Nothing to store, as for a space. Page -1 makes DrawText skip the quad, and this still
    // counts as success.
    if (w <= 0 || h <= 0) {
        page = -1;
        return true;
    }
    // A glyph needs a free pixel on either side, so 510 is the largest width or height that fits.
    if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
    if (font.pages.empty()) font.pages.emplace_back();
    AtlasPage* p = &font.pages.back();
    if (p->rgba.empty()) p->rgba.assign(kPageSize * kPageSize * 4, 0);
    // Glyphs fill a page in rows. With penX at 500 a 20 pixel glyph would end past 512, so it
    // starts a new row below the tallest glyph of this one.
    if (p->penX + w + 1 > kPageSize) {
        p->penX = 1;
        p->penY += p->rowH + 1;
        p->rowH = 0;
    }
    // No room below either: a new page is begun and p moves to it. Only the last page is ever
    // filled, so space left on earlier ones stays empty.
    if (p->penY + h + 1 > kPageSize) {
        font.pages.emplace_back();
        p = &font.pages.back();
        p->rgba.assign(kPageSize * kPageSize * 4, 0);
    }
    page = static_cast<int>(font.pages.size()) - 1;
    ax = p->penX;
    ay = p->penY;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p->rgba.data() + ((static_cast<std::size_t>(ay + y) * kPageSize) + ax + x) * 4;
            // The texels are white with the coverage in alpha, so one atlas serves every text
            // colour; the colour comes with the vertices.
            px[0] = px[1] = px[2] = 255;
            px[3] = coverage[static_cast<std::size_t>(y) * w + x];
        }
    // The extra pixel keeps neighbours apart, so that filtered sampling of scaled text does not
    // pick up the next glyph.
    p->penX += w + 1;
    p->rowH = std::max(p->rowH, h);
    // Tells UploadPages to send the page again before the next draw.
    p->dirty = true;
    return true;
}

// Coverage 0-255, one byte a pixel with the top row first, of a glyph bitmap
// in any grey pixel mode: rows are read by their pitch (negative for bitmaps
// stored bottom row first), never by the width alone. False for the colour
// modes (LCD, BGRA), for a pitch too short for the width, and for bitmaps too
// large for an atlas page.
bool Coverage(const FT_Bitmap& bm, std::vector<std::uint8_t>& cov)
{
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    cov.clear();
    // An empty bitmap succeeds with empty coverage, which GetGlyph takes as a character that only
    // advances the pen.
    if (w <= 0 || h <= 0) return true;
    if (w + 2 > kPageSize || h + 2 > kPageSize || !bm.buffer) return false;
    int bits;
    switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_MONO: bits = 1; break;
    case FT_PIXEL_MODE_GRAY2: bits = 2; break;
    case FT_PIXEL_MODE_GRAY4: bits = 4; break;
    case FT_PIXEL_MODE_GRAY: bits = 8; break;
    default: return false;
    }
    // Rows of packed pixels are rounded up to whole bytes: 10 pixels at 1 bit need 2 bytes.
    const int rowBytes = (w * bits + 7) / 8;
    const int stride = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    if (stride < rowBytes) return false;
    // The highest level of the mode, mapped to 255 below. At 2 bits it is 3, so level 2 becomes
    // 170.
    const int top = (1 << bits) - 1;
    cov.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // With a negative pitch the rows are read in reverse: in a bitmap of 3 rows, output row 0
        // comes from stored row 2.
        const int stored = bm.pitch < 0 ? h - 1 - y : y;
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(stored) * stride;
        for (int x = 0; x < w; ++x) {
            const int bit = x * bits;
            // Pixels are packed from the high bit down. At 2 bits, pixel 5 starts at bit 10, which
            // is byte 1 shifted right by 4.
            const int level = (row[bit >> 3] >> (8 - bits - (bit & 7))) & top;
            cov[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(level * 255 / top);
        }
    }
    return true;
}

// Loads and renders one glyph into the slot; false when FreeType cannot.
bool RenderGlyph(Font& font, char32_t c, FT_Int32 loadFlags)
{
    const bool aa = Antialiased(font.type);
    // The load target sets the hinting, so it has to match the render mode used at the end.
    if (FT_Load_Char(font.face, c, loadFlags | (aa ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO)) != 0) return false;
    FT_GlyphSlot slot = font.face->glyph;
    // Only outlines can be thickened or slanted; an embedded bitmap is used as it is.
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Thickness 0 to 6 leaves the outline alone. Above that the strength grows with the size,
        // in 1/64 pixel: size 24 gives 32 (half a pixel) at 7 and 96 (one and a half) at 9.
        if (font.thick >= 7)
            FT_Outline_Embolden(&slot->outline, static_cast<FT_Pos>(font.size * (font.thick - 6) * 64 / 48));
        if (font.italic) {
            // A 16.16 matrix that moves x by 0x5000/0x10000 = 0.3125 of the height, so a point 16
            // pixels above the baseline goes 5 to the right.
            FT_Matrix shear{0x10000, 0x5000, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    return FT_Render_Glyph(slot, aa ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
}

// Returns the font's cached glyph, rendering it on the first request. A character that fails is
// cached too and is not tried again. DrawText keeps pointers to these glyphs while it asks for
// more, so the container must not move its elements as it grows.
const Glyph& GetGlyph(Font& font, char32_t c)
{
    auto it = font.glyphs.find(c);
    if (it != font.glyphs.end()) return it->second;
    Glyph g;
    if (RenderGlyph(font, c, FT_LOAD_DEFAULT)) {
        FT_GlyphSlot slot = font.face->glyph;
        // Rounds 1/64 pixels to the nearest whole one: 608 (9.5 pixels) gives 10. The value comes
        // from the first render and stays even if the outline is tried next.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        std::vector<std::uint8_t> cov;
        // An embedded bitmap the kit cannot use (colour) gives way to the outline.
        bool usable = Coverage(slot->bitmap, cov);
        // The second render overwrites the same slot, so the bitmap has to be read from it again.
        if (!usable && RenderGlyph(font, c, FT_LOAD_NO_BITMAP)) usable = Coverage(slot->bitmap, cov);
        if (usable && !cov.empty()) {
            const FT_Bitmap& bm = slot->bitmap;
            int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
            g.left = slot->bitmap_left;
            // FreeType measures up from the baseline, while the kit measures down from the top of
            // the line. With an ascender of 15 and a bitmap top of 12 the glyph starts 3 pixels
            // down.
            g.top = font.ascender - slot->bitmap_top;
            g.w = w;
            g.h = h;
            Place(font, w, h, cov, g.page, g.ax, g.ay);
            if (font.edge > 0 && w > 0 && h > 0) {
                // The edge: the body widened by the edge size in every direction.
                int e = font.edge, ew = w + 2 * e, eh = h + 2 * e;
                // The edge bitmap is larger by e on each side, so the offsets below never leave
                // it.
                std::vector<std::uint8_t> edge(static_cast<std::size_t>(ew) * eh, 0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        std::uint8_t v = cov[static_cast<std::size_t>(y) * w + x];
                        if (!v) continue;
                        for (int dy = -e; dy <= e; ++dy)
                            for (int dx = -e; dx <= e; ++dx) {
                                // The e * e + e limit makes a round brush slightly wider than e.
                                // For e = 1 the limit is 2 and the diagonals count; for e = 2 it
                                // is 6, so (2, 1) is in and (2, 2) is out.
                                if (dx * dx + dy * dy > e * e + e) continue;
                                std::uint8_t& o = edge[static_cast<std::size_t>(y + e + dy) * ew + x + e + dx];
                                // Where brush marks overlap the strongest coverage wins, which
                                // keeps the antialiased rim soft instead of adding up.
                                o = std::max(o, v);
                            }
                    }
                g.eleft = g.left - e;
                g.etop = g.top - e;
                g.ew = ew;
                g.eh = eh;
                Place(font, ew, eh, edge, g.epage, g.eax, g.eay);
            }
        }
    }
    return font.glyphs.emplace(c, g).first->second;
}

std::shared_ptr<Font> FindFont(Fonts& f, int handle)
{
    auto it = f.handles.find(handle);
    return it == f.handles.end() ? nullptr : it->second;
}

int AddFont(Fonts& f, std::shared_ptr<Font> font)
{
    if (!font) return -1;
    // Numbers start again at 1 before they reach 0x3FFFFFFF, so a handle is never mistaken for the
    // -1 that reports failure.
    if (f.nextHandle >= 0x3FFFFFFF) f.nextHandle = 1;
    int h = f.nextHandle++;
    f.handles[h] = std::move(font);
    return h;
}

// Keeps the cache of default fonts to its size: the least recently used one
// that is not the default goes.
void TrimDefaultCache(Fonts& f)
{
    while (f.defaultCache.size() > kCachedDefaults) {
        auto oldest = f.defaultCache.end();
        for (auto it = f.defaultCache.begin(); it != f.defaultCache.end(); ++it) {
            if (it->second.handle == f.defaultHandle) continue;
            if (oldest == f.defaultCache.end() || it->second.lastUse < oldest->second.lastUse) oldest = it;
        }
        // Only the default font is left to remove. Without this return, erase would be given the
        // end iterator.
        if (oldest == f.defaultCache.end()) return;
        f.defaultCache.erase(oldest);
    }
}

// Tries the live handle first, then the cache under the current settings, and opens a font only
// when both fail. Because the live handle wins, whoever changes the settings must call
// DropDefault, or the old font would go on being used.
std::shared_ptr<Font> DefaultFont(Fonts& f)
{
    if (auto font = FindFont(f, f.defaultHandle)) return font;
    const DefaultSettings& d = f.defaults;
    auto cached = f.defaultCache.find(d);
    if (cached != f.defaultCache.end()) {
        cached->second.lastUse = ++f.useClock;
        // The cached font returns under the handle it had before, so that number becomes valid
        // again.
        f.handles[cached->second.handle] = cached->second.font;
        f.defaultHandle = cached->second.handle;
        return cached->second.font;
    }
    auto font = OpenFont(f, d.name, d.size, d.thick, d.type, -1, false);
    if (!font) return nullptr;
    // OpenFont does not set the spacing, so it is copied from the defaults here.
    font->space = d.space;
    f.defaultHandle = AddFont(f, font);
    f.defaultCache[d] = CachedDefault{font, f.defaultHandle, ++f.useClock};
    // Runs after defaultHandle is set, so the font just made is the one that is spared.
    TrimDefaultCache(f);
    return font;
}

// The default font's settings changed: its handle stops being valid; the
// font stays in the cache for the next time these settings return.
void DropDefault(Fonts& f)
{
    if (f.defaultHandle > 0) f.handles.erase(f.defaultHandle);
    f.defaultHandle = -1;
}

// Forgets every font made so far (their textures, or the context, are gone).
void ForgetFonts(Fonts& f)
{
    // nextHandle is left alone, so the next font made does not take the number of a forgotten one.
    f.handles.clear();
    f.defaultHandle = -1;
    f.defaultCache.clear();
}

// Adds up the advances plus the font's spacing, which is also counted after the last character.
// Vertical text takes size + space for each character: 3 characters at size 16 and space 2 give
// 54. strLen counts CP932 bytes, not characters, and a negative one means up to the terminator.
// Measuring may add glyphs to the atlas, but makes no GL call.
int Width(Font& font, const char* string, int strLen, bool vertical)
{
    if (!string) return 0;
    // A length given bounds the scan: measuring a piece of a long text costs
    // the piece, not the rest of the text.
    std::size_t n = strLen >= 0 ? strnlen(string, static_cast<std::size_t>(strLen)) : std::strlen(string);
    std::u32string text = win32::Cp932ToUtf32(std::string_view(string, n));
    if (vertical) return static_cast<int>(text.size()) * (font.size + font.space);
    int w = 0;
    for (char32_t c : text) w += GetGlyph(font, c).advance + font.space;
    return w;
}

void UploadPages(Font& font)
{
    using namespace kit::gl;
    for (AtlasPage& p : font.pages) {
        // A page without a texture has no quads queued from it, so its first upload needs no
        // flush.
        if (!p.texture) {
            glGenTextures(1, &p.texture);
            glBindTexture(GL_TEXTURE_2D, p.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSize, kPageSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            p.dirty = false;
        } else if (p.dirty) {
            Flush(); // quads already queued from this page keep their glyphs: the page only grows
            glBindTexture(GL_TEXTURE_2D, p.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPageSize, kPageSize, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
            p.dirty = false;
        }
    }
}

// Draws a string with its top left at (x, y), scaled from there.
int DrawText(Font& font, int x, int y, double sx, double sy, const char* string, unsigned int color,
             unsigned int edgeColor, bool vertical)
{
    if (!GetCore().initialised || !OnGlThread()) return -1;
    if (!string) return -1;
    std::u32string text = win32::Cp932ToUtf32(string);
    struct Placed {
        const Glyph* g;
        float px, py;
    };
    std::vector<Placed> placed;
    // The pen runs in unscaled pixels from the string's origin; the scale is applied when the
    // quads are made.
    float pen = 0;
    for (char32_t c : text) {
        const Glyph& g = GetGlyph(font, c);
        if (vertical) {
            // Centres the glyph in its column: with size 16 and advance 8 it moves 4 to the right.
            float offset = (font.size - g.advance) / 2.0f;
            placed.push_back({&g, offset, pen});
            pen += font.size + font.space;
        } else {
            placed.push_back({&g, pen, 0});
            pen += g.advance + font.space;
        }
    }
    if (const auto& watcher = GetCore().drawWatcher) {
        // The box spans the pen's whole run, with the spacing after the last character.
        const float wide = vertical ? font.size : pen, tall = vertical ? pen : font.size;
        // A watcher that answers false stops the drawing, yet the call still returns 0.
        if (!watcher(-1, true, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + wide * sx),
                     static_cast<float>(y + tall * sy)))
            return 0;
    }
    // By now the loop above has put every glyph of the string in the atlas. The upload has to
    // precede the quads, which need each page's texture name.
    UploadPages(font);
    // At its natural size text maps texel to pixel, so nearest keeps it sharp; scaled text follows
    // the draw mode.
    int filter = (sx == 1.0 && sy == 1.0) ? DX_DRAWMODE_NEAREST : State().drawMode;
    auto quad = [&](float left, float top, int w, int h, int page, int ax, int ay, unsigned int col) {
        // Characters without a picture, such as spaces, end here.
        if (page < 0 || w <= 0 || h <= 0) return;
        // The offset is scaled but the origin is not: x = 100, left = 10 and sx = 2 give 120.
        float x0 = static_cast<float>(x + left * sx), y0 = static_cast<float>(y + top * sy);
        float x1 = static_cast<float>(x + (left + w) * sx), y1 = static_cast<float>(y + (top + h) * sy);
        Vertex a = ShapeVertex(x0, y0, col), b = ShapeVertex(x1, y0, col), c = ShapeVertex(x1, y1, col),
               d = ShapeVertex(x0, y1, col);
        for (Vertex* v : {&a, &b, &c, &d}) v->opaque = 0.0f;
        // Atlas pixels become texture coordinates from 0 to 1: ax = 128 gives 0.25.
        float u0 = static_cast<float>(ax) / kPageSize, v0 = static_cast<float>(ay) / kPageSize;
        float u1 = static_cast<float>(ax + w) / kPageSize, v1 = static_cast<float>(ay + h) / kPageSize;
        a.u = u0, a.v = v0, b.u = u1, b.v = v0, c.u = u1, c.v = v1, d.u = u0, d.v = v1;
        const Vertex q[4] = {a, b, c, d};
        PushQuad(font.pages[page].texture, q, ZWrite::None, filter);
    };
    // All the edges go first in a pass of their own, so that one character's edge cannot cover the
    // body of its neighbour.
    if (font.edge > 0)
        for (const Placed& p : placed)
            quad(p.px + p.g->eleft, p.py + p.g->etop, p.g->ew, p.g->eh, p.g->epage, p.g->eax, p.g->eay, edgeColor);
    for (const Placed& p : placed)
        quad(p.px + p.g->left, p.py + p.g->top, p.g->w, p.g->h, p.g->page, p.g->ax, p.g->ay, color);
    return 0;
}

std::string Format(const char* fmt, va_list args)
{
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // pass that writes.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n < 0) return {};
    std::string out(static_cast<std::size_t>(n), '\0');
    // The extra byte is for the terminator, which lands on the string's own.
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

// Writes an integer in base 2 to 36, with capital letters for digits above 9; another base falls
// back to 10. Digits are collected lowest first and then reversed: -255 in base 16 collects F, F
// and the minus sign, giving -FF.
std::string IntText(int num, int base)
{
    if (base < 2 || base > 36) base = 10;
    bool negative = num < 0;
    // Negated as an unsigned 64-bit value, so the lowest int, whose positive counterpart does not
    // fit an int, comes out as 2147483648.
    unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(static_cast<long long>(num))
                                    : static_cast<unsigned long long>(num);
    std::string digits;
    // The body runs once even for 0, which gives "0" instead of an empty string.
    do {
        int d = static_cast<int>(v % base);
        digits += static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
        v /= base;
    } while (v);
    if (negative) digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string FloatText(double num, int length)
{
    char buf[512];
    // At most 64 decimals: the largest double has 309 digits before the point, so with sign and
    // point the text takes 375 characters and fits the buffer.
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(length, 0, 64), num);
    return buf;
}

} // namespace

void FontsShutdownGpu()
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    // GL textures die with the context; forget them so they are made again.
    auto release = [](Font& font) {
        for (AtlasPage& p : font.pages) {
            // A default font can be in both the handles and the cache. Setting its texture to 0
            // after queueing the delete keeps the second pass from queueing it again.
            if (p.texture) QueueTextureDelete(p.texture);
            p.texture = 0;
            p.dirty = true;
        }
    };
    for (auto& [h, font] : f.handles) release(*font);
    for (auto& [settings, cached] : f.defaultCache) release(*cached.font);
    ForgetFonts(f);
}

// Goes further than ForgetFonts: handle numbers start at 1 again, and registered faces, loaded
// files and default settings are dropped as well.
void FontsReset()
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    ForgetFonts(f);
    f.nextHandle = 1;
    f.registered.clear();
    f.files.clear();
    f.defaults = DefaultSettings{};
}

} // namespace kit::detail

int kit::test::FontFileOpens() { return kit::detail::gFontFileOpens.load(); }

using namespace kit::detail;

// Registers every face found in the file and returns how many, 0 for a null name.
int AddFontResourceExA(LPCSTR name, DWORD, void*)
{
    if (!name) return 0;
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto faces = ReadFaces(f, win32::HostPath(name));
    for (FaceEntry& e : faces) {
        // The name as the caller gave it is the key for removal, not the host path made from it.
        e.registeredAs = name;
        f.registered.push_back(std::move(e));
    }
    return static_cast<int>(faces.size());
}

// Removes every face registered under exactly this name, so one call undoes several registrations
// of it. Fonts that already have a handle are not touched.
BOOL RemoveFontResourceExA(LPCSTR name, DWORD, void*)
{
    if (!name) return FALSE;
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto before = f.registered.size();
    std::erase_if(f.registered, [&](const FaceEntry& e) { return e.registeredAs == name; });
    return f.registered.size() != before ? TRUE : FALSE;
}

int ChangeFont(const char* fontName, int)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    std::string name = fontName ? fontName : "";
    DropDefault(f);
    f.defaults.name = name; // an unknown face draws with the fallback
    // -1 reports an unknown name, but the name has been stored all the same and becomes the
    // default.
    return Resolve(f, name) ? 0 : -1;
}

int ChangeFontType(int fontType)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    if (fontType < 0) fontType = DX_FONTTYPE_NORMAL;
    // Setting the value already in use keeps the current default handle valid.
    if (f.defaults.type != fontType) DropDefault(f);
    f.defaults.type = fontType;
    return 0;
}

int SetFontSize(int fontSize)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    if (fontSize < 0) fontSize = 16;
    // Brought into range before the comparison, so asking for -1 when the size is 16 changes
    // nothing.
    fontSize = std::clamp(fontSize, 1, 512);
    if (f.defaults.size != fontSize) DropDefault(f);
    f.defaults.size = fontSize;
    return 0;
}

int GetFontSize()
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    return f.defaults.size;
}

int SetFontThickness(int thickFont)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    if (f.defaults.thick != thickFont) DropDefault(f);
    // Stored as given; OpenFont brings it into range when the font is made.
    f.defaults.thick = thickFont;
    return 0;
}

int SetFontSpace(int fontSpace)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    if (f.defaults.space != fontSpace) DropDefault(f);
    f.defaults.space = fontSpace;
    return 0;
}

int GetDefaultFontHandle()
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    // DefaultFont must run first: it may open the font, and it is what sets defaultHandle.
    return DefaultFont(f) ? f.defaultHandle : -1;
}

int CreateFontToHandle(const char* fontName, int size, int thick, int fontType, int, int edgeSize, int italic, int)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    // If the font cannot be opened, AddFont receives null and returns -1.
    return AddFont(f, OpenFont(f, fontName ? fontName : "", size, thick, fontType, edgeSize, italic != 0));
}

int DeleteFontToHandle(int fontHandle)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    // The default font cannot be deleted through its handle.
    if (fontHandle == f.defaultHandle) return -1;
    return f.handles.erase(fontHandle) ? 0 : -1;
}

int InitFontToHandle()
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    // Takes the default font and the cache along with the created fonts; the settings and
    // registered faces stay.
    ForgetFonts(f);
    return 0;
}

int GetFontSizeToHandle(int fontHandle)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto font = FindFont(f, fontHandle);
    return font ? font->size : -1;
}

int CheckFontName(const char* fontName)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    // Only a name that resolves itself counts; the fallback face is not considered.
    return fontName && Resolve(f, fontName) ? TRUE : FALSE;
}

int DrawString(int x, int y, const char* string, unsigned int color, unsigned int edgeColor)
{
    Fonts& f = F();
    // Held for the whole draw, since drawing can add glyphs and pages to the font.
    std::lock_guard lock(f.mutex);
    auto font = DefaultFont(f);
    return font ? DrawText(*font, x, y, 1, 1, string, color, edgeColor, false) : -1;
}

int DrawVString(int x, int y, const char* string, unsigned int color, unsigned int edgeColor)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto font = DefaultFont(f);
    return font ? DrawText(*font, x, y, 1, 1, string, color, edgeColor, true) : -1;
}

int DrawStringToHandle(int x, int y, const char* string, unsigned int color, int fontHandle, unsigned int edgeColor,
                       int verticalFlag)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto font = FindFont(f, fontHandle);
    return font ? DrawText(*font, x, y, 1, 1, string, color, edgeColor, verticalFlag != 0) : -1;
}

int DrawVStringToHandle(int x, int y, const char* string, unsigned int color, int fontHandle, unsigned int edgeColor)
{
    // The lock is taken in the function called, so none is taken here.
    return DrawStringToHandle(x, y, string, color, fontHandle, edgeColor, TRUE);
}

int DrawExtendStringToHandle(int x, int y, double exRateX, double exRateY, const char* string, unsigned int color,
                             int fontHandle, unsigned int edgeColor, int verticalFlag)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto font = FindFont(f, fontHandle);
    return font ? DrawText(*font, x, y, exRateX, exRateY, string, color, edgeColor, verticalFlag != 0) : -1;
}

int DrawExtendVStringToHandle(int x, int y, double exRateX, double exRateY, const char* string, unsigned int color,
                              int fontHandle, unsigned int edgeColor)
{
    return DrawExtendStringToHandle(x, y, exRateX, exRateY, string, color, fontHandle, edgeColor, TRUE);
}

int DrawFormatString(int x, int y, unsigned int color, const char* formatString, ...)
{
    if (!formatString) return -1;
    va_list args;
    va_start(args, formatString);
    std::string text = Format(formatString, args);
    va_end(args);
    // The finished text goes on as a plain string, so percent signs that came from the arguments
    // are not interpreted again.
    return DrawString(x, y, text.c_str(), color);
}

int GetDrawStringWidth(const char* string, int strLen, int verticalFlag)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto font = DefaultFont(f);
    // -1 means that no default font could be opened; a null string measures 0.
    return font ? Width(*font, string, strLen, verticalFlag != 0) : -1;
}

int GetDrawStringWidthToHandle(const char* string, int strLen, int fontHandle, int verticalFlag)
{
    Fonts& f = F();
    std::lock_guard lock(f.mutex);
    auto font = FindFont(f, fontHandle);
    return font ? Width(*font, string, strLen, verticalFlag != 0) : -1;
}

int DrawNumberToI(int x, int y, int num, int risesNum, unsigned int color, unsigned int edgeColor)
{
    // The temporary string lives until DrawString has returned, so its pointer stays valid for the
    // call.
    return DrawString(x, y, IntText(num, risesNum).c_str(), color, edgeColor);
}

int DrawNumberToF(int x, int y, double num, int length, unsigned int color, unsigned int edgeColor)
{
    return DrawString(x, y, FloatText(num, length).c_str(), color, edgeColor);
}

int DrawNumberPlusToI(int x, int y, const char* noteString, int num, int risesNum, unsigned int color,
                      unsigned int edgeColor)
{
    // A null note counts as empty. The note "HP" with 25 in base 10 draws "HP=25".
    std::string text = std::string(noteString ? noteString : "") + "=" + IntText(num, risesNum);
    return DrawString(x, y, text.c_str(), color, edgeColor);
}

int DrawNumberPlusToF(int x, int y, const char* noteString, double num, int length, unsigned int color,
                      unsigned int edgeColor)
{
    // The note "t" with 1.5 and a length of 2 draws "t=1.50".
    std::string text = std::string(noteString ? noteString : "") + "=" + FloatText(num, length);
    return DrawString(x, y, text.c_str(), color, edgeColor);
}

int DrawNumberToIToHandle(int x, int y, int num, int risesNum, unsigned int color, int fontHandle,
                          unsigned int edgeColor)
{
    // Relies on the default for the vertical flag, and returns -1 for an unknown handle.
    return DrawStringToHandle(x, y, IntText(num, risesNum).c_str(), color, fontHandle, edgeColor);
}

int DrawNumberToFToHandle(int x, int y, double num, int length, unsigned int color, int fontHandle,
                          unsigned int edgeColor)
{
    return DrawStringToHandle(x, y, FloatText(num, length).c_str(), color, fontHandle, edgeColor);
}

int DrawNumberPlusToIToHandle(int x, int y, const char* noteString, int num, int risesNum, unsigned int color,
                              int fontHandle, unsigned int edgeColor)
{
    std::string text = std::string(noteString ? noteString : "") + "=" + IntText(num, risesNum);
    return DrawStringToHandle(x, y, text.c_str(), color, fontHandle, edgeColor);
}

int DrawNumberPlusToFToHandle(int x, int y, const char* noteString, double num, int length, unsigned int color,
                              int fontHandle, unsigned int edgeColor)
{
    // The text is built before DrawStringToHandle takes the lock, so formatting does not hold up
    // other font calls.
    std::string text = std::string(noteString ? noteString : "") + "=" + FloatText(num, length);
    return DrawStringToHandle(x, y, text.c_str(), color, fontHandle, edgeColor);
}
