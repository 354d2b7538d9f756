// The short sprite effects of a fight: sparks and rings, their frames and drawing.
#include "battle/Effect.h"

#include "DxLib.h"

#include "core/GameFunctions.h"
#include "core/Globals.h"

namespace {

// Draws each effect purely from its frame counter: Move advances it, and FadeStep, FadeScale and
// FadeAlpha derive the look from it, so repeated draws between two moves give the same picture.
// The ring classes draw through DrawBlended, which changes DxLib's global blend mode and puts it
// back. Each Draw returns early for a frame count of 0 or less, which keeps the divisions in the
// fade methods valid.
constexpr double kDegree45 = 45.0;
constexpr double kDegree135 = 135.0;

} // namespace

int Effect::Move()
{
    ++frameCounter;
    if (frameCounter >= frames) done = 1;
    return frameCounter;
}

// With 20 frames, counter 5 gives 5, 10 gives 10 and 15 gives 5 again.
int Effect::FadeStep() const { return frameCounter < frames / 2 ? frameCounter : frames - frameCounter; }

double Effect::FadeScale(double size) const
{
    // A ring of size 0 (a strike of 0 damage) would divide by zero.
    if (size == 0.0) return 0.0;
    // With size 1.5 and 20 frames the divisor is 20 / 0.5 = 40, so the middle step of 10 draws at
    // 0.25, a sixth of the size.
    return FadeStep() / (frames / (size / 3));
}

int Effect::FadeAlpha() const
{
    // Step 5 of 20 frames gives 1275 / 10 = 127.5, cut to 127.
    return static_cast<int>(static_cast<float>(FadeStep() * 255) / (static_cast<float>(frames) * 0.5f));
}

EffectDageki::EffectDageki(int imageArg, double xArg, double yArg, double sizeArg, int framesArg)
    : Effect(xArg, yArg, framesArg), image(imageArg), size(sizeArg)
{
    GetGraphSize(imageArg, &imageWidth, &imageHeight);
}

void EffectDageki::Draw()
{
    if (frames <= 0) return;
    const double scale = FadeScale(size);
    for (double degrees : {kDegree45, kDegree135}) {
        DrawRotaGraph2F(static_cast<float>(x), static_cast<float>(y), static_cast<float>(imageWidth * 0.5),
                        static_cast<float>(imageHeight * 0.5), scale, pi * degrees / 180, image, TRUE);
    }
}

EffectRing::EffectRing(int imageArg, double xArg, double yArg, double sizeArg, int framesArg)
    : Effect(xArg, yArg, framesArg), image(imageArg), size(sizeArg)
{
    GetGraphSize(imageArg, &imageWidth, &imageHeight);
}

template <class F>
void EffectRing::DrawBlended(F&& draw) const
{
    SetDrawBlendMode(DX_BLENDMODE_ALPHA, FadeAlpha());
    draw(FadeScale(size));
    // The blend mode would otherwise stay on for everything drawn afterwards.
    SetDrawBlendMode(DX_BLENDMODE_NOBLEND, 0);
}

void EffectRing::Draw()
{
    if (frames <= 0) return;
    DrawBlended([&](double scale) {
        DrawRotaGraph2F(static_cast<float>(x), static_cast<float>(y), static_cast<float>(imageWidth * 0.5),
                        static_cast<float>(imageHeight * 0.5), scale, pi * kDegree45 / 180, image, TRUE);
    });
}

EffectRing2::EffectRing2(int imageArg, double xArg, double yArg, double sizeArg, int, int framesArg, double angleArg)
    : EffectRing(imageArg, xArg, yArg, sizeArg, framesArg), angle(angleArg)
{
    // The base constructor has stored the whole strip's width; a strip of 960 pixels with 12
    // frames becomes cells of 80.
    imageWidth = framesArg > 0 ? imageWidth / framesArg : 0;
}

void EffectRing2::Draw()
{
    // The strip has a cell for each frame 0 .. frames - 1 and no more.
    if (frames <= 0 || frameCounter < 0 || frameCounter >= frames) return;
    DrawBlended([&](double scale) {
        DrawRectRotaGraph(static_cast<int>(x), static_cast<int>(y), imageWidth * frameCounter, 0, imageWidth,
                          imageHeight, scale, angle, image, TRUE, FALSE);
    });
}

EffectRingOnMap::EffectRingOnMap(int imageArg, double* cellXArg, double* cellYArg, double sizeArg, int framesArg)
    : EffectRing(imageArg, *cellXArg, *cellYArg, sizeArg, framesArg), cellX(cellXArg), cellY(cellYArg)
{
}

void EffectRingOnMap::Draw()
{
    if (frames <= 0) return;
    DrawBlended([&](double scale) {
        // A cell is 64 world units wide: cell 5 lies at 320, less the camera offset.
        const VECTOR at =
            VGet(static_cast<float>(*cellX * 64 - gCameraX), 0.0f, static_cast<float>(*cellY * 64 - gCameraY));
        DrawBillboard3D(at, 0.5f, 0.5f, static_cast<float>(scale * 64), 0.0f, image, TRUE);
    });
}
