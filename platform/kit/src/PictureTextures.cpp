// Pictures' pixels and textures: made from decoded pixels, uploaded whole, in tiles or in bands, and written.
// The writes are FillGraph and GetDrawScreenGraph, into the CPU pixels or the textures, whichever hold the picture.
#include "kit/Graph.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "Internal.h"

namespace kit::detail {

namespace {

// Pixels of the trans colour become transparent.
void ApplyTrans(std::uint8_t* rgba, std::size_t bytes, const std::uint8_t (&trans)[3])
{
    for (std::size_t i = 0; i < bytes; i += 4)
        if (rgba[i] == trans[0] && rgba[i + 1] == trans[1] && rgba[i + 2] == trans[2]) rgba[i + 3] = 0;
}

// Rows of a banded picture's textures.
constexpr int kBandRows = 128;

} // namespace

std::shared_ptr<Picture> MakePicture(Pixels&& pixels, bool reverseX)
{
    EnsureDecoded(pixels);
    if (pixels.width <= 0 || pixels.height <= 0) return nullptr;
    auto p = std::make_shared<Picture>();
    p->width = pixels.width;
    p->height = pixels.height;
    p->rgba = std::move(pixels.rgba);
    const DrawState& st = State();
    if (!pixels.hasAlphaChannel && st.useTransColor) {
        std::uint8_t trans[3] = {static_cast<std::uint8_t>(st.transR), static_cast<std::uint8_t>(st.transG),
                                 static_cast<std::uint8_t>(st.transB)};
        if (st.leftUpTrans) std::memcpy(trans, p->rgba.data(), 3);
        ApplyTrans(p->rgba.data(), p->rgba.size(), trans);
    }
    if (reverseX) {
        for (int y = 0; y < p->height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(p->rgba.data() + static_cast<std::size_t>(y) * p->width * 4);
            std::reverse(row, row + p->width);
        }
    }
    return p;
}

std::shared_ptr<Picture> MakeBandedPicture(Pixels&& pixels)
{
    const DrawState& st = State();
    if (!pixels.pending || pixels.width <= 0 || pixels.height <= 0 || st.leftUpTrans)
        return MakePicture(std::move(pixels), false);
    auto p = std::make_shared<Picture>();
    p->width = pixels.width;
    p->height = pixels.height;
    p->banded = true;
    p->transApplies = !pixels.hasAlphaChannel && st.useTransColor;
    p->trans[0] = static_cast<std::uint8_t>(st.transR);
    p->trans[1] = static_cast<std::uint8_t>(st.transG);
    p->trans[2] = static_cast<std::uint8_t>(st.transB);
    p->source = std::make_shared<const Pixels>(std::move(pixels));
    return p;
}

int TextureLimit()
{
    const Core& c = GetCore();
    int limit = c.maxTextureSize > 0 ? c.maxTextureSize : 4096;
    if (c.maxTextureOverride > 0) limit = std::min(limit, c.maxTextureOverride);
    return std::max(limit, 8);
}

namespace {

// Frees the CPU pixels of a decoded picture whose textures hold them.
void ReleasePixels(Picture& p)
{
    std::vector<std::uint8_t>().swap(p.rgba);
    p.source.reset();
}

// A picture that shares a soft image's pixels takes a copy of its own, to be
// written.
void MaterialisePixels(Picture& p)
{
    if (!p.source) return;
    const Pixels& s = *p.source;
    EnsureDecoded(s);
    p.rgba.resize(static_cast<std::size_t>(p.width) * p.height * 4);
    for (int row = 0; row < p.height; ++row)
        std::memcpy(p.rgba.data() + static_cast<std::size_t>(row) * p.width * 4,
                    s.rgba.data() + (static_cast<std::size_t>(p.sourceY + row) * s.width + p.sourceX) * 4,
                    static_cast<std::size_t>(p.width) * 4);
    p.source.reset();
    if (p.transApplies) ApplyTrans(p.rgba.data(), p.rgba.size(), p.trans);
    p.transApplies = false;
    p.banded = false;
}

// Drawing thread: the CPU pixels of an uploaded picture, read back from its
// tiles' textures (each tile gives its core region).
void ReadBackPixels(Picture& p)
{
    using namespace kit::gl;
    if (p.source) MaterialisePixels(p);
    if (!p.rgba.empty() || p.tiles.empty()) return;
    p.rgba.assign(static_cast<std::size_t>(p.width) * p.height * 4, 0);
    std::vector<std::uint8_t> texels;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const Tile& t : p.tiles) {
        texels.resize(static_cast<std::size_t>(t.texW) * t.texH * 4);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        for (int row = 0; row < t.coreH; ++row) {
            const std::uint8_t* from =
                texels.data() + (static_cast<std::size_t>(t.coreY - t.texY + row) * t.texW + (t.coreX - t.texX)) * 4;
            std::memcpy(p.rgba.data() + (static_cast<std::size_t>(t.coreY + row) * p.width + t.coreX) * 4, from,
                        static_cast<std::size_t>(t.coreW) * 4);
        }
    }
}

// Calls write(tile, x, y, w, h) for the part of the picture rectangle
// (x, y, w, h) that each texture holds, in the texture's own coordinates;
// borders shared with a neighbour count, so seams stay exact.
template <class Write>
void ForTilesIn(const Picture& p, int x, int y, int w, int h, Write&& write)
{
    for (const Tile& t : p.tiles) {
        const int x0 = std::max(x, t.texX), y0 = std::max(y, t.texY);
        const int x1 = std::min(x + w, t.texX + t.texW), y1 = std::min(y + h, t.texY + t.texH);
        if (x1 > x0 && y1 > y0) write(t, x0 - t.texX, y0 - t.texY, x1 - x0, y1 - y0);
    }
}

// The tiles (without textures) that cover a picture: a single texture when it
// fits, else cores of limit - 2 pixels (rows: of bandRows, when given) with a
// one-pixel border on every inner side.
std::vector<Tile> CutTiles(int width, int height, int limit, int bandRows = 0)
{
    auto cut = [](int size, int stride, std::vector<std::pair<int, int>>& cores) {
        for (int at = 0; at < size; at += stride) cores.emplace_back(at, std::min(size, at + stride));
    };
    std::vector<std::pair<int, int>> cx, cy;
    cut(width, width <= limit ? width : limit - 2, cx);
    cut(height, bandRows > 0 ? std::min(bandRows, limit - 2) : height <= limit ? height : limit - 2, cy);
    std::vector<Tile> tiles;
    for (auto [y0, y1] : cy) {
        for (auto [x0, x1] : cx) {
            Tile t;
            t.coreX = x0;
            t.coreY = y0;
            t.coreW = x1 - x0;
            t.coreH = y1 - y0;
            t.texX = cx.size() > 1 ? std::max(0, x0 - 1) : 0;
            t.texY = cy.size() > 1 ? std::max(0, y0 - 1) : 0;
            t.texW = (cx.size() > 1 ? std::min(width, x1 + 1) : x1) - t.texX;
            t.texH = (cy.size() > 1 ? std::min(height, y1 + 1) : y1) - t.texY;
            tiles.push_back(t);
        }
    }
    return tiles;
}

// Drawing thread: deletes a picture's textures after the draws queued with them.
void DropTiles(Picture& p)
{
    if (p.tiles.empty()) return;
    Flush();
    for (const Tile& t : p.tiles)
        if (t.texture) QueueTextureDelete(t.texture);
    p.tiles.clear();
    p.uploaded = false;
    RunQueuedDeletes();
}

// Whether every pixel of the w x h rectangle at (skipX, skipY) of `pixels`
// (rows of rowLength pixels) has alpha 255.
bool AllOpaque(const std::uint8_t* pixels, int rowLength, int skipX, int skipY, int w, int h)
{
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + ((static_cast<std::size_t>(skipY + y) * rowLength) + skipX) * 4;
        for (int x = 0; x < w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// The lowest and the highest alpha of the w x h rectangle at (skipX, skipY).
std::pair<int, int> AlphaRange(const std::uint8_t* pixels, int rowLength, int skipX, int skipY, int w, int h)
{
    int low = 255, high = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + ((static_cast<std::size_t>(skipY + y) * rowLength) + skipX) * 4;
        for (int x = 0; x < w; ++x) {
            low = std::min<int>(low, row[x * 4 + 3]);
            high = std::max<int>(high, row[x * 4 + 3]);
        }
    }
    return {low, high};
}

// Side of the blocks by which a picture notes where it is opaque, and the
// smallest picture that notes it (smaller ones are drawn whole or not at all).
constexpr int kOpaqueBlock = 4, kOpaqueMapPixels = 64 * 64, kOpaqueMapMaxPixels = 1 << 20;

// The largest rectangle of set cells in a grid of w x h cells (rows of w),
// as [x0, x1) x [y0, y1) in cells: the largest rectangle under the histogram
// of set cells standing above each row.
std::array<int, 4> LargestSetRectangle(const std::vector<std::uint8_t>& cells, int w, int h)
{
    std::array<int, 4> best{0, 0, 0, 0};
    long long bestArea = 0;
    std::vector<int> heights(static_cast<std::size_t>(w) + 1, 0), stack;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int& height = heights[static_cast<std::size_t>(x)];
            height = cells[static_cast<std::size_t>(y) * w + x] != 0 ? height + 1 : 0;
        }
        stack.clear();
        for (int x = 0; x <= w; ++x) { // heights[w] stays 0 and empties the stack
            while (!stack.empty() &&
                   heights[static_cast<std::size_t>(stack.back())] >= heights[static_cast<std::size_t>(x)]) {
                const int height = heights[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                const int left = stack.empty() ? 0 : stack.back() + 1;
                const long long area = static_cast<long long>(height) * (x - left);
                if (area > bestArea) {
                    bestArea = area;
                    best = {left, y + 1 - height, x, y + 1};
                }
            }
            stack.push_back(x);
        }
    }
    return best;
}

// Sets the picture's opacity from its uploaded pixels (rows of rowLength
// pixels from (skipX, skipY) on): opaqueTexels, and else clearBlocks and the
// clear hole.
void MapOpacity(Picture& p, const std::uint8_t* pixels, int rowLength, int skipX, int skipY)
{
    p.clearBlocks.clear();
    p.opaqueBlocksW = 0;
    p.holeX0 = p.holeY0 = p.holeX1 = p.holeY1 = 0;
    p.opaqueTexels = AllOpaque(pixels, rowLength, skipX, skipY, p.width, p.height);
    const int pixelCount = p.width * p.height;
    if (p.opaqueTexels || pixelCount < kOpaqueMapPixels || pixelCount > kOpaqueMapMaxPixels) return;
    const int bw = (p.width + kOpaqueBlock - 1) / kOpaqueBlock, bh = (p.height + kOpaqueBlock - 1) / kOpaqueBlock;
    const auto at = [bw](int bx, int by) { return static_cast<std::size_t>(by) * (bw + 1) + bx; };
    p.clearBlocks.assign(static_cast<std::size_t>(bw + 1) * (bh + 1), 0);
    std::vector<std::uint8_t> empty(static_cast<std::size_t>(bw) * bh, 0);
    for (int by = 0; by < bh; ++by) {
        for (int bx = 0; bx < bw; ++bx) {
            const int x = bx * kOpaqueBlock, y = by * kOpaqueBlock;
            const auto [low, high] =
                AlphaRange(pixels, rowLength, skipX + x, skipY + y, std::min(kOpaqueBlock, p.width - x),
                           std::min(kOpaqueBlock, p.height - y));
            const bool clear = low != 255;
            empty[static_cast<std::size_t>(by) * bw + bx] = high == 0 ? 1 : 0;
            p.clearBlocks[at(bx + 1, by + 1)] = (clear ? 1u : 0u) + p.clearBlocks[at(bx, by + 1)] +
                                                p.clearBlocks[at(bx + 1, by)] - p.clearBlocks[at(bx, by)];
        }
    }
    p.opaqueBlocksW = bw;
    const auto hole = LargestSetRectangle(empty, bw, bh);
    p.holeX0 = hole[0] * kOpaqueBlock;
    p.holeY0 = hole[1] * kOpaqueBlock;
    p.holeX1 = std::min(hole[2] * kOpaqueBlock, p.width);
    p.holeY1 = std::min(hole[3] * kOpaqueBlock, p.height);
}

// The picture's opacity is no longer known (pixels written on the GPU).
void ForgetOpacity(Picture& p)
{
    p.opaqueTexels = false;
    p.clearBlocks.clear();
    p.opaqueBlocksW = 0;
    p.holeX0 = p.holeY0 = p.holeX1 = p.holeY1 = 0;
}

// A new texture holding `pixels` (rows of rowLength pixels) from (skipX, skipY) on.
GLuint MakeTexture(const Tile& t, const std::uint8_t* pixels, int rowLength, int skipX, int skipY)
{
    using namespace kit::gl;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipX);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, skipY);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.texW, t.texH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    return texture;
}

} // namespace

bool OpaqueIn(const Picture& p, int x0, int y0, int x1, int y1)
{
    if (p.opaqueTexels) return true;
    if (p.clearBlocks.empty()) return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, p.width);
    y1 = std::min(y1, p.height);
    if (x0 >= x1 || y0 >= y1) return false;
    const int bx0 = x0 / kOpaqueBlock, by0 = y0 / kOpaqueBlock;
    const int bx1 = (x1 + kOpaqueBlock - 1) / kOpaqueBlock, by1 = (y1 + kOpaqueBlock - 1) / kOpaqueBlock;
    const auto at = [&p](int bx, int by) { return static_cast<std::size_t>(by) * (p.opaqueBlocksW + 1) + bx; };
    return p.clearBlocks[at(bx1, by1)] - p.clearBlocks[at(bx0, by1)] - p.clearBlocks[at(bx1, by0)] +
               p.clearBlocks[at(bx0, by0)] ==
           0;
}

bool EnsureUploadedRows(Picture& p, int top, int bottom)
{
    if (!p.banded || !p.source || p.isScreen) return EnsureUploaded(p);
    const int limit = TextureLimit();
    if (!p.tiles.empty() && p.uploadedLimit != limit) DropTiles(p);
    if (p.tiles.empty()) {
        ForgetOpacity(p);
        p.tiles = CutTiles(p.width, p.height, limit, kBandRows);
        p.uploadedLimit = limit;
        p.filter = GL_NEAREST;
    }
    std::vector<std::uint8_t> rows;
    for (Tile& band : p.tiles) {
        if (band.texture || band.coreY + band.coreH <= top || band.coreY >= bottom) continue;
        // The band's rows, once for every tile across it.
        rows.resize(static_cast<std::size_t>(p.width) * band.texH * 4);
        DecodeRows(*p.source, band.texY, band.texH, rows.data());
        if (p.transApplies) ApplyTrans(rows.data(), rows.size(), p.trans);
        for (Tile& t : p.tiles)
            if (t.texY == band.texY && !t.texture) t.texture = MakeTexture(t, rows.data(), p.width, t.texX, 0);
    }
    return true;
}

bool EnsureUploaded(Picture& p)
{
    using namespace kit::gl;
    if (p.isScreen) return EnsureFramebuffer(p);
    // A banded picture used whole, or written since its bands were made.
    if (p.banded || (!p.uploaded && !p.tiles.empty())) {
        DropTiles(p);
        MaterialisePixels(p);
    }
    int limit = TextureLimit();
    if (p.uploaded && !p.dirty && p.uploadedLimit == limit) return true;
    if (p.uploaded) Flush(); // draws queued with the textures as they are go to GL first
    if (p.uploaded && p.uploadedLimit != limit) {
        // The limit changed: rebuild the tiles from the pixels.
        ReadBackPixels(p);
        for (const Tile& t : p.tiles) QueueTextureDelete(t.texture);
        p.tiles.clear();
        p.uploaded = false;
        RunQueuedDeletes();
    }
    if (p.uploaded && p.dirty && p.rgba.empty()) { // written on the GPU already
        p.dirty = false;
        ForgetOpacity(p);
    }
    if (p.uploaded && !p.dirty) return true;
    if (p.uploaded && p.dirty && p.uploadedLimit == limit) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, p.width);
        for (const Tile& t : p.tiles) {
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, t.texX);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, t.texY);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t.texW, t.texH, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
        }
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        p.dirty = false;
        MapOpacity(p, p.rgba.data(), p.width, 0, 0);
        ReleasePixels(p);
        return true;
    }
    // The pixels to upload: the picture's own, or the soft image's it shares.
    const std::uint8_t* pixels = p.rgba.data();
    int rowLength = p.width, skipX = 0, skipY = 0;
    if (p.rgba.empty()) {
        if (!p.source) return false; // nothing to upload from
        EnsureDecoded(*p.source);
        pixels = p.source->rgba.data();
        rowLength = p.source->width;
        skipX = p.sourceX;
        skipY = p.sourceY;
    }
    p.tiles = CutTiles(p.width, p.height, limit);
    for (Tile& t : p.tiles) t.texture = MakeTexture(t, pixels, rowLength, skipX + t.texX, skipY + t.texY);
    MapOpacity(p, pixels, rowLength, skipX, skipY);
    p.filter = GL_NEAREST;
    p.uploaded = true;
    p.dirty = false;
    p.uploadedLimit = limit;
    ReleasePixels(p);
    return true;
}

} // namespace kit::detail

using namespace kit::detail;

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, int grHandle, int)
{
    using namespace kit::gl;
    if (!GetCore().initialised || !OnGlThread()) return -1;
    GraphInfo g;
    if (!GetGraph(grHandle, g)) return -1;
    int tw = 0, th = 0;
    TargetSize(tw, th);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, tw);
    y2 = std::min(y2, th);
    int w = std::min(x2 - x1, g.w), h = std::min(y2 - y1, g.h);
    if (w <= 0 || h <= 0) return -1;
    Flush();
    Picture& dest = *g.picture;
    if (dest.isScreen) {
        if (!EnsureFramebuffer(dest)) return -1;
        GLuint src = BindTarget();
        if (src == dest.fbo) return -1;
        glBindTexture(GL_TEXTURE_2D, dest.tiles[0].texture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, x1, y1, w, h);
        return 0;
    }
    if (dest.uploaded && dest.rgba.empty()) {
        // A decoded picture on the GPU: copy into its textures.
        ForgetOpacity(dest);
        BindTarget();
        ForTilesIn(dest, g.x, g.y, w, h, [&](const Tile& t, int tx, int ty, int tileW, int tileH) {
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, tx, ty, x1 + (t.texX + tx - g.x), y1 + (t.texY + ty - g.y), tileW,
                                tileH);
        });
        return 0;
    }
    // A decoded picture not drawn yet: read the pixels into its CPU copy.
    MaterialisePixels(dest);
    std::vector<std::uint8_t> frame;
    int fw = 0, fh = 0;
    if (!ReadTarget(frame, fw, fh)) return -1;
    for (int row = 0; row < h; ++row)
        std::memcpy(dest.rgba.data() + (static_cast<std::size_t>(g.y + row) * dest.width + g.x) * 4,
                    frame.data() + (static_cast<std::size_t>(y1 + row) * fw + x1) * 4, static_cast<std::size_t>(w) * 4);
    dest.dirty = true;
    return 0;
}

int FillGraph(int grHandle, int red, int green, int blue, int alpha)
{
    using namespace kit::gl;
    GraphInfo g;
    if (!GetGraph(grHandle, g)) return -1;
    Picture& p = *g.picture;
    if (p.isScreen) {
        if (!GetCore().initialised || !OnGlThread()) return -1;
        Flush();
        if (!EnsureFramebuffer(p)) return -1;
        glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
        glEnable(GL_SCISSOR_TEST);
        glScissor(g.x, g.y, g.w, g.h);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(red / 255.0f, green / 255.0f, blue / 255.0f, p.useAlpha ? alpha / 255.0f : 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        BindTarget();
        return 0;
    }
    const std::uint8_t c[4] = {static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                               static_cast<std::uint8_t>(blue), static_cast<std::uint8_t>(alpha)};
    if (p.uploaded && p.rgba.empty()) {
        // A loaded picture on the GPU (its CPU pixels are gone): fill its textures.
        if (!GetCore().initialised || !OnGlThread()) return -1;
        Flush();
        if (alpha != 255) ForgetOpacity(p);
        else p.holeX0 = p.holeY0 = p.holeX1 = p.holeY1 = 0; // the hole may be filled
        std::vector<std::uint8_t> solid;
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        ForTilesIn(p, g.x, g.y, g.w, g.h, [&](const Tile& t, int tx, int ty, int tw, int th) {
            solid.resize(static_cast<std::size_t>(tw) * th * 4);
            for (std::size_t i = 0; i < solid.size(); i += 4) std::memcpy(&solid[i], c, 4);
            glBindTexture(GL_TEXTURE_2D, t.texture);
            glTexSubImage2D(GL_TEXTURE_2D, 0, tx, ty, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, solid.data());
        });
        return 0;
    }
    // CPU pixels of a loaded picture; the GPU copy follows at its next draw.
    MaterialisePixels(p);
    for (int y = g.y; y < g.y + g.h; ++y)
        for (int x = g.x; x < g.x + g.w; ++x)
            std::memcpy(p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4, c, 4);
    p.dirty = true;
    return 0;
}
