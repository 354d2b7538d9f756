// The 3D drawing families: primitives from vertex records, pictures and
// billboards facing the camera, lines, triangles and lit solids.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Internal3D.h"
#include "kit/Graph.h"

using namespace kit::detail3d;

namespace {

Vertex3 FromVertex3D(const VERTEX3D& v)
{
    Vertex3 o{};
    o.x = v.pos.x;
    o.y = v.pos.y;
    o.z = v.pos.z;
    o.nx = v.norm.x;
    o.ny = v.norm.y;
    o.nz = v.norm.z;
    o.dr = v.dif.r;
    o.dg = v.dif.g;
    o.db = v.dif.b;
    o.da = v.dif.a;
    o.sr = v.spc.r;
    o.sg = v.spc.g;
    o.sb = v.spc.b;
    o.sa = v.spc.a;
    o.u = v.u;
    o.v = v.v;
    return o;
}

// This record has no normal or specular colour here, so those fields stay zero from the value
// initialisation. That suits the flat draws of DrawPolygon3DBase, which never turn lighting on.
Vertex3 FromVertex_3D(const VERTEX_3D& v)
{
    Vertex3 o{};
    o.x = v.pos.x;
    o.y = v.pos.y;
    o.z = v.pos.z;
    o.dr = v.r;
    o.dg = v.g;
    o.db = v.b;
    o.da = v.a;
    o.u = v.u;
    o.v = v.v;
    return o;
}

// Unrolls a primitive kind into a list that GL draws as it is (points, lines
// or triangles). False when the count does not make one whole primitive.
bool Unroll(const std::vector<Vertex3>& in, int primitiveType, std::vector<Vertex3>& out, GLenum& mode)
{
    const int n = static_cast<int>(in.size());
    // On a false return the caller must not use `out` or `mode`: the list is empty and the mode is
    // as it came in.
    out.clear();
    switch (primitiveType) {
    case DX_PRIMTYPE_POINTLIST:
        if (n < 1) return false;
        out = in;
        mode = GL_POINTS;
        return true;
    case DX_PRIMTYPE_LINELIST:
        if (n < 2) return false;
        // An odd vertex at the end is dropped: 5 vertices give 2 lines from the first 4.
        out.assign(in.begin(), in.begin() + (n / 2) * 2);
        mode = GL_LINES;
        return true;
    case DX_PRIMTYPE_LINESTRIP:
        if (n < 2) return false;
        // Inner points are repeated so that each segment stands alone: 4 points become 3 lines, 6
        // vertices.
        for (int i = 0; i + 1 < n; ++i) {
            out.push_back(in[i]);
            out.push_back(in[i + 1]);
        }
        mode = GL_LINES;
        return true;
    case DX_PRIMTYPE_TRIANGLELIST:
        if (n < 3) return false;
        // Vertices beyond the last whole triangle are dropped, so 8 vertices give 2 triangles from
        // the first 6.
        out.assign(in.begin(), in.begin() + (n / 3) * 3);
        mode = GL_TRIANGLES;
        return true;
    case DX_PRIMTYPE_TRIANGLESTRIP:
        if (n < 3) return false;
        // Five vertices give (0,1,2), (2,1,3) and (2,3,4). Without the swap on odd steps the
        // middle triangle would face the other way.
        for (int i = 0; i + 2 < n; ++i) {
            // Every second triangle of a strip keeps the winding of the first.
            if (i % 2 == 0) {
                out.push_back(in[i]);
                out.push_back(in[i + 1]);
            } else {
                out.push_back(in[i + 1]);
                out.push_back(in[i]);
            }
            out.push_back(in[i + 2]);
        }
        mode = GL_TRIANGLES;
        return true;
    case DX_PRIMTYPE_TRIANGLEFAN:
        if (n < 3) return false;
        // All triangles share vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4).
        for (int i = 1; i + 1 < n; ++i) {
            out.push_back(in[0]);
            out.push_back(in[i]);
            out.push_back(in[i + 1]);
        }
        mode = GL_TRIANGLES;
        return true;
    default: return false;
    }
}

// A draw of primitives: lit from their normals (VERTEX3D) with the material
// settings, or flat (VERTEX_3D, shapes).
Draw3D PrimitiveDraw(bool lit)
{
    Draw3D d;
    // The vertices of these families are already in world space. With an identity world
    // DrawVertices copies them unchanged and skips the matrix work.
    d.world = MGetIdent();
    UseStateDepth(d);
    d.lit = lit;
    // A flat draw leaves the material fields at the defaults of Draw3D; the current material is
    // read only for lit ones.
    if (lit) {
        Lighting l = LightingSnapshot();
        d.dif = l.material.Diffuse;
        d.amb = l.material.Ambient;
        d.spc = l.material.Specular;
        d.emi = l.material.Emissive;
        d.power = l.material.Power;
        d.useVertDif = l.materialUseVertDif;
        d.useVertSpc = l.materialUseVertSpc;
    }
    return d;
}

// Common end of the draws from vertex records. It unrolls the kind into a plain list, then fills
// in the draw's state and texture, then hands both to DrawVertices. Any step that fails returns -1
// before a vertex is queued.
int DrawRun(std::vector<Vertex3>&& verts, int primitiveType, int grHandle, int transFlag, bool lit)
{
    if (!CanDraw()) return -1;
    std::vector<Vertex3> list;
    GLenum mode = GL_TRIANGLES;
    if (!Unroll(verts, primitiveType, list, mode)) return -1;
    Draw3D d = PrimitiveDraw(lit);
    // A handle of 0 or less means an untextured draw. A positive handle that gives no texture
    // fails the whole call rather than drawing without the picture.
    if (grHandle > 0 && !UseGraphTexture(d, grHandle, transFlag != 0)) return -1;
    // DrawVertices copies the vertices into the batch before it returns, so the list may be a
    // local.
    return DrawVertices(d, list.data(), static_cast<int>(list.size()), mode) ? 0 : -1;
}

// Serves both the 16-bit and the int index overloads. The indices are resolved into a flat run of
// vertices first, so strips and fans unroll in index order and a vertex used several times is
// simply copied several times.
template <class Index>
int DrawIndexed(const VERTEX3D* vertex, int vertexNum, const Index* indices, int indexNum, int primitiveType,
                int grHandle, int transFlag)
{
    if (!vertex || !indices || vertexNum <= 0 || indexNum <= 0) return -1;
    std::vector<Vertex3> verts;
    verts.reserve(static_cast<std::size_t>(indexNum));
    for (int i = 0; i < indexNum; ++i) {
        // Widened to a signed 64-bit value so that one range test works for both index types,
        // negative ints included.
        long long index = static_cast<long long>(indices[i]);
        // One index out of range rejects the whole draw, before anything is queued: with 4
        // vertices, index 4 returns -1.
        if (index < 0 || index >= vertexNum) return -1;
        verts.push_back(FromVertex3D(vertex[index]));
    }
    return DrawRun(std::move(verts), primitiveType, grHandle, transFlag, true);
}

// The camera's right and up directions in the world.
void CameraAxes(VECTOR& right, VECTOR& up)
{
    // Points are row vectors multiplied by the matrix, so column 0 of the view's 3x3 part yields
    // the camera's x and column 1 its y. Read as world vectors, these columns are the right and up
    // directions. Normalising them keeps a scale in the view from changing the size of billboards.
    MATRIX v = GetCameraViewMatrix();
    right = VNorm(VGet(v.m[0][0], v.m[1][0], v.m[2][0]));
    up = VNorm(VGet(v.m[0][1], v.m[1][1], v.m[2][1]));
}

// A picture on a quad of the camera's plane: corners (x right, y up) from pos,
// top left, top right, bottom right, bottom left of the picture.
int DrawBillboardQuad(VECTOR pos, const float (&cx)[4], const float (&cy)[4], int grHandle, int transFlag,
                      bool reverseX, bool reverseY)
{
    if (!CanDraw()) return -1;
    Draw3D d = PrimitiveDraw(false);
    // Unlike DrawRun, a picture is required here: no handle value is taken to mean an untextured
    // quad.
    if (!UseGraphTexture(d, grHandle, transFlag != 0)) return -1;
    VECTOR right, up;
    CameraAxes(right, up);
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    Vertex3 q[4];
    for (int i = 0; i < 4; ++i) {
        // The corner offsets are in world units along the camera's axes, so (2, -1) lies two units
        // to the right of pos and one below it on the screen.
        VECTOR p = VAdd(pos, VAdd(VScale(right, cx[i]), VScale(up, cy[i])));
        q[i] = Vertex3{};
        q[i].x = p.x;
        q[i].y = p.y;
        q[i].z = p.z;
        // White and opaque; the brightness and blend settings come in later, through the colour
        // scale that DrawVertices stores with the vertices.
        q[i].dr = q[i].dg = q[i].db = q[i].da = 255;
        // Mirroring flips the texture coordinates and leaves the corners alone, so the quad keeps
        // its place and its direction of turn.
        q[i].u = reverseX ? 1.0f - us[i] : us[i];
        q[i].v = reverseY ? 1.0f - vs[i] : vs[i];
    }
    // The quad is split along the diagonal from top left to bottom right, both halves wound the
    // same way.
    const Vertex3 tri[6] = {q[0], q[1], q[2], q[0], q[2], q[3]};
    return DrawVertices(d, tri, 6, GL_TRIANGLES) ? 0 : -1;
}

// A billboard width x height units with the picture's point (cx, cy) (0..1)
// at pos, turned clockwise on the screen by angle.
int DrawSizedBillboard(VECTOR pos, float cx, float cy, float width, float height, float angle, int grHandle,
                       int transFlag, bool reverseX, bool reverseY)
{
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(angle)) return -1;
    // Edges relative to the pivot. With cx 0.25 and width 100 they are -25 and 75. The picture's
    // cy counts down from its top while y here points up, so cy 0.25 and height 40 give top 10 and
    // bottom -30.
    const float left = -cx * width, right = (1.0f - cx) * width;
    const float top = cy * height, bottom = -(1.0f - cy) * height;
    float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    float s = std::sin(angle), c = std::cos(angle);
    for (int i = 0; i < 4; ++i) {
        // Both coordinates are copied first, because xs[i] is overwritten before ys[i] is worked
        // out from the old x.
        float x = xs[i], y = ys[i];
        // The angle is in radians. A quarter turn takes (1, 0) to (0, -1): the right edge moves to
        // the bottom, which is clockwise with y up.
        xs[i] = x * c + y * s;
        ys[i] = -x * s + y * c;
    }
    return DrawBillboardQuad(pos, xs, ys, grHandle, transFlag, reverseX, reverseY);
}

bool GraphSize(int grHandle, float& w, float& h)
{
    int iw = 0, ih = 0;
    // Success guarantees that both sizes are above zero; DrawRota2Graph3D and DrawBillboard3D
    // divide by them without a test of their own.
    if (GetGraphSize(grHandle, &iw, &ih) != 0 || iw <= 0 || ih <= 0) return false;
    w = static_cast<float>(iw);
    h = static_cast<float>(ih);
    return true;
}

Vertex3 ColourVertex(VECTOR p, VECTOR n, unsigned int dif, unsigned int spc)
{
    Vertex3 v{};
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.nx = n.x;
    v.ny = n.y;
    v.nz = n.z;
    // Colours are packed as 0xRRGGBB: 0xFF8040 gives 255, 128, 64. The top eight bits are ignored
    // and alpha is fixed at 255, so a shape's opacity has to come from the blend settings.
    v.dr = static_cast<std::uint8_t>((dif >> 16) & 255);
    v.dg = static_cast<std::uint8_t>((dif >> 8) & 255);
    v.db = static_cast<std::uint8_t>(dif & 255);
    v.da = 255;
    v.sr = static_cast<std::uint8_t>((spc >> 16) & 255);
    v.sg = static_cast<std::uint8_t>((spc >> 8) & 255);
    v.sb = static_cast<std::uint8_t>(spc & 255);
    v.sa = 255;
    return v;
}

// The shape functions put their points through this before they build vertices; a single NaN or
// infinite component makes them return -1.
bool Finite(VECTOR v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Draws a closed solid lit by its colours (triangles wound clockwise seen from outside).
int DrawSolid(const std::vector<Vertex3>& tris, int fillFlag)
{
    if (!CanDraw()) return -1;
    if (tris.empty()) return -1;
    Draw3D d;
    d.world = MGetIdent();
    UseStateDepth(d);
    Lighting l = LightingSnapshot();
    d.lit = true;
    // Ambient, emissive and power come from the current material. Diffuse and specular are not
    // copied, since the two flags below take them from the vertices, where ColourVertex put the
    // caller's colours.
    d.amb = l.material.Ambient;
    d.emi = l.material.Emissive;
    d.power = l.material.Power;
    d.useVertDif = true;
    d.useVertSpc = true;
    // A filled solid hides its back faces by culling, so a triangle wound the wrong way would
    // leave a hole. A wireframe culls nothing and so shows the edges of the far side too.
    d.cullBack = fillFlag != 0;
    d.wire = fillFlag == 0;
    return DrawVertices(d, tris.data(), static_cast<int>(tris.size()), GL_TRIANGLES) ? 0 : -1;
}

// An orthonormal frame around an axis.
void AxisFrame(VECTOR axis, VECTOR& a, VECTOR& b)
{
    VECTOR n = VNorm(axis);
    // The helper must not be nearly parallel to the axis, or the cross product shrinks towards
    // zero. For the axis (0,1,0) the x axis is taken, which gives a = (0,0,1) and b = (1,0,0).
    VECTOR helper = std::fabs(n.y) < 0.9f ? VGet(0, 1, 0) : VGet(1, 0, 0);
    a = VNorm(VCross(helper, n));
    // Needs no normalising: n and a are perpendicular unit vectors.
    b = VCross(n, a);
}

void PushTri(std::vector<Vertex3>& out, const Vertex3& a, const Vertex3& b, const Vertex3& c)
{
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

// A band of a surface of revolution around `axis` (unit) through `base`:
// ring points at (height, radius) pairs, normals given per ring point.
struct RingPoint {
    // Measured from the base point given to Revolve, in world units: h along the axis, r away from
    // it.
    float h, r;
    float nh, nr; // normal: along the axis, and outward
};

// Joins each pair of neighbouring profile points with a ring of quads, two triangles per slice.
// The profile must run from the base end of the axis towards its far end, with a flat base going
// from its centre to its rim; in the reverse order the triangles would face inward and DrawSolid
// would cull the visible side.
void Revolve(std::vector<Vertex3>& out, VECTOR base, VECTOR axis, const std::vector<RingPoint>& profile, int slices,
             unsigned int dif, unsigned int spc)
{
    VECTOR a, b;
    AxisFrame(axis, a, b);
    // The axis is normalised here, so callers may pass a plain difference of two points. Its
    // length does not scale the profile's heights, which are already in world units.
    VECTOR n = VNorm(axis);
    auto point = [&](const RingPoint& rp, int s, VECTOR& p, VECTOR& norm) {
        // s reaches `slices` itself through the s + 1 corners, which closes the ring at a full
        // turn. With 8 slices, s = 1 is 45 degrees.
        float t = 2.0f * DX_PI_F * static_cast<float>(s) / static_cast<float>(slices);
        VECTOR radial = VAdd(VScale(a, std::cos(t)), VScale(b, std::sin(t)));
        p = VAdd(VAdd(base, VScale(n, rp.h)), VScale(radial, rp.r));
        norm = VNorm(VAdd(VScale(n, rp.nh), VScale(radial, rp.nr)));
    };
    // Written as k + 1 < size so that an empty profile makes no pass, where size - 1 would wrap
    // around. Where a ring has radius 0 one triangle of each quad collapses, and two equal profile
    // points give triangles without area; both are harmless to the shape.
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
        for (int s = 0; s < slices; ++s) {
            VECTOR p00, p01, p10, p11, n00, n01, n10, n11;
            point(profile[k], s, p00, n00);
            point(profile[k], s + 1, p01, n01);
            point(profile[k + 1], s, p10, n10);
            point(profile[k + 1], s + 1, p11, n11);
            Vertex3 v00 = ColourVertex(p00, n00, dif, spc), v01 = ColourVertex(p01, n01, dif, spc);
            Vertex3 v10 = ColourVertex(p10, n10, dif, spc), v11 = ColourVertex(p11, n11, dif, spc);
            // Clockwise seen from outside in a left-handed world.
            PushTri(out, v00, v11, v10);
            PushTri(out, v00, v01, v11);
        }
    }
}

// Gives stacks + 1 points in rising height for either half: the bottom one from pole to equator,
// the top one from equator to pole. That lets callers append the top to the bottom and pass the
// result to Revolve as it is.
std::vector<RingPoint> Hemisphere(float centreH, float r, int stacks, bool top)
{
    std::vector<RingPoint> profile;
    for (int i = 0; i <= stacks; ++i) {
        float phi = (DX_PI_F / 2.0f) * static_cast<float>(i) / static_cast<float>(stacks); // 0 at the equator
        if (top) {
            // With centreH 0, r 2 and 2 stacks the (height, radius) pairs are (0, 2), (1.41, 1.41)
            // and (2, 0), the last radius up to rounding. The normal is built from the angle
            // alone, so it stays a unit vector even when r is 0.
            profile.push_back({centreH + r * std::sin(phi), r * std::cos(phi), std::sin(phi), std::cos(phi)});
        } else {
            float q = DX_PI_F / 2.0f - phi; // from the pole to the equator
            profile.push_back({centreH - r * std::sin(q), r * std::cos(q), -std::sin(q), std::cos(q)});
        }
    }
    return profile;
}

} // namespace

// --- primitives from vertex records -----------------------------------------------------

int DrawPrimitive3D(const VERTEX3D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag)
{
    if (!vertex || vertexNum <= 0) return -1;
    std::vector<Vertex3> verts;
    verts.reserve(static_cast<std::size_t>(vertexNum));
    for (int i = 0; i < vertexNum; ++i) verts.push_back(FromVertex3D(vertex[i]));
    return DrawRun(std::move(verts), primitiveType, grHandle, transFlag, true);
}

int DrawPrimitiveIndexed3D(const VERTEX3D* vertex, int vertexNum, const unsigned short* indices, int indexNum,
                           int primitiveType, int grHandle, int transFlag)
{
    return DrawIndexed(vertex, vertexNum, indices, indexNum, primitiveType, grHandle, transFlag);
}

int DrawPrimitiveIndexed3D(const VERTEX3D* vertex, int vertexNum, const int* indices, int indexNum, int primitiveType,
                           int grHandle, int transFlag)
{
    return DrawIndexed(vertex, vertexNum, indices, indexNum, primitiveType, grHandle, transFlag);
}

int DrawPolygon3D(const VERTEX3D* vertex, int polygonNum, int grHandle, int transFlag)
{
    // The bound keeps polygonNum * 3 within an int: the largest count allowed, 268435456, gives
    // 805306368. The other polygon functions repeat the test for the same reason.
    if (polygonNum <= 0 || polygonNum > (1 << 28)) return -1;
    return DrawPrimitive3D(vertex, polygonNum * 3, DX_PRIMTYPE_TRIANGLELIST, grHandle, transFlag);
}

int DrawPolygonIndexed3D(const VERTEX3D* vertex, int vertexNum, const unsigned short* indices, int polygonNum,
                         int grHandle, int transFlag)
{
    if (polygonNum <= 0 || polygonNum > (1 << 28)) return -1;
    return DrawIndexed(vertex, vertexNum, indices, polygonNum * 3, DX_PRIMTYPE_TRIANGLELIST, grHandle, transFlag);
}

int DrawPolygonIndexed3D(const VERTEX3D* vertex, int vertexNum, const int* indices, int polygonNum, int grHandle,
                         int transFlag)
{
    if (polygonNum <= 0 || polygonNum > (1 << 28)) return -1;
    return DrawIndexed(vertex, vertexNum, indices, polygonNum * 3, DX_PRIMTYPE_TRIANGLELIST, grHandle, transFlag);
}

// The flat counterpart of DrawPrimitive3D: it passes false for `lit`, so the lights and the
// material's settings play no part.
int DrawPolygon3DBase(const VERTEX_3D* vertex, int vertexNum, int primitiveType, int grHandle, int transFlag)
{
    if (!vertex || vertexNum <= 0) return -1;
    std::vector<Vertex3> verts;
    verts.reserve(static_cast<std::size_t>(vertexNum));
    for (int i = 0; i < vertexNum; ++i) verts.push_back(FromVertex_3D(vertex[i]));
    return DrawRun(std::move(verts), primitiveType, grHandle, transFlag, false);
}

int DrawPolygon3D(const VERTEX_3D* vertex, int polygonNum, int grHandle, int transFlag)
{
    if (polygonNum <= 0 || polygonNum > (1 << 28)) return -1;
    return DrawPolygon3DBase(vertex, polygonNum * 3, DX_PRIMTYPE_TRIANGLELIST, grHandle, transFlag);
}

// --- pictures and billboards -------------------------------------------------------------

int DrawGraph3D(float x, float y, float z, int grHandle, int transFlag)
{
    // At rate 1 a pixel of the picture becomes one world unit, so a 64 x 32 picture is 64 units
    // wide, centred on the point.
    return DrawExtendGraph3D(x, y, z, 1.0, 1.0, grHandle, transFlag);
}

int DrawExtendGraph3D(float x, float y, float z, double exRateX, double exRateY, int grHandle, int transFlag)
{
    float w = 0, h = 0;
    if (!GraphSize(grHandle, w, h)) return -1;
    return DrawSizedBillboard(VGet(x, y, z), 0.5f, 0.5f, w * static_cast<float>(exRateX),
                              h * static_cast<float>(exRateY), 0.0f, grHandle, transFlag, false, false);
}

int DrawRotaGraph3D(float x, float y, float z, double exRate, double angle, int grHandle, int transFlag,
                    int reverseXFlag, int reverseYFlag)
{
    float w = 0, h = 0;
    if (!GraphSize(grHandle, w, h)) return -1;
    float rate = static_cast<float>(exRate);
    return DrawSizedBillboard(VGet(x, y, z), 0.5f, 0.5f, w * rate, h * rate, static_cast<float>(angle), grHandle,
                              transFlag, reverseXFlag != 0, reverseYFlag != 0);
}

int DrawRota2Graph3D(float x, float y, float z, float cx, float cy, double extRateX, double extRateY, double angle,
                     int grHandle, int transFlag, int reverseXFlag, int reverseYFlag)
{
    float w = 0, h = 0;
    if (!GraphSize(grHandle, w, h)) return -1;
    // Here cx and cy are pixels of the unscaled picture and are turned into the fractions
    // DrawSizedBillboard takes: 16 in a picture 64 wide becomes 0.25. DrawBillboard3D receives
    // fractions already.
    return DrawSizedBillboard(VGet(x, y, z), cx / w, cy / h, w * static_cast<float>(extRateX),
                              h * static_cast<float>(extRateY), static_cast<float>(angle), grHandle, transFlag,
                              reverseXFlag != 0, reverseYFlag != 0);
}

int DrawBillboard3D(VECTOR pos, float cx, float cy, float size, float angle, int grHandle, int transFlag,
                    int reverseXFlag, int reverseYFlag)
{
    float w = 0, h = 0;
    if (!GraphSize(grHandle, w, h)) return -1;
    // `size` is the width, and the height follows the picture's proportions: 10 for a 128 x 64
    // picture gives 10 x 5 units.
    return DrawSizedBillboard(pos, cx, cy, size, size * h / w, angle, grHandle, transFlag, reverseXFlag != 0,
                              reverseYFlag != 0);
}

int DrawModiBillboard3D(VECTOR pos, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                        int grHandle, int transFlag)
{
    // The corners are offsets from pos in the order top left, top right, bottom right, bottom
    // left. The picture's own size plays no part, so it is stretched to whatever shape they form.
    const float xs[4] = {x1, x2, x3, x4}, ys[4] = {y1, y2, y3, y4};
    return DrawBillboardQuad(pos, xs, ys, grHandle, transFlag, false, false);
}

// --- shapes ---------------------------------------------------------------------------------

int DrawLine3D(VECTOR pos1, VECTOR pos2, unsigned int color)
{
    if (!CanDraw() || !Finite(pos1) || !Finite(pos2)) return -1;
    Draw3D d = PrimitiveDraw(false);
    // The normals are zero because the draw is unlit and nothing reads them.
    const Vertex3 v[2] = {ColourVertex(pos1, VGet(0, 0, 0), color, 0), ColourVertex(pos2, VGet(0, 0, 0), color, 0)};
    return DrawVertices(d, v, 2, GL_LINES) ? 0 : -1;
}

int DrawTriangle3D(VECTOR pos1, VECTOR pos2, VECTOR pos3, unsigned int color, int fillFlag)
{
    if (!CanDraw() || !Finite(pos1) || !Finite(pos2) || !Finite(pos3)) return -1;
    Draw3D d = PrimitiveDraw(false);
    const VECTOR n{0, 0, 0};
    if (fillFlag) {
        const Vertex3 v[3] = {ColourVertex(pos1, n, color, 0), ColourVertex(pos2, n, color, 0),
                              ColourVertex(pos3, n, color, 0)};
        return DrawVertices(d, v, 3, GL_TRIANGLES) ? 0 : -1;
    }
    // The outline is sent as three separate lines, so each corner appears twice. The solids
    // instead draw their triangles in wire mode.
    const Vertex3 v[6] = {ColourVertex(pos1, n, color, 0), ColourVertex(pos2, n, color, 0),
                          ColourVertex(pos2, n, color, 0), ColourVertex(pos3, n, color, 0),
                          ColourVertex(pos3, n, color, 0), ColourVertex(pos1, n, color, 0)};
    return DrawVertices(d, v, 6, GL_LINES) ? 0 : -1;
}

int DrawCube3D(VECTOR pos1, VECTOR pos2, unsigned int difColor, unsigned int spcColor, int fillFlag)
{
    if (!Finite(pos1) || !Finite(pos2)) return -1;
    // The two points may be any opposite corners. Sorting them per axis keeps the faces below
    // wound outward.
    VECTOR lo{std::min(pos1.x, pos2.x), std::min(pos1.y, pos2.y), std::min(pos1.z, pos2.z)};
    VECTOR hi{std::max(pos1.x, pos2.x), std::max(pos1.y, pos2.y), std::max(pos1.z, pos2.z)};
    // Bit 0 of the index picks x, bit 1 y and bit 2 z, a set bit meaning the high side: corner 5
    // is (hi.x, lo.y, hi.z).
    auto corner = [&](int i) { return VGet(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
    // Faces as corner indices (clockwise seen from outside) and their normals.
    struct Face {
        int c[4];
        VECTOR n;
    };
    const Face faces[6] = {
        {{0, 2, 3, 1}, {0, 0, -1}}, // front (z low)
        {{5, 7, 6, 4}, {0, 0, 1}},  // back
        {{4, 6, 2, 0}, {-1, 0, 0}}, // left
        {{1, 3, 7, 5}, {1, 0, 0}},  // right
        {{2, 6, 7, 3}, {0, 1, 0}},  // top
        {{4, 0, 1, 5}, {0, -1, 0}}, // bottom
    };
    std::vector<Vertex3> tris;
    for (const Face& f : faces) {
        Vertex3 q[4];
        // Each face gets four vertices of its own, because a corner shared by three faces needs a
        // different normal in each. The six faces make 36 vertices in all.
        for (int i = 0; i < 4; ++i) q[i] = ColourVertex(corner(f.c[i]), f.n, difColor, spcColor);
        PushTri(tris, q[0], q[1], q[2]);
        PushTri(tris, q[0], q[2], q[3]);
    }
    return DrawSolid(tris, fillFlag);
}

int DrawSphere3D(VECTOR centerPos, float r, int divNum, unsigned int difColor, unsigned int spcColor, int fillFlag)
{
    if (!Finite(centerPos) || !std::isfinite(r) || r < 0.0f) return -1;
    // The count of stacks per half; twice as many slices go around. At 256 that is over a million
    // vertices, which DrawVertices splits into pieces that fit a batch.
    int div = std::clamp(divNum, 2, 256);
    std::vector<RingPoint> profile = Hemisphere(0.0f, r, div, false);
    std::vector<RingPoint> top = Hemisphere(0.0f, r, div, true);
    // The top half's first point is the equator that the bottom half already ended on, so it is
    // skipped. With div 2 this leaves 5 points, and 4 bands of 4 slices make 32 triangles.
    profile.insert(profile.end(), top.begin() + 1, top.end());
    std::vector<Vertex3> tris;
    Revolve(tris, centerPos, VGet(0, 1, 0), profile, div * 2, difColor, spcColor);
    return DrawSolid(tris, fillFlag);
}

int DrawCapsule3D(VECTOR pos1, VECTOR pos2, float r, int divNum, unsigned int difColor, unsigned int spcColor,
                  int fillFlag)
{
    if (!Finite(pos1) || !Finite(pos2) || !std::isfinite(r) || r < 0.0f) return -1;
    int div = std::clamp(divNum, 2, 256);
    VECTOR axis = VSub(pos2, pos1);
    float length = VSize(axis);
    // Two equal points give no direction for an axis, so the shape becomes a sphere, which it is
    // in the limit. divNum goes on as it came, since DrawSphere3D clamps it itself.
    if (length == 0.0f) return DrawSphere3D(pos1, r, divNum, difColor, spcColor, fillFlag);
    std::vector<RingPoint> profile = Hemisphere(0.0f, r, div, false);
    // Centred at height `length` above pos1, which is pos2.
    std::vector<RingPoint> top = Hemisphere(length, r, div, true);
    // Both equators are kept here, unlike in the sphere: the band between them, from (0, r) to
    // (length, r), is the straight side of the capsule.
    profile.insert(profile.end(), top.begin(), top.end());
    std::vector<Vertex3> tris;
    Revolve(tris, pos1, axis, profile, div * 2, difColor, spcColor);
    return DrawSolid(tris, fillFlag);
}

int DrawCone3D(VECTOR topPos, VECTOR bottomPos, float r, int divNum, unsigned int difColor, unsigned int spcColor,
               int fillFlag)
{
    if (!Finite(topPos) || !Finite(bottomPos) || !std::isfinite(r) || r < 0.0f) return -1;
    // Used directly as the number of slices, not doubled as for the sphere, so the least is 3, a
    // pyramid on a triangle.
    int div = std::clamp(divNum, 3, 256);
    VECTOR axis = VSub(topPos, bottomPos);
    float height = VSize(axis);
    // Without a height there is no axis to turn around, and no flat disc is drawn in its place.
    if (height == 0.0f) return -1;
    float slant = std::sqrt(height * height + r * r);
    // The side's normal is perpendicular to its slope. For r 3 and height 4 the slant is 5 and the
    // normal is 0.6 along the axis and 0.8 outward; against the slope (4 along, -3 outward) the
    // product is 2.4 - 2.4 = 0.
    float nh = r / slant, nr = height / slant;
    // The rim is listed twice because the normal jumps there from the base to the side; a single
    // point would smooth the shading over the edge. The band between the two has no area.
    std::vector<RingPoint> profile = {
        {0.0f, 0.0f, -1.0f, 0.0f}, // the base's centre
        {0.0f, r, -1.0f, 0.0f},    // the base's rim
        {0.0f, r, nh, nr},         // the side, from the rim
        {height, 0.0f, nh, nr},    // to the top
    };
    std::vector<Vertex3> tris;
    // Heights start at bottomPos and the axis points to topPos, so the profile's last point, at
    // `height`, lands on the tip.
    Revolve(tris, bottomPos, axis, profile, div, difColor, spcColor);
    return DrawSolid(tris, fillFlag);
}
