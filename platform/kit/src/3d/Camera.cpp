// The camera: view and projection in the Direct3D manner (left-handed, depth
// 0 near and 1 far), mapped onto the draw screen by the 3D renderer.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "Internal3D.h"

namespace kit::detail3d {

namespace {

std::mutex& CameraMutex()
{
    static std::mutex m;
    return m;
}

Camera DefaultCamera(int w, int h);

Camera& CameraRef()
{
    static Camera c = DefaultCamera(kit::detail::GetCore().screenW, kit::detail::GetCore().screenH);
    return c;
}

std::atomic<std::uint64_t>& Generation()
{
    static std::atomic<std::uint64_t> g{1};
    return g;
}

// The camera for a change (the caller holds the mutex).
Camera& Edit()
{
    Generation().fetch_add(1, std::memory_order_relaxed);
    return CameraRef();
}

// A left-handed look-at view. False when the eye and target coincide.
bool LookAt(VECTOR eye, VECTOR target, VECTOR up, MATRIX& out)
{
    VECTOR z = VNorm(VSub(target, eye));
    if (VSquareSize(z) == 0.0f) return false;
    VECTOR x = VNorm(VCross(up, z));
    if (VSquareSize(x) == 0.0f) {
        // Up along the view direction: any up across it will do.
        x = VNorm(VCross(std::fabs(z.y) < 0.9f ? VGet(0, 1, 0) : VGet(0, 0, 1), z));
    }
    VECTOR y = VCross(z, x);
    MATRIX m = MGetIdent();
    m.m[0][0] = x.x;
    m.m[0][1] = y.x;
    m.m[0][2] = z.x;
    m.m[1][0] = x.y;
    m.m[1][1] = y.y;
    m.m[1][2] = z.y;
    m.m[2][0] = x.z;
    m.m[2][1] = y.z;
    m.m[2][2] = z.z;
    m.m[3][0] = -VDot(x, eye);
    m.m[3][1] = -VDot(y, eye);
    m.m[3][2] = -VDot(z, eye);
    out = m;
    return true;
}

VECTOR EyeOf(const MATRIX& view)
{
    MATRIX inv = MInverse(view);
    return VGet(inv.m[3][0], inv.m[3][1], inv.m[3][2]);
}

bool Finite(VECTOR v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const MATRIX& m)
{
    for (const auto& row : m.m)
        for (float f : row)
            if (!std::isfinite(f)) return false;
    return true;
}

int SetView(VECTOR eye, VECTOR target, VECTOR up)
{
    if (!Finite(eye) || !Finite(target) || !Finite(up)) return -1;
    MATRIX view;
    if (!LookAt(eye, target, up, view)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().view = view;
    Edit().eye = eye;
    return 0;
}

} // namespace

std::uint64_t CameraGeneration() { return Generation().load(std::memory_order_relaxed); }

Camera CameraSnapshot()
{
    std::lock_guard lock(CameraMutex());
    return CameraRef();
}

namespace {

// Looks at the middle of a w x h screen from the front, one unit a pixel on z = 0.
Camera DefaultCamera(int w, int h)
{
    if (w <= 0 || h <= 0) {
        w = 640;
        h = 480;
    }
    Camera c;
    c.centerX = w / 2.0f;
    c.centerY = h / 2.0f;
    float distance = (h / 2.0f) / std::tan(c.fov / 2.0f);
    c.eye = VGet(w / 2.0f, h / 2.0f, -distance);
    LookAt(c.eye, VGet(w / 2.0f, h / 2.0f, 0.0f), VGet(0, 1, 0), c.view);
    c.projectionMatrix = MGetIdent();
    c.orthoSize = static_cast<float>(h);
    return c;
}

} // namespace

void ResetCamera(int w, int h)
{
    Camera c = DefaultCamera(w, h);
    std::lock_guard lock(CameraMutex());
    Edit() = c;
}

MATRIX ProjectionFor(const Camera& c, int w, int h)
{
    if (c.projection == Camera::Projection::Matrix) return c.projectionMatrix;
    float aspect = (w > 0 && h > 0 ? static_cast<float>(w) / h : 4.0f / 3.0f) * c.dotAspect;
    float zn = c.nearZ, zf = c.farZ;
    if (!(zf > zn)) zf = zn + 1.0f;
    MATRIX m{};
    if (c.projection == Camera::Projection::Ortho) {
        float height = c.orthoSize > 0.0f ? c.orthoSize : 1.0f;
        m.m[0][0] = 2.0f / (height * aspect);
        m.m[1][1] = 2.0f / height;
        m.m[2][2] = 1.0f / (zf - zn);
        m.m[3][2] = -zn / (zf - zn);
        m.m[3][3] = 1.0f;
        return m;
    }
    float ys = 1.0f / std::tan(c.fov / 2.0f);
    m.m[0][0] = ys / aspect;
    m.m[1][1] = ys;
    m.m[2][2] = zf / (zf - zn);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -zn * zf / (zf - zn);
    return m;
}

} // namespace kit::detail3d

using namespace kit::detail3d;

int SetCameraNearFar(float nearZ, float farZ)
{
    if (!(nearZ > 0.0f) || !(farZ > nearZ) || !std::isfinite(farZ)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().nearZ = nearZ;
    Edit().farZ = farZ;
    return 0;
}

int SetCameraPositionAndTarget_UpVecY(VECTOR position, VECTOR target)
{
    return SetView(position, target, VGet(0, 1, 0));
}

int SetCameraPositionAndTargetAndUpVec(VECTOR position, VECTOR target, VECTOR up)
{
    return SetView(position, target, up);
}

int SetCameraPositionAndAngle(VECTOR position, float vRotate, float hRotate, float tRotate)
{
    if (!Finite(position) || !std::isfinite(vRotate) || !std::isfinite(hRotate) || !std::isfinite(tRotate)) return -1;
    // The camera's own frame: twist, then pitch, then turn, then move.
    MATRIX world =
        MMult(MMult(MMult(MGetRotZ(tRotate), MGetRotX(vRotate)), MGetRotY(hRotate)), MGetTranslate(position));
    std::lock_guard lock(CameraMutex());
    Edit().view = MInverse(world);
    Edit().eye = position;
    return 0;
}

int SetCameraViewMatrix(MATRIX viewMatrix)
{
    if (!Finite(viewMatrix)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().view = viewMatrix;
    Edit().eye = EyeOf(viewMatrix);
    return 0;
}

int SetCameraScreenCenter(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().centerX = x;
    Edit().centerY = y;
    return 0;
}

int SetupCamera_Perspective(float fov)
{
    if (!(fov > 0.0f) || !(fov < DX_PI_F)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().projection = Camera::Projection::Perspective;
    Edit().fov = fov;
    return 0;
}

int SetupCamera_Ortho(float size)
{
    if (!(size > 0.0f) || !std::isfinite(size)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().projection = Camera::Projection::Ortho;
    Edit().orthoSize = size;
    return 0;
}

int SetupCamera_ProjectionMatrix(MATRIX projectionMatrix)
{
    if (!Finite(projectionMatrix)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().projection = Camera::Projection::Matrix;
    Edit().projectionMatrix = projectionMatrix;
    return 0;
}

int SetCameraDotAspect(float dotAspect)
{
    if (!(dotAspect > 0.0f) || !std::isfinite(dotAspect)) return -1;
    std::lock_guard lock(CameraMutex());
    Edit().dotAspect = dotAspect;
    return 0;
}

int SetDefTransformMatrix()
{
    kit::detail::Reset3DCamera();
    return 0;
}

MATRIX GetCameraViewMatrix() { return CameraSnapshot().view; }

MATRIX GetCameraProjectionMatrix()
{
    int w = 0, h = 0;
    kit::detail::TargetSize(w, h);
    return ProjectionFor(CameraSnapshot(), w, h);
}

VECTOR GetCameraPosition() { return CameraSnapshot().eye; }

VECTOR ConvWorldPosToScreenPos(VECTOR worldPos)
{
    int w = 0, h = 0;
    kit::detail::TargetSize(w, h);
    Camera c = CameraSnapshot();
    MATRIX vp = MMult(c.view, ProjectionFor(c, w, h));
    float x = worldPos.x * vp.m[0][0] + worldPos.y * vp.m[1][0] + worldPos.z * vp.m[2][0] + vp.m[3][0];
    float y = worldPos.x * vp.m[0][1] + worldPos.y * vp.m[1][1] + worldPos.z * vp.m[2][1] + vp.m[3][1];
    float z = worldPos.x * vp.m[0][2] + worldPos.y * vp.m[1][2] + worldPos.z * vp.m[2][2] + vp.m[3][2];
    float wc = worldPos.x * vp.m[0][3] + worldPos.y * vp.m[1][3] + worldPos.z * vp.m[2][3] + vp.m[3][3];
    if (wc == 0.0f) return VGet(0, 0, -1);
    x /= wc;
    y /= wc;
    z /= wc;
    if (wc < 0.0f) z = -1.0f; // behind the camera
    return VGet((x + 1.0f) * 0.5f * w + (c.centerX - w / 2.0f), (1.0f - y) * 0.5f * h + (c.centerY - h / 2.0f), z);
}

int CheckCameraViewClip_Box(VECTOR boxPos1, VECTOR boxPos2)
{
    int w = 0, h = 0;
    kit::detail::TargetSize(w, h);
    // The view of the camera and target last tested, per thread: a caller
    // tests many boxes against one view.
    struct View {
        std::uint64_t generation = 0; // 0: none yet (generations start at 1)
        int w = -1, h = -1;
        MATRIX vp{};
        float shiftX = 0.0f, shiftY = 0.0f;
    };
    thread_local View view;
    // The generation before the snapshot: a change meanwhile makes the next
    // call take a snapshot again.
    const std::uint64_t generation = CameraGeneration();
    if (generation != view.generation || w != view.w || h != view.h) {
        const Camera c = CameraSnapshot();
        view.vp = MMult(c.view, ProjectionFor(c, w, h));
        // Clip space as the 3D renderer makes it: the screen centre's shift,
        // depth -w..w.
        view.shiftX = w > 0 ? (c.centerX - w / 2.0f) * 2.0f / w : 0.0f;
        view.shiftY = h > 0 ? (c.centerY - h / 2.0f) * 2.0f / h : 0.0f;
        view.generation = generation;
        view.w = w;
        view.h = h;
    }
    const MATRIX& vp = view.vp;
    const float shiftX = view.shiftX, shiftY = view.shiftY;
    // A corner counts as inside a plane within a small margin, so that only
    // a box that no rounding brings to an edge is clipped.
    int inside = 0; // a bit per plane that some corner is not beyond
    for (int i = 0; i < 8 && inside != 63; ++i) {
        const float x = i & 1 ? boxPos2.x : boxPos1.x, y = i & 2 ? boxPos2.y : boxPos1.y,
                    z = i & 4 ? boxPos2.z : boxPos1.z;
        const float cx = x * vp.m[0][0] + y * vp.m[1][0] + z * vp.m[2][0] + vp.m[3][0];
        const float cy = x * vp.m[0][1] + y * vp.m[1][1] + z * vp.m[2][1] + vp.m[3][1];
        const float cz = x * vp.m[0][2] + y * vp.m[1][2] + z * vp.m[2][2] + vp.m[3][2];
        const float cw = x * vp.m[0][3] + y * vp.m[1][3] + z * vp.m[2][3] + vp.m[3][3];
        const float X = cx + shiftX * cw, Y = -cy + shiftY * cw, Z = 2.0f * cz - cw, W = cw;
        if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z) || !std::isfinite(W)) return FALSE;
        const float margin = 1e-3f * (std::fabs(X) + std::fabs(Y) + std::fabs(Z) + std::fabs(W)) + 1e-6f;
        const float d[6] = {W - X, W + X, W - Y, W + Y, W - Z, W + Z};
        for (int p = 0; p < 6; ++p)
            if (d[p] >= -margin) inside |= 1 << p;
    }
    return inside != 63 ? TRUE : FALSE;
}
