// Graphs drawn as queued quads and triangles or copied by a blit; picture and shape vertex colours.
// Also a graph's texture for the 3D pass.
#include <algorithm>
#include <cmath>

#include "RenderInternal.h"

namespace kit::detail {

using namespace kit::gl;

namespace {

std::uint8_t Scale8(int value, int scale) { return static_cast<std::uint8_t>(std::clamp(value * scale / 255, 0, 255)); }

// Vertex colour for pictures: brightness, and the blend parameter as alpha
// where the blend mode takes one.
void PictureColour(Vertex& v)
{
    const DrawState& s = State();
    v.r = Scale8(255, s.brightR);
    v.g = Scale8(255, s.brightG);
    v.b = Scale8(255, s.brightB);
    bool param = s.blendMode != DX_BLENDMODE_NOBLEND && s.blendMode != DX_BLENDMODE_XOR && !s.noBlendModeParam;
    v.a = static_cast<std::uint8_t>(param ? std::clamp(s.blendParam, 0, 255) : 255);
}

float DepthZ()
{
    const DrawState& s = State();
    return std::clamp(s.drawZ, 0.0f, 1.0f);
}

} // namespace

Vertex ShapeVertex(float x, float y, unsigned int color)
{
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = DepthZ();
    PictureColour(v);
    v.r = Scale8(static_cast<int>((color >> 16) & 255), v.r);
    v.g = Scale8(static_cast<int>((color >> 8) & 255), v.g);
    v.b = Scale8(static_cast<int>(color & 255), v.b);
    v.opaque = 1.0f;
    return v;
}

void PushShapeTriangles(const Vertex* v, int count, ZWrite zwrite) { PushTriangles(0, v, count, zwrite); }

namespace {

bool Whole(float v) { return v == std::floor(v); }

// Pixels from which a picture that is opaque only by its pixels is copied
// rather than drawn (a portrait, a background).
constexpr float kCopyWorthPixels = 128.0f * 128.0f;

// Drawn pixels from which a draw of a rectangle whose texels are all opaque
// (the inside of a window's frame, say) is drawn as an opaque picture: a
// smaller one stays in the batch of the picture's other pieces.
constexpr float kOpaqueRectPixels = 64.0f * 64.0f;

// Whether every texel that a draw of the source rectangle (sx, sy, sw, sh)
// of the graph can sample, by either filter, has alpha 255: alpha blending
// of such texels is the same copy as an opaque draw of them.
bool OpaqueRect(const Picture& p, const GraphInfo& g, float sx, float sy, float sw, float sh, const float (&px)[4],
                const float (&py)[4])
{
    const auto [left, right] = std::minmax({px[0], px[1], px[2], px[3]});
    const auto [top, bottom] = std::minmax({py[0], py[1], py[2], py[3]});
    if ((right - left) * (bottom - top) < kOpaqueRectPixels) return false;
    // The texels under the rectangle and a neighbour on every side (a linear
    // filter reads one beyond the texel a pixel centre falls in).
    const int x0 = g.x + static_cast<int>(std::floor(sx)) - 1, y0 = g.y + static_cast<int>(std::floor(sy)) - 1;
    const int x1 = g.x + static_cast<int>(std::ceil(sx + sw)) + 1, y1 = g.y + static_cast<int>(std::ceil(sy + sh)) + 1;
    return OpaqueIn(p, x0, y0, x1, y1);
}

// A draw that only copies pixels: an opaque picture in one texture, placed
// whole pixel for pixel (not scaled, turned or mirrored; its part inside the
// draw area is copied), without blending (or alpha blending at full opacity, the same copy:
// scenes fading in and out set it while no fade runs), brightness, depth or a
// blend graph, onto a target without alpha (whose alpha reads 1 whatever is
// copied). It goes to GL as a blit, which the software renderer does as a
// plain copy of memory instead of running a shader over every pixel (a
// full-screen background costs a tenth). Not in a run of covered draws: a
// blit passes over the stencil that keeps the covered pixels.
bool CopyByBlit(const Picture& p, const GraphInfo& g, float sx, float sy, float sw, float sh, const float (&px)[4],
                const float (&py)[4], bool opaque, ZWrite zwrite)
{
    const DrawState& s = State();
    const bool copies = s.blendMode == DX_BLENDMODE_NOBLEND ||
                        (s.blendMode == DX_BLENDMODE_ALPHA && (s.noBlendModeParam || s.blendParam >= 255));
    if (!opaque || p.tiles.size() != 1 || zwrite != ZWrite::None || s.useZ || !copies || s.blendGraph > 0 ||
        s.brightR != 255 || s.brightG != 255 || s.brightB != 255 || R().covering)
        return false;
    if (px[0] != px[3] || px[1] != px[2] || py[0] != py[1] || py[2] != py[3] || px[1] - px[0] != sw ||
        py[3] - py[0] != sh || !Whole(px[0]) || !Whole(py[0]) || !Whole(sx) || !Whole(sy) || !Whole(sw) || !Whole(sh))
        return false;
    Picture* target = TargetPicture();
    if (target->useAlpha || !EnsureFramebuffer(*target)) return false;
    // The part inside the draw area, where the draw's scissor lets pixels through.
    const int placedX = static_cast<int>(px[0]), placedY = static_cast<int>(py[0]);
    const int x = std::max({placedX, static_cast<int>(s.area.left), 0});
    const int y = std::max({placedY, static_cast<int>(s.area.top), 0});
    const int right = std::min({placedX + static_cast<int>(sw), static_cast<int>(s.area.right), target->width});
    const int bottom = std::min({placedY + static_cast<int>(sh), static_cast<int>(s.area.bottom), target->height});
    if (right <= x || bottom <= y) return false;
    const int w = right - x, h = bottom - y;
    Renderer& r = R();
    // What was drawn before lies below; a pending clear that the copy covers
    // whole need not be made.
    Flush3D();
    Flush2D();
    if (target == r.back.get() && r.clearPending && x == 0 && y == 0 && w == target->width && h == target->height &&
        (r.clearBits & ~GL_COLOR_BUFFER_BIT) == 0)
        r.clearPending = false;
    SendPendingClear();
    if (r.readFbo == 0) glGenFramebuffers(1, &r.readFbo);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.readFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.tiles[0].texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->fbo);
    glDisable(GL_SCISSOR_TEST);
    const int fromX = g.x + static_cast<int>(sx) + (x - placedX), fromY = g.y + static_cast<int>(sy) + (y - placedY);
    glBlitFramebuffer(fromX, fromY, fromX + w, fromY + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target->fbo);
    ++GetCore().glDrawCalls;
    return true;
}

// A drawn hole smaller than this many pixels is not worth the extra batches.
constexpr int kHolePixels = 128 * 128;

// The pixels of an alpha blended draw of the source rectangle (sx, sy, sw, sh)
// placed upright on the screen that sample only texels of the picture's clear
// hole (by either filter, a texel to spare on every side): blending a texel of
// alpha 0 leaves the pixel below as it is, so the draw may leave those pixels
// out. [x0, x1) x [y0, y1) in target pixels; false when there are too few.
bool HolePixels(const Picture& p, const GraphInfo& g, float sx, float sy, float sw, float sh, const float (&px)[4],
                const float (&py)[4], int& x0, int& y0, int& x1, int& y1)
{
    if (!GetCore().leaveOutClearHoles || p.holeX1 <= p.holeX0 || p.holeY1 <= p.holeY0 || p.tiles.size() != 1)
        return false;
    if (px[0] != px[3] || px[1] != px[2] || py[0] != py[1] || py[2] != py[3] || px[1] <= px[0] || py[3] <= py[0])
        return false;
    const double scaleX = (px[1] - px[0]) / static_cast<double>(sw), scaleY = (py[3] - py[0]) / static_cast<double>(sh);
    const double ax = g.x + static_cast<double>(sx), ay = g.y + static_cast<double>(sy);
    // A pixel whose centre samples at u reads texels u - 1 to u + 1 at most;
    // one more pixel off each side for the rasterizer's rounding.
    auto first = [](double placed, double from, double scale, int hole) {
        return static_cast<int>(std::ceil(placed + (hole + 1 - from) * scale - 0.5)) + 1;
    };
    auto last = [](double placed, double from, double scale, int hole) {
        return static_cast<int>(std::floor(placed + (hole - 1 - from) * scale - 0.5)) - 1;
    };
    x0 = first(px[0], ax, scaleX, p.holeX0);
    x1 = last(px[0], ax, scaleX, p.holeX1) + 1;
    y0 = first(py[0], ay, scaleY, p.holeY0);
    y1 = last(py[0], ay, scaleY, p.holeY1) + 1;
    return x1 > x0 && y1 > y0 && static_cast<long long>(x1 - x0) * (y1 - y0) >= kHolePixels;
}

// The quads of a draw of the graph's source rectangle, queued.
void QueueGraphQuad(Picture& p, const GraphInfo& g, float sx, float sy, float sw, float sh, const float (&px)[4],
                    const float (&py)[4], bool opaque, ZWrite zwrite);

} // namespace

bool DrawGraphQuad(int handle, float sx, float sy, float sw, float sh, const float (&px)[4], const float (&py)[4],
                   bool trans, ZWrite zwrite)
{
    if (!R().ready || !OnGlThread()) return false;
    GraphInfo g;
    if (!GetGraph(handle, g)) return false;
    if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > g.w || sy + sh > g.h) return false;
    if (const auto& watcher = GetCore().drawWatcher) {
        const auto [left, right] = std::minmax({px[0], px[1], px[2], px[3]});
        const auto [top, bottom] = std::minmax({py[0], py[1], py[2], py[3]});
        if (!watcher(handle, false, left, top, right, bottom)) return true;
    }
    Picture& p = *g.picture;
    if (&p == TargetPicture()) return false; // a screen cannot be drawn onto itself
    const int top = g.y + static_cast<int>(std::floor(sy)), bottom = g.y + static_cast<int>(std::ceil(sy + sh));
    if (!EnsureUploadedRows(p, top, bottom)) return false;
    const bool opaque = !trans || !p.useAlpha || p.opaqueTexels || OpaqueRect(p, g, sx, sy, sw, sh, px, py);
    // A copy sends the draws queued before it to GL first: a small picture
    // opaque only by its pixels (an icon among labels) stays in its batch.
    const bool copyWorthIt = !trans || !p.useAlpha || sw * sh >= kCopyWorthPixels;
    if (copyWorthIt && CopyByBlit(p, g, sx, sy, sw, sh, px, py, opaque, zwrite)) return true;
    // A draw blended by its texels' alpha (without a blend mode too) over a
    // large clear hole: the same quad, drawn
    // under draw areas around the hole (every pixel outside it sees the same
    // draw as before; those inside would stay as they are).
    DrawState& s = State();
    int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
    if (!opaque && trans && (s.blendMode == DX_BLENDMODE_NOBLEND || s.blendMode == DX_BLENDMODE_ALPHA) &&
        s.blendGraph <= 0 && zwrite == ZWrite::None && !s.useZ &&
        HolePixels(p, g, sx, sy, sw, sh, px, py, hx0, hy0, hx1, hy1)) {
        const RECT area = s.area;
        // The quad's pixels (upright: px[0] < px[1], py[0] < py[3]).
        const auto qx0 = static_cast<int>(std::floor(px[0])), qx1 = static_cast<int>(std::ceil(px[1]));
        const auto qy0 = static_cast<int>(std::floor(py[0])), qy1 = static_cast<int>(std::ceil(py[3]));
        const RECT pieces[4] = {{qx0, qy0, qx1, hy0}, {qx0, hy1, qx1, qy1}, {qx0, hy0, hx0, hy1}, {hx1, hy0, qx1, hy1}};
        Flush2D();
        for (const RECT& piece : pieces) {
            s.area = RECT{std::max(piece.left, area.left), std::max(piece.top, area.top),
                          std::min(piece.right, area.right), std::min(piece.bottom, area.bottom)};
            if (s.area.right <= s.area.left || s.area.bottom <= s.area.top) continue;
            QueueGraphQuad(p, g, sx, sy, sw, sh, px, py, opaque, zwrite);
            Flush2D();
        }
        s.area = area;
        return true;
    }
    QueueGraphQuad(p, g, sx, sy, sw, sh, px, py, opaque, zwrite);
    return true;
}

namespace {

void QueueGraphQuad(Picture& p, const GraphInfo& g, float sx, float sy, float sw, float sh, const float (&px)[4],
                    const float (&py)[4], bool opaque, ZWrite zwrite)
{
    // Source rectangle in picture pixels.
    float ax = g.x + sx, ay = g.y + sy, bx = ax + sw, by = ay + sh;
    Vertex base{};
    PictureColour(base);
    base.z = DepthZ();
    base.opaque = opaque ? 1.0f : 0.0f;
    // A point of the source rectangle maps onto the quad by bilinear weights.
    auto place = [&](float u, float v, Vertex& out) {
        float fu = (u - ax) / sw, fv = (v - ay) / sh;
        float topX = px[0] + (px[1] - px[0]) * fu, topY = py[0] + (py[1] - py[0]) * fu;
        float botX = px[3] + (px[2] - px[3]) * fu, botY = py[3] + (py[2] - py[3]) * fu;
        out.x = topX + (botX - topX) * fv;
        out.y = topY + (botY - topY) * fv;
    };
    for (const Tile& t : p.tiles) {
        if (!t.texture) continue; // a band that the rectangle does not reach
        float cx0 = std::max<float>(ax, t.coreX), cx1 = std::min<float>(bx, t.coreX + t.coreW);
        float cy0 = std::max<float>(ay, t.coreY), cy1 = std::min<float>(by, t.coreY + t.coreH);
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        Vertex q[4];
        const float us[4] = {cx0, cx1, cx1, cx0}, vs[4] = {cy0, cy0, cy1, cy1};
        for (int i = 0; i < 4; ++i) {
            q[i] = base;
            place(us[i], vs[i], q[i]);
            q[i].u = (us[i] - t.texX) / t.texW;
            q[i].v = (vs[i] - t.texY) / t.texH;
        }
        PushQuad(t.texture, q, zwrite);
    }
}

} // namespace

bool DrawGraphTriangles(int handle, const Vertex* v, int count, bool trans)
{
    if (!R().ready || !OnGlThread() || count <= 0) return false;
    if (handle <= 0) {
        std::vector<Vertex> w(v, v + count);
        for (Vertex& x : w) {
            x.u = x.v = 0;
            x.opaque = 1.0f;
        }
        PushShapeTriangles(w.data(), count);
        return true;
    }
    GraphInfo g;
    if (!GetGraph(handle, g)) return false;
    Picture& p = *g.picture;
    if (&p == TargetPicture() || !EnsureUploaded(p)) return false;
    // Arbitrary triangles draw from the first tile only; pictures split into
    // tiles are drawn by the rectangle functions.
    const Tile& t = p.tiles.front();
    std::vector<Vertex> w(v, v + count);
    bool opaque = !trans || !p.useAlpha;
    for (Vertex& x : w) {
        float u = g.x + x.u * g.w, vv = g.y + x.v * g.h;
        x.u = (u - t.texX) / t.texW;
        x.v = (vv - t.texY) / t.texH;
        x.opaque = opaque ? 1.0f : 0.0f;
    }
    PushTriangles(t.texture, w.data(), count);
    return true;
}

bool GraphTexture(int handle, GLuint& texture, float& u0, float& v0, float& u1, float& v1, bool& useAlpha,
                  std::shared_ptr<Picture>& keep)
{
    if (!R().ready || !OnGlThread()) return false;
    GraphInfo g;
    if (!GetGraph(handle, g) || !EnsureUploaded(*g.picture) || g.picture->tiles.size() != 1) return false;
    const Tile& t = g.picture->tiles.front();
    texture = t.texture;
    u0 = static_cast<float>(g.x - t.texX) / t.texW;
    v0 = static_cast<float>(g.y - t.texY) / t.texH;
    u1 = static_cast<float>(g.x + g.w - t.texX) / t.texW;
    v1 = static_cast<float>(g.y + g.h - t.texY) / t.texH;
    useAlpha = g.picture->useAlpha;
    keep = g.picture;
    return true;
}

} // namespace kit::detail
