// Hit sparks and rings: the fade, the life span and what each one draws.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "EffectsFixture.h"
#include "battle/Effect.h"
#include "core/GameFunctions.h"

using namespace effectstest;

namespace {

std::uint32_t Px(int x, int y) { return kit::test::ReadPixel(x, y); }
int Red(std::uint32_t p) { return int(p >> 24); }

TEST(EffectFade, RisesToTheMiddleAndFallsBack)
{
    struct Case {
        int frames;
        double size;
        int counter;
        int t, alpha;
        double scale;
    } cases[] = {
        {20, 60.0, 10, 10, 255, 10.0}, // the peak: size / 6
        {20, 60.0, 0, 0, 0, 0.0},
        {20, 60.0, 5, 5, 127, 5.0},  // 127.5 truncated
        {20, 60.0, 15, 5, 127, 5.0}, // falling: frames - counter
        {20, 60.0, 19, 1, 25, 1.0},
        {21, 60.0, 9, 9, 218, 9.0 / (21.0 / 20.0)},    // frames / 2 is 10 (integer division)
        {21, 60.0, 10, 11, 267, 11.0 / (21.0 / 20.0)}, // an odd length peaks past 255, as the arithmetic gives
        {20, 0.0, 10, 10, 255, 0.0},                   // size 0: scale 0, no division by zero
        {20, -30.0, 10, 10, 255, -5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frames " << c.frames << " size " << c.size << " counter " << c.counter);
        EffectRing ring(-1, 0, 0, c.size, c.frames);
        ring.frameCounter = c.counter;
        EXPECT_EQ(ring.FadeStep(), c.t);
        EXPECT_EQ(ring.FadeAlpha(), c.alpha);
        EXPECT_DOUBLE_EQ(ring.FadeScale(c.size), c.scale);
    }
}

TEST(EffectLife, EndsAtTheMoveThatReachesItsFrames)
{
    EffectDageki spark(-1, 0, 0, 30, 20);
    for (int i = 1; i < 20; ++i) {
        EXPECT_EQ(spark.Move(), i);
        EXPECT_EQ(spark.done, 0) << "after move " << i;
    }
    EXPECT_EQ(spark.Move(), 20);
    EXPECT_EQ(spark.done, 1);

    // An effect of no frames (or fewer) ends at its first move.
    for (int frames : {0, -3}) {
        EffectRing ring(-1, 0, 0, 30, frames);
        ring.Move();
        EXPECT_EQ(ring.done, 1) << frames;
    }
}

class EffectDrawTest : public EffectsTest {
protected:
    int white_ = -1;
    void SetUp() override
    {
        EffectsTest::SetUp();
        white_ = MakeGraphFrom(16, 16, [](int, int) { return Rgba(255, 255, 255); });
    }
};

TEST_F(EffectDrawTest, SparkIsACrossOfTwoStrokes)
{
    const int bar = MakeGraphFrom(40, 4, [](int, int) { return Rgba(255, 255, 255); });
    EffectDageki spark(bar, 200, 200, 6, 20); // scale 1 at the peak
    spark.frameCounter = 10;
    spark.Draw();
    EXPECT_GT(Red(Px(210, 210)), 200); // down-right stroke (45 degrees)
    EXPECT_GT(Red(Px(190, 210)), 200); // down-left stroke (135 degrees)
    EXPECT_GT(Red(Px(190, 190)), 200);
    EXPECT_EQ(Red(Px(215, 200)), 0); // nothing along the axes
    EXPECT_EQ(Red(Px(200, 215)), 0);
}

TEST_F(EffectDrawTest, RingFadesByItsAlphaAndResetsTheBlend)
{
    EffectRing ring(white_, 100, 100, 60, 20);
    ring.frameCounter = 10; // alpha 255, scale 10
    ring.Draw();
    EXPECT_GT(Red(Px(100, 100)), 250);
    EXPECT_GT(Red(Px(100 + 45, 100)), 250); // a 160-pixel square turned 45 degrees
    ClearDrawScreen();
    ring.frameCounter = 5; // alpha 127
    ring.Draw();
    EXPECT_NEAR(Red(Px(100, 100)), 127, 2);
    int mode = -1, param = -1;
    GetDrawBlendMode(&mode, &param);
    EXPECT_EQ(mode, DX_BLENDMODE_NOBLEND);
}

TEST_F(EffectDrawTest, NothingIsDrawnAtSizeZeroOrWithoutFrames)
{
    EffectRing flat(white_, 100, 100, 0, 20);
    flat.frameCounter = 10;
    flat.Draw();
    EffectDageki none(white_, 100, 100, 60, 0);
    none.Draw();
    EffectRing2 strip(white_, 100, 100, 60, 1, 0, 0.0); // cell width would divide by zero
    strip.Draw();
    EXPECT_EQ(Cover().lit, 0);
}

// A strip of 49 cells of 8 x 8, each of its own colour: the ring shows the
// cell of its frame counter, never one past the strip.
TEST_F(EffectDrawTest, RingStripShowsTheCellOfItsCounter)
{
    constexpr int kFrames = 49;
    auto colour = [](int cell) { return Rgba((cell * 97) % 256, (cell * 53 + 80) % 256, (cell * 29 + 160) % 256); };
    const int strip = MakeGraphFrom(8 * kFrames, 8, [&](int x, int) { return colour(x / 8); });
    // size 147: scale = t, so the cell covers the centre from t = 1 on.
    EffectRing2 ring(strip, 320, 240, 147, 1, kFrames, 0.0);
    EXPECT_EQ(ring.imageWidth, 8);
    int shown = 0;
    for (int counter = 0; counter < kFrames; ++counter) {
        ClearDrawScreen();
        ring.frameCounter = counter;
        ring.Draw();
        if (ring.FadeAlpha() < 100) continue; // too faint to tell the colours apart
        SCOPED_TRACE(testing::Message() << "counter " << counter);
        const std::uint32_t p = Px(320, 240);
        const std::uint32_t c = colour(counter);
        for (int shift : {24, 16, 8})
            EXPECT_NEAR(int((p >> shift) & 255), int((c >> shift) & 255) * ring.FadeAlpha() / 255, 3);
        ++shown;
    }
    EXPECT_GT(shown, 20);
    // After the last move the counter is 49: there is no such cell.
    ring.frameCounter = 48;
    ring.Move();
    ASSERT_EQ(ring.done, 1);
    ClearDrawScreen();
    ring.Draw();
    EXPECT_EQ(Cover().lit, 0);
}

} // namespace
