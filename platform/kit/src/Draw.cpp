// The 2D drawing families: pictures (plain, F, extended, rectangles, turned,
// rotated, modified, tiles, blend graphs, circle gauges, Z-buffer masks,
// polygons and primitives) and shapes.
#include "kit/Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Internal.h"

using namespace kit::detail;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Guards the entry points that go on to draw: they return -1 when this is false, before any graph
// or drawing call is made. Both conditions matter, as an initialised core is still refused when
// the caller is on another thread than the GL one.
bool Ready() { return GetCore().initialised && OnGlThread(); }

// Writes w and h only on success. Callers therefore chain it as `!Ready() || !Size(...)` and
// return at once on failure, because their w and h are uninitialised until this has returned true.
bool Size(int handle, int& w, int& h)
{
    GraphInfo g;
    if (!GetGraph(handle, g)) return false;
    w = g.w;
    h = g.h;
    return true;
}

// Turns the internal true/false results into the public convention of 0 for success and -1 for
// failure.
int Result(bool ok) { return ok ? 0 : -1; }

// Source rectangle (sx, sy, sw, sh) onto the axis-aligned rectangle (x1, y1)-(x2, y2).
bool Rect(int handle, float sx, float sy, float sw, float sh, float x1, float y1, float x2, float y2, bool trans,
          ZWrite z = ZWrite::None)
{
    // The corners run top-left, top-right, bottom-right, bottom-left, and each index stays tied to
    // the same corner of the source rectangle. Passing x1 greater than x2, or y1 greater than y2,
    // therefore mirrors the picture instead of failing, and the turned and reversed variants rely
    // on that.
    const float px[4] = {x1, x2, x2, x1};
    const float py[4] = {y1, y1, y2, y2};
    return DrawGraphQuad(handle, sx, sy, sw, sh, px, py, trans, z);
}

// A rectangle of a picture scaled and turned about (cx, cy) of the rectangle,
// which lands on (x, y).
bool Rotated(int handle, float sx, float sy, float sw, float sh, double x, double y, double cx, double cy, double scale,
             double angle, bool trans, bool reverseX, bool reverseY, ZWrite z = ZWrite::None)
{
    // With y growing downwards on the screen, a positive angle turns the picture clockwise: the
    // offset (1, 0) becomes (cos, sin), which points down and to the right.
    double c = std::cos(angle), s = std::sin(angle);
    // Corner offsets are measured from the pivot, so the pivot sits at the origin and stays fixed
    // through the scaling and turning below. The pivot is relative to the source rectangle's own
    // top-left corner, so sx and sy play no part here.
    double lx[4] = {-cx, sw - cx, sw - cx, -cx};
    double ly[4] = {-cy, -cy, sh - cy, sh - cy};
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) {
        double ux = lx[i], uy = ly[i];
        // Mirrors about the middle of the rectangle, not about the pivot, so the covered area
        // stays the same. With sw = 100 and cx = 20 the left edge at -20 becomes 60 + 20 = 80,
        // which is where the right edge was.
        if (reverseX) ux = (sw - 2 * cx) - ux;
        if (reverseY) uy = (sh - 2 * cy) - uy;
        ux *= scale;
        uy *= scale;
        // The order is mirror, scale, turn, then move to (x, y). Mirroring has to come before the
        // turn, since it works along the picture's own axes.
        px[i] = static_cast<float>(x + ux * c - uy * s);
        py[i] = static_cast<float>(y + ux * s + uy * c);
    }
    return DrawGraphQuad(handle, sx, sy, sw, sh, px, py, trans, z);
}

} // namespace

// --- pictures ----------------------------------------------------------------

int DrawGraph(int x, int y, int grHandle, int transFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    // The far edges are added as floats, so an x or y near the end of the int range does not
    // overflow when the size is added.
    return Result(Rect(grHandle, 0, 0, w, h, x, y, static_cast<float>(x) + w, static_cast<float>(y) + h, transFlag));
}

int DrawGraphF(float xf, float yf, int grHandle, int transFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    return Result(Rect(grHandle, 0, 0, w, h, xf, yf, xf + w, yf + h, transFlag));
}

int DrawExtendGraph(int x1, int y1, int x2, int y2, int grHandle, int transFlag)
{
    return DrawExtendGraphF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                            static_cast<float>(y2), grHandle, transFlag);
}

int DrawExtendGraphF(float x1f, float y1f, float x2f, float y2f, int grHandle, int transFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    // The corners are handed on unsorted: a second corner to the left of or above the first one
    // gives a mirrored picture.
    return Result(Rect(grHandle, 0, 0, w, h, x1f, y1f, x2f, y2f, transFlag));
}

int DrawRotaGraph(int x, int y, double exRate, double angle, int grHandle, int transFlag, int reverseXFlag,
                  int reverseYFlag)
{
    return DrawRotaGraphF(static_cast<float>(x), static_cast<float>(y), exRate, angle, grHandle, transFlag,
                          reverseXFlag, reverseYFlag);
}

int DrawRotaGraphF(float xf, float yf, double exRate, double angle, int grHandle, int transFlag, int reverseXFlag,
                   int reverseYFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    // The pivot is halved as a double, so a picture with an odd size turns about its true middle:
    // a width of 5 gives 2.5, where integer division would give 2 and make the picture wobble as
    // it turns.
    return Result(
        Rotated(grHandle, 0, 0, w, h, xf, yf, w / 2.0, h / 2.0, exRate, angle, transFlag, reverseXFlag, reverseYFlag));
}

int DrawRotaGraph2(int x, int y, int cx, int cy, double extRate, double angle, int grHandle, int transFlag,
                   int reverseXFlag, int reverseYFlag)
{
    return DrawRotaGraph2F(static_cast<float>(x), static_cast<float>(y), static_cast<float>(cx), static_cast<float>(cy),
                           extRate, angle, grHandle, transFlag, reverseXFlag, reverseYFlag);
}

int DrawRotaGraph2F(float xf, float yf, float cxf, float cyf, double extRate, double angle, int grHandle, int transFlag,
                    int reverseXFlag, int reverseYFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    // (cxf, cyf) is in unscaled picture pixels from the top-left corner, and that point lands on
    // (xf, yf) whatever the scale and angle. It is not limited to the picture, so a pivot outside
    // it makes the picture orbit the point.
    return Result(
        Rotated(grHandle, 0, 0, w, h, xf, yf, cxf, cyf, extRate, angle, transFlag, reverseXFlag, reverseYFlag));
}

int DrawModiGraph(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int grHandle, int transFlag)
{
    return DrawModiGraphF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                          static_cast<float>(y2), static_cast<float>(x3), static_cast<float>(y3),
                          static_cast<float>(x4), static_cast<float>(y4), grHandle, transFlag);
}

int DrawModiGraphF(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4, int grHandle,
                   int transFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    // The four points take the picture's corners clockwise from its top-left. Giving them in
    // another order mirrors, turns or twists the picture.
    const float px[4] = {x1, x2, x3, x4};
    const float py[4] = {y1, y2, y3, y4};
    return Result(DrawGraphQuad(grHandle, 0, 0, w, h, px, py, transFlag));
}

int DrawTurnGraph(int x, int y, int grHandle, int transFlag)
{
    return DrawTurnGraphF(static_cast<float>(x), static_cast<float>(y), grHandle, transFlag);
}

int DrawTurnGraphF(float xf, float yf, int grHandle, int transFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    // Left and right edges are swapped, so the picture is mirrored but still covers xf to xf + w.
    return Result(Rect(grHandle, 0, 0, w, h, xf + w, yf, xf, yf + h, transFlag));
}

int DrawChipMap(int sx, int sy, int xNum, int yNum, int* mapData, int chipTypeNum, int mapDataPitch, int* chipGrHandle,
                int transFlag)
{
    if (!Ready() || !mapData || !chipGrHandle || chipTypeNum <= 0 || xNum <= 0 || yNum <= 0) return -1;
    // The first chip sets the cell spacing for the whole map, and the call fails if its size
    // cannot be read. The other chips are drawn at their own size, so they should match the first
    // one to avoid gaps or overlaps.
    int cw, ch;
    if (!Size(chipGrHandle[0], cw, ch)) return -1;
    // The pitch is the number of ints from one row to the next, and zero or less means the rows
    // are packed. A map 100 wide with xNum = 20 needs a pitch of 100 to show a 20-column part of
    // it. mapData must reach index (yNum - 1) * pitch + xNum - 1.
    int pitch = mapDataPitch > 0 ? mapDataPitch : xNum;
    for (int y = 0; y < yNum; ++y)
        for (int x = 0; x < xNum; ++x) {
            int chip = mapData[y * pitch + x];
            // A number outside the chip table leaves its cell empty, so -1 can serve as a blank
            // cell. The test also keeps the lookup in chipGrHandle within chipTypeNum.
            if (chip < 0 || chip >= chipTypeNum) continue;
            // The result is ignored on purpose of the loop: one chip that cannot be drawn does not
            // stop the rest, and the call still returns 0.
            DrawGraph(sx + x * cw, sy + y * ch, chipGrHandle[chip], transFlag);
        }
    return 0;
}

// Draws a window of a packed map, mapWidth ints per row. The draw point and draw size are in
// cells, the screen position in pixels. A draw width or height of zero or less runs no loop and
// returns 0.
int DrawChipMap(int mapWidth, int mapHeight, int* mapData, int chipTypeNum, int* chipGrHandle, int transFlag,
                int mapDrawPointX, int mapDrawPointY, int mapDrawWidth, int mapDrawHeight, int screenX, int screenY)
{
    if (!Ready() || !mapData || !chipGrHandle || chipTypeNum <= 0 || mapWidth <= 0 || mapHeight <= 0) return -1;
    int cw, ch;
    if (!Size(chipGrHandle[0], cw, ch)) return -1;
    for (int y = 0; y < mapDrawHeight; ++y)
        for (int x = 0; x < mapDrawWidth; ++x) {
            int mx = mapDrawPointX + x, my = mapDrawPointY + y;
            // Cells beyond the map are skipped without moving the others, so the window may hang
            // over an edge. With mapDrawPointX = -1 the first screen column stays empty and map
            // column 0 lands at screenX + cw.
            if (mx < 0 || my < 0 || mx >= mapWidth || my >= mapHeight) continue;
            int chip = mapData[my * mapWidth + mx];
            if (chip < 0 || chip >= chipTypeNum) continue;
            DrawGraph(screenX + x * cw, screenY + y * ch, chipGrHandle[chip], transFlag);
        }
    return 0;
}

int DrawTile(int x1, int y1, int x2, int y2, int tx, int ty, double extRate, double angle, int grHandle, int transFlag)
{
    int w, h;
    // Written as `!(extRate > 0)` so that a NaN rate is refused together with zero and negative
    // ones. The later divisions by the cell size need a positive, finite rate.
    if (!Ready() || !Size(grHandle, w, h) || !(extRate > 0) || !std::isfinite(extRate) || !std::isfinite(angle))
        return -1;
    // Kept for two uses: to limit the tiles to the area already in force, and to put that area
    // back at the end.
    RECT saved;
    GetDrawArea(&saved);
    // The tile area inside the current area: only it is covered with cells.
    const int l = std::max(std::min(x1, x2), static_cast<int>(saved.left));
    // The min and max pairs let the caller give the two corners in either order.
    const int r = std::min(std::max(x1, x2), static_cast<int>(saved.right));
    const int t = std::max(std::min(y1, y2), static_cast<int>(saved.top));
    const int b = std::min(std::max(y1, y2), static_cast<int>(saved.bottom));
    // Nothing is visible, so this counts as success. It returns before the draw area is changed
    // and so has nothing to restore.
    if (l >= r || t >= b) return 0;
    double cw = w * extRate, chh = h * extRate;
    double c = std::cos(angle), s = std::sin(angle);
    // Cover the area's bounding circle around its centre with rotated cells.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    // Half the diagonal reaches the area's corners at any angle, and one extra cell size covers
    // the cells that only partly reach in.
    double radius = std::hypot(r - l, b - t) / 2.0 + std::max(cw, chh);
    // Cells so small that the area would need more than about a quarter of a
    // million of them (under two pixels across the whole screen) are refused.
    const double cells = std::ceil(radius / std::min(cw, chh)) + 1;
    // The negated test also refuses NaN and infinity, which must not reach the cast to int below.
    // At the limit of 256 the loops run from -256 to 256 both ways, 513 * 513 = 263169 cells.
    if (!(cells <= 256)) return -1;
    const int n = static_cast<int>(cells);
    // Cells on the rim stick out past the tile area, and this clips them to it. A return added
    // between here and the restoring call at the end would leave the caller with the narrowed
    // area.
    SetDrawArea(l, t, r, b);
    // Cell lattice origin: (tx, ty), turned about the area's centre.
    double ox = tx - cx, oy = ty - cy;
    // Turning (ox, oy) back by the angle gives the lattice origin along the cells' own axes; the
    // floor then picks the cell that holds the area's centre. With no angle, cw = 50 and ox = -130
    // the index is floor(2.6) = 2, and that cell spans -30 to 20 around the centre. Starting there
    // keeps the loops short however far away (tx, ty) lies.
    double baseI = std::floor(-(ox * c + oy * s) / cw), baseJ = std::floor(-(-ox * s + oy * c) / chh);
    for (int j = -n; j <= n; ++j)
        for (int i = -n; i <= n; ++i) {
            // u and v are the cell's top-left corner in the lattice axes, measured from the area's
            // centre. Adding the origin back keeps the pattern fixed to (tx, ty), which is a cell
            // corner at any angle, so moving the tile area does not shift the pattern.
            double u = (baseI + i) * cw + (ox * c + oy * s), v = (baseJ + j) * chh + (-ox * s + oy * c);
            float px[4], py[4];
            const double us[4] = {u, u + cw, u + cw, u}, vs[4] = {v, v, v + chh, v + chh};
            for (int k = 0; k < 4; ++k) {
                // Turns the cell corners forward into screen coordinates. Neighbouring cells share
                // edges, as both take them from the same lattice.
                px[k] = static_cast<float>(cx + us[k] * c - vs[k] * s);
                py[k] = static_cast<float>(cy + us[k] * s + vs[k] * c);
            }
            DrawGraphQuad(grHandle, 0, 0, w, h, px, py, transFlag);
        }
    // Puts the caller's draw area back after the cells are drawn.
    SetDrawArea(saved.left, saved.top, saved.right, saved.bottom);
    return 0;
}

int DrawRectGraph(int destX, int destY, int srcX, int srcY, int width, int height, int graphHandle, int transFlag,
                  int reverseXFlag, int reverseYFlag)
{
    return DrawRectGraphF(static_cast<float>(destX), static_cast<float>(destY), srcX, srcY, width, height, graphHandle,
                          transFlag, reverseXFlag, reverseYFlag);
}

int DrawRectGraphF(float destX, float destY, int srcX, int srcY, int width, int height, int graphHandle, int transFlag,
                   int reverseXFlag, int reverseYFlag)
{
    if (!Ready()) return -1;
    // The edges are swapped rather than the source rectangle, so a reversed part is mirrored
    // within the same destination area.
    float x1 = destX, x2 = destX + width, y1 = destY, y2 = destY + height;
    if (reverseXFlag) std::swap(x1, x2);
    if (reverseYFlag) std::swap(y1, y2);
    return Result(Rect(graphHandle, srcX, srcY, width, height, x1, y1, x2, y2, transFlag));
}

int DrawRectExtendGraph(int destX1, int destY1, int destX2, int destY2, int srcX, int srcY, int srcWidth, int srcHeight,
                        int graphHandle, int transFlag)
{
    return DrawRectExtendGraphF(static_cast<float>(destX1), static_cast<float>(destY1), static_cast<float>(destX2),
                                static_cast<float>(destY2), srcX, srcY, srcWidth, srcHeight, graphHandle, transFlag);
}

int DrawRectExtendGraphF(float destX1, float destY1, float destX2, float destY2, int srcX, int srcY, int srcWidth,
                         int srcHeight, int graphHandle, int transFlag)
{
    if (!Ready()) return -1;
    // Unlike the whole-picture functions this does not ask for the picture's size: the source
    // rectangle goes on as given, and an unusable handle is left to the quad call to report.
    return Result(Rect(graphHandle, srcX, srcY, srcWidth, srcHeight, destX1, destY1, destX2, destY2, transFlag));
}

int DrawRectRotaGraph(int x, int y, int srcX, int srcY, int width, int height, double extRate, double angle,
                      int graphHandle, int transFlag, int reverseXFlag, int reverseYFlag)
{
    return DrawRectRotaGraphF(static_cast<float>(x), static_cast<float>(y), srcX, srcY, width, height, extRate, angle,
                              graphHandle, transFlag, reverseXFlag, reverseYFlag);
}

int DrawRectRotaGraphF(float x, float y, int srcX, int srcY, int width, int height, double extRate, double angle,
                       int graphHandle, int transFlag, int reverseXFlag, int reverseYFlag)
{
    if (!Ready()) return -1;
    // The pivot is the middle of the source rectangle, not of the whole picture, so a frame cut
    // from a sheet turns about its own centre.
    return Result(Rotated(graphHandle, srcX, srcY, width, height, x, y, width / 2.0, height / 2.0, extRate, angle,
                          transFlag, reverseXFlag, reverseYFlag));
}

int DrawBlendGraph(int x, int y, int grHandle, int transFlag, int blendGraph, int borderParam, int borderRange)
{
    // Puts the blend graph's origin at the same point as the picture, so the two line up by their
    // top-left corners.
    return DrawBlendGraphPos(x, y, grHandle, transFlag, blendGraph, x, y, borderParam, borderRange);
}

// Borrows the shared drawing state for a single picture: it saves the five blend graph fields,
// sets its own, draws, flushes and restores. The caller's own blend graph setting is in force
// again afterwards, whether or not the drawing succeeded.
int DrawBlendGraphPos(int x, int y, int grHandle, int transFlag, int blendGraph, int blendX, int blendY,
                      int borderParam, int borderRange)
{
    if (!Ready()) return -1;
    DrawState& s = State();
    int savedGraph = s.blendGraph, savedBorder = s.blendBorder, savedRange = s.blendRange, savedX = s.blendX,
        savedY = s.blendY;
    SetBlendGraph(blendGraph, borderParam, borderRange);
    SetBlendGraphPosition(blendX, blendY);
    // s refers to the live state, so this tests what the setter actually stored. Without a blend
    // graph in place the picture is not drawn plainly instead; the call gives -1 but still runs
    // the restoring code.
    int r = s.blendGraph > 0 ? DrawGraph(x, y, grHandle, transFlag) : -1;
    // Must come before the fields are restored, so that drawing still waiting is carried out with
    // this blend graph and not with the caller's.
    Flush();
    s.blendGraph = savedGraph;
    s.blendBorder = savedBorder;
    s.blendRange = savedRange;
    s.blendX = savedX;
    s.blendY = savedY;
    return r;
}

// Draws the slice of the picture between two turns, counted 0 to 100 clockwise from twelve
// o'clock, as a fan of triangles around the centre. The slice follows the picture's rectangular
// border, so the round look has to come from the picture itself.
int DrawCircleGauge(int centerX, int centerY, double percent, int grHandle, double startPercent, double scale,
                    int reverseX, int reverseY)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    double from = std::clamp(startPercent, 0.0, 100.0), to = std::clamp(percent, 0.0, 100.0);
    // An end at or before the start is an empty gauge, which is a success and not a wrap past
    // twelve o'clock: a start of 75 with an end of 25 draws nothing.
    if (to <= from) return 0;
    double hw = w / 2.0, hh = h / 2.0;
    // The boundary point of the picture's rectangle in the direction of a
    // clockwise turn t (0-100) from twelve o'clock.
    auto edge = [&](double t, double& ex, double& ey) {
        // Sine for x and minus cosine for y make turn 0 point up and turn 25 point right, as y
        // grows downwards.
        double a = t / 100.0 * 2 * kPi;
        double dx = std::sin(a), dy = -std::cos(a);
        // Takes the nearer of the two sides that the ray meets. A direction almost parallel to a
        // side gets the huge value in place of a division by nearly zero, so the other side wins.
        // For a 100 by 60 picture at t = 25 this gives k = 50 and the point (50, 0).
        double k = std::min(std::abs(dx) > 1e-12 ? hw / std::abs(dx) : 1e300,
                            std::abs(dy) > 1e-12 ? hh / std::abs(dy) : 1e300);
        ex = dx * k;
        ey = dy * k;
    };
    std::vector<double> stops{from};
    // Corners of the rectangle as turns.
    const double cornersX[4] = {hw, hw, -hw, -hw}, cornersY[4] = {-hh, hh, hh, -hh};
    for (int i = 0; i < 4; ++i) {
        // The inverse of the direction formula in edge, again measured clockwise from the top. For
        // a square picture the four corners come out at 12.5, 37.5, 62.5 and 87.5.
        double a = std::atan2(cornersX[i], -cornersY[i]);
        if (a < 0) a += 2 * kPi;
        double t = a / (2 * kPi) * 100.0;
        // Corners strictly inside the slice become extra stops, as a triangle spanning one would
        // cut it off. For a square, 0 to 50 gives the stops 0, 12.5, 37.5 and 50, so three
        // triangles. Leaving out corners equal to an end avoids triangles without area.
        if (t > from && t < to) stops.push_back(t);
    }
    stops.push_back(to);
    std::sort(stops.begin(), stops.end());
    std::vector<Vertex> tris;
    Vertex centre{};
    centre.u = 0.5f;
    centre.v = 0.5f;
    auto put = [&](double lx, double ly) {
        Vertex v{};
        // Only the texture lookup is mirrored, not the position. The gauge still fills clockwise
        // from the same place while the picture in it is reversed.
        double sx = reverseX ? -lx : lx, sy = reverseY ? -ly : ly;
        v.x = static_cast<float>(centerX + lx * scale);
        v.y = static_cast<float>(centerY + ly * scale);
        // Moves the offset from the centre to the 0 to 1 texture range: -hw gives 0 and hw gives
        // 1. It uses the unscaled offset, so the scale changes the size on screen and not the part
        // of the picture shown.
        v.u = static_cast<float>((sx + hw) / w);
        v.v = static_cast<float>((sy + hh) / h);
        return v;
    };
    centre = put(0, 0);
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        double ax, ay, bx, by;
        edge(stops[i], ax, ay);
        edge(stops[i + 1], bx, by);
        tris.push_back(centre);
        tris.push_back(put(ax, ay));
        tris.push_back(put(bx, by));
    }
    Vertex colour{};
    // A white shape vertex carries the current colour factors and depth, so the gauge takes these
    // from the drawing state like the shapes do.
    colour = ShapeVertex(0, 0, 0xFFFFFF);
    for (Vertex& v : tris) {
        v.r = colour.r;
        v.g = colour.g;
        v.b = colour.b;
        v.a = colour.a;
        v.z = colour.z;
    }
    return Result(DrawGraphTriangles(grHandle, tris.data(), static_cast<int>(tris.size()), true));
}

// --- Z-buffer masks -----------------------------------------------------------

namespace {
// Any value other than DX_ZWRITE_CLEAR counts as a mask write, so an unknown mode is not an error.
ZWrite ZMode(int writeZMode) { return writeZMode == DX_ZWRITE_CLEAR ? ZWrite::Clear : ZWrite::Mask; }
} // namespace

int DrawGraphToZBuffer(int x, int y, int grHandle, int writeZMode)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    // Uses the same corners as DrawGraph, so a mask and a picture drawn with the same arguments
    // cover the same place. The other mask functions match their picture functions in the same
    // way.
    return Result(Rect(grHandle, 0, 0, w, h, x, y, static_cast<float>(x) + w, static_cast<float>(y) + h, true,
                       ZMode(writeZMode)));
}

int DrawTurnGraphToZBuffer(int x, int y, int grHandle, int writeZMode)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    return Result(Rect(grHandle, 0, 0, w, h, static_cast<float>(x) + w, y, x, static_cast<float>(y) + h, true,
                       ZMode(writeZMode)));
}

int DrawExtendGraphToZBuffer(int x1, int y1, int x2, int y2, int grHandle, int writeZMode)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    return Result(Rect(grHandle, 0, 0, w, h, x1, y1, x2, y2, true, ZMode(writeZMode)));
}

int DrawRotaGraphToZBuffer(int x, int y, double exRate, double angle, int grHandle, int writeZMode, int reverseXFlag,
                           int reverseYFlag)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    return Result(Rotated(grHandle, 0, 0, w, h, x, y, w / 2.0, h / 2.0, exRate, angle, true, reverseXFlag, reverseYFlag,
                          ZMode(writeZMode)));
}

int DrawModiGraphToZBuffer(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int grHandle, int writeZMode)
{
    int w, h;
    if (!Ready() || !Size(grHandle, w, h)) return -1;
    const float px[4] = {float(x1), float(x2), float(x3), float(x4)};
    const float py[4] = {float(y1), float(y2), float(y3), float(y4)};
    return Result(DrawGraphQuad(grHandle, 0, 0, w, h, px, py, true, ZMode(writeZMode)));
}

// --- shapes ---------------------------------------------------------------------

namespace {

// Two triangles sharing the diagonal from a to c. The right and bottom edges are bounds, not
// pixels: the pixel (x, y) is the square from (x, y) to (x + 1, y + 1).
void Quad(std::vector<Vertex>& out, float x1, float y1, float x2, float y2, unsigned int color)
{
    Vertex a = ShapeVertex(x1, y1, color), b = ShapeVertex(x2, y1, color), c = ShapeVertex(x2, y2, color),
           d = ShapeVertex(x1, y2, color);
    out.insert(out.end(), {a, b, c, a, c, d});
}

void Tri(std::vector<Vertex>& out, float x1, float y1, float x2, float y2, float x3, float y3, unsigned int color)
{
    out.push_back(ShapeVertex(x1, y1, color));
    out.push_back(ShapeVertex(x2, y2, color));
    out.push_back(ShapeVertex(x3, y3, color));
}

// A line covering the pixels from (x1, y1) up to, not including, (x2, y2).
void Line(std::vector<Vertex>& out, float x1, float y1, float x2, float y2, unsigned int color, float thickness)
{
    float dx = x2 - x1, dy = y2 - y1;
    float len = std::sqrt(dx * dx + dy * dy);
    // Equal end points draw nothing, and leaving here also avoids dividing by a zero length below.
    if (len <= 0) return;
    dx /= len;
    dy /= len;
    // Moves to the pixel centres and then back by half a pixel along the line, which covers the
    // first pixel and leaves out the last. From (10, 5) to (14, 5) at thickness 1 the quad spans x
    // 10 to 14 and y 5 to 6, so pixels 10 to 13 of row 5.
    float ax = x1 + 0.5f - dx * 0.5f, ay = y1 + 0.5f - dy * 0.5f;
    float bx = x2 + 0.5f - dx * 0.5f, by = y2 + 0.5f - dy * 0.5f;
    // The normal, half the thickness long, so the width is spread evenly over both sides of the
    // line.
    float nx = -dy * thickness / 2, ny = dx * thickness / 2;
    Vertex a = ShapeVertex(ax + nx, ay + ny, color), b = ShapeVertex(bx + nx, by + ny, color),
           c = ShapeVertex(bx - nx, by - ny, color), d = ShapeVertex(ax - nx, ay - ny, color);
    out.insert(out.end(), {a, b, c, a, c, d});
}

// Kept in range before it becomes an int (a script's radius may be any number).
int Segments(double rx, double ry)
{
    // Larger shapes get more segments to stay smooth: a radius of 100 gives 162, while a radius of
    // 2 gives 15 and is raised to 16 below.
    const double wanted = std::trunc(std::max(rx, ry) * 1.5) + 12;
    // Negated so that NaN also ends up here and does not reach the cast. The upper limit of 360 is
    // reached at a radius of 232.
    if (!(wanted > 16)) return 16;
    return wanted < 360 ? static_cast<int>(wanted) : 360;
}

void Ellipse(std::vector<Vertex>& out, int x, int y, double rx, double ry, unsigned int color, bool fill,
             double thickness)
{
    // Centred on the pixel (x, y); radius r covers r pixels each side of it.
    double cx = x + 0.5, cy = y + 0.5, ox = rx + 0.5, oy = ry + 0.5;
    // The extra half pixel in ox and oy counts the centre pixel: radius 3 is 7 pixels across, and
    // radius 0 still gives a dot one pixel wide.
    int n = Segments(rx, ry);
    for (int i = 0; i < n; ++i) {
        double a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        float x0 = static_cast<float>(cx + std::cos(a0) * ox), y0 = static_cast<float>(cy + std::sin(a0) * oy);
        float x1 = static_cast<float>(cx + std::cos(a1) * ox), y1 = static_cast<float>(cy + std::sin(a1) * oy);
        if (fill) {
            Tri(out, static_cast<float>(cx), static_cast<float>(cy), x0, y0, x1, y1, color);
        } else {
            // The ring grows inwards from the outer edge. A thickness beyond the radius stops at
            // the centre and gives a full disc, where a negative inner radius would cross over to
            // the other side.
            double ix = std::max(0.0, ox - thickness), iy = std::max(0.0, oy - thickness);
            float u0 = static_cast<float>(cx + std::cos(a0) * ix), v0 = static_cast<float>(cy + std::sin(a0) * iy);
            float u1 = static_cast<float>(cx + std::cos(a1) * ix), v1 = static_cast<float>(cy + std::sin(a1) * iy);
            // One ring segment is a four-sided piece between the outer and inner edge, split into
            // two triangles along the line from (x0, y0) to (u1, v1).
            Tri(out, x0, y0, x1, y1, u1, v1, color);
            Tri(out, x0, y0, u1, v1, u0, v0, color);
        }
    }
}

// The common exit of the shape functions and the place where they test for readiness. Their
// vertices are already built by then and are simply dropped if it fails. An empty list is a
// success.
int Push(std::vector<Vertex>& v, ZWrite z = ZWrite::None)
{
    if (!Ready()) return -1;
    PushShapeTriangles(v.data(), static_cast<int>(v.size()), z);
    return 0;
}

void BoxInto(std::vector<Vertex>& v, int x1, int y1, int x2, int y2, unsigned int color, bool fill, int thickness)
{
    // Sums of script numbers are made wide: no int overflows at the ends of its range.
    const long long l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    // x2 and y2 are exclusive, so equal coordinates enclose no pixels: 10 to 20 covers pixels 10
    // to 19.
    if (l == r || t == b) return;
    auto quad = [&](long long qx1, long long qy1, long long qx2, long long qy2) {
        Quad(v, static_cast<float>(qx1), static_cast<float>(qy1), static_cast<float>(qx2), static_cast<float>(qy2),
             color);
    };
    if (fill) {
        quad(l, t, r, b);
        return;
    }
    // A thickness of zero or less is drawn as 1.
    const long long k = std::max(1, thickness);
    // The borders would meet or overlap, so the whole box is filled at once. A box 10 wide with a
    // thickness of 5 has no inside left.
    if (2 * k >= r - l || 2 * k >= b - t) {
        quad(l, t, r, b);
        return;
    }
    // Top and bottom take the full width, and the sides fit between them. No pixel is covered
    // twice, which would show as darker or brighter corners under a blend mode.
    quad(l, t, r, t + k);
    quad(l, b - k, r, b);
    quad(l, t + k, l + k, b - k);
    quad(r - k, t + k, r, b - k);
}

} // namespace

int DrawBoxToZBuffer(int x1, int y1, int x2, int y2, int fillFlag, int writeZMode)
{
    std::vector<Vertex> v;
    BoxInto(v, x1, y1, x2, y2, 0xFFFFFF, fillFlag, 1);
    return Push(v, ZMode(writeZMode));
}

int DrawCircleToZBuffer(int x, int y, int r, int fillFlag, int writeZMode)
{
    std::vector<Vertex> v;
    Ellipse(v, x, y, r, r, 0xFFFFFF, fillFlag, 1);
    return Push(v, ZMode(writeZMode));
}

int DrawLine(int x1, int y1, int x2, int y2, unsigned int color, int thickness)
{
    std::vector<Vertex> v;
    Line(v, x1, y1, x2, y2, color, static_cast<float>(std::max(1, thickness)));
    return Push(v);
}

int DrawBox(int x1, int y1, int x2, int y2, unsigned int color, int fillFlag, int lineThickness)
{
    std::vector<Vertex> v;
    BoxInto(v, x1, y1, x2, y2, color, fillFlag, lineThickness);
    return Push(v);
}

int DrawFillBox(int x1, int y1, int x2, int y2, unsigned int color) { return DrawBox(x1, y1, x2, y2, color, TRUE); }

int DrawLineBox(int x1, int y1, int x2, int y2, unsigned int color, int lineThickness)
{
    return DrawBox(x1, y1, x2, y2, color, FALSE, lineThickness);
}

int DrawCircle(int x, int y, int r, unsigned int color, int fillFlag, int lineThickness)
{
    // A negative radius is an error, while zero is allowed and gives a dot.
    if (r < 0) return -1;
    std::vector<Vertex> v;
    Ellipse(v, x, y, r, r, color, fillFlag, std::max(1, lineThickness));
    return Push(v);
}

int DrawOval(int x, int y, int rx, int ry, unsigned int color, int fillFlag, int lineThickness)
{
    if (rx < 0 || ry < 0) return -1;
    std::vector<Vertex> v;
    Ellipse(v, x, y, rx, ry, color, fillFlag, std::max(1, lineThickness));
    return Push(v);
}

int DrawTriangle(int x1, int y1, int x2, int y2, int x3, int y3, unsigned int color, int fillFlag)
{
    std::vector<Vertex> v;
    if (fillFlag) {
        Tri(v, x1, y1, x2, y2, x3, y3, color);
    } else {
        // A line leaves out its last pixel, and the next side starts on it, so going round in
        // order closes the outline.
        Line(v, x1, y1, x2, y2, color, 1);
        Line(v, x2, y2, x3, y3, color, 1);
        Line(v, x3, y3, x1, y1, color, 1);
    }
    return Push(v);
}

int DrawQuadrangle(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, unsigned int color, int fillFlag)
{
    std::vector<Vertex> v;
    if (fillFlag) {
        // The fill is split along the diagonal from point 1 to point 3, so the points must follow
        // the outline in order, in either direction.
        Tri(v, x1, y1, x2, y2, x3, y3, color);
        Tri(v, x1, y1, x3, y3, x4, y4, color);
    } else {
        Line(v, x1, y1, x2, y2, color, 1);
        Line(v, x2, y2, x3, y3, color, 1);
        Line(v, x3, y3, x4, y4, color, 1);
        Line(v, x4, y4, x1, y1, color, 1);
    }
    return Push(v);
}

int DrawPixel(int x, int y, unsigned int color)
{
    std::vector<Vertex> v;
    // One pixel is drawn as a unit square, which puts it through the same path as the other
    // shapes.
    Quad(v, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x) + 1.0f, static_cast<float>(y) + 1.0f,
         color);
    return Push(v);
}

int DrawPixelSet(const POINTDATA* pointData, int num)
{
    if (!pointData || num < 0) return -1;
    std::vector<Vertex> v;
    // The dots go into one list and are pushed together, not one call at a time. With num = 0 the
    // list stays empty and the call still succeeds when the library is ready.
    for (int i = 0; i < num; ++i)
        Quad(v, static_cast<float>(pointData[i].x), static_cast<float>(pointData[i].y),
             static_cast<float>(pointData[i].x) + 1.0f, static_cast<float>(pointData[i].y) + 1.0f, pointData[i].color);
    return Push(v);
}

int DrawLineSet(const LINEDATA* lineData, int num)
{
    if (!lineData || num < 0) return -1;
    std::vector<Vertex> v;
    for (int i = 0; i < num; ++i)
        Line(v, lineData[i].x1, lineData[i].y1, lineData[i].x2, lineData[i].y2, lineData[i].color, 1);
    return Push(v);
}

// --- polygons and primitives ------------------------------------------------------

namespace {

// Expands a primitive list into triangles; points and lines become small quads.
bool Expand(int primitiveType, const std::vector<Vertex>& in, std::vector<Vertex>& out)
{
    std::size_t n = in.size();
    switch (primitiveType) {
    case DX_PRIMTYPE_TRIANGLELIST:
        // Testing i + 2 < n drops an unfinished last triangle, and avoids n - 2, which would wrap
        // round for an unsigned n below 2.
        for (std::size_t i = 0; i + 2 < n; i += 3) out.insert(out.end(), {in[i], in[i + 1], in[i + 2]});
        return true;
    case DX_PRIMTYPE_TRIANGLESTRIP:
        for (std::size_t i = 0; i + 2 < n; ++i) {
            // In a strip every second triangle runs the other way round; swapping its first two
            // points gives them all the same winding. Four points give (0, 1, 2) and (2, 1, 3).
            if (i % 2 == 0) out.insert(out.end(), {in[i], in[i + 1], in[i + 2]});
            else out.insert(out.end(), {in[i + 1], in[i], in[i + 2]});
        }
        return true;
    case DX_PRIMTYPE_TRIANGLEFAN:
        // The first point is shared by the whole fan, so n points give n - 2 triangles, and fewer
        // than three give none.
        for (std::size_t i = 1; i + 1 < n; ++i) out.insert(out.end(), {in[0], in[i], in[i + 1]});
        return true;
    case DX_PRIMTYPE_POINTLIST:
        for (const Vertex& p : in) {
            // The four corners keep the point's texture position and colour and differ only in x
            // and y, so the dot has a single even colour.
            Vertex a = p, b = p, c = p, d = p;
            b.x += 1;
            c.x += 1;
            c.y += 1;
            d.y += 1;
            out.insert(out.end(), {a, b, c, a, c, d});
        }
        return true;
    case DX_PRIMTYPE_LINELIST:
    case DX_PRIMTYPE_LINESTRIP: {
        // A list uses up two points per line, while a strip reuses the end of one line as the
        // start of the next. An odd last point in a list is ignored.
        std::size_t step = primitiveType == DX_PRIMTYPE_LINELIST ? 2 : 1;
        for (std::size_t i = 0; i + 1 < n; i += step) {
            Vertex a = in[i], b = in[i + 1];
            float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
            if (len <= 0) continue;
            // Half a unit to either side makes the line one pixel wide. Lines without length were
            // skipped just before, so the division has a non-zero len.
            float nx = -dy / len * 0.5f, ny = dx / len * 0.5f;
            // The corners copy a at one end and b at the other, so colour and texture position run
            // along the line from a to b.
            Vertex q[4] = {a, b, b, a};
            q[0].x += nx;
            q[0].y += ny;
            q[1].x += nx;
            q[1].y += ny;
            q[2].x -= nx;
            q[2].y -= ny;
            q[3].x -= nx;
            q[3].y -= ny;
            out.insert(out.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
        }
        return true;
    }
    default: return false;
    }
}

// Vertex colours of polygons are multiplied by the brightness and the blend parameter.
void Tint(Vertex& v, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    // White gives the factors of the current drawing state by themselves. A factor of 255 leaves a
    // channel as it is, and 200 with a factor of 128 becomes 25600 / 255 = 100. The products are
    // computed as int, so they do not overflow a byte. The depth comes from the same state.
    Vertex s = ShapeVertex(0, 0, 0xFFFFFF);
    v.r = static_cast<std::uint8_t>(r * s.r / 255);
    v.g = static_cast<std::uint8_t>(g * s.g / 255);
    v.b = static_cast<std::uint8_t>(b * s.b / 255);
    v.a = static_cast<std::uint8_t>(a * s.a / 255);
    v.z = s.z;
}

int DrawVertices(const std::vector<Vertex>& in, int primitiveType, int grHandle, int transFlag)
{
    if (!Ready()) return -1;
    std::vector<Vertex> tris;
    // An unknown primitive type is an error, but a known one with too few points expands to
    // nothing and returns 0.
    if (!Expand(primitiveType, in, tris)) return -1;
    if (tris.empty()) return 0;
    return Result(DrawGraphTriangles(grHandle, tris.data(), static_cast<int>(tris.size()), transFlag));
}

} // namespace

// vertexNum counts vertices, not primitives. The unnamed last parameter is accepted and has no
// effect.
int DrawPolygonBase(const VERTEX* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag, int)
{
    if (!vertex || vertexNum <= 0) return -1;
    std::vector<Vertex> in(vertexNum);
    for (int i = 0; i < vertexNum; ++i) {
        in[i] = Vertex{};
        in[i].x = vertex[i].x;
        in[i].y = vertex[i].y;
        in[i].u = vertex[i].u;
        in[i].v = vertex[i].v;
        Tint(in[i], vertex[i].r, vertex[i].g, vertex[i].b, vertex[i].a);
    }
    return DrawVertices(in, primitiveType, grHandle, transFlag);
}

int DrawPolygon(const VERTEX* vertex, int polygonNum, int grHandle, int transFlag, int uvScaling)
{
    if (polygonNum <= 0) return -1;
    // polygonNum counts triangles, so it is multiplied by three here. A null vertex pointer is
    // caught by the called function.
    return DrawPolygonBase(vertex, polygonNum * 3, DX_PRIMTYPE_TRIANGLELIST, grHandle, transFlag, uvScaling);
}

int DrawPrimitive2D(const VERTEX2D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag)
{
    if (!vertex || vertexNum <= 0) return -1;
    std::vector<Vertex> in(vertexNum);
    for (int i = 0; i < vertexNum; ++i) {
        in[i] = Vertex{};
        // Only x and y of the position are used; the depth is set by Tint from the drawing state.
        in[i].x = vertex[i].pos.x;
        in[i].y = vertex[i].pos.y;
        in[i].u = vertex[i].u;
        in[i].v = vertex[i].v;
        Tint(in[i], vertex[i].dif.r, vertex[i].dif.g, vertex[i].dif.b, vertex[i].dif.a);
    }
    return DrawVertices(in, primitiveType, grHandle, transFlag);
}

// Writes the indexed vertices out as a plain list in index order and draws that, so strips and
// fans keep their meaning and the vertex count becomes indexNum. A bad index rejects the whole
// call before anything is drawn.
int DrawPrimitiveIndexed2D(const VERTEX2D* vertex, int vertexNum, const unsigned short* indices, int indexNum,
                           int primitiveType, int grHandle, int transFlag)
{
    if (!vertex || !indices || vertexNum <= 0 || indexNum <= 0) return -1;
    std::vector<VERTEX2D> list;
    list.reserve(indexNum);
    for (int i = 0; i < indexNum; ++i) {
        // An unsigned short widens to int without a sign, so only the upper bound needs a test.
        if (indices[i] >= vertexNum) return -1; // never reads past the vertex run
        list.push_back(vertex[indices[i]]);
    }
    return DrawPrimitive2D(list.data(), indexNum, primitiveType, grHandle, transFlag);
}

int DrawPrimitiveIndexed2D(const VERTEX2D* vertex, int vertexNum, const int* indices, int indexNum, int primitiveType,
                           int grHandle, int transFlag)
{
    if (!vertex || !indices || vertexNum <= 0 || indexNum <= 0) return -1;
    std::vector<VERTEX2D> list;
    list.reserve(indexNum);
    for (int i = 0; i < indexNum; ++i) {
        // These indices are signed, so negative ones have to be refused as well.
        if (indices[i] < 0 || indices[i] >= vertexNum) return -1;
        list.push_back(vertex[indices[i]]);
    }
    return DrawPrimitive2D(list.data(), indexNum, primitiveType, grHandle, transFlag);
}
