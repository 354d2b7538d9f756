// Draw targets: binding the back buffer or a screen, clearing, reading and copying them.
// Draw targets (the back buffer and screen images) are framebuffers whose row 0
// is the top of the picture, so that every texture and target shares one
// orientation and the window gets a flipped, letterboxed copy at ScreenFlip.
// A whole clear of the back buffer waits for the first draw, read or copy that needs it.
#include <algorithm>

#include "RenderInternal.h"

namespace kit::detail {

using namespace kit::gl;

// The picture behind the current draw screen (the back buffer when the
// handle no longer names a screen).
Picture* TargetPicture()
{
    Renderer& r = R();
    if (r.override) return r.override.get();
    int screen = State().drawScreen;
    if (screen != DX_SCREEN_BACK) {
        GraphInfo g;
        if (GetGraph(screen, g) && g.picture->isScreen) {
            // Held while it is drawn on, and let go with the renderer, while its
            // context lives: a later context must not delete its GL names.
            r.target = g.picture;
            return r.target.get();
        }
    }
    return r.back.get();
}

GLuint BackFramebuffer() { return R().back ? R().back->fbo : 0; }
GLuint BackTexture() { return R().back && !R().back->tiles.empty() ? R().back->tiles[0].texture : 0; }

void TargetSize(int& w, int& h)
{
    if (!R().ready) {
        w = GetCore().screenW;
        h = GetCore().screenH;
        return;
    }
    Picture* p = TargetPicture();
    w = p->width;
    h = p->height;
}

GLuint BindTarget()
{
    if (!R().ready) return 0;
    Picture* p = TargetPicture();
    if (!EnsureFramebuffer(*p)) return 0;
    glBindFramebuffer(GL_FRAMEBUFFER, p->fbo);
    glViewport(0, 0, p->width, p->height);
    return p->fbo;
}

void SendPendingClear()
{
    Renderer& r = R();
    if (!r.ready || !r.clearPending) return;
    r.clearPending = false;
    glBindFramebuffer(GL_FRAMEBUFFER, r.back->fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(r.clearColour[0], r.clearColour[1], r.clearColour[2], r.clearColour[3]);
    glClearDepth(1.0);
    StencilWrites(true);
    glClear(r.clearBits);
    StencilWrites(false);
    BindTarget();
}

void BeforeDrawingOnTarget()
{
    if (!R().ready || TargetPicture() != R().back.get()) return;
    SendPendingClear();
    ApplyCover();
}

bool ReadTarget(std::vector<std::uint8_t>& rgba, int& w, int& h)
{
    if (!R().ready || !OnGlThread()) return false;
    Flush();
    if (!BindTarget()) return false;
    TargetSize(w, h);
    rgba.resize(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

bool ReadTargetPixel(int x, int y, std::uint8_t rgba[4])
{
    if (!R().ready || !OnGlThread()) return false;
    Flush();
    if (!BindTarget()) return false;
    int w = 0, h = 0;
    TargetSize(w, h);
    if (x < 0 || y < 0 || x >= w || y >= h) return false;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return true;
}

void ClearTarget(const RECT* rect)
{
    if (!R().ready || !OnGlThread()) return;
    Renderer& r = R();
    Picture* p = TargetPicture();
    const Core& c = GetCore();
    if (!rect && p == r.back.get()) {
        // Sent with whatever needs it next (one clear replaces another).
        Flush3D();
        Flush2D();
        r.clearBits = static_cast<GLbitfield>(r.clearPending ? r.clearBits : 0) | GL_COLOR_BUFFER_BIT |
                      (p->depthCleared ? 0 : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        r.clearColour[0] = c.backR / 255.0f;
        r.clearColour[1] = c.backG / 255.0f;
        r.clearColour[2] = c.backB / 255.0f;
        r.clearColour[3] = 1.0f;
        r.clearPending = true;
        p->depthCleared = true;
        r.backCleared = true;
        r.backClearedAt = c.glDrawCalls;
        r.backClearedColour[0] = c.backR;
        r.backClearedColour[1] = c.backG;
        r.backClearedColour[2] = c.backB;
        return;
    }
    Flush();
    if (!BindTarget()) return;
    if (rect) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect->left, rect->top, std::max<int>(0, rect->right - rect->left),
                  std::max<int>(0, rect->bottom - rect->top));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(c.backR / 255.0f, c.backG / 255.0f, c.backB / 255.0f, p->useAlpha ? 0.0f : 1.0f);
    glClearDepth(1.0);
    // Depth and stencil that no draw has used since they were last cleared
    // whole are left as they are (a screen of 2D drawing clears its colour only).
    StencilWrites(true);
    glClear(GL_COLOR_BUFFER_BIT | (p->depthCleared ? 0 : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    StencilWrites(false);
    if (!rect) p->depthCleared = true;
    glDisable(GL_SCISSOR_TEST);
    if (p == R().back.get()) {
        R().backCleared = rect == nullptr;
        R().backClearedAt = c.glDrawCalls;
        R().backClearedColour[0] = c.backR;
        R().backClearedColour[1] = c.backG;
        R().backClearedColour[2] = c.backB;
    }
}

void SetTargetOverride(std::shared_ptr<Picture> picture)
{
    if (!R().ready || !OnGlThread()) return;
    Flush();
    R().override = std::move(picture);
    BindTarget();
}

bool BackBufferClean()
{
    Renderer& r = R();
    if (!r.ready || !OnGlThread() || r.override || State().drawScreen != DX_SCREEN_BACK) return false;
    Flush3D();
    Flush2D();
    const Core& c = GetCore();
    return r.backCleared && r.backClearedAt == c.glDrawCalls && r.backClearedColour[0] == c.backR &&
           r.backClearedColour[1] == c.backG && r.backClearedColour[2] == c.backB;
}

bool CopyToBack(Picture& from, bool withDepth)
{
    Renderer& r = R();
    if (!r.ready || !OnGlThread() || !r.back) return false;
    Picture& back = *r.back;
    if (from.width != back.width || from.height != back.height || !EnsureFramebuffer(from) || !EnsureFramebuffer(back))
        return false;
    Flush3D();
    Flush2D();
    // The copy covers the whole back buffer (but for what later draws cover in
    // a run of covered draws): a pending clear of what it copies need not be made.
    if (r.clearPending) {
        r.clearBits &= withDepth ? 0u : ~static_cast<GLbitfield>(GL_COLOR_BUFFER_BIT);
        if (r.clearBits == 0) r.clearPending = false;
    }
    SendPendingClear();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, back.fbo);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield what = GL_COLOR_BUFFER_BIT;
    if (withDepth) {
        glDepthMask(GL_TRUE);
        what |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        back.depthCleared = false;
    }
    StencilWrites(true);
    if (r.covering && !withDepth) {
        for (const RECT& c : Uncovered(r.covered, back.width, back.height))
            glBlitFramebuffer(c.left, c.top, c.right, c.bottom, c.left, c.top, c.right, c.bottom, what, GL_NEAREST);
    } else {
        glBlitFramebuffer(0, 0, back.width, back.height, 0, 0, back.width, back.height, what, GL_NEAREST);
    }
    StencilWrites(false);
    ++GetCore().glDrawCalls;
    BindTarget();
    return true;
}

namespace {

// Sets the stencil of the back buffer to `value` inside the covered rectangles
// (and binds the back buffer).
void StencilCovered(GLint value)
{
    Renderer& r = R();
    glBindFramebuffer(GL_FRAMEBUFFER, r.back->fbo);
    glEnable(GL_SCISSOR_TEST);
    glClearStencil(value);
    for (const RECT& c : r.covered) {
        glScissor(c.left, c.top, c.right - c.left, c.bottom - c.top);
        glClear(GL_STENCIL_BUFFER_BIT);
    }
    glClearStencil(0);
    glDisable(GL_SCISSOR_TEST);
}

} // namespace

void StencilWrites(bool clearing) { glStencilMask(clearing || !R().coverApplied ? 0xFF : 0); }

std::vector<RECT> Uncovered(const std::vector<RECT>& covers, int width, int height)
{
    // Bands between the covers' top and bottom edges, and in each the columns
    // that no cover spanning the whole band takes.
    std::vector<LONG> ys{0, height};
    for (const RECT& c : covers) {
        ys.push_back(std::clamp<LONG>(c.top, 0, height));
        ys.push_back(std::clamp<LONG>(c.bottom, 0, height));
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<RECT> out;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const LONG y0 = ys[i], y1 = ys[i + 1];
        std::vector<std::pair<LONG, LONG>> taken;
        for (const RECT& c : covers)
            if (c.top <= y0 && c.bottom >= y1 && c.left < c.right) taken.emplace_back(c.left, c.right);
        std::sort(taken.begin(), taken.end());
        LONG x = 0;
        for (const auto& [left, right] : taken) {
            if (left > x) out.push_back(RECT{x, y0, std::min<LONG>(left, width), y1});
            x = std::max(x, right);
        }
        if (x < width) out.push_back(RECT{x, y0, width, y1});
    }
    // A rectangle that goes on a band below with the same columns grows instead.
    std::vector<RECT> merged;
    for (const RECT& c : out) {
        auto same = std::find_if(merged.begin(), merged.end(), [&](const RECT& m) {
            return m.left == c.left && m.right == c.right && m.bottom == c.top;
        });
        if (same != merged.end()) same->bottom = c.bottom;
        else merged.push_back(c);
    }
    return merged;
}

void ApplyCover()
{
    Renderer& r = R();
    if (!r.covering || r.coverApplied) return;
    SendPendingClear();
    if (++r.coverValue > 0xFF) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.back->fbo);
        glDisable(GL_SCISSOR_TEST);
        glStencilMask(0xFF);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        r.coverValue = 1;
    }
    StencilCovered(r.coverValue);
    // A stencil test that writes nothing: the software renderer then tests it
    // before it shades a fragment and drops the covered ones unshaded.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, r.coverValue, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    r.coverApplied = true;
    StencilWrites(false);
}

void MarkTargetDepthUsed()
{
    if (R().ready) TargetPicture()->depthCleared = false;
}

} // namespace kit::detail

using namespace kit::detail;

int BeginCoveredDraws(const RECT* rects, int count)
{
    Renderer& r = R();
    if (!r.ready || !OnGlThread() || r.covering || rects == nullptr || count <= 0 || TargetPicture() != r.back.get())
        return -1;
    if (!EnsureFramebuffer(*r.back)) return -1;
    std::vector<RECT> covered;
    for (int i = 0; i < count; ++i) {
        RECT c = rects[i];
        c.left = std::clamp<LONG>(c.left, 0, r.back->width);
        c.right = std::clamp<LONG>(c.right, 0, r.back->width);
        c.top = std::clamp<LONG>(c.top, 0, r.back->height);
        c.bottom = std::clamp<LONG>(c.bottom, 0, r.back->height);
        if (c.left < c.right && c.top < c.bottom) covered.push_back(c);
    }
    if (covered.empty()) return -1;
    // What was queued before is drawn whole. The stencil is written when the
    // first draw of the run reaches the back buffer: a copy of a kept picture
    // before it leaves out the covered pixels, and a pending clear of them.
    Flush3D();
    Flush2D();
    r.covered = std::move(covered);
    r.covering = true;
    r.coverApplied = false;
    return 0;
}

int EndCoveredDraws()
{
    Renderer& r = R();
    if (!r.ready || !r.covering) return -1;
    Flush();
    if (r.coverApplied) glDisable(GL_STENCIL_TEST);
    r.covering = r.coverApplied = false;
    StencilWrites(false);
    r.covered.clear();
    return 0;
}
