// The drawing state and the functions that set and read it.
// Blend mode, brightness, draw area, Z-buffer, draw screen, background colour.
#include <algorithm>

#include "Internal.h"
#include "kit/Draw.h"
#include "kit/System.h"

namespace kit::detail {

// Keeps the one DrawState that the setters here write and the getters read back; a few window and
// compatibility values live in Core instead. Setters whose value affects drawing already queued
// call Changing first, so that the queue goes out under the old value, and the others simply
// store. SetDrawScreen does the most: it checks the handle, flushes, switches the target, then
// resets the draw area and the 3D camera. Setters return 0, or -1 where an argument is refused.
DrawState& State()
{
    static DrawState s;
    return s;
}

} // namespace kit::detail

using namespace kit::detail;

// ---------------------------------------------------------------------------
// Drawing state

unsigned int GetColor(int red, int green, int blue)
{
    // Each channel keeps its low 8 bits, so 256 becomes 0 and -1 becomes 255. GetColor(255, 128,
    // 0) gives 0xFF8000.
    return (static_cast<unsigned int>(red & 255) << 16) | (static_cast<unsigned int>(green & 255) << 8) |
           static_cast<unsigned int>(blue & 255);
}

namespace {
// Flushes queued drawing before a state change that affects it.
void Changing()
{
    // Before initialisation or off the GL thread the flush is skipped, but the caller still
    // changes its state.
    if (GetCore().initialised && OnGlThread()) Flush();
}
} // namespace

int SetDrawBlendMode(int blendMode, int blendParam)
{
    DrawState& s = State();
    // The parameter goes into each vertex's colour; the mode is part of each
    // queued batch (2D and 3D alike), so nothing needs to be sent first.
    s.blendMode = blendMode;
    s.blendParam = blendParam;
    return 0;
}

int GetDrawBlendMode(int* blendMode, int* blendParam)
{
    if (blendMode) *blendMode = State().blendMode;
    if (blendParam) *blendParam = State().blendParam;
    return 0;
}

int SetDrawMode(int drawMode)
{
    State().drawMode = drawMode == DX_DRAWMODE_NEAREST ? DX_DRAWMODE_NEAREST : drawMode;
    return 0;
}

int GetDrawMode() { return State().drawMode; }

int SetMaxAnisotropy(int maxAnisotropy)
{
    State().maxAnisotropy = maxAnisotropy;
    return 0;
}

int SetDrawBright(int redBright, int greenBright, int blueBright)
{
    DrawState& s = State();
    // Brightness is clamped rather than masked: 300 is kept as 255 and -5 as 0.
    s.brightR = std::clamp(redBright, 0, 255);
    s.brightG = std::clamp(greenBright, 0, 255);
    s.brightB = std::clamp(blueBright, 0, 255);
    return 0;
}

int GetDrawBright(int* red, int* green, int* blue)
{
    if (red) *red = State().brightR;
    if (green) *green = State().brightG;
    if (blue) *blue = State().brightB;
    return 0;
}

int SetDrawArea(int x1, int y1, int x2, int y2)
{
    // Must come before the area is written, or queued drawing would be cut to the new rectangle.
    Changing();
    int w = 0, h = 0;
    TargetSize(w, h);
    DrawState& s = State();
    // The corners may come in either order and are cut to the current target. On a 640 wide
    // target, x1 = 700 and x2 = -10 give left 0 and right 640.
    s.area.left = std::clamp(std::min(x1, x2), 0, w);
    s.area.top = std::clamp(std::min(y1, y2), 0, h);
    s.area.right = std::clamp(std::max(x1, x2), 0, w);
    s.area.bottom = std::clamp(std::max(y1, y2), 0, h);
    return 0;
}

int GetDrawArea(RECT* rect)
{
    if (!rect) return -1;
    *rect = State().area;
    return 0;
}

int SetBlendGraph(int blendGraph, int borderParam, int borderRange)
{
    Changing();
    DrawState& s = State();
    GraphInfo g;
    // A handle that names no graph is stored as -1, and the call still returns 0.
    s.blendGraph = blendGraph > 0 && GetGraph(blendGraph, g) ? blendGraph : -1;
    s.blendBorder = borderParam;
    s.blendRange = borderRange;
    return 0;
}

int SetBlendGraphPosition(int x, int y)
{
    Changing();
    State().blendX = x;
    State().blendY = y;
    return 0;
}

int SetUseAlphaTestFlag(int flag)
{
    State().alphaTest = flag != 0;
    return 0;
}
int GetUseAlphaTestFlag() { return State().alphaTest ? TRUE : FALSE; }
int SetUseNoBlendModeParam(int flag)
{
    State().noBlendModeParam = flag != 0;
    return 0;
}
int SetUseGraphAlphaChannel(int flag)
{
    State().useGraphAlphaChannel = flag != 0;
    return 0;
}
int GetUseGraphAlphaChannel() { return State().useGraphAlphaChannel ? TRUE : FALSE; }
// The back buffer is reported as -1 here, while GetDrawScreen returns DX_SCREEN_BACK for it.
int GetActiveGraph() { return State().drawScreen == DX_SCREEN_BACK ? -1 : State().drawScreen; }
// The window always shows the whole screen scaled to fit; the rectangle is kept.
int SetWindowDrawRect(const RECT* rect)
{
    if (rect == nullptr) return -1;
    GetCore().windowDrawRect = *rect;
    return 0;
}
int GetWindowDrawRect(RECT* rect)
{
    if (rect == nullptr) return -1;
    *rect = GetCore().windowDrawRect;
    return 0;
}
// Switches of the original graphics API: kept and reported, no other effect.
int SetEmulation320x240(int flag)
{
    GetCore().emulation320x240 = flag;
    return 0;
}
int GetEmulation320x240() { return GetCore().emulation320x240; }
int SetUseBasicGraphDraw3DDeviceMethodFlag(int flag)
{
    GetCore().basicGraphDraw3DDeviceMethod = flag;
    return 0;
}
int GetUseBasicGraphDraw3DDeviceMethodFlag() { return GetCore().basicGraphDraw3DDeviceMethod; }

int SetUseZBufferFlag(int flag)
{
    Changing();
    State().useZ = flag != 0;
    return 0;
}
int SetWriteZBufferFlag(int flag)
{
    Changing();
    State().writeZ = flag != 0;
    return 0;
}
int SetZBufferCmpType(int cmpType)
{
    Changing();
    State().zCmp = cmpType;
    return 0;
}
int SetZBias(int bias)
{
    State().zBias = bias;
    return 0;
}
int SetUseZBuffer3D(int flag)
{
    // Stored without a flush, unlike SetUseZBufferFlag.
    State().useZ3D = flag != 0;
    return 0;
}
int SetWriteZBuffer3D(int flag)
{
    State().writeZ3D = flag != 0;
    return 0;
}
int SetZBufferCmpType3D(int cmpType)
{
    State().zCmp3D = cmpType;
    return 0;
}
int SetZBias3D(int bias)
{
    State().zBias3D = bias;
    return 0;
}
int SetDrawZ(float z)
{
    State().drawZ = z;
    return 0;
}

int SetDrawScreen(int drawScreen)
{
    if (drawScreen != DX_SCREEN_BACK && drawScreen != DX_SCREEN_FRONT) {
        GraphInfo g;
        // The test runs before any state is touched, so a refused handle leaves the screen, area
        // and camera as they were.
        if (!GetGraph(drawScreen, g) || !g.picture->isScreen) return -1;
    }
    // Queued drawing belongs to the old screen, so it is sent before drawScreen changes.
    Changing();
    DrawState& s = State();
    // The front screen is stored as the back one, so GetDrawScreen never returns DX_SCREEN_FRONT
    // after this call.
    s.drawScreen = drawScreen == DX_SCREEN_FRONT ? DX_SCREEN_BACK : drawScreen;
    int w = 0, h = 0;
    // TargetSize looks the target up through drawScreen, so it has to follow the assignment above.
    // The area then covers the whole new target, and an earlier SetDrawArea is lost.
    TargetSize(w, h);
    s.area = RECT{0, 0, w, h};
    if (GetCore().initialised && OnGlThread()) BindTarget();
    Reset3DCamera();
    return 0;
}

int GetDrawScreen() { return State().drawScreen; }

int ClearDrawScreen(const RECT* clearRect)
{
    if (!GetCore().initialised) return -1;
    // A null rectangle clears the whole target. For the back buffer that clear is only recorded,
    // with the background colour of this moment.
    ClearTarget(clearRect);
    return 0;
}

int SetBackgroundColor(int red, int green, int blue)
{
    Core& c = GetCore();
    // Masked to 8 bits like GetColor. A clear already recorded keeps the colour it was given.
    c.backR = red & 255;
    c.backG = green & 255;
    c.backB = blue & 255;
    return 0;
}
